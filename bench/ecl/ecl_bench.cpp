// Module passes. "LoopPass200": one loop pass of a resident module whose loop section is 200
// lines of card and counter conditions (nested, some true, some false, so the pass both runs and
// skips), against cutting the same file into its CR LF lines with memchr, in the same run. The
// target is at most 3x; both print lines per second.
// "EventDelivery": one card event delivered to a resident module (found by name, its reentry
// section of 19 lines deciding on card and counters, setting counters and a timer, and writing a
// counter to an output port on a memory line), against a hand-written function making the same
// decisions and the same write. The target is at most 10x.
// "Tick1000x50": one tick of 1,000 resident modules of 50 loop lines each, printed as its share
// of the 500 ms tick (goal: under 10%).
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/ecl/ecl_host.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/ecl/ecl_script.h"
#include "ioserver/lines/memory_line.h"
#include "ioserver/lines/serial_output.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace orvessa;

// Ten lines a block, twenty blocks.
std::string moduleText() {
    // The header makes the module resident and opens its loop section with no startup section, so
    // Site puts the script into the loop state by hand. Nothing in the blocks changes a counter or
    // the event, so each pass decides the same things. The counter number in the skipped half runs
    // from 1 to 5 and repeats (block 7 tests counter 3).
    std::string text = "resident\r\n:loop\r\n";
    for (int block = 0; block < 20; ++block) {
        text += "ifcardvalid\r\n"
                "  ifcounterless 1,50\r\n"
                "    ifcardequal 1234\r\n"
                "    endif\r\n"
                "  endif\r\n"
                "endif\r\n"
                "ifcardinvalid\r\n"
                "  ifcountergreater " + std::to_string(block % 5 + 1) + ",0\r\n"
                "  endif\r\n"
                "endif\r\n";
    }
    return text;
}

// The reentry section of "EventDelivery", 19 lines.
std::string deliveryText() {
    // HandModule::deliver below mirrors these conditions one for one, so a change to either must
    // be made to both. Counter 1 runs from 0 to 999: at 999 the first condition raises it to 1000,
    // and the later one sets it back to 0 before the output line writes it.
    return ":startup\r\nresident\r\n:reentry\r\n"
           "ifcardvalid\r\n"
           "  ifcounterless 1,1000\r\n"
           "    incrementcounter 1\r\n"
           "  endif\r\n"
           "  ifcardequal 1234\r\n"
           "    incrementcounter 2\r\n"
           "    settimer 5,30\r\n"
           "  endif\r\n"
           "endif\r\n"
           "ifcardinvalid\r\n"
           "  incrementcounter 3\r\n"
           "  resettimer 5\r\n"
           "endif\r\n"
           "ifcountergreater 1,999\r\n"
           "  resetcounter 1\r\n"
           "endif\r\n"
           "ifcounterequal 3,0\r\n"
           "  outputargs 03 3001\r\n"
           "endif\r\n";
}

// Five blocks of ten loop lines.
std::string tickText() {
    // With a valid card each block raises counter 1 while it is under 50, so a pass adds up to
    // five and the count then stays at 50. With an invalid card the first half of a block is
    // skipped and the second is decided instead.
    std::string text = ":startup\r\nresident\r\n:loop\r\n";
    for (int block = 0; block < 5; ++block)
        text += "ifcardvalid\r\n"
                "  ifcounterless 1,50\r\n"
                "    incrementcounter 1\r\n"
                "  endif\r\n"
                "endif\r\n"
                "ifcardinvalid\r\n"
                "  ifcountergreater " + std::to_string(block + 1) + ",0\r\n"
                "    decrementcounter 2\r\n"
                "  endif\r\n"
                "endif\r\n";
    return text;
}

