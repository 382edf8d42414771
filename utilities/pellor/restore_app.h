#pragma once
// The restore program: RestoreApp ("Restore") with RestoreFrame, a frame as big as its client,
// the RestoreWindow dialog. Several copies may run at once.
#include "platform/ui/application.h"
#include "platform/ui/frame.h"

class RestoreWindow;

class RestoreFrame : public orvessa::ui::FrameWindow {
    Q_OBJECT
public:
    RestoreFrame(const std::string &title, RestoreWindow *client);

protected:
    // Not while a restore runs.
    bool canClose() override;

private:
    RestoreWindow *client_;
};

class RestoreApp : public orvessa::ui::Application {
public:
    static constexpr const char *Name = "Restore";

    RestoreApp(int &argc, char **argv);

protected:
    void initMainWindow() override;
};

// The program; its exit code.
int RunRestoreProgram(int argc, char **argv);
