// The station's event list as events arrive: 10,000 event texts decoded and listed, each newer
// than the last so it sorts to the top, in the shown list, against inserting the same row texts
// at row 0 of a QStringListModel in a shown QListView (target at most 2x). Then acknowledging
// 1,000 events by handle among 10,000 listed (each re-sorted under its persistent priority),
// against finding each row by a scan of the model's texts and moving it to the end.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/shown_rows.h"
#include "client/events/ev_list_box.h"
#include "client/events/ev_response.h"
#include "common/event_prefs.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "programs/oskeln/resources/oskeln_resources.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using orvessa::client::EvClientListBox;

constexpr int kEvents = 10000, kAcks = 1000;
constexpr long long kFirstTime = 1800000000;

struct Site {
    std::filesystem::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<pxManager> manager;
    std::vector<std::string> handles, texts;
    QStringList rows; // the same rows as the list shows them

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_station_events";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite();
        orvessa::RegisterOskelnResources();
        manager = std::make_unique<pxManager>("Commander");
        pxException responses;
        responses.Create();
        pxExceptionRecord row;
        row.SetText("Name", "Door Forced");
        row.SetText("Priority", "1");
        row.SetText("Persistent Priority", "2");
        row.SetText("Alert", "Y");
        responses.Insert(row);
        orvessa::LoadEventPrefs();
        for (int i = 0; i < kEvents; ++i) {
            char handle[16];
            std::snprintf(handle, sizeof handle, "%07d", i);
            handles.push_back(handle);
            texts.push_back("Door Forced\rPlant@APM1@Door" + std::to_string(i % 64) + "\r4\r" +
                            std::to_string(kFirstTime + i) + "\r0\r0\r");
        }
        // The rows in list order, newest first; no list exists yet, so these events stay unlisted.
        for (int i = kEvents - 1; i >= 0; --i) {
            const orvessa::client::EvEvent event(std::make_unique<orvessa::client::EvTrigger>(texts[i]), handles[i]);
            rows.append(QString::fromStdString(event.FormatListText()));
        }
    }
    ~Site() {
        manager.reset();
        std::filesystem::remove_all(dir);
        (void)app.release(); // at exit Qt's own statics are gone before this one
    }
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

std::unique_ptr<EvClientListBox> shownList() {
    auto list = std::make_unique<EvClientListBox>(nullptr, nullptr, 2222, 0, 0, 640, 400);
    list->show();
    return list;
}

void fill(EvClientListBox &list) {
    Site &s = site();
    for (int i = 0; i < kEvents; ++i)
        list.AddEventFromManager(s.handles[i], s.texts[i]);
}

void EventsArrive_ours(benchmark::State &state) {
    site();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = shownList();
        QApplication::processEvents();
        state.ResumeTiming();
        fill(*list);
        QApplication::processEvents();
        if (list->Count() != kEvents)
            state.SkipWithError("not every event was listed");
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["events/s"] = benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
}

void EventsArrive_baseline(benchmark::State &state) {
    Site &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        ShownRows shown;
        state.ResumeTiming();
        for (int i = kEvents - 1; i >= 0; --i)
            shown.insertAtTop(s.rows.value(i)); // the oldest row arrives first
        QApplication::processEvents();
        if (shown.model.rowCount() != kEvents)
            state.SkipWithError("not every row was inserted");
    }
    state.counters["events/s"] = benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
}

void AckByHandle_ours(benchmark::State &state) {
    Site &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = shownList();
        fill(*list);
        state.ResumeTiming();
        for (int i = 0; i < kAcks; ++i)
            list->AcknowledgeHere(s.handles[static_cast<std::size_t>(i * (kEvents / kAcks))], false);
        QApplication::processEvents();
        state.PauseTiming();
        if (list->FirstUnacknowledged() != 0 || list->Count() != kEvents)
            state.SkipWithError("the acknowledged events did not stay");
        list.reset();
        state.ResumeTiming();
    }
}

void AckByHandle_baseline(benchmark::State &state) {
    Site &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        ShownRows shown(s.rows);
        QStringListModel &model = shown.model;
        QStringList handles;
        for (int i = 0; i < kEvents; ++i)
            handles.append(QString::fromStdString(s.handles[static_cast<std::size_t>(kEvents - 1 - i)]));
        state.ResumeTiming();
        for (int i = 0; i < kAcks; ++i) {
            const int row = static_cast<int>(
                handles.indexOf(QString::fromStdString(s.handles[static_cast<std::size_t>(i * (kEvents / kAcks))])));
            const QString text = model.index(row).data().toString();
            model.removeRows(row, 1);
            handles.removeAt(row);
            model.insertRows(model.rowCount(), 1);
            model.setData(model.index(model.rowCount() - 1), text);
            handles.append(QString());
        }
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(EventsArrive_ours)->Name("EventsArrive/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(EventsArrive_baseline)->Name("EventsArrive/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(AckByHandle_ours)->Name("AckByHandle/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(AckByHandle_baseline)->Name("AckByHandle/baseline")->Unit(benchmark::kMillisecond);
