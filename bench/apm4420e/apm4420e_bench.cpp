// "Reload All" of the network window on a 4420e with two doors, 99 inputs, 64 outputs, 26 zones
// and 20 holidays (and 1,000 loaded cards a door): the holidays, the zone table, the doors'
// intervals, the point schedules and the doors' cards, every line built and queued. The
// baseline makes the same table reads and writes alone in the same run (each table read once,
// a time interval looked up per zone, each time schedule once, the doors' rows and card
// tables), so the ratio is what building and queuing the lines adds to them. A lookup per point
// and interval that walked whole tables would show here.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/panels/apm4420e.h"
#include "ioserver/networks/network.h"
#include "ioserver/lines/memory_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"
#include "platform/msgbox/msgbox.h"
#include "tables/door_cards.h"
#include "tools/panelsim/sim/packet_panel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace orvessa;

constexpr const char *kNetwork = "North";
constexpr const char *kApm = "Lobby";
constexpr int kAddress = 7;
constexpr int kInputs = 99;
constexpr int kOutputs = 64;
constexpr int kZones = 26;
// With 26 zones, zone % 13 pairs them up: zones 0 and 13, Interval A and Interval N, both belong
// to Schedule 0.
constexpr int kSchedules = 13; // two intervals each
constexpr int kHolidays = 20;
constexpr int kCardsPerDoor = 1000;
// The first number is the card table of Front, the second that of Back. Each is also stored in its
// point's "Hash Number", where readAlone() finds it again.
constexpr int kDoorTables[] = {12, 13};

// The server's tick count. Only startNetwork() moves it on, so it stands still while the reloads
// are timed.
std::uint32_t benchClock = 1000;

// Takes zones 0 to 25, giving A to Z; kZones can't grow past 26 without running out of letters
// here and in the "Zone" field.
std::string intervalName(int zone) { return std::string("Interval ") + static_cast<char>('A' + zone); }
std::string scheduleName(int schedule) { return "Schedule " + std::to_string(schedule); }

template <class Row> void keyOf(Row &row, const std::string &name) {
    row.SetText("Name", name);
    row.SetText("Network", kNetwork);
}

void loadApm() {
    pxNetworkRecord network;
    network.SetText("Name", kNetwork);
    network.SetText("Type", "Direct");
    network.SetText("Protocol", "4420");
    network.SetText("Time Area", "0");
    network.SetText("Comm Port", "COM1");
    network.SetText("In Use", "N");
    network.SetText("Site Code", "12");
    pxNetwork().Insert(network);
    pxAPMRecord apm;
    keyOf(apm, kApm);
    apm.SetText("Address", std::to_string(kAddress));
    apm.SetText("Type", "4420e");
    apm.SetText("Dual Door", "Y");
    apm.SetText("Anti Passback", "N");
    apm.SetText("Enabled", "Y");
    apm.SetText("Reserved", "N");
    apm.SetText("Initialized", "Y");
    apm.SetText("Modified", "N");
    pxAPM().Insert(apm);
    pxAPM4420eRecord model;
    keyOf(model, kApm);
    model.SetText("Site Codes", "34,56");
    pxAPM4420e().Insert(model);
}

void loadSchedules() {
    for (int zone = 0; zone < kZones; ++zone) {
        pxTimeIntervalRecord interval;
        interval.SetText("Name", intervalName(zone));
        // Each schedule gets its second interval 13 zones after its first.
        interval.SetText("Time Schedule Name", scheduleName(zone % kSchedules));
        interval.SetText("Start Time", "08:00");
        interval.SetText("Stop Time", "17:00");
        interval.SetText("H1 Start Time", "09:00");
        interval.SetText("H1 Stop Time", "12:00");
        interval.SetText("H2 Start Time", "00:00");
        interval.SetText("H2 Stop Time", "00:00");
        // Saturday and Sunday are left unset. The first element spells out the type, which the
        // bare braces of the others can't supply to the list.
        for (const pxTimeIntervalRecord::FieldName day : {pxTimeIntervalRecord::FieldName("Monday"), {"Tuesday"},
                                                           {"Wednesday"}, {"Thursday"}, {"Friday"}})
            interval.SetText(day, "Y");
        pxTimeInterval().Insert(interval);
        pxAPMZoneRecord row;
        keyOf(row, kApm);
        row.SetText("Door", "1");
        row.SetText("Zone", std::string(1, static_cast<char>('A' + zone)));
        row.SetText("Interval", intervalName(zone));
        row.SetText("Count", "1");
        row.SetText("Modified", "N");
        pxAPMZone().Insert(row);
    }
    // One whole day each, from 12/10 to 12/29. Starting at 10 keeps days and names at two digits,
    // and 20 holidays still fit in December.
    for (int n = 0; n < kHolidays; ++n) {
        pxHolidayRecord holiday;
        holiday.SetText("Name", "Holiday " + std::to_string(10 + n));
        holiday.SetText("Start Time", "00:00");
        holiday.SetText("Start Date", "12/" + std::to_string(10 + n));
        holiday.SetText("Stop Time", "23:59");
        holiday.SetText("Stop Date", "12/" + std::to_string(10 + n));
        // The first ten holidays, to 12/19, go on List 1 and the last ten on List 2; none is on
        // both.
        holiday.SetText("List 1", n < kHolidays / 2 ? "Y" : "N");
        holiday.SetText("List 2", n < kHolidays / 2 ? "N" : "Y");
        pxHoliday().Insert(holiday);
    }
}

