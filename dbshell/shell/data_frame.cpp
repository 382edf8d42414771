/*
 * Puts a frame around the program's data window and passes on to it what other programs send.
 * Title, help property and window class come from the running program's description, which must be
 * in place before a frame is constructed.
 */
#include "dbshell/shell/data_frame.h"

#include "custlib/program_window.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/shell/shell_program.h"

namespace orvessa {

namespace {

// Commands from other programs run as menu commands; other messages go to the client window.
std::int64_t deliverToClient(DataFrame *frame, const ipc::WindowMessage &m) {
    // The command id is the low 16 bits of wParam: 0x0001012C runs command 0x012C, that is 300.
    // The sender gets 1 when the command was handled.
    if (m.number == ui::MsgCommand)
        return frame->command(static_cast<int>(m.wParam & 0xFFFF)) ? 1 : 0;
    return ui::sendMessage(frame->Client(), m.number, m.wParam, m.lParam);
}

} // namespace

DataFrame::DataFrame(DataWindow *client)
    : TAccessFrame(RunningShellProgram().title, client, RunningShellProgram().helpProperty) {}

const char *DataFrame::GetClassName() { return RunningShellProgram().frameClass; }

// Null when the client is not a DataWindow, which the reconnect handler tests for.
DataWindow *DataFrame::Client() const { return qobject_cast<DataWindow *>(clientWindow()); }

void DataFrame::setupWindow() {
    TAccessFrame::setupWindow();
    ProgramWindow *registration = RegisterProgramWindow(GetClassName());
    registration->setMessageHandler([this](const ipc::WindowMessage &m) { return deliverToClient(this, m); });
}

// Pop-ups leave the remembered help context as it was.
void DataFrame::EvMenuSelect(int itemId, bool popup) {
    if (!popup)
        menuHelpId_ = RunningShellProgram().menuHelpId(itemId);
}

void DataFrame::EvReconnectOperator() {
    if (DataWindow *client = Client())
        client->ReconnectOperator();
}

bool DataFrame::event(QEvent *event) {
    if (event->type() == ui::MessageEvent::eventType()) {
        auto *message = static_cast<ui::MessageEvent *>(event);
        // Reconnecting is answered with 0 even when there is no client; other events go to the
        // base class.
        if (message->number() == MsgReconnectOperator) {
            EvReconnectOperator();
            message->setResult(0);
            return true;
        }
    }
    return TAccessFrame::event(event);
}

} // namespace orvessa
