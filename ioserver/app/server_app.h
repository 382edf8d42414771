#pragma once
// The I/O server's application object: the program's window-layer application and its DDE
// application in one. It makes the main window, hears when the commander station's DDE
// service appears (the operator link is then connected again), and turns SIGTERM and SIGINT
// into the close another program would post.
#include "common/dde/dde_application.h"
#include "platform/ui/application.h"

#include <memory>
#include <string>

namespace orvessa {

namespace ui {
class TerminationSignals;
}

class IOServerWindow;

class IOServerApp : public ui::Application, public DDEApplication {
public:
    IOServerApp(int &argc, char **argv, const std::string &name = "IOServer");
    // The main window goes first, while the DDE instance it talks through is still there.
    ~IOServerApp() override;

    // Makes the main window now (the message loop's start does it otherwise).
    IOServerWindow *CreateServerWindow();
    IOServerWindow *ServerWindow() const;

    // A service named "Commander" appeared: the window connects its operator link again.
    void OnRegister(DDETransaction &t) override;

    // From now on SIGTERM and SIGINT post WM_CLOSE to the main window; the handler itself only
    // wakes the event loop.
    void CloseOnTerminationSignals();

protected:
    void initMainWindow() override;

private:
    std::unique_ptr<ui::TerminationSignals> signals_;
};

} // namespace orvessa