// Callers keep the kinds apart by address: doors at 20 and 21, inputs at 101 to 199, outputs at
// 301 to 364. readAlone() tells the doors by these numbers.
void addPoint(const std::string &name, int address, const char *type, const std::string &schedule) {
    pxPointRecord point;
    keyOf(point, name);
    point.SetText("APM", kApm);
    point.SetText("Address", std::to_string(address));
    point.SetText("Type", type);
    point.SetText("Time Schedule", schedule);
    point.SetText("Enabled", "Y");
    point.SetText("Initialized", "Y");
    point.SetText("Modified", "N");
    pxPoint().Insert(point);
}

// The table is a type, not an object: a temporary of it does the insert. The row type has to be
// the one that belongs to that table.
template <class Table, class Row> void addDetail(const std::string &name) {
    Row row;
    keyOf(row, name);
    row.SetText("APM", kApm);
    Table().Insert(row);
}

void loadPoints() {
    for (int door = 0; door < 2; ++door) {
        const std::string name = door == 0 ? "Front" : "Back";
        addPoint(name, 20 + door, "Access", scheduleName(door));
        // Changes the row that addPoint() has just inserted, so it has to come after it.
        ChangePointField(name, kApm, kNetwork, "Hash Number", std::to_string(kDoorTables[door]));
        pxAccessPointRecord detail;
        keyOf(detail, name);
        detail.SetText("APM", kApm);
        // Schedules 2 and 3, apart from the doors' own 0 and 1, so that a door's contact asks for
        // a schedule other than its point's.
        detail.SetText("Contact Schedule", scheduleName(2 + door));
        pxAccessPoint().Insert(detail);
        pxDoorCard cards(kDoorTables[door]);
        // The table has to exist before the cards are written to its path.
        cards.Create();
        // Card n gets the number 100000 + n, so the numbers within a table differ and have the
        // same length.
        loadThroughEngine(cards.FullPath(), kCardsPerDoor, [](dbengine::Cursor &c, std::uint8_t *rec, int n) {
            c.putText(rec, 1, "I");
            c.putText(rec, 2, std::to_string(100000 + n).c_str());
        });
    }
    for (int input = 1; input <= kInputs; ++input) {
        const std::string name = "Input " + std::to_string(input);
        // The remainder spreads the inputs over all 13 schedules: input 12 takes Schedule 12,
        // input 13 starts again at Schedule 0.
        addPoint(name, 100 + input, "Input", scheduleName(input % kSchedules));
        addDetail<pxInputPoint, pxInputPointRecord>(name);
    }
    for (int output = 1; output <= kOutputs; ++output) {
        const std::string name = "Output " + std::to_string(output);
        addPoint(name, 300 + output, "Output", scheduleName(output % kSchedules));
        addDetail<pxOutputPoint, pxOutputPointRecord>(name);
    }
}

// The fold over the comma creates the tables from left to right, one temporary object for each
// type named.
template <class... Tables> void create() { (Tables().Create(), ...); }

// The constructor's order matters: tables, then rows, then the tick source and the message
// handler, and the network last, since it starts from all of these.
struct Site {
    Site() {
        makeBenchSite("[IOServer]\nApm Check=600\nLoop Check=600\n");
        UsingSql = false;
        manager = std::make_unique<pxManager>("IOServer");
        create<pxNetwork, pxAPM, pxAPM4420e, pxAPMZone, pxTimeInterval, pxHoliday, pxPoint, pxAccessPoint,
               pxInputPoint, pxOutputPoint, pxCard>();
        loadApm();
        loadSchedules();
        loadPoints();
        SetTickSource([] { return benchClock; });
        // The holidays go to this panel only: nobody is there to answer the question.
        msgbox::setHandler([](const std::string &, const std::string &, msgbox::Style) { return msgbox::Answer::no; });
        startNetwork();
    }
    void startNetwork() {
        auto owned = std::make_unique<MemoryLine>();
        // The pointer is taken before the line moves into the network, which owns it from then on;
        // answer() still needs it to play the panel's side.
        line = owned.get();
        ComPortRow row;
        row.id = "COM1";
        row.type = "Serial";
        row.useDefaults = "Y";
        network = std::make_unique<IONetwork>(row.id, row, std::move(owned));
        network->SelectNetwork(kNetwork, 0, "");
        // Ticks until the network is running and past its start, or gives up after 400 ticks,
        // which is 200,000 on the clock.
        for (int tick = 0; tick < 400 && !(network->isRunning() && !network->isStarting()); ++tick) {
            benchClock += 500;
            network->Service();
            answer();
        }
        apm = dynamic_cast<IOApm4420e *>(network->ApmAt(kAddress));
        if (!apm || !apm->enabled())
            std::fprintf(stderr, "the 4420e did not start\n");
        // Drops what the start left queued, so it isn't mixed with the lines of a reload.
        network->ClearQueues();
    }
    // Plays one exchange: what the server has sent goes to the simulated panel, and its replies
    // are fed back into the same line.
    void answer() {
        const std::string sent = line->takeSent();
        if (!sent.empty())
            panels.onReceive(sent, [this](std::string_view bytes) { line->feed(bytes); });
    }
    // The doors' cards are loaded again, as they are before every reload.
    static void markCardsLoaded() {
        for (int door : kDoorTables)
            pxDoorCard(door).ChangeFieldValue(pxDoorCardRecord::Index("Flags"), "F", "I");
    }

