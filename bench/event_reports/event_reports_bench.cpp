// The Card Events and Point Events reports' builds (no rendering) over a week of daily history
// tables holding 1,000,000 rows together, half of them card events, against the same query run by
// the sqlite3 program on the same seven table files (attached; the same columns, conditions and
// order; its output discarded). Targets in real time: the card events at most 1.2x; the point
// events with a point group chosen at most 1.5x against the query with the group's points as its
// condition (the sqlite3 program's own CPU time is printed as baseline_child_cpu_s).
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/engine_load.h"
#include "common/pxtables/daily_tables.h"
#include "platform/paths/paths.h"
#include "platform/ui/list_controls.h"
#include "reports/app/report_tables.h"
#include "reports/cardevents/card_events_report.h"
#include "reports/pointevents/point_events_report.h"
#include "reports/report_app_state.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;
using namespace orvessa::reports;
namespace fs = std::filesystem;

namespace {

constexpr int kDays = 7;
constexpr int kRows = 1000000;
// Rounded up, so the tables hold slightly more than kRows: 142,858 a day, 1,000,006 in all.
constexpr int kRowsPerDay = (kRows + kDays - 1) / kDays;
// 97 shares no factor with 4, so the point events, which fall on every fourth row, cycle through
// all the points.
constexpr int kPoints = 97;
const QDate kFirstDate(2024, 3, 4);

// QDate counts months from 1 while the day-number function is given them from 0, hence the minus
// one. The result is the first second of the day in the time base of the history tables.
timedate::Seconds DayStart(int day) {
    const QDate d = kFirstDate.addDays(day);
    return (timedate::DateToDayNumber({d.year(), d.month() - 1, d.day()}) - timedate::kDayNumber1970) *
               timedate::kSecondsPerDay +
           timedate::kOffset;
}

std::string PointName(int p) { return "Point " + std::to_string(p); }
// Network and APM follow from the point number alone, so the point table, the group members and
// the history rows agree: point 40 is on "Network 5" and "APM 9".
std::string PointNetwork(int p) { return "Network " + std::to_string(p % 7); }
std::string PointApm(int p) { return "APM " + std::to_string(p % 31); }

// Row n of a day: every other row a card event at a door, the rest alternately a point event (of
// one of 97 points) and a system event.
void PutRow(dbengine::Cursor &c, std::uint8_t *rec, int day, int n) {
    // Spreads the rows evenly over the day, about 0.6 s apart, so neighbours often share a second;
    // the last row falls on second 86,399. The product reaches about 12.3 billion, which does not
    // fit in 32 bits, so n is cast before multiplying.
    const timedate::Seconds at = DayStart(day) + static_cast<timedate::Seconds>(n) * 86400 / kRowsPerDay;
    char when[32];
    timedate(at).Format(when, sizeof when, "%m/%d/%Y %H:%M:%S");
    // By n % 4: 0 is a point event, 1 and 3 are card events, 2 is a system event.
    const bool card = n % 2 == 1, point = n % 4 == 0;
    const bool acked = n % 3 == 0;
    const int p = n % kPoints;
    // The field numbers used here are the column names c1 to c15 in the sqlite3 query, so the two
    // must change together.
    c.putText(rec, 1, std::to_string(at));
    c.putText(rec, 2, std::to_string(n));
    c.putText(rec, 3, when);
    c.putText(rec, 4, point ? PointNetwork(p) : "Network " + std::to_string(n % 7));
    c.putText(rec, 5, point ? PointApm(p) : "APM " + std::to_string(n % 31));
    c.putText(rec, 6, point ? PointName(p) : card ? "Door " + std::to_string(n % 13) : "");
    c.putText(rec, 7, card ? "valid access" : point ? "alarm" : "apm failed");
    c.putText(rec, 8, card ? "E" : "");
    c.putText(rec, 9, "ancillary " + std::to_string(n % 1000));
    // Filled on card rows only. The baseline queries tell card events from the rest by whether
    // this column is empty.
    c.putText(rec, 10, card ? std::to_string(100000 + n % 5000) : "");
    c.putText(rec, 11, card ? "Holder " + std::to_string(n % 5000) : "");
    c.putText(rec, 12, acked ? std::to_string(at + 60) : "0");
    c.putText(rec, 13, acked ? when : "");
    c.putText(rec, 14, acked ? "ADMIN" : "");
    c.putText(rec, 15, "N");
}

struct Site {
    fs::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<pxManager> manager;
    fs::path history, archives;
    std::vector<std::string> files;
    std::vector<std::string> groupPoints; // the points of group "Even"

