#pragma once
// ZandrelApp: the monitoring client's application object (the window layer's application and
// the program's DDE application), and the entry function that starts the station.
#include "common/dde/dde_application.h"
#include "platform/ui/application.h"

#include <functional>

namespace orvessa {

class ZandrelFrame;
class ZandrelWindow;

// The DDE application is the first base, so it goes last: the windows, which hold some of its
// conversations, are gone by then.
class ZandrelApp : public DDEApplication, public ui::Application {
public:
    ZandrelApp(int &argc, char **argv);

    // Builds the window, the frame around it with menu, icon and tool bars, and makes the
    // frame the main window.
    void InitMainWindow();
    ZandrelFrame *Frame() const;
    // run(), a termination signal closing the station as a confirmed close does, without
    // questions.
    int RunUntilClosed();

protected:
    void initMainWindow() override { InitMainWindow(); }
    // The station's build of the main window.
    virtual ZandrelWindow *MakeClientWindow();
};

// The program's entry: refuses to start beside a running station (0), else runs it (1).
int ZandrelMain(int argc, char **argv);

// What the stations' entries share: the database mode from the INI file, the one station per
// computer under the semaphore's name (the "Startup Error" box and 0 when another holds it),
// the per-operator options, then the run (1).
int RunStation(int argc, char **argv, const char *semaphore, const std::function<void()> &run);

} // namespace orvessa
