#include "commander/commander_app.h"

#include "client/shell/zandrel_frame.h"
#include "commander/commander_window.h"
#include "common/ioserver_link.h"
#include "common/names.h"

namespace orvessa::commander {

orvessa::ZandrelWindow *ZandrelApp::MakeClientWindow() { return new ZandrelWindow; }

ZandrelWindow *ZandrelApp::Window() const {
    ZandrelFrame *frame = Frame();
    return frame ? qobject_cast<ZandrelWindow *>(frame->Client()) : nullptr;
}

int CommanderMain(int argc, char **argv) {
    SetTcpIpMode(false); // the commander has no TCP/IP mode: commands go by mailslot
    return RunStation(argc, argv, ProgramTable[PT_SemCommander], [&] {
        // A service manager or scripts/run stopping the station still closes the I/O server
        // and keeps the settings.
        ZandrelApp app(argc, argv);
        app.RunUntilClosed();
    });
}

} // namespace orvessa::commander