// The host that the scripts run against. Its only working parts are the module list and output
// port 3; the other calls do nothing or return a fixed answer, so the timings hold script work
// rather than host work.
class QuietHost : public ScriptHost {
public:
    bool DebugMode() const override { return false; }
    void PostCommandLine(const std::string &) override {}
    void ShowBox(const std::string &, const std::string &) override {}
    bool IsTimeScheduleActive(const std::string &, timedate::Seconds) override { return false; }
    std::string OperatorName() const override { return {}; }
    bool DispatchCommand(const std::string &, const NMessage &) override { return true; }
    // Port 3 exists only while Site has a port set here; before that and during teardown the
    // scripts are told there is none.
    bool HasOutputPort(int number) const override { return number == 3 && port; }
    void WriteOutput(int number, const std::string &text) override {
        if (number == 3 && port)
            port->WriteText(text);
    }
    int StartProgram(const std::string &, const std::vector<std::string> &) override { return 2; }
    ScriptList &Modules() override { return modules; }

    // Not owned. Site holds the port and must clear this pointer before destroying it.
    SerialOutput *port = nullptr;
    // The list is built with a reference to this host, so a QuietHost must stay at one address for
    // as long as its modules live.
    ScriptList modules{*this};
};

// Registers a module in the script table and writes its file. The table must be open and the
// folder must exist, since ofstream creates no folders. Binary mode keeps the CR LF ends as they
// are in the text.
void addModule(const std::filesystem::path &modules, const std::string &name, const std::string &text) {
    pxScriptRecord row;
    row.SetText("Name", name);
    row.SetText("File", name + ".ecl");
    pxScript().Insert(row);
    std::ofstream(modules / (name + ".ecl"), std::ios::binary) << text;
}

// Member order matters here: the site folder is made first, and argc, name and argv come before
// app because QCoreApplication keeps using them for as long as it lives.
struct Site {
    std::filesystem::path dir = makeBenchSite();
    int argc = 1;
    char name[10] = "bench_ecl";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    std::unique_ptr<pxManager> manager;
    QuietHost host;
    // Points into the memory line that port owns, so it is valid only until port is reset.
    MemoryLine *line = nullptr;
    std::unique_ptr<SerialOutput> port;
    std::string text = moduleText();
    std::unique_ptr<Script> script;
    long lines = 0;

