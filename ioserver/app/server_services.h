#pragma once
// What the panel links use of the server, answered by the main window: the operator's
// privileges, the closing flag, the progress text, the audit trail, the schedules, the
// command queue, the APM state dialogs, notices and debug strings.
#include "ioserver/app/io_server_services.h"

namespace orvessa {

class IOServerWindow;

class ServerWindowServices : public IOServerServices {
public:
    explicit ServerWindowServices(IOServerWindow &window) : window_(window) {}

    unsigned PrivilegeMask() const override;
    bool Closing() const override;
    std::string ProgressText() const override;
    void SetProgressText(const std::string &text) override;
    AuditTrail *Audit() override;
    void LoadTimeSchedules() override;
    bool IsTimeScheduleActive(const std::string &schedule, timedate::Seconds time) override;
    void ReloadCommandQueue() override;
    void OpenApmStateDialog(IOApm &apm) override;
    void OpenApmDialog(IOApm &apm, ApmDialog dialog) override;
    // Shown without a loop of its own, so a tick that raises it goes on at once; logged, and
    // only logged while the same box is open.
    void ShowNotice(const std::string &text, const std::string &caption) override;
    void Beep() override;
    void DebugOutput(const std::string &text) override;
    bool DebugMode() const override;
    ScriptList *Modules() override;

private:
    IOServerWindow &window_;
};

} // namespace orvessa
