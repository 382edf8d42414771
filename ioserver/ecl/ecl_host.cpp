/*
 * Passes a module's requests on to the server's main window, except for program start, which goes
 * to StartProgramFile. The adapter keeps nothing but a reference to that window, so each answer is
 * asked for at the moment of the call. The window must therefore outlive the adapter.
 */
#include "ioserver/ecl/ecl_host.h"

#include "custlib/access_window.h"
#include "ioserver/commands/command_parser.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/app/messages.h"
#include "ioserver/lines/serial_output.h"
#include "ioserver/publishing/notices.h"

namespace orvessa {

bool WindowScriptHost::DebugMode() const { return window_.DebugMode(); }

void WindowScriptHost::PostCommandLine(const std::string &line) {
    window_.PostMessage(WM_COMMAND_TEXT, kShortFormMark, line);
}

void WindowScriptHost::ShowBox(const std::string &text, const std::string &caption) {
    window_.Notices().Show(text, caption, ui::BoxOk);
}

bool WindowScriptHost::IsTimeScheduleActive(const std::string &schedule, timedate::Seconds time) {
    return window_.IsTimeScheduleActive(schedule, time);
}

std::string WindowScriptHost::OperatorName() const { return window_.OperatorName(); }

bool WindowScriptHost::DispatchCommand(const std::string &target, const NMessage &message) {
    return window_.DispatchCommand(target, message);
}

// A null pointer from the window is the one sign of a missing port, here and in WriteOutput.
bool WindowScriptHost::HasOutputPort(int number) const { return window_.OutputPort(number) != nullptr; }

void WindowScriptHost::WriteOutput(int number, const std::string &text) {
    // Looked up again for each write, so a caller need not ask HasOutputPort first.
    if (SerialOutput *port = window_.OutputPort(number))
        port->WriteText(text);
}

// Shown normally: the start-up show command of a plain window.
int WindowScriptHost::StartProgram(const std::string &program, const std::vector<std::string> &arguments) {
    constexpr int kShowNormal = 1;
    return StartProgramFile(program, arguments, kShowNormal);
}

ScriptList &WindowScriptHost::Modules() { return window_.Modules(); }

} // namespace orvessa
