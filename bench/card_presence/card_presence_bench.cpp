// The Card States report with "All" (no rendering) over a week of daily history tables holding
// 1,000,000 rows together, half of them valid accesses of 50,000 cards (entries and exits at
// random doors), and a card table of those 50,000 cards, against the history reader walking the
// same week alone in the same run. The target is at most 1.5x in real time: the per-card state
// costs the same whatever the number of cards.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/engine_load.h"
#include "common/pxtables/daily_tables.h"
#include "reports/app/report_tables.h"
#include "reports/history/history_range.h"
#include "reports/presence/card_states_report.h"
#include "reports/report_app_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace orvessa;
using namespace orvessa::reports;
namespace fs = std::filesystem;

namespace {

constexpr int kDays = 7;
constexpr int kRows = 1000000;
// Rounded up: (1000000 + 6) / 7 = 142858, so the seven tables hold 1,000,006 rows, just over
// kRows.
constexpr int kRowsPerDay = (kRows + kDays - 1) / kDays;
constexpr int kCards = 50000;
const QDate kFirstDate(2024, 3, 4);

// Day 0 is 4 March 2024. The month passed on counts from 0, hence month() - 1.
timedate::Seconds DayStart(int day) {
    const QDate d = kFirstDate.addDays(day);
    return (timedate::DateToDayNumber({d.year(), d.month() - 1, d.day()}) - timedate::kDayNumber1970) *
               timedate::kSecondsPerDay +
           timedate::kOffset;
}

// Starting at 100000 gives all the cards six digits, 100000 to 149999, so text order and number
// order agree.
std::string CardNumber(int card) { return std::to_string(100000 + card); }
std::string Holder(int card) { return "Holder " + std::to_string(card); }

// Row n of a day: every other row a system event, the rest valid accesses of the cards in turn.
void PutRow(dbengine::Cursor &c, std::uint8_t *rec, int day, int n) {
    // Spreads the rows evenly in time order. The last, n = 142857, falls at second 86399, so none
    // spills into the next day. Neighbours can share a second: rows 0 and 1 both get second 0, and
    // column 2 tells them apart.
    const timedate::Seconds at = DayStart(day) + static_cast<timedate::Seconds>(n) * 86400 / kRowsPerDay;
    char when[32];
    timedate(at).Format(when, sizeof when, "%m/%d/%Y %H:%M:%S");
    const bool system = n % 2 == 0;
    // 7919 shares no factor with 50000, so the accesses go through all the cards before one
    // repeats. A day has 71429 accesses, so each card is seen every day. On day 1, n = 3 gives
    // 7919 + 131 = card 8050.
    const int card = static_cast<int>((static_cast<long long>(n / 2) * 7919 + day * 131) % kCards);
    c.putText(rec, 1, std::to_string(at));
    c.putText(rec, 2, std::to_string(n));
    c.putText(rec, 3, when);
    c.putText(rec, 4, "Network " + std::to_string(n % 7));
    c.putText(rec, 5, "APM " + std::to_string(n % 31));
    c.putText(rec, 6, system ? "" : "Door " + std::to_string(n % 97));
    c.putText(rec, 7, system ? "AC power fail" : "valid access");
    // One access in three is X: n = 1 gives X, n = 3 and 5 give E, n = 7 gives X again.
    c.putText(rec, 8, system ? "" : (n / 2) % 3 == 0 ? "X" : "E");
    c.putText(rec, 9, "ancillary");
    c.putText(rec, 10, system ? "" : CardNumber(card));
    c.putText(rec, 11, system ? "" : Holder(card));
    c.putText(rec, 12, "0");
    c.putText(rec, 15, "N");
}

// The tables and process state that both cases share, so they read the same files. The application
// must exist before a view is made.
struct Site {
    fs::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<pxManager> manager;
    fs::path history, archives;

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps references to argc and argv, so they must outlive this constructor.
        static int argc = 1;
        static char name[] = "bench_card_presence";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite("[Report Manager]\nSlice=50\n");
        history = dir / "history";
        archives = dir / "archives";
        fs::create_directories(history);
        fs::create_directories(archives);
        // Temporary files placed by TMPDIR land in the bench's directory and go with it at the
        // end.
        setenv("TMPDIR", dir.c_str(), 1);
        ReportApp().m_nPrivilegeMask = 0x1FFFF;
        manager = StartTableAccess(false);
        for (int day = 0; day < kDays; ++day) {
            pxEvHistory table(DayStart(day), history.c_str());
            table.Create();
            loadThroughEngine(table.FullPath(), kRowsPerDay,
                              [day](dbengine::Cursor &c, std::uint8_t *rec, int n) { PutRow(c, rec, day, n); });
        }
        // The unary plus turns each lambda into a plain function pointer. Without it each has a
        // type of its own and the list would not compile. All but the card table stay empty.
        for (auto create : {+[] { pxCard().Create(); }, +[] { pxCardGroupName().Create(); },
                            +[] { pxCardGroups().Create(); }, +[] { pxPointGroup().Create(); },
                            +[] { pxPointGroupType().Create(); }})
            create();
        loadThroughEngine(pxCard().FullPath(), kCards, [](dbengine::Cursor &c, std::uint8_t *rec, int n) {
            c.putText(rec, pxCardRecord::Index("Number") + 1, CardNumber(n));
            c.putText(rec, pxCardRecord::Index("Name") + 1, Holder(n));
            c.putText(rec, pxCardRecord::Index("Status") + 1, "A");
        });
        // The engine is shut down and the disk flushed here, so the load's leftover writing does
        // not fall into the timed loops.
        dbengine::shutdown();
        ::sync();
    }
    ~Site() {
        // Set-up undone in reverse: the files go last, after table access has stopped.
        manager.reset();
        StopTableAccess();
        fs::remove_all(dir);
    }
};

