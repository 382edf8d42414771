// How long an input's report takes from the panel's line to an operator's screen: the
// launcher's site (orvessa-run, with the I/O server and the watcher it starts) on a simulated
// 4420 "Lobby" at address 1 on loopback TCP, the simulator in this process. Input 2 ("Lobby
// Motion") goes into alarm and back, one line at a time; each line's latency runs from the
// simulator handing its last byte to the socket to the watcher's "Exception" line for it. The
// line's wire time is what it would take on a 9600-baud serial line (bytes x 10 / 9600).
// Printed: p50 and p99 of latency / wire time and of the latency itself; goal p99 latency at
// most the wire time + 50 ms.
// EventPathToCommander runs the commander station in this process beside the watcher, linked to
// the same I/O server, and prints a second figure: from the line's last byte to the event taken
// into the station's list (created, written to history and listed), against the same wire
// time; goal p99 at most the wire time + 100 ms.
#include "client/shell/zandrel_frame.h"
#include "commander/commander_app.h"
#include "commander/commander_window.h"
#include "common/dde/dde_station_conversations.h"
#include "common/dde/dde_stations.h"
#include "common/pxmanager.h"
#include "common/pxtables/operator_password.h"
#include "common/pxtables/pxtables.h"
#include "custlib/general_options.h"
#include "platform/ini/ini.h"
#include "programs/bravoc/resources/bravoc_resources.h"
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/report_requests.h"
#include "tools/panelsim/sim/simulator.h"
#include "tools/panelsim/sim/tcp_far_end.h"

#include <QApplication>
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

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int kLines = 200;  // alarm and normal in turn
constexpr int kWarmUp = 4;
constexpr int kLineMs = 10000;
constexpr int kStartMs = 180000;
constexpr double kBaud = 9600;
constexpr double kGoalMarginMs = 50;
constexpr double kStationGoalMarginMs = 100;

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
    explicit Experiment(bool station = false) : withStation_(station) {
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
        if (stationApp_) {
            EvEventConv::SetReceiver({});
            stationApp_.reset();
            orvessa::SetProgramOptions(nullptr);
            options_.reset();
        }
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
        if (withStation_ && !startStation())
            return false;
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
                if (withStation_) {
                    const double stationMs = static_cast<double>(lastListedNs_ - line_.sentAtNs) / 1e6;
                    stationLatencies_.push_back(stationMs);
                    stationRatios_.push_back(stationMs / wireMs);
                }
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
        if (!withStation_)
            return;
        const double s50 = Percentile(stationRatios_, 0.50), s99 = Percentile(stationRatios_, 0.99);
        const double m50 = Percentile(stationLatencies_, 0.50), m99 = Percentile(stationLatencies_, 0.99);
        std::printf("event path to the commander station (bravoc's window in this process), same lines:\n");
        std::printf("  latency / wire time   p50 %6.2f   p99 %6.2f\n", s50, s99);
        std::printf("  latency (ms)          p50 %6.1f   p99 %6.1f\n", m50, m99);
        std::printf("  goal p99 <= wire time + %.0f ms (%.1f ms, ratio %.2f): %s\n\n", kStationGoalMarginMs,
                    wireMs_ + kStationGoalMarginMs, (wireMs_ + kStationGoalMarginMs) / wireMs_,
                    m99 <= wireMs_ + kStationGoalMarginMs ? "met" : "MISSED");
    }
    double stationP50() const { return Percentile(stationRatios_, 0.50); }
    double stationP99() const { return Percentile(stationRatios_, 0.99); }
    double p50() const { return Percentile(ratios_, 0.50); }
    double p99() const { return Percentile(ratios_, 0.99); }
    // How far the p99 latency lies over the line's wire time, in ms (the goals are margins).
    double p99MarginMs() const { return Percentile(latencies_, 0.99) - wireMs_; }
    double stationP99MarginMs() const { return Percentile(stationLatencies_, 0.99) - wireMs_; }