    Site() {
        // The last argument 0 keeps a platform the caller has already chosen. It must be set
        // before QApplication is created.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_event_reports";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite("[Report Manager]\nSlice=50\n");
        history = dir / "history";
        archives = dir / "archives";
        fs::create_directories(history);
        fs::create_directories(archives);
        // Programs that honour TMPDIR, including the sqlite3 child that inherits it, put their
        // temporary files in the site folder, which the destructor removes.
        setenv("TMPDIR", dir.c_str(), 1);
        ReportApp().m_nPrivilegeMask = 0x1FFFF;
        manager = StartTableAccess(false);
        pxPoint points;
        pxPointGroup groups;
        pxPointGroupType groupNames;
        points.Create();
        groups.Create();
        groupNames.Create();
        for (const char *group : {"All", "Even"}) {
            pxPointGroupTypeRecord row;
            row.SetText("Name", group);
            groupNames.Insert(row);
        }
        for (int p = 0; p < kPoints; ++p) {
            pxPointRecord row;
            row.SetText("Name", PointName(p));
            row.SetText("Network", PointNetwork(p));
            row.SetText("APM", PointApm(p));
            row.SetText("Type", p % 3 == 0 ? "Output" : "Input");
            points.Insert(row);
            for (const char *group : {"All", "Even"}) {
                // "All" gets the 97 points, "Even" only the even-numbered ones, 0 to 96, which
                // makes 49.
                if (std::string(group) == "Even" && p % 2 != 0)
                    continue;
                pxPointGroupRecord member;
                member.SetText("Name", group);
                member.SetText("Point", PointName(p));
                member.SetText("APM", PointApm(p));
                member.SetText("Network", PointNetwork(p));
                member.SetText("Type", row.Text("Type"));
                groups.Insert(member);
            }
            // The same 49 names are kept for the baseline's IN list, so both sides select by the
            // same points.
            if (p % 2 == 0)
                groupPoints.push_back(PointName(p));
        }
        for (int day = 0; day < kDays; ++day) {
            pxEvHistory table(DayStart(day), history.c_str());
            table.Create();
            loadThroughEngine(table.FullPath(), kRowsPerDay,
                              [day](dbengine::Cursor &c, std::uint8_t *rec, int n) { PutRow(c, rec, day, n); });
            // Kept in day order, since RunSqlite attaches file number day as database d0 to d6.
            files.push_back(paths::hostPath(table.FullPath()));
        }
        // The engine is shut down once all seven tables are loaded, because another program reads
        // the files next. The sync that follows pushes the loaded data to disk so that this
        // writing does not run on into the measurements.
        dbengine::shutdown();
        ::sync();
    }
    ~Site() {
        // The manager and table access end before the folder holding their files is deleted.
        manager.reset();
        StopTableAccess();
        fs::remove_all(dir);
    }

