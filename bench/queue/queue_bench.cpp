// The deferred commands and the schedule cache.
//
// "QueueCheck10000": one queue check running 10,000 due rows of table "schduler" (an "open" for
// the APM of a running network, which takes it), each looked up, run and deleted; against a
// plain delete-by-key loop of the same rows through the same table engine. "lost" counts rows
// the check left. "QueueReload10000": ReloadQueue of the network (whose rows, recent door
// commands, a connect keeps) over 10,000 rows; against a plain read of the same rows into a
// vector. "ScheduleCheck": IsTimeScheduleActive on the last of 1,024 cached schedules; against
// a hand-written check of that schedule's one interval from its row, reading its time texts as
// the table holds them. "ScheduleCheckParsed" gives the same against a check whose times were
// read beforehand, for comparison only.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/plant_network.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/commands/command_queue.h"
#include "ioserver/windows/server_window.h"

#include <QApplication>
#include <array>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvessa;

constexpr int kRows = 10000;
constexpr int kSchedules = 1024;
constexpr int kOpen = 2;

std::uint32_t benchClock = 1000;


// 1,024 schedules in table order ("<Always>", "<Never>" and S0003 ... S1024); the last holds
// one interval, 08:00-17:00 on weekdays.
void addScheduleRows() {
    pxTimeSchedule schedules;
    schedules.BeginChanges();
    for (int i = 3; i <= kSchedules; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "S%04d", i);
        pxTimeScheduleRecord row;
        row.SetText("Name", name);
        schedules.Insert(row);
    }
    schedules.EndChanges();
}

pxTimeIntervalRecord lastInterval() {
    pxTimeIntervalRecord row;
    row.SetText("Name", "Office");
    row.SetText("Time Schedule Name", "S1024");
    row.SetText("Start Time", "08:00");
    row.SetText("Stop Time", "17:00");
    static constexpr pxTimeIntervalRecord::FieldName kHolidayTimes[] = {"H1 Start Time", "H1 Stop Time",
                                                                         "H2 Start Time", "H2 Stop Time"};
    static constexpr pxTimeIntervalRecord::FieldName kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                                "Friday", "Saturday", "Sunday"};
    for (const auto field : kHolidayTimes)
        row.SetText(field, "00:00");
    for (std::size_t day = 0; day < 7; ++day)
        row.SetText(kDays[day], day < 5 ? "Y" : "N");
    return row;
}

struct Site {
    std::filesystem::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<IOServerWindow> window;
    bench::PlantNetwork plant;
    std::vector<pxSchedulerRecord> rows;

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_queue";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite("[IOServer]\n");
        setenv("ORVESSA_RUNTIME_DIR", (dir / "run").c_str(), 1);
        UsingSql = false;
        {
            pxManager manager("Commander");
            ConstructGlobalTables();
            InitializeDatabase();
            DestroyGlobalTables();
            bench::addPlantRows();
            addScheduleRows();
            pxTimeIntervalRecord interval = lastInterval();
            pxTimeInterval().Insert(interval);
        }
        SetTickSource([] { return benchClock; });
        window = std::make_unique<IOServerWindow>();
        plant.start(*window, benchClock, "bench_queue");
        const timedate::Seconds due = timedate().GetSeconds() - 60;
        for (int i = 0; i < kRows; ++i) {
            NMessage message(kOpen, "OP", i, due, 1);
            rows.push_back(*QueueRowFor("Plant@Gate", message, due));
        }
    }
    ~Site() {
        window.reset();
        SetTickSource(nullptr);
        std::filesystem::remove_all(dir);
    }

    // The rows into the table, in one transaction.
    void fillTable() {
        pxScheduler table;
        table.BeginChanges();
        for (pxSchedulerRecord row : rows)
            table.Insert(row);
        table.EndChanges();
    }
    // The reload cases read one table laid out the same way whichever case ran before: a queue
    // check leaves it empty, a reload full, and a refill of free pages reads slower than a new file.
    void refillTable() {
        {
            pxScheduler table;
            table.BeginChanges();
            for (pxSchedulerRecord row : rows)
                table.Delete(row);
            table.EndChanges();
        }
        fillTable();
    }
    static long tableRows() { return pxScheduler().RecordCount(); }
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

void QueueCheck_ours(benchmark::State &state) {
    Site &s = site();
    long lost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.fillTable();
        s.window->ReloadQueue({});
        state.ResumeTiming();
        s.window->CheckQueue(0, {});
        state.PauseTiming();
        lost += Site::tableRows();
        state.ResumeTiming();
    }
    state.counters["lost"] = static_cast<double>(lost);
    if (lost != 0)
        state.SkipWithError("rows left in the queue");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(QueueCheck_ours)->Name("QueueCheck10000/ours")->Unit(benchmark::kMillisecond)->Iterations(1);