private:
    // One report of input 2, then the watcher's line for it.
    bool oneLine(bool alarm, double &latencyMs, double &wireMs) {
        std::string error;
        line_.awaited = alarm ? "#2 ALARM" : "#2 NORMAL";
        line_.sentAtNs = -1;
        const std::size_t seen = exceptions_, listedBefore = listed_;
        if (!panelsim::TakeReportRequest(*panels_, alarm ? "input 1 2 alarm" : "input 1 2 normal", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        if (!waitFor(
                [&] {
                    return exceptions_ > seen && line_.sentAtNs >= 0 && (!withStation_ || listed_ > listedBefore);
                },
                kLineMs))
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
    // The commander station on the launcher's site, logged on as this account's operator, its
    // event link made to the running I/O server; each event text it takes is timed.
    bool startStation() {
        const std::string ini = (root_ / "PRAXON32.INI").string();
        ::setenv("ORVESSA_INI", ini.c_str(), 1);
        orvessa::ini::writeProfileString("Commander", "NoLoadIOServer", "0");
        const passwd *account = getpwuid(getuid());
        {
            pxManager manager("Commander");
            pxOperator operators;
            pxOperatorRecord row;
            row.SetText("UserId", account && account->pw_name ? account->pw_name : "");
            row.SetText("Name", "bench");
            row.SetNumber("Privilege Mask", 0x1FFFF);
            pxSetOperatorPassword(row, "bench");
            operators.Insert(row);
        }
        UseStationBuild(StationBuild::Commander);
        orvessa::RegisterBravocResources();
        options_ = std::make_unique<orvessa::TGeneralOptions>("Commander");
        orvessa::SetProgramOptions(options_.get());
        static int argc = 1;
        static char name[] = "bravoc";
        static char *argv[] = {name, nullptr};
        stationApp_ = std::make_unique<orvessa::commander::ZandrelApp>(argc, argv);
        stationApp_->InitMainWindow();
        stationApp_->Frame()->show();
        auto *window = static_cast<orvessa::commander::ZandrelWindow *>(stationApp_->Frame()->Client());
        if (!waitFor([&] { return window->ServerEventsLinked() && window->IsLoggedOn(); }, kLineMs)) {
            std::fprintf(stderr, "the commander station did not link to the I/O server\n");
            return false;
        }
        EvEventConv::SetReceiver([this, window](const std::string &text) {
            window->ReceiveEventText(text);
            if (text.find("Lobby Motion") != std::string::npos) {
                lastListedNs_ = line_.clock.nsecsElapsed();
                ++listed_;
            }
        });
        return true;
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
    bool withStation_ = false;
    std::unique_ptr<orvessa::TGeneralOptions> options_;
    std::unique_ptr<orvessa::commander::ZandrelApp> stationApp_;
    std::size_t listed_ = 0;
    qint64 lastListedNs_ = 0;
    std::vector<double> stationLatencies_, stationRatios_;
};

QCoreApplication &BenchApp() {
    static int argc = 1;
    static char name[] = "bench_event_path";
    static char *argv[] = {name, nullptr};
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

void EventPath(benchmark::State &state) {
    BenchApp();
    for (auto _ : state) {
        Experiment experiment;
        if (!experiment.run()) {
            state.SkipWithError("the event path did not run");
            return;
        }
        experiment.report();
        state.counters["p50_latency_per_wire"] = experiment.p50();
        state.counters["p99_latency_per_wire"] = experiment.p99();
        state.counters["p99_margin_ms"] = experiment.p99MarginMs();
    }
}
BENCHMARK(EventPath)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

namespace {

void EventPathToCommander(benchmark::State &state) {
    BenchApp();
    for (auto _ : state) {
        Experiment experiment(true);
        if (!experiment.run()) {
            state.SkipWithError("the event path to the commander station did not run");
            return;
        }
        experiment.report();
        state.counters["p50_latency_per_wire"] = experiment.p50();
        state.counters["p99_latency_per_wire"] = experiment.p99();
        state.counters["station_p50_latency_per_wire"] = experiment.stationP50();
        state.counters["station_p99_latency_per_wire"] = experiment.stationP99();
        state.counters["station_p99_margin_ms"] = experiment.stationP99MarginMs();
    }
}
BENCHMARK(EventPathToCommander)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
