#pragma once
// What a running Event Control Language module uses of the I/O server: the debug mode, the
// main window's command message for the short command form, boxes that never wait, the time
// schedules, the operator of the operator link, the command dispatch, the output ports, program
// start and the module list. The server's main window answers through WindowScriptHost; the
// fuzz harness and benchmarks bring a recorder.
#include "common/timedate.h"
#include "ioserver/commands/nmessage.h"

#include <string>
#include <vector>

namespace orvessa {

class IOServerWindow;
class ScriptList;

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
    // The main window's dispatch of a command to its target (an empty target: every network).
    virtual bool DispatchCommand(const std::string &target, const NMessage &message) = 0;
    // Whether the output port table has a port under that number (0 to 99).
    virtual bool HasOutputPort(int number) const = 0;
    // Writes the text, escapes and all, to that output port; nothing when there is none.
    virtual void WriteOutput(int number, const std::string &text) = 0;
    // Starts the program with these arguments, without a shell and without waiting: 0 when it
    // started, else a code of 31 or less (2 not found, 5 not allowed).
    virtual int StartProgram(const std::string &program, const std::vector<std::string> &arguments) = 0;
    // The running modules.
    virtual ScriptList &Modules() = 0;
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
    bool DispatchCommand(const std::string &target, const NMessage &message) override;
    bool HasOutputPort(int number) const override;
    void WriteOutput(int number, const std::string &text) override;
    int StartProgram(const std::string &program, const std::vector<std::string> &arguments) override;
    ScriptList &Modules() override;

private:
    IOServerWindow &window_;
};

} // namespace orvessa
