// How much of a serial line a card download uses: 2,000 "U" lines to one door of a 4420 over a
// pseudo-terminal whose far end reads at 2400 or 9600 baud (10 bits a character), with the
// transport's default pacing ("Events At Once" 8, "Events Size" 200) and with the port's own
// settings at the bench's maximum (32, 1000). Line use is the framed bytes' time on the wire
// (bytes x 10 / baud) over the time from queueing the lines to the panel's reading the last
// one. The baseline writes the very same frames raw into a line paced the same way, in the
// same run, and shows what the line itself allows.
//
// Beside them, a 4420k's initialize (99 inputs, 64 outputs, every model line) over the same
// paced 2400-baud line, with the default pacing and the maximum, against the very same frames
// written raw (initialize_download.h).
//
// The downloads and their baselines run side by side on one event loop, as a server drives its
// ports from one timer; the 2400-baud ones take a little over three minutes.
#include "bench/card_download/initialize_download.h"
#include "bench/card_download/raw_writer.h"
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/networks/network.h"
#include "ioserver/lines/mirp_lines.h"
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvessa;

// Runs every download once, together, and then lets each registered benchmark report one stored
// result. registerAll runs during static initialization; the first benchmark to execute calls
// experiment(), whose static Experiment writes the settings, fills the tables, starts the networks
// and polls until all transfers are done. Download holds one card transfer with its raw baseline,
// and InitializeDownload plays the same part for the initialize. The order is fixed: the lines
// must exist before the ini can name their devices, and the tables must be filled before the
// networks are made.
constexpr int kLines = 2000;
constexpr int kApmAddress = 5;
constexpr int kFirstCard = 100000;
constexpr int kTickMs = 500;
constexpr int kMaxEventsAtOnce = 32;
constexpr int kMaxEventsSize = 1000;
constexpr double kTarget = 80;

// The key is both the tail of the benchmark's name and the row label in the printed table, such as
// "2400/maximum".
struct Setting {
    int baud;
    bool atMaximum;
    std::string key() const { return std::to_string(baud) + (atMaximum ? "/maximum" : "/default"); }
};
// The position in this array is also the download's index, so entry 0 uses COM1 and Net1, and the
// benchmark with index 0 reports it.
constexpr Setting kSettings[] = {{2400, false}, {2400, true}, {9600, false}, {9600, true}};

// The numbers run from 100000 to 101999, all six digits long, so every line has the same length of
// text.
std::string cardNumber(int n) { return std::to_string(kFirstCard + n); }
std::string portName(int n) { return "COM" + std::to_string(n + 1); }
std::string networkName(int n) { return "Net" + std::to_string(n + 1); }

// One download: its network on a paced line to a simulated 4420, and its baseline line.
struct Download {
    // The simulator takes ownership of the model, and panels stays as a plain pointer into it,
    // valid as long as sim lives. The receiver captures this, so a Download must not move;
    // Experiment keeps each one behind a unique_ptr for that reason.
    Download(int index, Setting s) : n(index), setting(s) {
        auto model = std::make_unique<panelsim::NetworkPanels>();
        panels = model.get();
        panels->addPanel(kApmAddress, false, panelsim::PanelKind::Apm4420);
        line.setReadRate(setting.baud);
        sim = std::make_unique<panelsim::PanelSimulator>(line, std::move(model));
        baselineLine.setReadRate(setting.baud);
        baselineLine.setReceiver([this](std::string_view bytes) { baselineRead += bytes.size(); });
    }
    // Needs the ini file and the table rows in place, so it is kept apart from the constructor,
    // which runs before either exists.
    void makeNetwork() {
        ComPortRow row;
        row.id = portName(n);
        row.type = "Serial";
        row.useDefaults = "Y";
        network = std::make_unique<IONetwork>(row.id, row);
        network->SelectNetwork(networkName(n), 0, "");
    }
    bool running() const { return network->isRunning() && !network->isStarting(); }
    // Queues the cards and starts the baseline with the same frames.
    void start() {
        IOApm *apm = network->ApmAt(kApmAddress);
        // Packets may already be waiting, so their count marks where the card packets begin. With
        // 3 waiting, the first card's number is numbers[3]. No events may be processed between
        // this count and the reading of WaitingNumbers, or the positions could shift.
        const std::size_t before = network->WaitingPackets();
        clock.start();
        for (int i = 0; i < kLines; ++i)
            apm->DownloadCard(20, cardNumber(i), 'A');
        const std::vector<std::uint32_t> numbers = network->WaitingNumbers();
        std::string frames;
        // Rebuilds each queued line with its own packet number, so the baseline sends the same
        // bytes. The "05" is kApmAddress written out by hand and has to follow it if the address
        // changes.
        for (int i = 0; i < kLines; ++i)
            frames += mirp::FramePacket(numbers[before + static_cast<std::size_t>(i)],
                                        "U 05-" + cardNumber(i) + ";A");
        // The size is taken here because the string is moved into the writer below.
        framedBytes = frames.size();
        baselineLine.setReadRate(setting.baud); // no credit saved up while the site was made
        baselineClock.start();
        writer = std::make_unique<RawWriter>(baselineLine.terminalPath(), std::move(frames));
    }
    // Zero seconds means not finished, so each time is recorded once, on the first poll that finds
    // the work complete. Ours ends when the panel holds all 2,000 cards, and the baseline when the
    // last byte has been read. Polls come between short event slices, so a result may be a few
    // milliseconds late.
    void check() {
        if (oursSeconds == 0 && panels->apmAt(kApmAddress)->cards().size() == kLines)
            oursSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (baselineSeconds == 0 && baselineRead == framedBytes)
            baselineSeconds = static_cast<double>(baselineClock.nsecsElapsed()) / 1e9;
    }
    bool done() const { return oursSeconds > 0 && baselineSeconds > 0; }
    // For example, 24,000 bytes at 2400 baud need 24,000 x 10 / 2400 = 100 seconds on the wire; if
    // they took 125 seconds, the use is 80. A transfer that never finished gives 0 instead of
    // dividing by zero.
    double lineUse(double seconds) const {
        return seconds > 0 ? 100.0 * static_cast<double>(framedBytes) * 10 / setting.baud / seconds : 0;
    }

