// saltrin, the video board's version reader: the board's information record in one message box.
#include "board/saltrin_report.h"
#include "platform/ui/application.h"

namespace {

const orvessa::saltrin::SaltrinTexts kTexts{
    "saltrin",
    "Reading Sparvel Version Info.\n\nClick OK to continue.",
    "Error initializing Sparvel.\n\n",
};

} // namespace

int main(int argc, char **argv) {
    orvessa::ui::Application app(argc, argv, "saltrin");
    return orvessa::saltrin::RunSaltrin(kTexts);
}
