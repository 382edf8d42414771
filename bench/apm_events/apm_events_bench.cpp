// Numbered event lines of a 4420p, from the bytes of a read through the message layer, the
// network and the 4420p's numbering and grammar to its points (stand-ins that only count).
//
// NumberedEvents: without a model row, against the message layer cutting the same bytes alone
// in the same run (the landed report-line cutting), so the ratio is what routing, numbering and
// the grammar add to it.
// NumberedEventsWithRows: the APM's "apm4420p" row is there and takes each event's number in
// "Last Message", against the same cutting with a plain prepared SQLite update per line; the
// rates in lines/s stand beside the ~250 lines/s that a 115200-baud line can carry.
// NumberedEventsOnTheWire/<panels>: 1, 4 or 16 4420p panels on one network, each with its
// "apm4420p" row and real points whose rows every event changes, their numbered events
// interleaved on one 115200-baud wire. The wire is played in virtual time: a read takes what
// has arrived since the last one (the server reads again as soon as it is done, or waits for
// the next line end when it is ahead), the network's tick comes every 500 ms of it with the
// panels' answers to its polls, and the server's own time (the reads and the ticks, measured)
// moves the clock on. wire_share = the server's time per line / the wire's time per line.
// Target: at most 0.1, so ten busy networks fit on one server.
#include "bench/support/bench_site.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/panels/apm4420p.h"
#include "ioserver/networks/network.h"
#include "ioserver/lines/memory_line.h"
#include "ioserver/panels/panel_line.h"
#include "tools/panelsim/sim/packet_panel.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvessa;

constexpr const char *kNetwork = "North";
constexpr const char *kApm = "Lobby";
constexpr int kAddress = 7;
constexpr int kInputs = 99;
constexpr int kOutputs = 64;
constexpr int kLines = 10000;
constexpr int kLinesWithRows = 200;
constexpr std::size_t kReadSize = 4096; // what one port read typically hands on
constexpr const char *kLineRateLabel = "a 115200-baud line carries ~250 lines/s";

std::uint32_t benchClock = 1000;

// A point that takes its states and keeps nothing.
struct CountingPoint : IOPoint {
    CountingPoint(IOApm &apm, const std::string &name, int address) : IOPoint(apm, name, address) { setLoaded(true); }
    void SetState(int address, int, timedate::Seconds) override { states += address == this->address(); }
    static inline long states = 0;
};

template <class Row> void keyOf(Row &row, const std::string &name) {
    row.SetText("Name", name);
    row.SetText("Network", kNetwork);
}

void addPoint(const std::string &name, int address, const char *type) {
    pxPointRecord point;
    keyOf(point, name);
    point.SetText("APM", kApm);
    point.SetText("Address", std::to_string(address));
    point.SetText("Type", type);
    point.SetText("Enabled", "Y");
    point.SetText("Initialized", "Y");
    point.SetText("Modified", "N");
    pxPoint().Insert(point);
}

void loadSite() {
    pxNetworkRecord network;
    network.SetText("Name", kNetwork);
    network.SetText("Type", "Direct");
    network.SetText("Protocol", "4420");
    network.SetText("Time Area", "0");
    network.SetText("Comm Port", "COM1");
    network.SetText("In Use", "N");
    pxNetwork().Insert(network);
    pxAPMRecord apm;
    keyOf(apm, kApm);
    apm.SetText("Address", std::to_string(kAddress));
    apm.SetText("Type", "4420p");
    apm.SetText("Dual Door", "N");
    apm.SetText("Anti Passback", "N");
    apm.SetText("Enabled", "Y");
    apm.SetText("Reserved", "N");
    apm.SetText("Initialized", "Y");
    apm.SetText("Modified", "N");
    pxAPM().Insert(apm);
    for (int input = 1; input <= kInputs; ++input) {
        addPoint("Input " + std::to_string(input), 100 + input, "Input");
        pxInputPointRecord detail;
        keyOf(detail, "Input " + std::to_string(input));
        detail.SetText("APM", kApm);
        pxInputPoint().Insert(detail);
    }
    for (int output = 1; output <= kOutputs; ++output) {
        addPoint("Output " + std::to_string(output), 300 + output, "Output");
        pxOutputPointRecord detail;
        keyOf(detail, "Output " + std::to_string(output));
        detail.SetText("APM", kApm);
        pxOutputPoint().Insert(detail);
    }
}