    int n;
    Setting setting;
    // Members are destroyed in reverse order, so the network goes before the simulator and the
    // simulator before its line. The writer likewise goes before the baseline line it writes to.
    panelsim::PtyFarEnd line;
    panelsim::NetworkPanels *panels = nullptr;
    std::unique_ptr<panelsim::PanelSimulator> sim;
    std::unique_ptr<IONetwork> network;
    panelsim::PtyFarEnd baselineLine;
    std::unique_ptr<RawWriter> writer;
    std::size_t baselineRead = 0;
    std::size_t framedBytes = 0;
    QElapsedTimer clock, baselineClock;
    double oursSeconds = 0, baselineSeconds = 0;
};

class Experiment {
public:
    Experiment() {
        const auto site = makeBenchSite();
        for (int i = 0; i < 4; ++i)
            downloads.push_back(std::make_unique<Download>(i, kSettings[i]));
        for (const bool atMaximum : {false, true}) {
            // Numbering continues after the four downloads: n is 5 and then 6, and portName(n - 1)
            // gives COM5 and COM6. The default setting is therefore at index 0 and the maximum at
            // index 1, which reportInitialize relies on.
            const int n = 5 + static_cast<int>(initializes.size());
            initializes.push_back(
                std::make_unique<InitializeDownload>(portName(n - 1), networkName(n - 1), 2400, atMaximum));
        }
        // The ini has to be complete before the manager and the networks are made. The stream
        // closes when writeIni returns, so the text is on file by then.
        writeIni(site);
        UsingSql = false;
        manager = std::make_unique<pxManager>("IOServer");
        loadSite();
        for (auto &d : downloads)
            d->makeNetwork();
        for (auto &i : initializes)
            i->makeNetwork();
        // Waits for every network to finish starting, so that start-up is not counted in any
        // transfer. If this fails, all times stay 0 and no table is printed.
        if (!runUntil([&] { return allOf(&Download::running) && allOf(&InitializeDownload::running); })) {
            std::fprintf(stderr, "the networks did not start\n");
            return;
        }
        for (auto &d : downloads)
            d->start();
        for (auto &i : initializes)
            i->start();
        // The checks sit inside the condition so that they run on every poll, before the loop
        // decides whether to stop. If the time limit is reached, the report is still printed, with
        // 0 for whatever did not finish.
        runUntil([&] {
            for (auto &d : downloads)
                d->check();
            for (auto &i : initializes)
                i->check();
            return allOf(&Download::done) && allOf(&InitializeDownload::done);
        });
        report();
    }

private:
    // The tables go after the networks that use them.
    std::unique_ptr<pxManager> manager;

public:
    // Public because the benchmark functions read the finished results from here.
    std::vector<std::unique_ptr<Download>> downloads;
    std::vector<std::unique_ptr<InitializeDownload>> initializes;

private:
    void writeIni(const std::filesystem::path &site) {
        std::ofstream ini(site / "PRAXON32.INI");
        // Each port name is mapped to the device path of its simulated line, so opening COM1 opens
        // the pseudo-terminal made for the first download.
        ini << "[Commander]\nDataBaseDir=" << site.string() << "\n[Ports]\n";
        for (auto &d : downloads)
            ini << portName(d->n) << "=" << d->line.devicePath() << "\n";
        for (auto &i : initializes)
            ini << i->port() << "=" << i->device() << "\n";
        // Quiet otherwise, and no packet given up while it waits its turn on a slow line.
        ini << "[IOServer]\nApm Check=3600\nLoop Check=3600\nPacketTimeout=3600\n";
        // These lines fall under the [IOServer] heading written just above, so they must stay
        // after it. The port name is joined to the setting without a separator, as in "COM2Events
        // At Once". Ports on the default setting get no line at all.
        for (auto &d : downloads)
            if (d->setting.atMaximum)
                ini << portName(d->n) << "Events At Once=" << kMaxEventsAtOnce << "\n"
                    << portName(d->n) << "Events Size=" << kMaxEventsSize << "\n";
        for (auto &i : initializes)
            if (i->atMaximum())
                ini << i->port() << "Events At Once=" << kMaxEventsAtOnce << "\n"
                    << i->port() << "Events Size=" << kMaxEventsSize << "\n";
    }
    void loadSite() {
        pxNetwork networks;
        pxAPM apms;
        pxCard cards;
        pxPoint points;
        for (_pxClass *table : std::initializer_list<_pxClass *>{&networks, &apms, &cards, &points})
            table->Create();
        // What a 4420k's initialize reads besides (the 4420p it is made from looks in "apm4420p").
        pxAPM4420k model;
        pxAPM4420p base;
        pxAPM4420e keypad;
        pxAPMZone zones;
        pxHoliday holidays;
        pxTimeInterval intervals;
        pxInputPoint inputs;
        pxOutputPoint outputs;
        pxAccessPoint doors;
        for (_pxClass *table : std::initializer_list<_pxClass *>{&model, &base, &keypad, &zones, &holidays, &intervals,
                                                                  &inputs, &outputs, &doors})
            table->Create();
        // Comes after all the tables have been created, since it inserts into several of them.
        for (auto &i : initializes)
            i->loadRows();
        for (auto &d : downloads) {
            pxNetworkRecord net;
            net.SetText("Name", networkName(d->n));
            net.SetText("Type", "Direct");
            net.SetText("Protocol", "4420");
            // Comes from the same setting that paces the far end, so the configured rate and the
            // simulated one agree.
            net.SetText("Baud Rate", std::to_string(d->setting.baud));
            net.SetText("Comm Port", portName(d->n));
            net.SetText("Site Code", "123");
            networks.Insert(net);
            pxAPMRecord apm;
            apm.SetText("Name", "Door");
            apm.SetText("Network", networkName(d->n));
            apm.SetText("Address", std::to_string(kApmAddress));
            apm.SetText("Type", "4420");
            apm.SetText("Dual Door", "N");
            apm.SetText("Anti Passback", "N");
            apm.SetText("Enabled", "Y");
            apm.SetText("Reserved", "N");
            apm.SetText("Initialized", "Y");
            apm.SetText("Modified", "N");
            apms.Insert(apm);
        }
        // Stores the same 2,000 numbers that start() later queues, 100000 to 101999, in one bulk
        // load.
        loadThroughEngine(cards.FullPath(), kLines,
                          [](dbengine::Cursor &c, std::uint8_t *rec, int n) { c.putText(rec, 1, cardNumber(n).c_str()); });
    }
    // Calls done() before each slice, so a condition already met returns at once. The overall
    // clock starts on the first pass that has to wait, and the limit of 30 x 60 x 1000 ms is half
    // an hour for each call. Events are pumped for 5 ms at a time, while the networks are serviced
    // only every 500 ms.
    template <class Done> bool runUntil(Done done) {
        QElapsedTimer tick;
        tick.start();
        for (QElapsedTimer total; !done();) {
            if (!total.isValid())
                total.start();
            if (total.elapsed() > 30 * 60 * 1000)
                return false;
            panelsim::PumpFor(5);
            if (tick.elapsed() >= kTickMs) {
                tick.restart();
                for (auto &d : downloads)
                    d->network->Service();
                for (auto &i : initializes)
                    i->service();
            }
        }
        return true;
    }
    // Takes a member test such as &Download::done and stops at the first item that fails it. The
    // branch has to be chosen at compile time, because a pointer to a member of one type cannot be
    // applied to items of the other. An empty list counts as passing.
    template <class Item> bool allOf(bool (Item::*test)() const) const {
        if constexpr (std::is_same_v<Item, Download>) {
            for (const auto &d : downloads)
                if (!(d.get()->*test)())
                    return false;
        } else {
            for (const auto &i : initializes)
                if (!(i.get()->*test)())
                    return false;
        }
        return true;
    }
    void report() const {
        std::printf("\n%-16s %12s %10s %10s %12s %10s\n", "card download", "framed bytes", "ours s", "ours use",
                    "baseline s", "base use");
        for (const auto &d : downloads) {
            // The verdict is printed only for the maximum setting. Its wording has "80%" written
            // in, so changing kTarget means changing both format calls too.
            const double use = d->lineUse(d->oursSeconds);
            std::printf("%-16s %12zu %10.1f %9.1f%% %12.1f %9.1f%%%s\n", d->setting.key().c_str(), d->framedBytes,
                        d->oursSeconds, use, d->baselineSeconds, d->lineUse(d->baselineSeconds),
                        d->setting.atMaximum ? (use >= kTarget ? "  (target 80%: met)" : "  (target 80%: MISSED)")
                                             : "");
        }
        std::printf("\n%-16s %12s %10s %10s %12s %10s\n", "4420k initialize", "framed bytes", "ours s", "ours use",
                    "baseline s", "base use");
        for (const auto &i : initializes) {
            const double use = i->lineUse(i->oursSeconds);
            std::printf("%-16s %12zu %10.1f %9.1f%% %12.1f %9.1f%%%s\n", i->key().c_str(), i->framedBytes,
                        i->oursSeconds, use, i->baselineSeconds, i->lineUse(i->baselineSeconds),
                        i->atMaximum() ? (use >= kTarget ? "  (target 80%: met)" : "  (target 80%: MISSED)") : "");
        }
        std::printf("(%zu lines an initialize)\n\n", initializes.empty() ? 0 : initializes[0]->lines);
    }
};

