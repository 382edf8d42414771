// The keywords that act: panel commands, counters and timers, serial outputs, module control
// and program start. Each runs inside the pass and is done before the pass goes on; whatever
// cannot be done does nothing.
#include "common/objectpath.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "ioserver/ecl/ecl_host.h"
#include "ioserver/ecl/ecl_keywords.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/ecl/ecl_script.h"
#include "ioserver/publishing/notices.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvessa {

using ecl::ScriptLine;

namespace {

constexpr int kMilliseconds = 1000;
constexpr int kSelectorStateWord = 12;
constexpr int kFirstTimerSelector = 2001, kLastTimerSelector = 2999, kTimerSelectorBase = 2000;
constexpr int kFirstCounterSelector = 3001, kLastCounterSelector = 3999, kCounterSelectorBase = 3000;
constexpr std::size_t kTimeBuffer = 256;
// A start that fails answers a code no greater than this.
constexpr int kLastFailureCode = 31;
constexpr const char *kRunBatchError = "Run Batch Error";

const std::array<const char *, 20> kStateWords{"",      "Closed", "Open",     "Secure",    "Alarm",
                                              "Access", "Grant",  "Pulse",    "Arm",       "Disarm",
                                              "Latch On", "Latch Off", "Failed", "Disabled", "Logged Off",
                                              "Pulse Failed", "Lock", "Unlock", "Egress", "Ajar"};

bool inSlots(int n) { return n >= 1 && n <= Script::kSlots; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The output port a two-character slot names; -1 unless both are digits.
int outputSlot(const std::string &slot) {
    if (slot.size() != 2 || !isDigit(slot[0]) || !isDigit(slot[1]))
        return -1;
    return (slot[0] - '0') * 10 + (slot[1] - '0');
}

std::string nowAs(const char *pattern) {
    char buffer[kTimeBuffer];
    return timedate().Format(buffer, sizeof buffer, pattern);
}

// The words of a command line: blanks part them, double quotes group them (and are dropped).
// Byte for byte: nothing else in the line means anything.
std::vector<std::string> programWords(const std::string &line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string cardName(const std::string &number) {
    if (number.empty() || number.size() >= kAtFieldSize)
        return {}; // a longer number would be cut and could name another card
    pxCardRecord row;
    row.SetText("Number", number);
    pxCard cards;
    return cards.Find(row) ? row.Text("Name") : std::string();
}

// A name longer than the key would be cut and could name another module.
bool moduleRowExists(const std::string &name) {
    if (name.empty() || name.size() > Script::kNameLength)
        return false;
    pxScriptRecord row;
    row.SetText("Name", name);
    pxScript scripts;
    return scripts.Find(row);
}

} // namespace

void Script::RunAction(const ScriptLine &line) {
    if (ecl::IsPanelCommand(line.keyword)) {
        RunPanelCommand(line);
        return;
    }
    switch (line.keyword) {
    case ecl::KW_OUTPUT: Output(line); break;
    case ecl::KW_OUTPUTARGS: OutputArgs(line); break;
    case ecl::KW_STARTECL: StartEcl(line.argument); break;
    case ecl::KW_STOPECL: StopEcl(line.argument); break;
    case ecl::KW_RUNCMD: RunCmd(line.argument); break;
    default: RunCounterOrTimer(line); break;
    }
}

// Like an operator's command, but never queued: with priority 0 a network that is down takes
// nothing and is not connected for it.
void Script::RunPanelCommand(const ScriptLine &line) {
    host_.DispatchCommand(line.argument, NMessage(line.keyword, 0, 0, 0));
}

void Script::RunCounterOrTimer(const ScriptLine &line) {
    const int n = line.first;
    if (!inSlots(n))
        return;
    int &counter = counters_[n - 1];
    switch (line.keyword) {
    case ecl::KW_INCREMENTCOUNTER:
        counter = static_cast<int>(static_cast<std::uint32_t>(counter) + 1u); // wraps, as the counter always did
        break;
    case ecl::KW_DECREMENTCOUNTER:
        if (counter != 0)
            counter = static_cast<int>(static_cast<std::uint32_t>(counter) - 1u);
        break;
    case ecl::KW_RESETCOUNTER: counter = line.second; break;
    case ecl::KW_SETTIMER:
        MakeTimer(n).Start(static_cast<std::uint32_t>(line.second) * kMilliseconds);
        break;
    case ecl::KW_RESETTIMER:
        if (IOTimer *timer = Timer(n))
            timer->Restart();
        break;
    default: break;
    }
}

void Script::Output(const ScriptLine &line) {
    const int port = outputSlot(line.slot);
    if (port < 0 || line.argument.empty() || !host_.HasOutputPort(port))
        return;
    host_.WriteOutput(port, line.argument);
}

void Script::OutputArgs(const ScriptLine &line) {
    const int port = outputSlot(line.slot);
    if (port < 0 || line.argument.empty() || !host_.HasOutputPort(port))
        return;
    std::string text;
    if (OutputArgsText(line.first, text))
        host_.WriteOutput(port, text);
}

bool Script::OutputArgsText(int selector, std::string &text) {
    switch (selector) {
    case 1: text = event_.outputCardText; break;
    case 2: text = cardName(event_.outputCardText); break;
    case 3: text = nowAs("%H:%M"); break;
    case 4: text = nowAs("%H:%M:%S"); break;
    case 5: text = nowAs("%m/%d/%y"); break;
    case 6: text = nowAs("%m/%d/%Y"); break;
    case 7: text = nowAs("%m/%d"); break;
    case 8: text = event_.network; break;
    case 9: text = event_.apm; break;
    case 10: text = event_.point; break;
    case 11: text = event_.extra; break;
    case kSelectorStateWord: {
        const int code = event_.code;
        text = code >= 0 && code < static_cast<int>(kStateWords.size()) ? kStateWords[static_cast<std::size_t>(code)] : "";
        return true; // written even when empty
    }
    default:
        if (selector >= kFirstTimerSelector && selector <= kLastTimerSelector) {
            const IOTimer *timer = Timer(selector - kTimerSelectorBase);
            if (!timer)
                return false;
            text = std::to_string(timer->Remaining() / kMilliseconds);
        } else if (selector >= kFirstCounterSelector && selector <= kLastCounterSelector) {
            text = std::to_string(Counter(selector - kCounterSelectorBase));
        }
        break;
    }
    return !text.empty();
}

// A resident module gets a restart pass; otherwise another instance starts. A module already
// inside a pass (this one, or one whose pass led here) is not re-entered: the restart would
// nest without end.
void Script::StartEcl(const std::string &name) {
    if (!moduleRowExists(name))
        return;
    ScriptList &modules = host_.Modules();
    if (Script *running = modules.FindModule(name)) {
        if (running->InPass()) {
            ServerNotices::Log("module " + moduleName_ + ": startecl " + name + " does nothing, that module is running a pass");
            return;
        }
        running->ReenterCard({}, 0);
        return;
    }
    modules.Start(name);
}

void Script::StopEcl(const std::string &name) {
    if (!moduleRowExists(name))
        return;
    if (Script *running = host_.Modules().FindModule(name))
        running->End();
}

// A program, started directly: the first word names it, the others are its arguments, double
// quotes group words. No shell sees the line, so "|", "&&" or "$(...)" are plain text.
void Script::RunCmd(const std::string &commandLine) {
    if (commandLine.empty())
        return;
    std::vector<std::string> words = programWords(commandLine);
    int code = 2; // nothing to start
    if (!words.empty()) {
        const std::string program = std::move(words.front());
        words.erase(words.begin());
        code = host_.StartProgram(program, words);
    }
    ServerNotices::Log("module " + moduleName_ + ": runcmd " + commandLine +
                       (code == 0 ? std::string(": started") : ": not started, code " + std::to_string(code)));
    if (code != 0 && code <= kLastFailureCode && host_.DebugMode())
        host_.ShowBox(std::to_string(code), kRunBatchError);
}

} // namespace orvessa
