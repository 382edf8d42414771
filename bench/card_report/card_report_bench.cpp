// The Cardholder report of 100,000 cards sorted by name, paginated and printed to a text
// recorder, against the same report's store printed in store order (CardReport; the target is
// at most 2x: the sorted lines are read from their own copy in sort order, not through the
// store a spill chunk per line). CardReportWithSort also sorts the built report again by the
// view's sort button before each job (the keys read, the sort, the copy written). Run with the
// store's chunks of 25, 200 and 1000 lines; each case prints the spill chunks it loaded
// (chunk_loads) and the reads of the sorted copy (copy_reads) per job.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "common/pxtables/pxtables.h"
#include "platform/ini/ini.h"
#include "platform/ui/print_dialogs.h"
#include "reports/app/report_tables.h"
#include "reports/cardholder/cardholder_report.h"
#include "reports/report_app_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace orvessa;
using namespace orvessa::reports;

namespace {

constexpr int kCards = 100000;
const char *const kFirstNames[] = {"Anna", "bob",   "Carl",  "Dora", "Erik", "fatima", "Gustav", "Hanna",
                                   "Ivan", "Julia", "karin", "Lars", "Maja", "Nils",   "Olga",   "Per"};

// The same store printed in its own order.
class StoreOrderView : public CCardView {
public:
    using CCardView::CCardView;
    const CStringArray *GetReportLine(CReportStore *store, int index) override {
        return store ? store->GetAt(index) : nullptr;
    }
};

struct Site {
    std::filesystem::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<pxManager> manager;

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_card_report";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite("[Report Manager]\nSlice=50\n[Cardholder Report]\nSortByNumber=No\n");
        ReportApp().m_nPrivilegeMask = 0x1FFFF;
        manager = StartTableAccess(false);
        LoadCards();
    }
    ~Site() {
        manager.reset();
        StopTableAccess();
        std::filesystem::remove_all(dir);
    }

    // Numbers in table order; names in an order of their own.
    static void LoadCards() {
        pxCardGroupName().Create();
        pxCardGroups().Create();
        pxMisc().Create();
        pxCard cards;
        cards.Create();
        cards.BeginChanges();
        for (int i = 0; i < kCards; ++i) {
            pxCardRecord row;
            row.SetText("Number", std::to_string(i + 1));
            const unsigned mixed = static_cast<unsigned>(i) * 2654435761u;
            row.SetText("Name", std::string(kFirstNames[mixed % 16]) + " " + std::to_string(mixed % 999983));
            row.SetText("Status", "A");
            cards.Insert(row);
        }
        cards.EndChanges();
    }

    // A view with the report built once (the build is set-up, not measured).
    template <typename View> static std::unique_ptr<CCardView> Built(int chunk) {
        auto view = std::make_unique<View>(nullptr, nullptr);
        view->SetChunkLines(chunk);
        view->OnInitialUpdate();
        ui::TextRecorder recorder = Recorder();
        Print(*view, recorder);
        return view;
    }

    static ui::TextRecorder Recorder() {
        ui::PageGeometry g;
        g.widthPx = 1010;
        g.heightPx = 610;
        g.dpiX = g.dpiY = 100;
        g.paperWidthMm = 210;
        g.paperHeightMm = 297;
        ui::TextRecorder recorder(g);
        recorder.setFixedCell({10, 10, 8});
        return recorder;
    }

    static void Print(CCardView &view, ui::TextRecorder &recorder) {
        ui::PrintDialogAnswer answer;
        answer.recorder = &recorder;
        ui::queuePrintDialogAnswer(answer);
        view.PrintReport();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

Site &TheSite() {
    return benchsupport::keptForRun<Site>();
}

enum class Job { StoreOrder, Sorted, SortedAgain };

void Run(benchmark::State &state, Job job) {
    const bool storeOrder = job == Job::StoreOrder;
    TheSite();
    const int chunk = static_cast<int>(state.range(0));
    // Windows go before the program's end takes the window system down.
    const std::unique_ptr<CCardView> built =
        storeOrder ? Site::Built<StoreOrderView>(chunk) : Site::Built<CCardView>(chunk);
    CCardView &view = *built;
    auto *byName = view.control<QAbstractButton>(CCardView::kByNameButton);
    const int loadsBefore = view.GetStore()->GetLoadCount();
    const int copyReadsBefore = view.SortedCopy() ? view.SortedCopy()->GetReadCount() : 0;
    int pages = 0, copyReads = 0;
    for (auto _ : state) {
        if (job == Job::SortedAgain)
            byName->click(); // sorts the built report again
        ui::TextRecorder recorder = Site::Recorder();
        Site::Print(view, recorder);
        pages = recorder.pages();
        // A sort makes a new copy; without one the copy's count goes on.
        if (view.SortedCopy())
            copyReads = job == Job::SortedAgain ? copyReads + view.SortedCopy()->GetReadCount()
                                                : view.SortedCopy()->GetReadCount() - copyReadsBefore;
        if (!recorder.finished() || pages < kCards / 60)
            state.SkipWithError("the report was not printed whole");
    }
    const double jobs = static_cast<double>(state.iterations());
    state.counters["chunk_loads"] = (view.GetStore()->GetLoadCount() - loadsBefore) / jobs;
    state.counters["copy_reads"] = copyReads / jobs;
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * kCards);
}

void CardReport_ours(benchmark::State &state) { Run(state, Job::Sorted); }
void CardReport_baseline(benchmark::State &state) { Run(state, Job::StoreOrder); }
void CardReportWithSort_ours(benchmark::State &state) { Run(state, Job::SortedAgain); }

} // namespace

#define CARD_REPORT_CASE(function, name)                                                                              \
    BENCHMARK(function)->Name(name)->Arg(25)->Arg(200)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)
CARD_REPORT_CASE(CardReport_ours, "CardReport/ours");
CARD_REPORT_CASE(CardReport_baseline, "CardReport/baseline");
CARD_REPORT_CASE(CardReportWithSort_ours, "CardReportWithSort/ours");
CARD_REPORT_CASE(CardReport_baseline, "CardReportWithSort/baseline");