// The first call carries out the whole experiment, which takes minutes; later calls return the
// finished object. The statics are built in order and destroyed in reverse, so the Qt application
// exists before the run and outlives it. argc and argv are static because QCoreApplication keeps
// using them after its constructor returns.
Experiment &experiment(benchmark::State &state) {
    state.PauseTiming();
    static int argc = 1;
    static char name[] = "bench_card_download";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Experiment run;
    state.ResumeTiming();
    return run;
}

void report(benchmark::State &state, int index, bool ours) {
    for (auto _ : state) {
        const Download &d = *experiment(state).downloads[static_cast<std::size_t>(index)];
        const double seconds = ours ? d.oursSeconds : d.baselineSeconds;
        // Hands over the stored duration as the iteration's time, since the transfer itself took
        // place earlier, inside experiment().
        state.SetIterationTime(seconds);
        state.counters["line_use_%"] = d.lineUse(seconds);
        state.counters["framed_bytes"] = static_cast<double>(d.framedBytes);
    }
}

void reportInitialize(benchmark::State &state, bool atMaximum, bool ours) {
    for (auto _ : state) {
        const InitializeDownload &i = *experiment(state).initializes[atMaximum ? 1 : 0];
        const double seconds = ours ? i.oursSeconds : i.baselineSeconds;
        state.SetIterationTime(seconds);
        state.counters["line_use_%"] = i.lineUse(seconds);
        state.counters["framed_bytes"] = static_cast<double>(i.framedBytes);
    }
}

// Produces names such as "CardDownload/ours/2400/default". Each benchmark runs exactly one
// iteration with manual time, because repeating it would only report the same stored number again.
// The lambdas capture by value, as they are called long after these loops have ended.
void registerAll() {
    for (int i = 0; i < 4; ++i)
        for (const bool ours : {true, false})
            benchmark::RegisterBenchmark(
                ("CardDownload/" + std::string(ours ? "ours/" : "baseline/") + kSettings[i].key()).c_str(),
                [i, ours](benchmark::State &state) { report(state, i, ours); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
    for (const bool atMaximum : {false, true})
        for (const bool ours : {true, false})
            benchmark::RegisterBenchmark(("Initialize4420k/" + std::string(ours ? "ours/" : "baseline/") + "2400/" +
                                          (atMaximum ? "maximum" : "default"))
                                             .c_str(),
                                         [atMaximum, ours](benchmark::State &state) {
                                             reportInitialize(state, atMaximum, ours);
                                         })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
}

// Initializing this constant registers the benchmarks before main starts; the comma expression
// only supplies a value to store.
const bool kRegistered = (registerAll(), true);

} // namespace
