#include "bench/support/ratio_main.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Splits "Case/ours/1000" into key "Case/1000" and side "ours".
bool splitName(const std::string &name, std::string &key, std::string &side) {
    for (const char *s : {"/ours", "/baseline"}) {
        auto pos = name.find(s);
        if (pos == std::string::npos)
            continue;
        side = s + 1;
        key = name.substr(0, pos) + name.substr(pos + std::char_traits<char>::length(s));
        return true;
    }
    return false;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            if (run.error_occurred) {
                failed_.push_back(name);
                continue;
            }
            for (const auto &[counter, value] : run.counters)
                counters_[name][counter].push_back(value);
            std::string key, side;
            if (!splitName(name, key, side))
                continue;
            times_[key][side].push_back(Times{run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()});
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Client-server cases spend most of their time waiting for the server: the real-time
        // figure is the one to read there.
        std::printf("\n%-50s %12s %12s\n", "ratio (ours / baseline)", "cpu time", "real time");
        std::vector<std::string> lines;
        for (auto &[key, sides] : times_) {
            auto ours = sides.find("ours"), base = sides.find("baseline");
            if (ours == sides.end() || base == sides.end())
                continue;
            const Times o = medianRun(ours->second), b = medianRun(base->second);
            if (b.cpu <= 0 || b.real <= 0)
                continue;
            std::printf("%-50s %11.2fx %11.2fx\n", key.c_str(), o.cpu / b.cpu, o.real / b.real);
            lines.push_back("@ratio\t" + key + "\t" + std::to_string(o.cpu / b.cpu) + "\t" +
                            std::to_string(o.real / b.real) + "\t" + std::to_string(ours->second.size()));
        }
        // The same figures for scripts/bench, tab-separated: each ratio, each counter's median over
        // the repetitions, and each benchmark that failed.
        std::printf("\n");
        for (const auto &line : lines)
            std::printf("%s\n", line.c_str());
        for (const auto &[name, counters] : counters_)
            for (const auto &[counter, values] : counters)
                std::printf("@figure\t%s\t%s\t%g\t%zu\n", name.c_str(), counter.c_str(), median(values),
                            values.size());
        for (const auto &name : failed_)
            std::printf("@failed\t%s\n", name.c_str());
        std::fflush(stdout);
    }

private:
    struct Times {
        double cpu = 0, real = 0;
    };
    // Repeated runs (--benchmark_repetitions, interleaved or not): each side's median run by
    // CPU time, its real time taken from that same run, so both figures of a side are one run's.
    static Times medianRun(std::vector<Times> &runs) {
        std::sort(runs.begin(), runs.end(), [](const Times &a, const Times &b) { return a.cpu < b.cpu; });
        return runs[(runs.size() - 1) / 2];
    }
    std::map<std::string, std::map<std::string, std::vector<Times>>> times_;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
    std::vector<std::string> failed_;
};

std::vector<std::function<void()>> &teardowns() {
    static std::vector<std::function<void()>> list;
    return list;
}

std::vector<std::filesystem::path> &runFolders() {
    static std::vector<std::filesystem::path> list;
    return list;
}

} // namespace

void benchsupport::atEndOfRun(std::function<void()> teardown) { teardowns().push_back(std::move(teardown)); }

void benchsupport::removeAtEndOfRun(std::filesystem::path folder) { runFolders().push_back(std::move(folder)); }

namespace {

void removeRunFolders() {
    for (const std::filesystem::path &folder : runFolders()) {
        std::error_code failed;
        std::filesystem::remove_all(folder, failed);
        if (failed)
            std::fprintf(stderr, "bench: %s not removed: %s\n", folder.c_str(), failed.message().c_str());
    }
}

} // namespace

std::filesystem::path benchsupport::runFolder() {
    // Once more at exit: a site kept in a function-local static is closed after main(), and may
    // write its INI file there again. The list is made first, so it outlives the handler.
    static const bool atExit = (runFolders(), std::atexit(removeRunFolders) == 0);
    (void)atExit;
    std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("bench: no folder for the run");
        std::abort();
    }
    removeAtEndOfRun(pattern);
    return pattern;
}

// The teardowns, the last registered first, then the run's folders.
static void endRun() {
    auto &list = teardowns();
    while (!list.empty()) {
        auto teardown = std::move(list.back());
        list.pop_back();
        teardown();
    }
    removeRunFolders();
}

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        endRun();
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    endRun();
    return 0;
}
