#include "bench/support/ratio_main.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string key, side;
            if (!splitName(run.benchmark_name(), key, side))
                continue;
            times_[key][side].push_back(Times{run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()});
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Client-server cases spend most of their time waiting for the server: the real-time
        // figure is the one to read there.
        std::printf("\n%-50s %12s %12s\n", "ratio (ours / baseline)", "cpu time", "real time");
        for (auto &[key, sides] : times_) {
            auto ours = sides.find("ours"), base = sides.find("baseline");
            if (ours == sides.end() || base == sides.end())
                continue;
            const Times o = medianRun(ours->second), b = medianRun(base->second);
            if (b.cpu <= 0 || b.real <= 0)
                continue;
            std::printf("%-50s %11.2fx %11.2fx\n", key.c_str(), o.cpu / b.cpu, o.real / b.real);
        }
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
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
