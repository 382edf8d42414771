#pragma once
// What the panel links use of the I/O server beside publishing: the operator's privileges, the
// closing flag, the progress text (the "download marker" the network waits on), the audit
// trail, the time-schedule cache, the queue of scheduled commands, the APM state dialogs and
// the notices a timer tick raises. The server's main window installs its own; until it does,
// a default holds these values for whoever sets them (tests, tools).
#include "common/timedate.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

class AuditTrail;

namespace orvessa {

class IOApm;
class ScriptList;

// The APM state dialogs: the plain one (resource 102), and those of the 4420p (1) and the
// 4420k (4), which also offer the panel's warm and cold restarts.
enum class ApmDialog { State, Model4420p, Model4420k };

class IOServerServices {
public:
    virtual ~IOServerServices() = default;

    // The logged-on operator's privilege mask; bit 3 (8) allows the per-APM commands.
    virtual unsigned PrivilegeMask() const = 0;
    // Set while the server closes: no new selection, and a network may stop during downloads.
    virtual bool Closing() const = 0;
    // The progress text the window shows; not empty while an APM downloads its set-up.
    virtual std::string ProgressText() const = 0;
    virtual void SetProgressText(const std::string &text) = 0;
    // The server's one audit trail; nullptr when it has none.
    virtual AuditTrail *Audit() = 0;
    virtual void LoadTimeSchedules() = 0;
    virtual bool IsTimeScheduleActive(const std::string &schedule, timedate::Seconds time) = 0;
    // Reloads the queue of scheduled commands (table "schduler").
    virtual void ReloadCommandQueue() = 0;
    virtual void OpenApmStateDialog(IOApm &apm) = 0;
    // The state dialog of a model that has one of its own; until the dialogs come, the plain one.
    virtual void OpenApmDialog(IOApm &apm, ApmDialog dialog) {
        (void)dialog;
        OpenApmStateDialog(apm);
    }
    // A box raised inside a timer tick: shown without stopping the tick.
    virtual void ShowNotice(const std::string &text, const std::string &caption) = 0;
    virtual void Beep() = 0;
    // Debug markers ("Create Points Start\r\n") for the debugger output.
    virtual void DebugOutput(const std::string &text) = 0;
    // The debug mode the server holds ([IOServer] "Debug", read at its start): what
    // IODebugMode answers.
    virtual bool DebugMode() const = 0;
    // The running Event Control Language modules the points' events start or wake; nullptr
    // while the server runs none.
    virtual ScriptList *Modules() { return nullptr; }
};

// The services until the server installs its own: plain values a caller may set, counters of
// what was asked, and notices through the window layer's notice box.
class DefaultServerServices : public IOServerServices {
public:
    unsigned PrivilegeMask() const override { return privilegeMask; }
    bool Closing() const override { return closing; }
    std::string ProgressText() const override { return progressText; }
    void SetProgressText(const std::string &text) override { progressText = text; }
    AuditTrail *Audit() override { return audit; }
    void LoadTimeSchedules() override { ++scheduleLoads; }
    // "<Always>" is active, "<Never>" and the empty name are not; other schedules are active
    // while they are in activeSchedules.
    bool IsTimeScheduleActive(const std::string &schedule, timedate::Seconds time) override;
    void ReloadCommandQueue() override { ++queueReloads; }
    void OpenApmStateDialog(IOApm &apm) override;
    // Counted, and handed to onDialog, which a test sets to act as the operator in the dialog.
    void OpenApmDialog(IOApm &apm, ApmDialog dialog) override;
    void ShowNotice(const std::string &text, const std::string &caption) override;
    void Beep() override;
    void DebugOutput(const std::string &text) override;
    bool DebugMode() const override;
    ScriptList *Modules() override { return modules; }

    unsigned privilegeMask = 0;
    // The debug mode as the server holds it (read once at its start); unset, [IOServer]
    // "Debug" as the file says now (a tool or test that runs the links without a server).
    std::optional<bool> debugMode;
    ScriptList *modules = nullptr;
    bool closing = false;
    std::string progressText;
    AuditTrail *audit = nullptr;
    std::set<std::string> activeSchedules;
    int scheduleLoads = 0;
    int queueReloads = 0;
    int stateDialogs = 0;
    std::function<void(IOApm &, ApmDialog)> onDialog;
    int beeps = 0;
};

// Installs the server's services (nullptr: the built-in default). The caller keeps them alive
// while installed.
void SetIOServerServices(IOServerServices *services);
IOServerServices &ServerServices();

} // namespace orvessa
