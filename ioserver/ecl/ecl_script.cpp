// A module and its passes: section gating, nesting and the keywords that steer a pass.
#include "ioserver/ecl/ecl_script.h"

#include "ioserver/ecl/ecl_host.h"
#include "ioserver/ecl/ecl_keywords.h"
#include "ioserver/ecl/ecl_monitor.h"

#include <utility>

namespace orvessa {

using ecl::LineClass;
using ecl::ScriptLine;

const char *ScriptStateWord(ScriptState state) {
    switch (state) {
    case ScriptState::None: return "None";
    case ScriptState::Start: return "Start";
    case ScriptState::Loop: return "Loop";
    case ScriptState::Destroy: return "Destroy";
    case ScriptState::Closing: return "Closing";
    case ScriptState::Reentry: return "Reentry";
    case ScriptState::Initialize: return "Initialize";
    }
    return "";
}

// A missing row does not throw: the object comes out in state Destroy, and ScriptList::Start
// checks for that and drops it.
Script::Script(ScriptHost &host, std::string name) : host_(host), moduleName_(std::move(name)) {
    if (moduleName_.size() > kNameLength)
        moduleName_.resize(kNameLength);
    row_.SetText("Name", moduleName_);
    pxScript scripts;
    if (!scripts.Find(row_))
        state_ = ScriptState::Destroy;
}

Script::~Script() = default;

int Script::Keyword(std::string_view word) { return ecl::LookUpKeyword(word); }

void Script::SetEvent(ScriptEvent event) {
    if (event.cardText.size() > kCardTextLength)
        event.cardText.resize(kCardTextLength);
    if (event.outputCardText.size() > kCardTextLength)
        event.outputCardText.resize(kCardTextLength);
    event_ = std::move(event);
}

int Script::Counter(int n) const { return n >= 1 && n <= kSlots ? counters_[n - 1] : 0; }

void Script::SetCounter(int n, int value) {
    if (n >= 1 && n <= kSlots)
        counters_[n - 1] = value;
}

IOTimer *Script::Timer(int n) const { return n >= 1 && n <= kSlots ? timers_[n - 1].get() : nullptr; }

IOTimer &Script::MakeTimer(int n) {
    // at() throws std::out_of_range for a slot outside the range, 0 included, as n - 1 then
    // becomes a huge unsigned value; Timer answers nullptr there instead. A timer already made is
    // reused, so pointers to it stay good.
    std::unique_ptr<IOTimer> &timer = timers_.at(static_cast<std::size_t>(n - 1));
    if (!timer)
        timer = std::make_unique<IOTimer>();
    return *timer;
}

bool Script::Fired(int n) const { return n >= 1 && n <= kSlots && fired_[n - 1]; }

// --- the pass

void Script::RunPass() {
    // Keeps Kill and RemoveEnded from destroying the module while this method still uses its
    // members.
    inPass_ = true;
    lineNumber_ = 0;
    // Nesting starts afresh, so a condition left open skips no further than the end of its pass.
    // section_ is deliberately absent from these resets.
    depth_ = 0;
    skipping_ = false;
    bool noFurtherLine = false;
    std::size_t next = 0;
    while (running_) {
        if (next == lines_.size()) {
            noFurtherLine = true;
            break;
        }
        const ScriptLine &line = lines_[next++];
        // Comments count too, so the number is that of the line in the file, as the error boxes
        // and the monitor need it.
        ++lineNumber_;
        if (line.kind == LineClass::Comment)
            continue;
        // Both line and current_ point into lines_, so nothing executed from here may reload or
        // change lines_.
        current_ = &line;
        // After "return" the remaining lines are still traced but not executed, headers included;
        // section_ therefore stays where the "return" was.
        traceLine(line);
        if (!returned_)
            execute(line);
        current_ = nullptr;
    }
    // A pass ended by "end" keeps its returned flag.
    if (noFurtherLine)
        returned_ = false;
    // Here "stop" and "end" take effect on the module's life: both clear resident_, and without it
    // the state becomes Destroy, whatever it was.
    if (!resident_)
        state_ = ScriptState::Destroy;
    inPass_ = false;
}

void Script::traceLine(const ScriptLine &line) {
    if (!trace_)
        return;
    if (ScriptMonitoring *monitor = ScriptMonitoring::Current())
        monitor->TraceLine(*this, &line.text);
}

// Each running state opens the lines of one section: in state Loop the lines under the startup
// header are passed over. In Start, Destroy and None no section is active, so commands and
// statements do nothing while headers still work.
bool Script::SectionActive() const {
    switch (state_) {
    case ScriptState::Loop: return section_ == ScriptSection::Loop;
    case ScriptState::Initialize: return section_ == ScriptSection::Startup;
    case ScriptState::Reentry: return section_ == ScriptSection::Reentry;
    case ScriptState::Closing: return section_ == ScriptSection::Closing;
    default: return false;
    }
}

void Script::execute(const ScriptLine &line) {
    switch (line.kind) {
    case LineClass::Header: runHeader(line); break;
    case LineClass::Command: runCommandLine(line); break;
    case LineClass::Statement: runStatement(line); break;
    case LineClass::Comment: break;
    }
}

// Headers run whatever the state and even while skipping, so the section selected last
// carries over into the next pass.
void Script::runHeader(const ScriptLine &line) {
    switch (line.keyword) {
    case ecl::KW_SECTION_STARTUP: section_ = ScriptSection::Startup; break;
    case ecl::KW_SECTION_LOOP: section_ = ScriptSection::Loop; break;
    case ecl::KW_SECTION_REENTRY: section_ = ScriptSection::Reentry; break;
    case ecl::KW_SECTION_CLOSING: section_ = ScriptSection::Closing; break;
    default: showInvalidWord(line.word); break;
    }
}

void Script::runCommandLine(const ScriptLine &line) {
    if (!SectionActive() || skipping_)
        return;
    // A line without a verb and a verb that is no keyword are both dropped; the first is reported,
    // in debug mode, the second is not.
    if (!line.hasVerb) {
        if (host_.DebugMode())
            host_.ShowBox("Error in Line " + std::to_string(lineNumber_) + ". A DDE Style Line.", line.text);
        return;
    }
    // The server compares verbs with regard to case: "UNLOCK" is posted and does nothing there.
    if (line.keyword != ecl::KW_NONE)
        host_.PostCommandLine(line.text);
}

void Script::runStatement(const ScriptLine &line) {
    if (!SectionActive() || line.word.empty())
        return;
    // This check comes before the skipping test, so an unknown word is reported even inside a
    // block whose condition was false.
    if (line.keyword == ecl::KW_NONE || ecl::IsSectionWord(line.keyword)) {
        showInvalidWord(line.word);
        return;
    }
    if (skipping_) {
        runSkipped(line);
        return;
    }
    if (ecl::IsCondition(line.keyword)) {
        // A condition that holds leaves depth_ alone; its "endif" later meets skipping_ false and
        // does nothing. A false one starts the skip at depth 1.
        if (!Evaluate(line)) {
            skipping_ = true;
            ++depth_;
        }
        return;
    }
    switch (line.keyword) {
    case ecl::KW_ENDIF:
    case ecl::KW_ELSE:
        return; // not skipping: nothing to close, nothing to invert
    case ecl::KW_RESIDENT:
    case ecl::KW_STOP:
    case ecl::KW_END:
    case ecl::KW_RETURN: runSteering(line.keyword); return;
    default: RunAction(line); return;
    }
}

// While skipping only the nesting counts: a condition opens one more level, "endif" closes one.
void Script::runSkipped(const ScriptLine &line) {
    // From depth 1, a condition inside the skipped block makes 2, its "endif" 1 again, and the
    // outer "endif" 0, where execution resumes. Inner conditions are counted without being
    // evaluated.
    if (ecl::IsCondition(line.keyword)) {
        ++depth_;
    } else if (line.keyword == ecl::KW_ENDIF) {
        if (depth_ > 0)
            --depth_;
        if (depth_ == 0)
            skipping_ = false;
    }
}

void Script::runSteering(int keyword) {
    switch (keyword) {
    case ecl::KW_RESIDENT: resident_ = true; break;
    case ecl::KW_STOP:
        // The pass goes on in state Closing, so lines under a closing header further down still
        // run before RunPass turns the state into Destroy.
        state_ = ScriptState::Closing;
        resident_ = false;
        break;
    case ecl::KW_END:
        // The loop in RunPass tests this before the next line, so unlike "stop" no closing section
        // runs.
        running_ = false;
        resident_ = false;
        break;
    case ecl::KW_RETURN:
        returned_ = true;
        depth_ = 0;
        skipping_ = false;
        break;
    default: break;
    }
}

void Script::showInvalidWord(const std::string &word) {
    if (host_.DebugMode())
        host_.ShowBox(word, "Command not Valid in Line " + std::to_string(lineNumber_) + ".");
}

// runStatement asks here for the words that IsCondition accepts. A condition added there but not
// here would answer false and have its block skipped each time.
bool Script::Evaluate(const ScriptLine &line) {
    switch (line.keyword) {
    case ecl::KW_IFCARDEQUAL: return IfCardEqual(line);
    case ecl::KW_IFCARDINGROUP: return IfCardInGroup(line);
    case ecl::KW_IFCARDVALID: return IfCardValid();
    case ecl::KW_IFCARDINVALID: return IfCardInvalid();
    case ecl::KW_IFPOINTOPEN: return IfPointOpen(line);
    case ecl::KW_IFPOINTCLOSED: return IfPointClosed(line);
    case ecl::KW_IFPOINTACCESS: return IfPointAccess(line);
    case ecl::KW_IFPOINTSECURE: return IfPointSecure(line);
    case ecl::KW_IFPOINTINGROUP: return IfPointInGroup(line);
    case ecl::KW_IFCOUNTERGREATER: return IfCounterGreater(line);
    case ecl::KW_IFCOUNTEREQUAL: return IfCounterEqual(line);
    case ecl::KW_IFCOUNTERLESS: return IfCounterLess(line);
    case ecl::KW_IFTIMEREXPIRED: return IfTimerExpired(line);
    case ecl::KW_IFTSACTIVE: return IfTsActive(line);
    case ecl::KW_IFTIME: return IfTime(line);
    case ecl::KW_IFCOMPUTERNAME: return IfComputerName(line);
    case ecl::KW_IFUSERID: return IfUserId(line);
    default: return false;
    }
}

} // namespace orvessa
