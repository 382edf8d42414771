// The System Events report's build (no rendering) over a week of daily history tables holding
// 1,000,000 rows together, half of them system events, against the same query run by the sqlite3
// program on the same seven table files (attached; the same columns, conditions and order; its
// output discarded). The target is at most 1.2x in real time (the sqlite3 program's own CPU time
// is printed as baseline_child_cpu_s; the CPU-time column counts this process only).
//
// Printed beside it, without a target: the same week with three days archived (each read from a
// copy of its archive), and the peak memory of a build of one day and of the whole week
// (peak_mb_day, peak_mb_week: the whole process's resident peak), which must stay alike: the
// report's lines spill to files.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/engine_load.h"
#include "client/archive/tarchive.h"
#include "common/pxtables/daily_tables.h"
#include "platform/paths/paths.h"
#include "platform/ui/list_controls.h"
#include "reports/app/report_tables.h"
#include "reports/report_app_state.h"
#include "reports/sysevents/system_events_report.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;
using namespace orvessa::reports;
namespace fs = std::filesystem;

namespace {

constexpr int kDays = 7;
constexpr int kRows = 1000000;
constexpr int kRowsPerDay = (kRows + kDays - 1) / kDays;
constexpr int kArchivedDays = 3;
const QDate kFirstDate(2024, 3, 4);

timedate::Seconds DayStart(int day) {
    const QDate d = kFirstDate.addDays(day);
    return (timedate::DateToDayNumber({d.year(), d.month() - 1, d.day()}) - timedate::kDayNumber1970) *
               timedate::kSecondsPerDay +
           timedate::kOffset;
}

// Row n of a day: every other row a system event, the rest alternately a point and a card event.
void PutRow(dbengine::Cursor &c, std::uint8_t *rec, int day, int n) {
    const timedate::Seconds at = DayStart(day) + static_cast<timedate::Seconds>(n) * 86400 / kRowsPerDay;
    char when[32];
    timedate(at).Format(when, sizeof when, "%m/%d/%Y %H:%M:%S");
    const bool system = n % 2 == 0, point = n % 4 == 1;
    const bool acked = n % 3 == 0;
    c.putText(rec, 1, std::to_string(at));
    c.putText(rec, 2, std::to_string(n));
    c.putText(rec, 3, when);
    c.putText(rec, 4, n % 5 == 0 ? "" : "Network " + std::to_string(n % 7));
    c.putText(rec, 5, "APM " + std::to_string(n % 31));
    c.putText(rec, 6, system || !point ? "" : "Door " + std::to_string(n % 97));
    c.putText(rec, 7, system ? (n % 8 == 0 ? "apm failed" : "AC power fail") : "valid access");
    c.putText(rec, 8, "");
    c.putText(rec, 9, "ancillary " + std::to_string(n % 1000));
    c.putText(rec, 10, system || point ? "" : std::to_string(100000 + n % 5000));
    c.putText(rec, 11, "");
    c.putText(rec, 12, acked ? std::to_string(at + 60) : "0");
    c.putText(rec, 13, acked ? when : "");
    c.putText(rec, 14, acked ? "ADMIN" : "");
    c.putText(rec, 15, "N");
}

struct Site {
    fs::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<pxManager> manager;
    fs::path live, partly, archives, noArchives;
    std::vector<std::string> files;

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_history_report";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite("[Report Manager]\nSlice=50\n");
        live = dir / "history";
        partly = dir / "history-archived";
        archives = dir / "archives";
        noArchives = dir / "no-archives";
        for (const fs::path &f : {live, partly, archives, noArchives})
            fs::create_directories(f);
        setenv("TMPDIR", dir.c_str(), 1);
        ReportApp().m_nPrivilegeMask = 0x1FFFF;
        manager = StartTableAccess(false);
        for (int day = 0; day < kDays; ++day) {
            pxEvHistory table(DayStart(day), live.c_str());
            table.Create();
            loadThroughEngine(table.FullPath(), kRowsPerDay,
                              [day](dbengine::Cursor &c, std::uint8_t *rec, int n) { PutRow(c, rec, day, n); });
            files.push_back(paths::hostPath(table.FullPath()));
            fs::copy_file(files.back(), partly / fs::path(files.back()).filename());
        }
        // The first three days archived without keeping their files.
        client::TArchive archiver;
        archiver.ListHistoryFiles(partly.string());
        archiver.SetComment("Y", true);
        int archived = 0;
        for (bool more = archiver.First(); more && archived < kArchivedDays; more = archiver.Next(), ++archived) {
            if (!archiver.ArchiveHistoryDay(partly.string(), archives.string()))
                std::fprintf(stderr, "archiving failed: %s\n", archiver.ErrorText().c_str());
            archiver.DeleteHistoryDay();
        }
        // The report manager reads tables other programs wrote: the handles of the loading go,
        // and the files written reach the disk before anything is timed.
        dbengine::shutdown();
        ::sync();
    }
    ~Site() {
        manager.reset();
        StopTableAccess();
        fs::remove_all(dir);
    }