    Site() {
        UsingSql = false;
        manager = std::make_unique<pxManager>("IOServer");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
        pxScriptRecord row;
        row.SetText("Name", "bench");
        row.SetText("File", "bench.ecl");
        pxScript().Insert(row);
        const auto modules = dir / "c" / "cordex32" / "modules"; // the default module folder
        std::filesystem::create_directories(modules);
        std::ofstream(modules / "bench.ecl", std::ios::binary) << text;
        addModule(modules, "delivery", deliveryText());
        addModule(modules, "tick", tickText());
        // The raw pointer is taken before the move, as the unique_ptr is empty afterwards; the
        // benchmarks read what was sent through it.
        auto memory = std::make_unique<MemoryLine>();
        line = memory.get();
        ComPortRow portRow;
        portRow.id = "COM3";
        portRow.type = "Output";
        portRow.useDefaults = "Y";
        port = std::make_unique<SerialOutput>("COM3", portRow, std::move(memory));
        port->Open();
        // Set only once the port is open, so no script can write to it earlier.
        host.port = port.get();
        // This script belongs to Site and is not started through host.modules, so StepAll does not
        // step it.
        script = std::make_unique<Script>(host, "bench");
        script->LoadFile();
        // A failed load is only reported here; LoopPass200_ours checks the state again after its
        // passes.
        if (script->State() != ScriptState::Initialize)
            std::fprintf(stderr, "bench_ecl: the module did not load\n");
        // Code 2048 is a valid card, 1234 matches the card test and counter 1 at 7 is under 50. In
        // every block the three nested conditions of the first half therefore hold, and the
        // invalid-card half is skipped.
        script->SetEvent({.cardText = "1234", .code = 2048});
        script->SetCounter(1, 7);
        script->SetState(ScriptState::Loop);
        // Both LoopPass200 benchmarks use this count for lines per second, so their rates compare
        // directly.
        lines = script->LineCount();
    }
    // Scripts go first, while the host and its port still exist. The port pointer is cleared
    // before the port is destroyed, and the folder is removed last, after the manager that works
    // on its tables.
    ~Site() {
        script.reset();
        // Kills by the name of whichever module is first until none is left, which also copes with
        // the thousand modules that share the name "tick".
        while (host.modules.Count() > 0)
            host.modules.Kill(host.modules.At(0).ModuleName());
        host.port = nullptr;
        port.reset();
        manager.reset();
        std::filesystem::remove_all(dir);
    }
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

void LoopPass200_ours(benchmark::State &state) {
    Site &s = site();
    for (auto _ : state) {
        s.script->RunPass();
        benchmark::DoNotOptimize(s.script->LineNumber());
    }
    // A module that had left its loop would make the passes look fast, so that result is rejected.
    if (s.script->State() != ScriptState::Loop)
        state.SkipWithError("the module ended");
    // kIsRate divides the total by the measured time: 200 lines over 10,000 passes in one second
    // would show as 2,000,000.
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(s.lines) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void LoopPass200_baseline(benchmark::State &state) {
    Site &s = site();
    const char *data = s.text.data();
    const std::size_t size = s.text.size();
    for (auto _ : state) {
        long lines = 0;
        std::size_t at = 0;
        while (at < size) {
            // Searches from the current position for the next CR. After a match the search resumes
            // at the LF, which the next memchr passes over, so "a", CR, LF, "b", CR, LF counts two
            // lines.
            const void *cr = std::memchr(data + at, '\r', size - at);
            if (!cr)
                break;
            const auto end = static_cast<std::size_t>(static_cast<const char *>(cr) - data);
            // A CR counts only with an LF right behind it; the size test keeps a CR at the very
            // end from reading past the text.
            if (end + 1 < size && data[end + 1] == '\n')
                ++lines;
            at = end + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(s.lines) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// Steps a new module until its startup section has run.
Script *startResident(Site &s, const std::string &name) {
    // Start may give null, which both the stepping loop and the check allow for. A module that
    // fails to become resident is reported but still returned, so callers do their own checking.
    Script *module = s.host.modules.Start(name);
    for (int tick = 0; module && tick < 2; ++tick)
        module->Step();
    if (!module || !module->Resident())
        std::fprintf(stderr, "bench_ecl: module %s did not become resident\n", name.c_str());
    return module;
}

void EventDelivery_ours(benchmark::State &state) {
    Site &s = site();
    // The library may call this function several times with growing iteration counts, so the
    // module is started only when it is not already in the list.
    if (!s.host.modules.FindModule("delivery"))
        startResident(s, "delivery");
    const ScriptEvent event{.cardText = "1234", .code = 2048, .network = "Main", .apm = "North", .point = "Door1"};
    for (auto _ : state) {
        // The lookup by name stays inside the loop because finding the module is part of the
        // delivery being measured.
        if (Script *module = s.host.modules.FindModule("delivery"))
            module->Reenter(event);
        benchmark::DoNotOptimize(s.line->takeSent());
    }
    // One more delivery outside the timing proves the work was real: counter 2 must have risen for
    // card 1234, and the line must hold exactly counter 1's value. That needs the sends of the
    // timed loop to have been taken already.
    Script *module = s.host.modules.FindModule("delivery");
    if (module)
        module->Reenter(event);
    if (!module || module->Counter(2) == 0 || s.line->takeSent() != std::to_string(module->Counter(1)))
        state.SkipWithError("the module made no decision or wrote nothing");
}

// The same decisions and the same write, written by hand.
struct HandModule {
    // Indexed by the script's counter numbers 1 to 3; element 0 is unused.
    std::array<int, 4> counters{};
    IOTimer timer5;
    ScriptEvent event;

    void deliver(const ScriptEvent &e, SerialOutput &port) {
        event.cardText = e.cardText;
        event.code = e.code;
        event.network = e.network;
        event.apm = e.apm;
        event.point = e.point;
        // Each code also counts with 0x400 added: 2048 and 3072 are valid, 2052 to 2057 and 3076
        // to 3081 invalid. Other codes are neither and skip both branches.
        const bool valid = event.code == 2048 || event.code == 2048 + 0x400;
        const bool invalid = (event.code >= 2052 && event.code <= 2057) || (event.code >= 3076 && event.code <= 3081);
        if (valid) {
            // The unsigned comparison treats a negative counter as very large: it would not be
            // raised here and would be set to 0 by the test further down.
            if (static_cast<std::uint32_t>(counters[1]) < 1000u)
                ++counters[1];
            if (event.cardText == "1234") {
                ++counters[2];
                timer5.Start(30 * 1000);
            }
        }
        if (invalid) {
            ++counters[3];
            timer5.Restart();
        }
        if (static_cast<std::uint32_t>(counters[1]) > 999u)
            counters[1] = 0;
        // Nothing lowers counter 3, so a single invalid card would stop the writes for good. The
        // benchmark sends only code 2048, so every delivery writes.
        if (counters[3] == 0)
            port.WriteText(std::to_string(counters[1]));
    }
};

void EventDelivery_baseline(benchmark::State &state) {
    Site &s = site();
    HandModule hand;
    const ScriptEvent event{.cardText = "1234", .code = 2048, .network = "Main", .apm = "North", .point = "Door1"};
    for (auto _ : state) {
        // Writes through the same port and line as the script, so the cost of output is equal on
        // both sides.
        hand.deliver(event, *s.port);
        benchmark::DoNotOptimize(s.line->takeSent());
    }
}

void Tick1000x50(benchmark::State &state) {
    Site &s = site();
    constexpr int kModules = 1000;
    // Static, so repeated calls reuse the thousand modules instead of starting more. The pointers
    // belong to the host's list.
    static std::vector<Script *> modules;
    while (modules.size() < kModules) {
        Script *module = startResident(s, "tick");
        // Without this a failed start would repeat forever, as the vector would never grow.
        if (!module)
            break;
        // The size is read before the push, so modules alternate from a valid card (2048) to an
        // invalid one (2052), 500 of each.
        module->SetEvent({.cardText = "1234", .code = modules.size() % 2 == 0 ? 2048 : 2052});
        modules.push_back(module);
    }
    // Timed by hand because the share of the tick is worked out inside the function, before the
    // library reports its own time.
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.host.modules.StepAll());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    for (const Script *module : modules)
        if (module->State() != ScriptState::Loop || module->LineCount() == 0)
            state.SkipWithError("a module did not run its loop");
    // This is the length of the whole list, which StepAll works through, so a "delivery" module
    // still resident would be counted as well.
    state.counters["modules"] = static_cast<double>(s.host.modules.Count());
    // The share of the server's 500 ms tick that stepping the modules takes.
    const double perTick = elapsed.count() / static_cast<double>(state.iterations());
    // Seconds per tick over 0.5 s: 0.02 s gives 4 %, and the goal of 10 % is reached at 0.05 s.
    state.counters["tick_share_%"] = perTick / 0.5 * 100.0;
}

BENCHMARK(LoopPass200_ours)->Name("LoopPass200/ours");
BENCHMARK(LoopPass200_baseline)->Name("LoopPass200/baseline");
BENCHMARK(EventDelivery_ours)->Name("EventDelivery/ours");
BENCHMARK(EventDelivery_baseline)->Name("EventDelivery/baseline");
BENCHMARK(Tick1000x50)->Name("Tick1000x50")->Unit(benchmark::kMillisecond);

} // namespace
