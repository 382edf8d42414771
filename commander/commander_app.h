#pragma once
// The commander station's application and entry: the monitoring client's application with
// the commander's window, one station per computer under "commandsem", and a termination
// signal taking the close road without questions.
#include "client/shell/zandrel_app.h"

namespace orvessa::commander {

class ZandrelWindow;

class ZandrelApp : public orvessa::ZandrelApp {
public:
    using orvessa::ZandrelApp::ZandrelApp;
    ZandrelWindow *Window() const;

protected:
    orvessa::ZandrelWindow *MakeClientWindow() override;
};

// Refuses to start beside a running commander (0), else runs it (1). The caller has chosen
// the commander's build (UseStationBuild) and registered the program's resources.
int CommanderMain(int argc, char **argv);

} // namespace orvessa::commander
