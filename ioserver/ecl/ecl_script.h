#pragma once
// One Event Control Language module: its file, its place in the language (section, nesting,
// flags), its counters, timers and time slots, and the data of the event that woke it.
//
// A pass runs the file from its first line: section headers select the section, and a line
// runs only while the selected section is the one the state runs (Loop: the loop section,
// Initialize: startup, Reentry: reentry, Closing: closing). A false condition makes the pass
// skip up to its "endif"; only a depth is kept, so conditions nest to any depth. Command
// lines ("[verb(target)]") whose verb is a keyword go to the main window as the short command
// form. Everything runs on the server's one thread; a pass never waits.
#include "common/pxtables/pxtables.h"
#include "ioserver/ecl/ecl_lines.h"
#include "ioserver/app/timer.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvessa {

class ScriptHost;

// The words are the ones the monitor shows.
enum class ScriptState : int { None = 0, Start = 1, Loop = 2, Destroy = 3, Closing = 4, Reentry = 5, Initialize = 6 };
const char *ScriptStateWord(ScriptState state);

enum class ScriptSection { Startup, Loop, Reentry, Closing };

// The data an event delivers to a module.
struct ScriptEvent {
    std::string cardText{};
    std::string outputCardText{}; // the card text "outputargs" writes
    int code = 0;                 // a point state code (1-19) or a card event code (2048 and up); 0 when none
    std::string network{}, apm{}, point{}, extra{};
};

class Script {
public:
    // Counters, timers and time slots are numbered 1 to kSlots.
    static constexpr int kSlots = 999;
    static constexpr std::size_t kCardTextLength = 254;
    static constexpr std::size_t kNameLength = 30;
    // The lock every program takes while it reads a module file.
    static constexpr const char *kFileLockName = "OpenFileEvent";
    static constexpr std::chrono::milliseconds kFileLockWait{1000};
    static constexpr std::chrono::milliseconds kFileLockRetry{50};
    static constexpr const char *kModuleDirDefault = "C:\\cordex32\\modules";
    static constexpr std::size_t kModuleDirLength = 1023;

    // A module of that name in state Start, loop section selected, running, with its row of
    // table "script" read by key; without a row its state is Destroy.
    Script(ScriptHost &host, std::string name);
    ~Script();
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    // Reads the module file: [Commander] "ModuleDir" and the row's "File". State Initialize
    // when it was read, Destroy when it cannot be (or lies outside the module folder); still
    // Start when another program held the file lock for a whole second.
    void LoadFile();
    // One pass over the file in the current state.
    void RunPass();
    // One tick of the module's life: Start reads the file, Initialize runs the startup
    // section and goes on to Loop, Loop runs the loop section (a module that is not resident
    // ends with it), Closing runs the closing section; the answer is the state the list acts
    // on (Destroy: take it out at the tick's end).
    ScriptState Step();

    // --- events delivered to a running module: each runs the reentry section at once and
    // then restores the state (Loop and Start come back; an ended module stays ended). A
    // module inside a pass is not re-entered: the delivery does nothing.
    // A point event: new event texts, the card text (the output card text stays; an empty
    // card text empties both) and the code.
    void Reenter(const ScriptEvent &event);
    // A card event (and a restart by another module): card text and output card text.
    void ReenterCard(const std::string &cardText, int code);
    // The command "module": card text and output card text; a non-empty extra text replaces
    // the module's.
    void ReenterCommand(const std::string &cardText, int code, const std::string &extra);

    // Ends the module from outside its life ("stopecl", "killmodule" inside a pass): state
    // Destroy, not resident, and its own pass, when one runs, runs no further line. The list
    // takes it out at the end of the tick.
    void End();
    bool Ended() const { return ended_; }
    bool InPass() const { return inPass_; }
    // The next line from offset into the current line; false when the data hold no further one.
    bool ReadLine(std::size_t &offset);
    // The value of a keyword or section word; 0 when the word is neither.
    static int Keyword(std::string_view word);

    // --- what the monitor and the module work read and set
    const std::string &ModuleName() const { return moduleName_; }
    ScriptState State() const { return state_; }
    void SetState(ScriptState state) { state_ = state; }
    ScriptSection Section() const { return section_; }
    // The selected section is the one the state runs.
    bool SectionActive() const;
    bool Trace() const { return trace_; }
    void SetTrace(bool on) { trace_ = on; }
    bool Suspended() const { return suspended_; }
    void SetSuspended(bool on) { suspended_ = on; }
    bool Skipping() const { return skipping_; }
    bool Returned() const { return returned_; }
    bool Resident() const { return resident_; }
    bool Running() const { return running_; }
    int Depth() const { return depth_; }
    int LineNumber() const { return lineNumber_; }
    int LineCount() const { return lineCount_; }
    // The line being run (between lines, the last one ReadLine read).
    const std::string &CurrentLine() const { return current_ ? current_->text : line_; }
    std::string File() const { return row_.Text("File"); }
    pxScriptRecord &Row() { return row_; }