Site &TheSite() {
    return benchsupport::keptForRun<Site>();
}

void CardStatesAll_ours(benchmark::State &state) {
    Site &s = TheSite();
    CCardStateView view(nullptr, nullptr, s.history.c_str(), s.archives.c_str());
    view.OnInitialUpdate();
    // The range is the baseline's: 4 March 00:00 to 10 March 23:59.
    view.Picker(CCardStateView::kStartDate)->setDate(kFirstDate);
    view.Picker(CCardStateView::kStartTime)->setTime(QTime(0, 0));
    view.Picker(CCardStateView::kEndDate)->setDate(kFirstDate.addDays(kDays - 1));
    view.Picker(CCardStateView::kEndTime)->setTime(QTime(23, 59));
    // A click toggles the box, so it is made only when the box is clear; unlike setChecked it also
    // emits clicked.
    if (auto *all = view.control<QCheckBox>(CCardStateView::kAllBox); all && !all->isChecked())
        all->click();
    int lines = 0;
    for (auto _ : state) {
        view.ClearReport();
        view.BeginReport();
        // The first step is told that it starts the build; the steps go on for as long as they
        // return 1.
        for (bool first = true; view.BuildStep(first) == 1; first = false) {
        }
        // A missing or unfinished store counts as -1, which can never equal kCards, so a broken
        // build is reported as an error and not as a fast time.
        lines = view.GetStore() && view.GetStore()->IsFinished() ? view.GetStore()->GetCount() : -1;
        if (lines != kCards)
            state.SkipWithError(("the report holds " + std::to_string(lines) + " lines").c_str());
    }
    state.counters["lines"] = lines;
    // Counted in history rows, not report lines, so the rate compares directly with the
    // baseline's.
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The reader alone over the same week: every row read, nothing kept.
void CardStatesAll_baseline(benchmark::State &state) {
    Site &s = TheSite();
    pxHistoryRange reader(s.history.c_str(), s.archives.c_str());
    long rows = 0;
    for (auto _ : state) {
        // Set anew in each pass so the walk starts over. The end is 86340 seconds into the last
        // day, 23:59:00, as in the view's pickers.
        reader.SetRange(DayStart(0), DayStart(kDays - 1) + 23 * 3600 + 59 * 60);
        pxEvHistoryRecord row;
        rows = 0;
        for (bool more = reader.FindFirst(row); more; more = reader.FindNext(row))
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

// Both cases run a fixed three passes, so the library does not pick a different count for each.
BENCHMARK(CardStatesAll_ours)->Name("CardStatesAll/ours")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CardStatesAll_baseline)->Name("CardStatesAll/baseline")->Iterations(3)->Unit(benchmark::kMillisecond);