// Numbered event lines 1-count as the panel frames them: inputs going into alarm and back,
// and output reports, each with its time stamp, reader field, number and sum.
std::string eventStream(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
        std::string text;
        if (n % 4 == 3)
            text = PanelLine("OUTPUT  %03d %s", n % kOutputs + 1, n % 8 == 3 ? "ON" : "OFF");
        else
            text = PanelLine("#%03d %s", n % kInputs + 1, n % 2 ? "ALARM" : "NORMAL");
        const std::string body = PanelLine("%02d/%02d WE %02d:%02d RDR %02d ", n % 12 + 1, n % 28 + 1, n % 24, n % 60,
                                           kAddress) + text + " ";
        bytes += '\x02' + panelsim::PacketPanel::WithChecksum(body, static_cast<unsigned>(n)) + "\x03\x0A";
    }
    return bytes;
}

void feed(MIRPTransport &transport, const std::string &stream) {
    for (std::size_t at = 0; at < stream.size(); at += kReadSize)
        transport.Receive(std::string_view(stream).substr(at, kReadSize));
}

// The message layer alone: lines cut, checked and handed on to nobody.
class CuttingOnly : public MIRPTransport {
public:
    using MIRPTransport::MIRPTransport;
    void EventLine(int address, const std::string &text, timedate::Seconds) override {
        lines += address + text.size();
        if (onLine)
            onLine();
    }
    void CardReportLine(int, const std::string &, timedate::Seconds) override {}
    std::size_t lines = 0;
    std::function<void()> onLine;
};

std::unique_ptr<CuttingOnly> makeCutting() {
    ComPortRow row;
    row.id = "COM2";
    row.type = "Remote";
    auto cutting = std::make_unique<CuttingOnly>("COM2", row, std::make_unique<MemoryLine>());
    cutting->Open();
    cutting->setAcceptInput(true);
    return cutting;
}

struct Site {
    Site() {
        makeBenchSite("[IOServer]\nApm Check=600\nLoop Check=600\n");
        UsingSql = false;
        manager = std::make_unique<pxManager>("IOServer");
        pxNetwork().Create();
        pxAPM().Create();
        pxAPM4420p().Create();
        pxAPM4420e().Create();
        pxAPMZone().Create();
        pxTimeInterval().Create();
        pxHoliday().Create();
        pxPoint().Create();
        pxAccessPoint().Create();
        pxInputPoint().Create();
        pxOutputPoint().Create();
        loadSite();
        SetTickSource([] { return benchClock; });
        SetIOPointMaker([](PointType, IOApm &apm, const std::string &name, int address, bool) {
            return std::make_unique<CountingPoint>(apm, name, address);
        });
        startNetwork();
    }
    void startNetwork() {
        auto owned = std::make_unique<MemoryLine>();
        line = owned.get();
        ComPortRow row;
        row.id = "COM1";
        row.type = "Serial";
        row.useDefaults = "Y";
        network = std::make_unique<IONetwork>(row.id, row, std::move(owned));
        network->SelectNetwork(kNetwork, 0, "");
        for (int tick = 0; tick < 400 && !(network->isRunning() && !network->isStarting()); ++tick) {
            benchClock += 500;
            network->Service();
            const std::string sent = line->takeSent();
            if (!sent.empty())
                panels.onReceive(sent, [this](std::string_view bytes) { line->feed(bytes); });
        }
        apm = dynamic_cast<IOApm4420p *>(network->ApmAt(kAddress));
        if (!apm || !apm->IsOnline())
            std::fprintf(stderr, "the 4420p did not start\n");
        network->ClearQueues();
    }
    void addModelRow() {
        pxAPM4420pRecord row;
        keyOf(row, kApm);
        row.SetText("Last Message", "0");
        pxAPM4420p().Insert(row);
    }
    // The row goes with the case that wants it: the cases run in any order, and NumberedEvents
    // is measured without it.
    void removeModelRow() {
        pxAPM4420pRecord row;
        keyOf(row, kApm);
        pxAPM4420p().Delete(row);
    }

