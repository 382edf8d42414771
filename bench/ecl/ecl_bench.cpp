// Module passes. "LoopPass200": one loop pass of a resident module whose loop section is 200
// lines of card and counter conditions (nested, some true, some false, so the pass both runs and
// skips), against cutting the same file into its CR LF lines with memchr, in the same run. The
// target is at most 3x; both print lines per second.
#include "bench/support/bench_site.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/ecl_host.h"
#include "ioserver/ecl_modules.h"
#include "ioserver/ecl_script.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace orvessa;

// Ten lines a block, twenty blocks.
std::string moduleText() {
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

class QuietHost : public ScriptHost {
public:
    bool DebugMode() const override { return false; }
    void PostCommandLine(const std::string &) override {}
    void ShowBox(const std::string &, const std::string &) override {}
    bool IsTimeScheduleActive(const std::string &, timedate::Seconds) override { return false; }
    std::string OperatorName() const override { return {}; }
    bool DispatchCommand(const std::string &, const NMessage &) override { return true; }
    bool HasOutputPort(int) const override { return false; }
    void WriteOutput(int, const std::string &) override {}
    int StartProgram(const std::string &, const std::vector<std::string> &) override { return 2; }
    ScriptList &Modules() override { return modules; }

    ScriptList modules{*this};
};

struct Site {
    std::filesystem::path dir = makeBenchSite();
    std::unique_ptr<pxManager> manager;
    QuietHost host;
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
        script = std::make_unique<Script>(host, "bench");
        script->LoadFile();
        if (script->State() != ScriptState::Initialize)
            std::fprintf(stderr, "bench_ecl: the module did not load\n");
        script->SetEvent({.cardText = "1234", .code = 2048});
        script->SetCounter(1, 7);
        script->SetState(ScriptState::Loop);
        lines = script->LineCount();
    }
    ~Site() {
        script.reset();
        manager.reset();
        std::filesystem::remove_all(dir);
    }
};

Site &site() {
    static Site s;
    return s;
}

void LoopPass200_ours(benchmark::State &state) {
    Site &s = site();
    for (auto _ : state) {
        s.script->RunPass();
        benchmark::DoNotOptimize(s.script->LineNumber());
    }
    if (s.script->State() != ScriptState::Loop)
        state.SkipWithError("the module ended");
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
            const void *cr = std::memchr(data + at, '\r', size - at);
            if (!cr)
                break;
            const auto end = static_cast<std::size_t>(static_cast<const char *>(cr) - data);
            if (end + 1 < size && data[end + 1] == '\n')
                ++lines;
            at = end + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(s.lines) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

BENCHMARK(LoopPass200_ours)->Name("LoopPass200/ours");
BENCHMARK(LoopPass200_baseline)->Name("LoopPass200/baseline");

} // namespace
