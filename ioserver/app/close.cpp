// Closing the server: asked by another program (a posted WM_CLOSE), by a signal (the same
// road) or by the operator's "Close IOServer...". The frame closes once every port agrees;
// until then the clock asks again every fourth tick.
#include "common/dde/dde_conversation.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/app/table_set.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/app/messages.h"
#include "ioserver/app/service_notify.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"

#include <QCloseEvent>

#include <cstdio>

namespace orvessa {

void IOServerWindow::CmCloseServer() {
    if (ui::messageBox(this, "Are you sure?", "Close", ui::BoxYesNo | ui::BoxIconQuestion) != ui::AnswerYes)
        return;
    if (ServerTables.Network)
        ServerTables.Network->ChangeFieldValue(pxNetworkRecord::Index("In Use"), "Y", "N");
    closeConfirmed_ = true;
    PostMessage(WM_CLOSE_MESSAGE);
}

void IOServerWindow::EvClose() {
    if (operatorLinkBusy_) {
        closeAfterOperatorLink_ = true;
        return;
    }
    if (operatorLink_ && operatorLink_->IsConnected()) {
        operatorLink_->Unadvise("Privilege Mask");
        operatorLink_->DisconnectAll();
    }
    CloseServerWindow();
}

void IOServerWindow::CloseServerWindow() {
    closeRequested_ = true;
    close();
    closeRequested_ = false;
}

bool IOServerWindow::CanClose() {
    if (closeConfirmed_)
        return true;
    writeGeometry();
    if (!quitFlag_) {
        std::fprintf(stderr, "IOServer: closing\n");
        service::NotifyStopping();
    }
    quitFlag_ = true;
    // Every port is asked, so that every network starts its shut-down now.
    bool all = true;
    for (PortWindow *port : PortWindows())
        all = port->CanClose() && all;
    if (!all)
        std::fprintf(stderr, "IOServer: waiting for the networks to shut down\n");
    return all;
}

void IOServerWindow::closeEvent(QCloseEvent *event) {
    // The frame has no close box: a close from the window manager is not the server's.
    if (!closeRequested_) {
        event->ignore();
        return;
    }
    ui::MdiFrame::closeEvent(event);
    if (event->isAccepted())
        ui::Application::quit(0);
}

} // namespace orvessa