    std::unique_ptr<pxManager> manager;
    MemoryLine *line = nullptr;
    panelsim::PacketPanel panels;
    std::unique_ptr<IONetwork> network;
    IOApm4420p *apm = nullptr;
};

Site &site() {
    static Site built;
    return built;
}

const std::string &stream(int count) {
    static std::map<int, std::string> made;
    auto found = made.find(count);
    if (found == made.end())
        found = made.emplace(count, eventStream(count)).first;
    return found->second;
}

void runOurs(benchmark::State &state, int count) {
    Site &s = site();
    const std::string &bytes = stream(count);
    for (auto _ : state) {
        state.PauseTiming();
        s.apm->ResetEventNumbers(); // the same numbers are new again
        state.ResumeTiming();
        feed(*s.network, bytes);
    }
    if (s.apm->lastEvent() != count || s.apm->replayPending())
        state.SkipWithError("the numbers were not all taken in order");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                   benchmark::Counter::kIsRate);
}

void NumberedEvents_ours(benchmark::State &state) { runOurs(state, kLines); }

void NumberedEvents_baseline(benchmark::State &state) {
    auto cutting = makeCutting();
    const std::string &bytes = stream(kLines);
    for (auto _ : state)
        feed(*cutting, bytes);
    benchmark::DoNotOptimize(cutting->lines);
    state.SetItemsProcessed(state.iterations() * kLines);
}

void NumberedEventsWithRows_ours(benchmark::State &state) {
    site().addModelRow();
    runOurs(state, kLinesWithRows); // its start over finds the new row
    site().removeModelRow();
    state.SetLabel(kLineRateLabel);
}

// A file of its own with one row, updated by a prepared statement: the least a stored number
// per line can cost.
class PlainUpdate {
public:
    PlainUpdate() {
        const std::string path = std::string(std::getenv("ORVESSA_SITE_ROOT")) + "/plain.db";
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode = DELETE; CREATE TABLE IF NOT EXISTS rows (c1 TEXT, c2 TEXT, c25 TEXT, "
                     "PRIMARY KEY (c1, c2)) WITHOUT ROWID; INSERT OR REPLACE INTO rows VALUES ('Lobby', 'North', '0');",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "UPDATE rows SET c25 = ?1 WHERE c1 = 'Lobby' AND c2 = 'North'", -1, &update_, nullptr);
    }
    ~PlainUpdate() {
        sqlite3_finalize(update_);
        sqlite3_close(db_);
    }
    void set(int number) {
        const std::string text = std::to_string(number);
        sqlite3_bind_text(update_, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(update_);
        sqlite3_reset(update_);
    }

private:
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *update_ = nullptr;
};

void NumberedEventsWithRows_baseline(benchmark::State &state) {
    site();
    PlainUpdate plain;
    auto cutting = makeCutting();
    int number = 0;
    cutting->onLine = [&] { plain.set(++number); };
    const std::string &bytes = stream(kLinesWithRows);
    for (auto _ : state)
        feed(*cutting, bytes);
    state.SetItemsProcessed(state.iterations() * kLinesWithRows);
    state.SetLabel(kLineRateLabel);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kLinesWithRows),
                                                   benchmark::Counter::kIsRate);
}

// ---- numbered events of several panels on one wire ----

constexpr double kWireBytesPerSecond = 115200.0 / 10; // 10 bits a character
constexpr int kWireInputs = 8;
constexpr int kWireLinesPerPanel = 4000;
constexpr int kWireLineCap = 8000;
constexpr double kTickSeconds = 0.5;

