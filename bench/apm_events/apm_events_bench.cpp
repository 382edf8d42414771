// Numbered event lines of a 4420p, from the bytes of a read through the message layer, the
// network and the 4420p's numbering and grammar to its points (stand-ins that only count).
//
// NumberedEvents: without a model row, against the message layer cutting the same bytes alone
// in the same run (the landed report-line cutting), so the ratio is what routing, numbering and
// the grammar add to it.
// NumberedEventsWithRows: the APM's "apm4420p" row is there and takes each event's number in
// "Last Message", against the same cutting with a plain prepared SQLite update per line; the
// rates in lines/s stand beside the ~250 lines/s that a 115200-baud line can carry.
#include "bench/support/bench_site.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/io_apm4420p.h"
#include "ioserver/io_network.h"
#include "ioserver/memory_line.h"
#include "ioserver/panel_line.h"
#include "tools/panelsim/sim/packet_panel.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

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
    static const bool rowAdded = (site().addModelRow(), true);
    (void)rowAdded;
    runOurs(state, kLinesWithRows); // its start over finds the new row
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

} // namespace
