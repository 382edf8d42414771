// A table-bound combo box and list box filled from a table of 50,000 rows (read through the
// table layer, then shown), against filling a plain Qt combo box and list widget with the same
// strings already in memory.
#include "bench/controls/bench_table.h"
#include "custlib/pxbox.h"
#include "platform/ui/dialog.h"

#include <QComboBox>
#include <QListWidget>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

using bench::kRows;
using bench::site;
constexpr int kComboId = 101, kListId = 102;

const orvessa::ui::DialogResource kResource{
    7300, "Bench", {{kComboId, orvessa::ui::ControlKind::ComboBox}, {kListId, orvessa::ui::ControlKind::ListBox}}};

// Each iteration clears the box untimed and then times one fill, so a fill starts from an empty
// box; without the clear, the second would end at 100,000 rows and fail the check. count() runs
// inside the timed part, once per iteration.
template <typename Fill, typename Clear>
void run(benchmark::State &state, Fill fill, Clear clear, std::function<int()> count) {
    for (auto _ : state) {
        state.PauseTiming();
        clear();
        state.ResumeTiming();
        fill();
        if (count() != kRows)
            state.SkipWithError("the box does not hold every row");
    }
}

void TpxBoxFill_ours(benchmark::State &state) {
    // site() comes before the dialog because it makes the QApplication, which has to exist before
    // a widget does.
    auto &s = site();
    orvessa::ui::Dialog dialog(nullptr, kResource);
    auto *box = new orvessa::TpxBox<orvessa::ui::ComboBox, StringList>(&dialog, kComboId, *s.points);
    run(state, [box] { box->FillAll(); }, [box] { box->ClearList(); }, [box] { return box->GetCount(); });
}

void TpxBoxFill_baseline(benchmark::State &state) {
    auto &s = site();
    QComboBox box;
    // An editable combo box has a line edit, so the first item to enter the empty box also sets
    // its text.
    box.setEditable(true);
    run(state, [&] { box.addItems(s.names); }, [&] { box.clear(); }, [&] { return box.count(); });
}

void TpxBoxListFill_ours(benchmark::State &state) {
    auto &s = site();
    orvessa::ui::Dialog dialog(nullptr, kResource);
    auto *box = new orvessa::TpxBox<orvessa::ui::ListBox, StringList>(&dialog, kListId, *s.points);
    run(state, [box] { box->FillAll(); }, [box] { box->ClearList(); }, [box] { return box->GetCount(); });
}

void TpxBoxListFill_baseline(benchmark::State &state) {
    auto &s = site();
    QListWidget box;
    // addItems makes one QListWidgetItem per string, so those allocations are timed; clear()
    // deletes them while the timer is paused.
    run(state, [&] { box.addItems(s.names); }, [&] { box.clear(); }, [&] { return box.count(); });
}

} // namespace

BENCHMARK(TpxBoxFill_ours)->Name("TpxBoxFill/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TpxBoxFill_baseline)->Name("TpxBoxFill/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(TpxBoxListFill_ours)->Name("TpxBoxListFill/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TpxBoxListFill_baseline)->Name("TpxBoxListFill/baseline")->Unit(benchmark::kMillisecond);