    const ScriptEvent &Event() const { return event_; }
    // Card texts longer than kCardTextLength are cut.
    void SetEvent(ScriptEvent event);

    // Counter n; 0 for a number outside 1 to kSlots.
    int Counter(int n) const;
    // Nothing for a number outside 1 to kSlots.
    void SetCounter(int n, int value);
    // Timer n, or nullptr when none was made (or n is outside 1 to kSlots).
    IOTimer *Timer(int n) const;
    // Timer n, made when missing; n must lie in 1 to kSlots.
    IOTimer &MakeTimer(int n);
    bool Fired(int n) const;

    // The answer of a condition line (false for any other line).
    bool Evaluate(const ecl::ScriptLine &line);

    // --- the conditions: each answers for the line's argument
    bool IfCardEqual(const ecl::ScriptLine &line) const;
    bool IfCardInGroup(const ecl::ScriptLine &line) const;
    bool IfCardValid() const;
    bool IfCardInvalid() const;
    bool IfPointOpen(const ecl::ScriptLine &line) const;
    bool IfPointClosed(const ecl::ScriptLine &line) const;
    bool IfPointAccess(const ecl::ScriptLine &line) const;
    bool IfPointSecure(const ecl::ScriptLine &line) const;
    bool IfPointInGroup(const ecl::ScriptLine &line) const;
    bool IfCounterGreater(const ecl::ScriptLine &line) const;
    bool IfCounterEqual(const ecl::ScriptLine &line) const;
    bool IfCounterLess(const ecl::ScriptLine &line) const;
    bool IfTimerExpired(const ecl::ScriptLine &line);
    bool IfTsActive(const ecl::ScriptLine &line);
    bool IfTime(const ecl::ScriptLine &line);
    bool IfComputerName(const ecl::ScriptLine &line) const;
    bool IfUserId(const ecl::ScriptLine &line) const;

private:
    bool readModuleFile();
    void traceLine(const ecl::ScriptLine &line);
    void execute(const ecl::ScriptLine &line);
    void runHeader(const ecl::ScriptLine &line);
    void runCommandLine(const ecl::ScriptLine &line);
    void runStatement(const ecl::ScriptLine &line);
    void runSkipped(const ecl::ScriptLine &line);
    void runSteering(int keyword);
    void showInvalidWord(const std::string &word);
    // The keywords that act (ecl_actions.cpp).
    void RunAction(const ecl::ScriptLine &line);
    void RunPanelCommand(const ecl::ScriptLine &line);
    void RunCounterOrTimer(const ecl::ScriptLine &line);
    void Output(const ecl::ScriptLine &line);
    void OutputArgs(const ecl::ScriptLine &line);
    // The text "outputargs" writes for a selector; false when it writes nothing.
    bool OutputArgsText(int selector, std::string &text);
    void StartEcl(const std::string &name);
    void StopEcl(const std::string &name);
    void RunCmd(const std::string &commandLine);
    // The reentry pass of a delivery, and the state restored after it.
    void runReentry(int code);
    // The "Current State" of the point a path names; false when the path lacks a part or no
    // row has it.
    bool PointState(const std::string &path, long &state) const;

    ScriptHost &host_;
    int depth_ = 0;
    ScriptSection section_ = ScriptSection::Loop;
    bool trace_ = false;
    bool skipping_ = false;
    bool returned_ = false;
    bool resident_ = false;
    bool running_ = true;
    bool suspended_ = false;
    bool inPass_ = false;
    bool ended_ = false;
    std::string fileData_;
    std::vector<ecl::ScriptLine> lines_; // the file's lines, classified at load
    int lastMinute_ = 0;                 // of the last "iftime"
    std::int64_t lastDay_ = -1;          // day number of the last "iftime"
    ScriptEvent event_;
    std::array<std::unique_ptr<IOTimer>, kSlots> timers_;
    std::array<int, kSlots> counters_{};
    std::array<bool, kSlots> fired_{};
    int lineNumber_ = 0;
    int lineCount_ = 0;
    ScriptState state_ = ScriptState::Start;
    pxScriptRecord row_;
    std::string moduleName_;
    std::string line_;                          // the line ReadLine read
    const ecl::ScriptLine *current_ = nullptr; // the line a pass runs
};

} // namespace orvessa