    // Members are destroyed from the last to the first, so the network goes before the simulated
    // panel and the manager. line and apm own nothing and are of no use once the network is gone.
    std::unique_ptr<pxManager> manager;
    MemoryLine *line = nullptr;
    panelsim::PacketPanel panels;
    std::unique_ptr<IONetwork> network;
    IOApm4420e *apm = nullptr;
};

// Built on the first call and shared by both cases. measure() calls it ahead of its loop, so
// building it is never timed.
Site &site() {
    static Site built;
    return built;
}

// The table work of "Reload All", alone.
void readAlone() {
    benchmark::DoNotOptimize(HolidayRows());
    // Looks up an interval for every zone row, 26 in all, without keeping any for later.
    for (const pxAPMZoneRecord &zone : ApmZoneRows(kApm, kNetwork)) {
        pxTimeIntervalRecord interval;
        benchmark::DoNotOptimize(FindTimeIntervalRow(zone.Text("Interval"), interval));
    }
    const ApmZones zones(kApm, kNetwork);
    benchmark::DoNotOptimize(zones.LetterOf('1', intervalName(0)));
    // One object serves all 165 points, though they name only 13 schedules; one made inside the
    // loop would start afresh at every point.
    ScheduleIntervals schedules;
    for (const pxPointRecord &point : PointRowsOf(kApm, kNetwork)) {
        if (*point.Text("Time Schedule"))
            benchmark::DoNotOptimize(schedules.Of(point.Text("Time Schedule")));
        const long address = FieldNumber(point.Text("Address"));
        // The addresses loadPoints() gives Front and Back; only doors have a contact schedule.
        // Change them in both places together.
        if (address == 20 || address == 21)
            benchmark::DoNotOptimize(schedules.Of(DoorContactSchedule(point.Text("Name"), kApm, kNetwork)));
    }
    for (const char *door : {"Front", "Back"}) {
        pxPointRecord row;
        FindPointRow(door, kApm, kNetwork, row);
        // The table number comes from the point's row, as text: "12" for Front becomes table 12.
        ResetDoorCardFlags(static_cast<int>(FieldNumber(row.Text("Hash Number"))));
    }
}

// Every reload logs the 124 points without a slot from 1 to 24; the first run's line is shown,
// the rest go nowhere while the runs are timed.
class QuietStderr {
public:
    // What is already buffered is flushed before the descriptor is switched, so it still reaches
    // the real stderr.
    QuietStderr() : saved_(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    // Flushed while the descriptor still points to /dev/null; otherwise buffered lines from the
    // runs would appear once stderr is back.
    ~QuietStderr() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

template <class Reload> void measure(benchmark::State &state, Reload reload) {
    Site &s = site();
    // Each case passes its own lambda type and so has its own flag: both get one untimed reload
    // first, however often the library calls them.
    static bool shown = false;
    if (!shown) {
        reload(s);
        shown = true;
    }
    const QuietStderr quiet;
    for (auto _ : state) {
        // Untimed, each run gets an empty queue and cards marked as loaded; without this the queue
        // would grow from run to run and later runs would find the flags as the last one left
        // them.
        state.PauseTiming();
        s.network->ClearQueues();
        Site::markCardsLoaded();
        state.ResumeTiming();
        reload(s);
    }
    // The queue was cleared before each run, so this counts the lines of the last reload, not
    // their sum. readAlone() queues none.
    state.counters["lines"] = static_cast<double>(s.network->WaitingPackets());
}

void ReloadAll_ours(benchmark::State &state) {
    measure(state, [](Site &s) {
        s.apm->ReloadHolidays();
        s.apm->ReloadTimeSchedules();
        s.apm->ReloadCards();
    });
}
BENCHMARK(ReloadAll_ours)->Name("ReloadAll/ours")->Unit(benchmark::kMillisecond);

void ReloadAll_baseline(benchmark::State &state) {
    measure(state, [](Site &) { readAlone(); });
}
BENCHMARK(ReloadAll_baseline)->Name("ReloadAll/baseline")->Unit(benchmark::kMillisecond);

} // namespace
