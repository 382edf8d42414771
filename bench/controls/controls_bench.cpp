// A table-bound combo box and list box filled from a table of 50,000 rows (read through the
// table layer, then shown), against filling a plain Qt combo box and list widget with the same
// strings already in memory.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "common/pxclass.h"
#include "common/pxmanager.h"
#include "custlib/pxbox.h"
#include "platform/dbengine/dbengine.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 50000;
constexpr int kTableId = 64500;
constexpr int kComboId = 101, kListId = 102;
const orvessa::res::StringEntry kStrings[] = {{64500, "point"}, {64501, "Name"}, {64502, "Network"}};

// Name A30 (the key), Network A30.
class pxBenchPoint : public pxClass {
public:
    pxBenchPoint() : pxClass(kTableId, 2, 1) {
        SetField(0, kTableId + 1, 'A', 30);
        SetField(1, kTableId + 2, 'A', 30);
    }
};

struct Site {
    std::filesystem::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<pxBenchPoint> points;
    QStringList names; // the same strings, read once

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_controls";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite();
        orvessa::res::registerStrings(kStrings);
        manager = std::make_unique<pxManager>("Bench");
        points = std::make_unique<pxBenchPoint>();
        points->Create();
        load();
        StringList values;
        points->GetFieldValues(values, 0);
        for (const nstring &v : values)
            names.append(QString::fromUtf8(v.Text()));
    }
    ~Site() {
        points.reset();
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    void load() {
        char text[31];
        loadThroughEngine(points->FullPath(), kRows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *rec, int n) {
            std::snprintf(text, sizeof text, "Point %06d", n);
            c.putText(rec, 1, text);
            std::snprintf(text, sizeof text, "Network %d", n % 16);
            c.putText(rec, 2, text);
        });
    }
};

Site &site() {
    static Site instance;
    return instance;
}

const orvessa::ui::DialogResource kResource{
    7300, "Bench", {{kComboId, orvessa::ui::ControlKind::ComboBox}, {kListId, orvessa::ui::ControlKind::ListBox}}};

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
    auto &s = site();
    orvessa::ui::Dialog dialog(nullptr, kResource);
    auto *box = new orvessa::TpxBox<orvessa::ui::ComboBox, StringList>(&dialog, kComboId, *s.points);
    run(state, [box] { box->FillAll(); }, [box] { box->ClearList(); }, [box] { return box->GetCount(); });
}

void TpxBoxFill_baseline(benchmark::State &state) {
    auto &s = site();
    QComboBox box;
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
    run(state, [&] { box.addItems(s.names); }, [&] { box.clear(); }, [&] { return box.count(); });
}

} // namespace

BENCHMARK(TpxBoxFill_ours)->Name("TpxBoxFill/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TpxBoxFill_baseline)->Name("TpxBoxFill/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(TpxBoxListFill_ours)->Name("TpxBoxListFill/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TpxBoxListFill_baseline)->Name("TpxBoxListFill/baseline")->Unit(benchmark::kMillisecond);
