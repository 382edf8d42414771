#pragma once
// The table utility's application: its window is a frame around the one dialog.
#include "platform/ui/application.h"

class VoskeryApp : public orvessa::ui::Application {
public:
    // Also the caption of the dialog's boxes that have none of their own.
    static constexpr const char *Name = "Table Rebuilding and Verification";

    VoskeryApp(int &argc, char **argv);

protected:
    void initMainWindow() override;
};

// The program: refuses to start beside the convert program or the commander (and quietly
// beside another copy of itself), then holds their single-instance locks with its own for as
// long as it runs, so they cannot start meanwhile. The exit code.
int RunTableUtility(int argc, char **argv);