std::string wireNetwork(int panels) { return "Wire" + std::to_string(panels); }
std::string wireApm(int address) { return "P" + std::to_string(address); }

void loadWireNetwork(int panels) {
    const std::string net = wireNetwork(panels);
    pxNetworkRecord network;
    network.SetText("Name", net);
    network.SetText("Type", "Direct");
    network.SetText("Protocol", "4420");
    network.SetText("Time Area", "0");
    network.SetText("Comm Port", "COM" + std::to_string(10 + panels));
    network.SetText("In Use", "N");
    pxNetwork().Insert(network);
    pxPoint points;
    points.BeginChanges();
    for (int address = 1; address <= panels; ++address) {
        pxAPMRecord apm;
        apm.SetText("Name", wireApm(address));
        apm.SetText("Network", net);
        apm.SetText("Address", std::to_string(address));
        apm.SetText("Type", "4420p");
        apm.SetText("Dual Door", "N");
        apm.SetText("Anti Passback", "N");
        apm.SetText("Enabled", "Y");
        apm.SetText("Reserved", "N");
        apm.SetText("Initialized", "Y");
        apm.SetText("Modified", "N");
        pxAPM().Insert(apm);
        pxAPM4420pRecord model;
        model.SetText("Name", wireApm(address));
        model.SetText("Network", net);
        model.SetText("Last Message", "0");
        pxAPM4420p().Insert(model);
        for (int input = 1; input <= kWireInputs; ++input) {
            const std::string name = "Input " + std::to_string(input);
            pxPointRecord point;
            point.SetText("Name", name);
            point.SetText("Network", net);
            point.SetText("APM", wireApm(address));
            point.SetText("Address", std::to_string(100 + input));
            point.SetText("Type", "Input");
            point.SetText("Enabled", "Y");
            point.SetText("Initialized", "Y");
            point.SetText("Modified", "N");
            point.SetText("Current State", "1");
            points.Insert(point);
            pxInputPointRecord detail;
            detail.SetText("Name", name);
            detail.SetText("Network", net);
            detail.SetText("APM", wireApm(address));
            pxInputPoint().Insert(detail);
        }
    }
    points.EndChanges();
}

// The panels' numbered events, one after another in turn, each numbered 1, 2, ... by its
// panel; every event turns its input the other way, so each writes its point's row.
std::string wireStream(int panels, int &lines) {
    lines = std::min(kWireLinesPerPanel * panels, kWireLineCap);
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
        const int address = i % panels + 1;
        const int n = i / panels + 1;
        const int input = n % kWireInputs + 1;
        const bool alarm = (n / kWireInputs) % 2 == 0;
        const std::string body = PanelLine("%02d/%02d WE %02d:%02d RDR %02d ", n % 12 + 1, n % 28 + 1, n % 24, n % 60,
                                           address) +
                                 PanelLine("#%03d %s", input, alarm ? "ALARM" : "NORMAL") + " ";
        bytes += '\x02' + panelsim::PacketPanel::WithChecksum(body, static_cast<unsigned>(n)) + "\x03\x0A";
    }
    return bytes;
}

struct WireNetwork {
    explicit WireNetwork(int count) : panels(count) {
        site();
        SetIOPointMaker({}); // the server's own points: their rows are written
        loadWireNetwork(panels);
        auto owned = std::make_unique<MemoryLine>();
        line = owned.get();
        ComPortRow row;
        row.id = "COM" + std::to_string(10 + panels);
        row.type = "Serial";
        row.useDefaults = "Y";
        network = std::make_unique<IONetwork>(row.id, row, std::move(owned));
        network->SelectNetwork(wireNetwork(panels), 0, "");
        for (int tick = 0; tick < 400 && !(network->isRunning() && !network->isStarting()); ++tick)
            tickOnce();
        for (int address = 1; address <= panels; ++address) {
            auto *apm = dynamic_cast<IOApm4420p *>(network->ApmAt(address));
            if (!apm || !apm->IsOnline())
                std::fprintf(stderr, "the 4420p at %d did not start\n", address);
            else
                apms.push_back(apm);
        }
        network->ClearQueues();
    }
    void tickOnce() {
        benchClock += 500;
        network->Service();
        const std::string sent = line->takeSent();
        if (!sent.empty())
            sim.onReceive(sent, [this](std::string_view bytes) { line->feed(bytes); });
    }
    bool allTaken(int lines) const {
        for (const IOApm4420p *apm : apms)
            if (apm->lastEvent() != lines / panels || apm->replayPending())
                return false;
        return static_cast<int>(apms.size()) == panels;
    }
    std::string stored(int address) const {
        pxAPM4420pRecord row;
        row.SetText("Name", wireApm(address));
        row.SetText("Network", wireNetwork(panels));
        return pxAPM4420p().Find(row) ? row.Text("Last Message") : std::string();
    }