    std::unique_ptr<CSystemEventsView> View(const fs::path &history, int days) const {
        // The live week has no archives; the other one has those of its first three days.
        const fs::path &archiveFolder = history == live ? noArchives : archives;
        auto view = std::make_unique<CSystemEventsView>(nullptr, nullptr, history.c_str(), archiveFolder.c_str());
        view->OnInitialUpdate();
        view->Picker(CSystemEventsView::kStartDate)->setDate(kFirstDate);
        view->Picker(CSystemEventsView::kStartTime)->setTime(QTime(0, 0));
        view->Picker(CSystemEventsView::kEndDate)->setDate(kFirstDate.addDays(days - 1));
        view->Picker(CSystemEventsView::kEndTime)->setTime(QTime(23, 59));
        auto *states = view->control<ui::ListBox>(CSystemEventsView::kStateList);
        for (int i = 0; states && i < states->GetCount(); ++i)
            states->SetSel(i, true);
        return view;
    }
};

Site &TheSite() {
    return benchsupport::keptForRun<Site>();
}

// One build; the lines it made.
int Build(CSystemEventsView &view) {
    view.ClearReport();
    view.BeginReport();
    for (bool first = true; view.BuildStep(first) == 1; first = false) {
    }
    return view.GetStore() && view.GetStore()->IsFinished() ? view.GetStore()->GetCount() : -1;
}

long KbOf(const char *key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

// The process's peak of resident memory during one build (the peak is reset before it).
double PeakMbOfBuild(CSystemEventsView &view) {
    view.ClearReport();
    std::ofstream("/proc/self/clear_refs") << "5";
    Build(view);
    return static_cast<double>(KbOf("VmHWM:")) / 1024.0;
}

void Run(benchmark::State &state, const fs::path &history) {
    const auto view = TheSite().View(history, kDays);
    int lines = 0;
    for (auto _ : state) {
        lines = Build(*view);
        if (lines != kRowsPerDay * kDays / 2)
            state.SkipWithError(("the report holds " + std::to_string(lines) + " lines").c_str());
    }
    state.counters["lines"] = lines;
    state.SetItemsProcessed(state.iterations() * kRows);
    if (history == TheSite().live) {
        const auto day = TheSite().View(history, 1);
        state.counters["peak_mb_day"] = PeakMbOfBuild(*day);
        state.counters["peak_mb_week"] = PeakMbOfBuild(*view);
    }
}

void SystemEvents_ours(benchmark::State &state) { Run(state, TheSite().live); }
void SystemEventsThreeDaysArchived_ours(benchmark::State &state) { Run(state, TheSite().partly); }

// The sqlite3 program: the seven files attached, one query per day in day order.
void SystemEvents_baseline(benchmark::State &state) {
    Site &s = TheSite();
    std::string sql;
    for (int day = 0; day < kDays; ++day)
        sql += "ATTACH '" + s.files[static_cast<std::size_t>(day)] + "' AS d" + std::to_string(day) + ";";
    const std::string from = std::to_string(DayStart(0)), to = std::to_string(DayStart(kDays - 1) + 23 * 3600 + 59 * 60 + 59);
    for (int day = 0; day < kDays; ++day)
        sql += "SELECT c3, c4, c5, c7, c9, c13, c14, c15 FROM d" + std::to_string(day) +
               ".rows WHERE c6 = '' AND c10 = '' AND CAST(c1 AS INTEGER) BETWEEN " + from + " AND " + to +
               " ORDER BY c1, c2;";
    double childCpu = 0;
    for (auto _ : state) {
        std::vector<std::string> args{"sqlite3", "-batch", ":memory:", sql};
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execvp("sqlite3", argv.data());
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("sqlite3 failed (package sqlite3)");
        childCpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    state.counters["baseline_child_cpu_s"] = childCpu / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(SystemEvents_ours)->Name("SystemEvents/ours")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SystemEvents_baseline)->Name("SystemEvents/baseline")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SystemEventsThreeDaysArchived_ours)
    ->Name("SystemEventsThreeDaysArchived/ours")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SystemEvents_baseline)->Name("SystemEventsThreeDaysArchived/baseline")->Iterations(2)->Unit(benchmark::kMillisecond);
