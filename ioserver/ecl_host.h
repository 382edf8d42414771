#pragma once
// What a running Event Control Language module uses of the I/O server: the debug mode, the
// main window's command message for the short command form, boxes that never wait, the time
// schedules and the operator of the operator link. The server's main window answers through
// WindowScriptHost; the fuzz harness and benchmarks bring a recorder.
#include "common/timedate.h"

#include <string>

namespace orvessa {

class IOServerWindow;

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // [IOServer] "Debug": the interpreter's boxes are shown only then.
    virtual bool DebugMode() const = 0;
    // A copy of a command line, posted to the main window as the command message (1034) with
    // wParam 111; it runs after the pass.
    virtual void PostCommandLine(const std::string &line) = 0;
    // A plain box with an OK button; it does not wait.
    virtual void ShowBox(const std::string &text, const std::string &caption) = 0;
    virtual bool IsTimeScheduleActive(const std::string &schedule, timedate::Seconds time) = 0;
    // The operator name the main window last received on its operator link.
    virtual std::string OperatorName() const = 0;
};

class WindowScriptHost : public ScriptHost {
public:
    explicit WindowScriptHost(IOServerWindow &window) : window_(window) {}

    bool DebugMode() const override;
    void PostCommandLine(const std::string &line) override;
    // Through the server's notices: logged, shown without a loop of its own, and only logged
    // again while the same box is open.
    void ShowBox(const std::string &text, const std::string &caption) override;
    bool IsTimeScheduleActive(const std::string &schedule, timedate::Seconds time) override;
    std::string OperatorName() const override;

private:
    IOServerWindow &window_;
};

} // namespace orvessa
