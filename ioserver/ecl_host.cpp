/*
 * Passes each request of a running module straight on to the main window and keeps no copy of any
 * answer, so the window must outlive this object.
 */
#include "ioserver/ecl_host.h"

#include "ioserver/command_parser.h"
#include "ioserver/io_server_window.h"
#include "ioserver/server_messages.h"
#include "ioserver/server_notices.h"

namespace orvessa {

bool WindowScriptHost::DebugMode() const { return window_.DebugMode(); }

// The mark takes the message's wParam place and the line goes along as its text.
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

} // namespace orvessa
