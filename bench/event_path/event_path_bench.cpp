// How long an input's report takes from the panel's line to an operator's screen: the
// launcher's site (orvessa-run, with the I/O server and the watcher it starts) on a simulated
// 4420 "Lobby" at address 1 on loopback TCP, the simulator in this process. Input 2 ("Lobby
// Motion") goes into alarm and back, one line at a time; each line's latency runs from the
// simulator handing its last byte to the socket to the watcher's "Exception" line for it. The
// line's wire time is what it would take on a 9600-baud serial line (bytes x 10 / 9600).
// Printed: p50 and p99 of latency / wire time and of the latency itself; goal p99 latency at
// most the wire time + 50 ms.
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/report_requests.h"
#include "tools/panelsim/sim/simulator.h"
#include "tools/panelsim/sim/tcp_far_end.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 200;  // alarm and normal in turn
constexpr int kWarmUp = 4;
constexpr int kLineMs = 10000;
constexpr int kStartMs = 180000;
constexpr double kBaud = 9600;
constexpr double kGoalMarginMs = 50;

// The simulator's side of the TCP link, noting when a reply carrying the awaited text leaves.
class TimedFarEnd : public panelsim::TcpFarEnd {
public:
    bool send(std::string_view bytes) override {
        const bool sent = panelsim::TcpFarEnd::send(bytes);
        if (!awaited.empty() && bytes.find(awaited) != std::string_view::npos) {
            sentAtNs = clock.nsecsElapsed();
            sentBytes = bytes.size();
            awaited.clear();
        }
        return sent;
    }
    QElapsedTimer clock;
    std::string awaited;
    qint64 sentAtNs = -1;
    std::size_t sentBytes = 0;
};

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

class Experiment {
public:
    Experiment() {
        char pattern[] = "/tmp/orvessa-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        ::setenv("ORVESSA_SITE_ROOT", root_.c_str(), 1);
        ::unsetenv("ORVESSA_INI"); // the launcher makes the site
        ::setenv("ORVESSA_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        ::setenv("ORVESSA_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
        auto model = std::make_unique<panelsim::NetworkPanels>();
        panels_ = model.get();
        panels_->addPanel(1, false, panelsim::PanelKind::Apm4420);
        line_.clock.start();
        sim_ = std::make_unique<panelsim::PanelSimulator>(line_, std::move(model));
        wake_.start(5);
        launcher_.setProgram(ORVESSA_RUN_PROGRAM);
        launcher_.setArguments({"--panels", QString("tcp:127.0.0.1:%1").arg(line_.port()),
                                QString::fromStdString(root_.string())});
        QObject::connect(&launcher_, &QProcess::readyReadStandardOutput, [this] { takeOutput(); });
        launcher_.start();
    }
    ~Experiment() {
        if (launcher_.state() != QProcess::NotRunning) {
            launcher_.terminate();
            if (!launcher_.waitForFinished(30000))
                launcher_.kill();
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    bool run() {
        if (!waitFor([this] { return output_.find("Running until Ctrl-C") != std::string::npos; }, kStartMs)) {
            std::fprintf(stderr, "the launcher's site did not come up:\n%s\n%s\n", output_.c_str(),
                         launcher_.readAllStandardError().constData());
            return false;
        }
        for (int i = 0; i < kWarmUp + kLines; ++i) {
            const bool alarm = i % 2 == 0;
            double latencyMs = 0, wireMs = 0;
            if (!oneLine(alarm, latencyMs, wireMs)) {
                std::fprintf(stderr, "line %d: no \"Exception\" at the watcher within %d ms\n%s\n", i, kLineMs,
                             output_.c_str());
                return false;
            }
            if (i >= kWarmUp) {
                latencies_.push_back(latencyMs);
                ratios_.push_back(latencyMs / wireMs);
                wireMs_ = wireMs;
            }
        }
        return true;
    }

    void report() const {
        const double p50 = Percentile(ratios_, 0.50), p99 = Percentile(ratios_, 0.99);
        const double l50 = Percentile(latencies_, 0.50), l99 = Percentile(latencies_, 0.99);
        std::printf("\nevent path: %zu input lines, one at a time; wire time %.1f ms a line at 9600 baud\n",
                    latencies_.size(), wireMs_);
        std::printf("  latency / wire time   p50 %6.2f   p99 %6.2f\n", p50, p99);
        std::printf("  latency (ms)          p50 %6.1f   p99 %6.1f\n", l50, l99);
        std::printf("  goal p99 <= wire time + %.0f ms (%.1f ms, ratio %.2f): %s\n\n", kGoalMarginMs,
                    wireMs_ + kGoalMarginMs, (wireMs_ + kGoalMarginMs) / wireMs_,
                    l99 <= wireMs_ + kGoalMarginMs ? "met" : "MISSED");
    }
    double p50() const { return Percentile(ratios_, 0.50); }
    double p99() const { return Percentile(ratios_, 0.99); }

private:
    // One report of input 2, then the watcher's line for it.
    bool oneLine(bool alarm, double &latencyMs, double &wireMs) {
        std::string error;
        line_.awaited = alarm ? "#2 ALARM" : "#2 NORMAL";
        line_.sentAtNs = -1;
        const std::size_t seen = exceptions_;
        if (!panelsim::TakeReportRequest(*panels_, alarm ? "input 1 2 alarm" : "input 1 2 normal", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        if (!waitFor([&] { return exceptions_ > seen && line_.sentAtNs >= 0; }, kLineMs))
            return false;
        latencyMs = static_cast<double>(lastExceptionNs_ - line_.sentAtNs) / 1e6;
        wireMs = static_cast<double>(line_.sentBytes) * 10.0 / kBaud * 1000.0;
        return true;
    }
    void takeOutput() {
        const qint64 now = line_.clock.nsecsElapsed();
        output_ += launcher_.readAllStandardOutput().toStdString();
        for (std::size_t nl; (nl = output_.find('\n', scanned_)) != std::string::npos; scanned_ = nl + 1) {
            const std::string line = output_.substr(scanned_, nl - scanned_);
            if (line.rfind("Exception", 0) == 0 && line.find("Lobby Motion") != std::string::npos) {
                ++exceptions_;
                lastExceptionNs_ = now;
            }
        }
        // What a long run keeps stays bounded.
        if (output_.size() > (1u << 20)) {
            output_.erase(0, scanned_);
            scanned_ = 0;
        }
    }
    bool waitFor(const std::function<bool()> &done, int ms) {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > ms || launcher_.state() == QProcess::NotRunning)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    std::filesystem::path root_;
    TimedFarEnd line_;
    panelsim::NetworkPanels *panels_ = nullptr;
    std::unique_ptr<panelsim::PanelSimulator> sim_;
    QTimer wake_; // bounds each wait for events
    QProcess launcher_;
    std::string output_;
    std::size_t scanned_ = 0;
    std::size_t exceptions_ = 0;
    qint64 lastExceptionNs_ = 0;
    std::vector<double> latencies_, ratios_;
    double wireMs_ = 0;
};

void EventPath(benchmark::State &state) {
    static int argc = 1;
    static char name[] = "bench_event_path";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    for (auto _ : state) {
        Experiment experiment;
        if (!experiment.run()) {
            state.SkipWithError("the event path did not run");
            return;
        }
        experiment.report();
        state.counters["p50_latency_per_wire"] = experiment.p50();
        state.counters["p99_latency_per_wire"] = experiment.p99();
    }
}
BENCHMARK(EventPath)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
