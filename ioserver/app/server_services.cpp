/*
 * Passes each service call straight on to the referenced window, or to QApplication for the beep,
 * and keeps no state of its own, so an answer is the window's at the moment of the call and the
 * window must outlive this object.
 */
#include "ioserver/app/server_services.h"

#include "ioserver/windows/server_window.h"
#include "ioserver/publishing/notices.h"

#include <QApplication>

namespace orvessa {

unsigned ServerWindowServices::PrivilegeMask() const { return static_cast<unsigned>(window_.PrivilegeMask()); }

bool ServerWindowServices::Closing() const { return window_.QuitFlag(); }

std::string ServerWindowServices::ProgressText() const { return window_.StatusText(); }

void ServerWindowServices::SetProgressText(const std::string &text) { window_.SetStatusText(text); }

AuditTrail *ServerWindowServices::Audit() { return window_.Audit(); }

void ServerWindowServices::LoadTimeSchedules() { window_.LoadTimeSchedules(); }

bool ServerWindowServices::IsTimeScheduleActive(const std::string &schedule, timedate::Seconds time) {
    return window_.IsTimeScheduleActive(schedule, time);
}

void ServerWindowServices::ReloadCommandQueue() { window_.ReloadQueue({}); }

void ServerWindowServices::OpenApmStateDialog(IOApm &apm) { window_.OpenApmStateDialog(apm); }

void ServerWindowServices::OpenApmDialog(IOApm &apm, ApmDialog dialog) { window_.OpenApmStateDialog(apm, dialog); }

void ServerWindowServices::ShowNotice(const std::string &text, const std::string &caption) {
    window_.Notices().Show(text, caption);
}

void ServerWindowServices::Beep() { QApplication::beep(); }

// The window hands its list out by reference, so the pointer made from it here is not null.
ScriptList *ServerWindowServices::Modules() { return &window_.Modules(); }

bool ServerWindowServices::DebugMode() const { return window_.DebugMode(); }

void ServerWindowServices::DebugOutput(const std::string &text) {
    // Tested here so that callers may send text at any time; a caller whose text is costly to
    // build can ask DebugMode() first.
    if (window_.DebugMode())
        window_.DebugString(text);
}

} // namespace orvessa