void QueueCheck_baseline(benchmark::State &state) {
    Site &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        s.fillTable();
        state.ResumeTiming();
        pxScheduler table;
        for (pxSchedulerRecord row : s.rows)
            table.Delete(row);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(QueueCheck_baseline)->Name("QueueCheck10000/baseline")->Unit(benchmark::kMillisecond)->Iterations(1);

void QueueReload_ours(benchmark::State &state) {
    Site &s = site();
    s.refillTable();
    for (auto _ : state)
        s.window->ReloadQueue("Plant");
    if (s.window->Queue().Size() != static_cast<std::size_t>(kRows))
        state.SkipWithError("rows missing from the queue");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(QueueReload_ours)->Name("QueueReload10000/ours")->Unit(benchmark::kMillisecond);

// The same rows as ours reads: with the cases interleaved, a queue check may have run before.
void QueueReload_baseline(benchmark::State &state) {
    site().refillTable();
    std::size_t rows = 0;
    for (auto _ : state) {
        pxScheduler table;
        pxSchedulerRecord row;
        std::vector<pxSchedulerRecord> read;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            read.push_back(row);
        table.SelectEnd();
        benchmark::DoNotOptimize(read.data());
        rows = read.size();
    }
    if (rows != static_cast<std::size_t>(kRows))
        state.SkipWithError("rows missing from the table");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(QueueReload_baseline)->Name("QueueReload10000/baseline")->Unit(benchmark::kMillisecond);

// A Wednesday noon and a Saturday noon, in turn.
const std::array<timedate::Seconds, 2> kAskedAt = [] {
    const std::int64_t wednesday = timedate::DateToDayNumber({2024, 2, 6}) - timedate::kDayNumber1970;
    const timedate::Seconds noon = 12 * 3600 + timedate::kOffset;
    return std::array<timedate::Seconds, 2>{wednesday * timedate::kSecondsPerDay + noon,
                                            (wednesday + 3) * timedate::kSecondsPerDay + noon};
}();
timedate::Seconds askedAt(std::int64_t i) { return kAskedAt[static_cast<std::size_t>(i & 1)]; }

void ScheduleCheck_ours(benchmark::State &state) {
    Site &s = site();
    const std::string name = "S1024";
    std::int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.window->IsTimeScheduleActive(name, askedAt(i++)));
}
BENCHMARK(ScheduleCheck_ours)->Name("ScheduleCheck/ours");

// The interval as its row holds it: the weekday's column and the two times, read as "%d:%d".
bool intervalHolds(const pxTimeIntervalRecord &row, timedate::Seconds time) {
    static constexpr pxTimeIntervalRecord::FieldName kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                                "Friday", "Saturday", "Sunday"};
    const std::int64_t day = (time - timedate::kOffset) / timedate::kSecondsPerDay;
    if (std::strcmp(row.Text(kDays[(day + 3) % 7]), "Y") != 0)
        return false;
    int startHour = 0, startMinute = 0, stopHour = 0, stopMinute = 0;
    std::sscanf(row.Text("Start Time"), "%d:%d", &startHour, &startMinute);
    std::sscanf(row.Text("Stop Time"), "%d:%d", &stopHour, &stopMinute);
    const timedate::Seconds second = (time - timedate::kOffset) % timedate::kSecondsPerDay;
    return second >= startHour * 3600 + startMinute * 60 && second <= stopHour * 3600 + stopMinute * 60 + 59;
}

void ScheduleCheck_baseline(benchmark::State &state) {
    const pxTimeIntervalRecord row = lastInterval();
    std::int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(intervalHolds(row, askedAt(i++)));
}
BENCHMARK(ScheduleCheck_baseline)->Name("ScheduleCheck/baseline");

void ScheduleCheckParsed_ours(benchmark::State &state) { ScheduleCheck_ours(state); }
BENCHMARK(ScheduleCheckParsed_ours)->Name("ScheduleCheckParsed/ours");

void ScheduleCheckParsed_baseline(benchmark::State &state) {
    const bool weekdays[7] = {true, true, true, true, true, false, false};
    const timedate::Seconds from = 8 * 3600, to = 17 * 3600 + 59;
    std::int64_t i = 0;
    for (auto _ : state) {
        const timedate::Seconds time = askedAt(i++);
        const std::int64_t day = (time - timedate::kOffset) / timedate::kSecondsPerDay;
        const timedate::Seconds second = (time - timedate::kOffset) % timedate::kSecondsPerDay;
        benchmark::DoNotOptimize(weekdays[(day + 3) % 7] && second >= from && second <= to);
    }
}
BENCHMARK(ScheduleCheckParsed_baseline)->Name("ScheduleCheckParsed/baseline");

} // namespace
