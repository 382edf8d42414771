// The queued-command preview filled from 10,000 "schduler" rows (read from the table, each
// line built, sorted and bound to its row's copy, the horizontal extent measured) in the
// shown dialog, against adding the same line texts to a plain shown QListWidget (target at
// most 1.5x).
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "client/commands/preview_dialog.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "platform/ui/list_controls.h"

#include <QApplication>
#include <QListWidget>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Fills one queue table with generated commands, then times two ways of getting them into a list.
// Site runs once for both cases and makes each text line from the very record it inserts, so the
// table and the ready-made strings agree row for row. One case has the dialog read that table on
// every pass, the other only adds the strings. Both drain Qt's events inside the timed loop, so
// deferred list work counts.
constexpr int kRows = 10000;
constexpr long long kFirstTime = 1800000000;
// Dealt out in turn by i % 8. Row 3 gets 0x2007, whose 0x2000 bit selects the address "Group3";
// row 4 gets 65, so its address is "Plant@APM4@Door0" and its string parameter "100004".
constexpr int kCodes[] = {5, 3, 6, 0x2007, 65, 17, 16, 9};

struct Site {
    std::filesystem::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<pxScheduler> queue;
    QStringList lines;

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps references to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "bench_preview";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite();
        manager = std::make_unique<pxManager>("Commander");
        queue = std::make_unique<pxScheduler>();
        queue->Create();
        queue->BeginChanges();
        for (int i = 0; i < kRows; ++i) {
            pxSchedulerRecord row;
            const int code = kCodes[i % 8];
            row.SetText("Execute Time", std::to_string(kFirstTime + 37LL * i));
            row.SetText("Priority", "1");
            row.SetText("Network", "Plant");
            row.SetText("Command Code", std::to_string(code));
            const std::string door = "Plant@APM" + std::to_string(i % 40) + "@Door" + std::to_string(i % 2);
            row.SetText("Address", code & 0x2000 ? "Group" + std::to_string(i % 50) : door);
            row.SetText("Long Param", "0");
            row.SetText("String Param", code == 65 ? std::to_string(100000 + i) : "OP1");
            row.SetText("Latency", "0");
            row.SetText("Time In Queue", std::to_string(kFirstTime));
            row.SetText("Retry Count", "0");
            queue->Insert(row);
            lines.append(QString::fromStdString(orvessa::client::QueuedCommandLine(row)));
        }
        queue->EndChanges();
    }
    ~Site() {
        // The queue goes before the manager, and both before their folder is deleted.
        queue.reset();
        manager.reset();
        std::filesystem::remove_all(dir);
        (void)app.release(); // at exit Qt's own statics are gone before this one
    }
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

void PreviewFill_ours(benchmark::State &state) {
    Site &s = site();
    orvessa::client::PreviewDialog dialog(nullptr, *s.queue, {nullptr, {}, [] { return 0x1FFFF; }});
    dialog.create();
    // Handles the events of the first showing before timing starts.
    QApplication::processEvents();
    for (auto _ : state) {
        dialog.FillList();
        QApplication::processEvents();
        // Also proves that a refill replaces the list: appending would give 20,000 rows on the
        // second pass.
        if (dialog.List()->GetCount() != kRows)
            state.SkipWithError("not every row was listed");
    }
    dialog.closeWindow(orvessa::ui::IdOk);
    // The library multiplies by the iterations and divides by the time: 10 passes in 2 seconds
    // give 50,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void PreviewFill_baseline(benchmark::State &state) {
    Site &s = site();
    QListWidget list;
    list.resize(460, 260);
    list.show();
    QApplication::processEvents();
    for (auto _ : state) {
        // Timed too: from the second pass on it deletes 10,000 items.
        list.clear();
        for (const QString &line : s.lines)
            list.addItem(line);
        QApplication::processEvents();
        if (list.count() != kRows)
            state.SkipWithError("not every line was added");
    }
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(PreviewFill_ours)->Name("PreviewFill/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewFill_baseline)->Name("PreviewFill/baseline")->Unit(benchmark::kMillisecond);