    // Builds a view whose period is the whole week, 4 March 00:00 to 10 March 23:59. The pickers
    // are set after OnInitialUpdate, so the initial update cannot replace these values. View must
    // supply the picker constants.
    template <class View> std::unique_ptr<View> MakeView() const {
        auto view = std::make_unique<View>(nullptr, nullptr, history.c_str(), archives.c_str());
        view->OnInitialUpdate();
        view->Picker(View::kStartDate)->setDate(kFirstDate);
        view->Picker(View::kStartTime)->setTime(QTime(0, 0));
        view->Picker(View::kEndDate)->setDate(kFirstDate.addDays(kDays - 1));
        view->Picker(View::kEndTime)->setTime(QTime(23, 59));
        return view;
    }
};

Site &TheSite() {
    return benchsupport::keptForRun<Site>();
}

int Build(CPrintView &view) {
    // Clearing first keeps the lines of the previous iteration out of this one.
    view.ClearReport();
    view.BeginReport();
    // The first step is called with true and the later ones with false, for as long as a step
    // returns 1; the work is all in the loop condition.
    for (bool first = true; view.BuildStep(first) == 1; first = false) {
    }
    // Returns -1 for a missing or unfinished store, so a build that broke off differs from a
    // finished report with no lines.
    return view.GetStore() && view.GetStore()->IsFinished() ? view.GetStore()->GetCount() : -1;
}

void CardEvents_ours(benchmark::State &state) {
    const auto view = TheSite().MakeView<CCardeventsView>();
    // Odd rows are card events, 71,429 a day, so a full report must hold 500,003 lines; another
    // count marks the run as failed.
    int lines = 0;
    for (auto _ : state)
        if ((lines = Build(*view)) != kRowsPerDay * kDays / 2)
            state.SkipWithError(("the report holds " + std::to_string(lines) + " lines").c_str());
    state.counters["lines"] = lines;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void PointEventsOfAGroup_ours(benchmark::State &state) {
    const auto view = TheSite().MakeView<CPointevents>();
    // Selecting the group and telling the view about it happen before timing starts, so only the
    // builds are measured.
    if (auto *groups = view->control<ui::ComboBox>(CPointevents::kGroupList)) {
        groups->SetSelIndex(groups->FindExactString("Even"));
        view->OnGroupChanged();
    }
    int lines = 0;
    for (auto _ : state)
        lines = Build(*view);
    state.counters["lines"] = lines;
    state.counters["point_lookups"] = view->PointLookups();
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The sqlite3 program: the seven files attached, one query per day in day order.
void RunSqlite(benchmark::State &state, const std::string &condition) {
    Site &s = TheSite();
    // The whole script, attachments and queries, is made once outside the timing and handed to
    // sqlite3 as one argument. Seven files fit within SQLite's default limit of ten attached
    // databases.
    std::string sql;
    for (int day = 0; day < kDays; ++day)
        sql += "ATTACH '" + s.files[static_cast<std::size_t>(day)] + "' AS d" + std::to_string(day) + ";";
    // BETWEEN includes both ends. The upper one is the last day's start plus 86,399 seconds, so
    // the final row of the week is still inside.
    const std::string from = std::to_string(DayStart(0)), to = std::to_string(DayStart(kDays - 1) + 23 * 3600 + 59 * 60 + 59);
    // One statement per day, so the output comes in day order and only each day's rows need
    // sorting. c1 was written as text, so it is cast to compare as a number.
    for (int day = 0; day < kDays; ++day)
        sql += "SELECT c1, c4, c5, c6, c7, c8, c9, c10, c11, c12, c14, c15 FROM d" + std::to_string(day) + ".rows WHERE " +
               condition + " AND CAST(c1 AS INTEGER) BETWEEN " + from + " AND " + to + " ORDER BY c1, c2;";
    double childCpu = 0;
    for (auto _ : state) {
        std::vector<std::string> args{"sqlite3", "-batch", ":memory:", sql};
        // These pointers lead into the strings of args, which must stay unchanged until execvp has
        // used them; the list has to end with a null.
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // Only standard output is discarded, so sqlite3 still formats its rows and its error
            // messages still show.
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execvp("sqlite3", argv.data());
            // Reached only when execvp fails. _exit leaves without running the parent's exit
            // handlers or flushing its copied buffers, and 127 makes the status check below reject
            // the run.
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        // wait4 reaps the child and gives the resource use of that one process, so each iteration
        // adds only its own CPU time.
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("sqlite3 failed (package sqlite3)");
        // User and system time together, whole seconds and microseconds added separately: 1.7 s
        // user and 0.4 s system give 2.1.
        childCpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    state.counters["baseline_child_cpu_s"] = childCpu / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void CardEvents_baseline(benchmark::State &state) { RunSqlite(state, "c10 <> ''"); }

void PointEventsOfAGroup_baseline(benchmark::State &state) {
    std::string in;
    // Builds 'Point 0','Point 2' and so on up to 'Point 96'. The names contain no quotes, so they
    // can be joined in without escaping.
    for (const std::string &p : TheSite().groupPoints)
        in += (in.empty() ? "'" : ",'") + p + "'";
    // An empty c10 leaves point and system events; the name list then drops the system events,
    // whose c6 is empty.
    RunSqlite(state, "c10 = '' AND c6 IN (" + in + ")");
}

} // namespace

// The iteration count is fixed at three because each one covers the full week of rows. The site is
// built on first use, ahead of the timed loop, so loading it is not counted.
BENCHMARK(CardEvents_ours)->Name("CardEvents/ours")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CardEvents_baseline)->Name("CardEvents/baseline")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(PointEventsOfAGroup_ours)->Name("PointEventsOfAGroup/ours")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(PointEventsOfAGroup_baseline)
    ->Name("PointEventsOfAGroup/baseline")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
