#pragma once
// ZandrelApp: the monitoring client's application object (the window layer's application and
// the program's DDE application), and the entry function that starts the station.
#include "common/dde/dde_application.h"
#include "platform/ui/application.h"

namespace orvessa {

class ZandrelFrame;

// The DDE application is the first base, so it goes last: the windows, which hold some of its
// conversations, are gone by then.
class ZandrelApp : public DDEApplication, public ui::Application {
public:
    ZandrelApp(int &argc, char **argv);

    // Builds the window, the frame around it with menu, icon and tool bars, and makes the
    // frame the main window.
    void InitMainWindow();
    ZandrelFrame *Frame() const;

protected:
    void initMainWindow() override { InitMainWindow(); }
};

// The program's entry: refuses to start beside a running station (0), else runs it (1).
int ZandrelMain(int argc, char **argv);

} // namespace orvessa
