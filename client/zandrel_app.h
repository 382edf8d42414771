#pragma once
// ZandrelApp: the monitoring client's application object (the window layer's application and
// the program's DDE application), and the entry function that starts the station.
#include "common/dde/dde_application.h"
#include "platform/ui/application.h"

namespace orvessa {

class ZandrelFrame;

class ZandrelApp : public ui::Application, public DDEApplication {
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
