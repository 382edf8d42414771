// The server's clock and its messages to itself. A tick only posts: the port windows' work,
// the slower checks and the close request all run after the tick returns, in posting order,
// and nothing in the tick waits for anything.
#include "common/dde/dde_window_link.h"
#include "ioserver/windows/apm_state_dialog.h"
#include "ioserver/windows/diagnostics_dialog.h"
#include "ioserver/ecl/ecl_monitor.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/panels/apm.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/app/messages.h"
#include "ioserver/app/service_notify.h"

#include <QCoreApplication>

namespace orvessa {

void IOServerWindow::evTimer(int id) {
    (void)id; // every timer of the window is the clock
    EvTimer();
}

void IOServerWindow::EvTimer() {
    const bool fourth = tickCounter_ == 3;
    if (debugMode_)
        DebugString(fourth ? "Timer Loop Every Fourth\r\n" : "Timer Loop\r\n");
    service::NotifyWatchdog();
    for (PortWindow *port : PortWindows())
        QCoreApplication::postEvent(port, new PortTickEvent);
    StepModules();
    if (!fourth) {
        ++tickCounter_;
        return;
    }
    if (quitFlag_)
        PostMessage(WM_CLOSE_MESSAGE);
    if (checkIntervalTimer_.Expired(true))
        PostMessage(WM_CHECK_NETWORK_SCHEDULES);
    const timedate::Seconds now = timedate().GetSeconds();
    if (schedulerTimer_.Expired(true) && now >= nextExecuteTime_)
        PostMessage(WM_CHECK_QUEUE);
    ReadCommandMailslot();
    tickCounter_ = 0;
}

void IOServerWindow::PostMessage(unsigned number, std::uint64_t wParam, std::string text) {
    QCoreApplication::postEvent(this, new ServerMessage(number, wParam, std::move(text)));
}

bool IOServerWindow::event(QEvent *event) {
    if (event->type() == ServerMessage::eventType()) {
        dispatchMessage(static_cast<const ServerMessage &>(*event));
        return true;
    }
    if (event->type() == DDETextMessage::eventType()) {
        const auto &message = static_cast<const DDETextMessage &>(*event);
        if (message.message() == kAdviseDataMessage)
            SetOperator(message.text());
        return true;
    }
    return ui::MdiFrame::event(event);
}

void IOServerWindow::dispatchMessage(const ServerMessage &message) {
    switch (message.number()) {
    case WM_CLOSE_MESSAGE: EvClose(); break;
    case WM_CHECK_QUEUE: CheckQueue(message.wParam(), message.text()); break;
    case WM_CHECK_NETWORK_SCHEDULES: CheckNetworkSchedules(); break;
    case WM_CHECK_HOLIDAYS: CheckHolidays(); break;
    case WM_COMMAND_TEXT: ExecuteCommand(message.wParam(), message.text()); break;
    case WM_OPERATOR_LINK: ConnectOperatorLink(); break;
    default: break;
    }
}

bool IOServerWindow::StepModules() {
    if (!modules_->StepAll())
        return false;
    modules_->RemoveEnded();
    return true;
}

// --- the operator's dialogs: none of them runs a loop of its own, so the clock goes on.

void IOServerWindow::OpenDiagnostics() {
    auto *dialog = new DiagnosticsDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->openModal();
}

void IOServerWindow::OpenModuleMonitor() { ScriptMonitoring::Open(this, *modules_); }

void IOServerWindow::OpenApmStateDialog(IOApm &apm, ApmDialog kind) { ApmPropertiesDialog::Show(this, apm, kind); }

} // namespace orvessa
