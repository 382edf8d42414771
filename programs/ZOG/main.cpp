// ZOG, the video board's grab application: live video in its window, a frame frozen on command,
// settings in ZOG.INI.
#include "board/zog_program.h"
#include "platform/ui/application.h"
#include "programs/ZOG/zog_resources.h"

int main(int argc, char **argv) {
    orvessa::ui::Application app(argc, argv, "ZOG");
    orvessa::zog::RegisterZogResources();
    return orvessa::zog::RunZog(orvessa::zog::ZogMenu());
}