    int panels;
    MemoryLine *line = nullptr;
    panelsim::PacketPanel sim;
    std::unique_ptr<IONetwork> network;
    std::vector<IOApm4420p *> apms;
};

void NumberedEventsOnTheWire(benchmark::State &state) {
    const int panels = static_cast<int>(state.range(0));
    WireNetwork wire(panels);
    int lines = 0;
    const std::string bytes = wireStream(panels, lines);
    const double wirePerLine = static_cast<double>(bytes.size()) / lines / kWireBytesPerSecond;
    using Clock = std::chrono::steady_clock;
    double busy = 0, reads = 0;
    for (auto _ : state) {
        for (IOApm4420p *apm : wire.apms)
            apm->ResetEventNumbers();
        wire.network->Service(); // the reset numbers are written before the clock starts
        double now = 0, nextTick = kTickSeconds;
        busy = 0;
        reads = 0;
        std::size_t at = 0;
        while (at < bytes.size()) {
            auto arrived = static_cast<std::size_t>(now * kWireBytesPerSecond);
            if (arrived <= at) {
                // Ahead of the wire: the next read comes with the next line end.
                const std::size_t lineEnd = bytes.find('\x0A', at);
                arrived = lineEnd == std::string::npos ? bytes.size() : lineEnd + 1;
                now = static_cast<double>(arrived) / kWireBytesPerSecond;
            }
            arrived = std::min(arrived, bytes.size());
            while (now >= nextTick) {
                const auto start = Clock::now();
                wire.tickOnce();
                const double spent = std::chrono::duration<double>(Clock::now() - start).count();
                busy += spent;
                now += spent;
                nextTick += kTickSeconds;
            }
            const auto start = Clock::now();
            wire.network->Receive(std::string_view(bytes).substr(at, arrived - at));
            const double spent = std::chrono::duration<double>(Clock::now() - start).count();
            busy += spent;
            now += spent;
            reads += 1;
            at = arrived;
        }
        const auto start = Clock::now();
        wire.tickOnce(); // the numbers of the last reads
        busy += std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(busy);
    }
    if (!wire.allTaken(lines))
        state.SkipWithError("the numbers were not all taken in order");
    for (int address = 1; address <= panels; ++address)
        if (wire.stored(address) != std::to_string(lines / panels))
            state.SkipWithError("a panel's \"Last Message\" is not its last event");
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["wire_share"] = busy / lines / wirePerLine;
    state.counters["ms_per_line"] = busy / lines * 1000;
    state.counters["wire_ms_per_line"] = wirePerLine * 1000;
    state.counters["lines_per_read"] = lines / reads;
}

BENCHMARK(NumberedEvents_ours)->Name("NumberedEvents/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(NumberedEvents_baseline)->Name("NumberedEvents/baseline")->Unit(benchmark::kMillisecond);
// Bound by the disk's syncs: the rates are of real time.
BENCHMARK(NumberedEventsWithRows_ours)
    ->Name("NumberedEventsWithRows/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(NumberedEventsWithRows_baseline)
    ->Name("NumberedEventsWithRows/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// The server's own time on the wire's virtual clock.
BENCHMARK(NumberedEventsOnTheWire)
    ->Name("NumberedEventsOnTheWire")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

} // namespace
