// The commander's own events, on the real station (logged on, offscreen) and its table files.
// ReceiveException: 10,000 event texts (Alert and History "Y"), each newer than the last so it
// sorts to the top, through the station's entry: handle, history row, list, alert row, and from
// the 76th on the bottom event cleared (its history acknowledged, its alert row deleted); against
// inserting the same row texts at row 0 of a shown QListView plus plain prepared SQLite inserts of
// the same alert and history rows, one file each (target at most 2x). AddEvent: the list alone
// (75 at most, the oldest cleared) against the same QListView fill (at most 2x), both timed from
// the first row selected in a focused list. Reload: 10,000 stored alerts with their history rows
// reloaded at start-up beside the station's own logon event, 75 listed and the rest cleared,
// against plain SQLite doing the same reads and writes (at most 1.5x); Reload75 the same with 75
// (one cleared).
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/shown_rows.h"
#include "client/events/ev_list_box.h"
#include "client/events/ev_response.h"
#include "client/shell/zandrel_frame.h"
#include "commander/commander_app.h"
#include "commander/commander_window.h"
#include "common/dde/dde_stations.h"
#include "common/event_prefs.h"
#include "common/pxmanager.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "custlib/general_options.h"
#include "custlib/logon_dialog.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "platform/ui/test_hooks.h"
#include "programs/bravoc/resources/bravoc_resources.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvessa;
using client::EvClientListBox;
using client::EvEvent;

constexpr int kEvents = 10000, kListed = 75;

std::string handleOf(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%07d", i + 1);
    return text;
}

// Each table with its -wal and -shm, the idle handles let go first.
void removeTables(const fs::path &dir) {
    orvessa::dbengine::shutdown();
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("alert.db") || name.starts_with("hi") || name.starts_with("co") || name.starts_with("evspool"))
            fs::remove(entry.path());
    }
}

// Plain SQLite: the alert and history rows, one file each, as the station's tables hold them.
class PlainTables {
public:
    PlainTables(const fs::path &dir) {
        sqlite3_open((dir / "plain-alert.db").c_str(), &alert_);
        sqlite3_open((dir / "plain-history.db").c_str(), &history_);
        sqlite3_exec(alert_,
                     "PRAGMA journal_mode = DELETE; CREATE TABLE IF NOT EXISTS alert (EHandle TEXT PRIMARY KEY, "
                     "EName, Net, Apm, Point, State, DLong2, DataStr, TimeStampTrig, CommentText, Flags, EntryExit, "
                     "CardHolder, TimeStampAck, OpAck)",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(history_,
                     "PRAGMA journal_mode = DELETE; CREATE TABLE IF NOT EXISTS history (hisTimeStampTrig TEXT, "
                     "hisEHandle TEXT, hisDateTimeTrig, hisNet, hisApm, hisPoint, hisState, hisEntryExit, "
                     "hisAncData, hisCard, hisCardHolder, hisTimeStampAck, hisDateTimeAck, hisOpAck, hisComment, "
                     "PRIMARY KEY (hisTimeStampTrig, hisEHandle))",
                     nullptr, nullptr, nullptr);
        prepare(alert_, "INSERT INTO alert VALUES (?1, 'Door Forced', 'Plant', 'APM1', ?2, '4', '0', '', ?3, '', "
                        "'F0000', '', '', '', '')",
                &insertAlert_);
        prepare(history_, "INSERT INTO history VALUES (?3, ?1, '01/15/2027 08:00:00', 'Plant', 'APM1', ?2, 'alarm', "
                          "'', '', '', '', '', '', '', 'N')",
                &insertHistory_);
        prepare(alert_, "SELECT EHandle, Point, TimeStampTrig, Flags FROM alert", &selectAlerts_);
        prepare(history_, "SELECT * FROM history WHERE hisTimeStampTrig = ?1 AND hisEHandle = ?2", &findHistory_);
        prepare(history_, "UPDATE history SET hisTimeStampAck = ?3, hisDateTimeAck = '01/15/2027 08:00:00', "
                          "hisOpAck = 'ADMIN' WHERE hisTimeStampTrig = ?1 AND hisEHandle = ?2",
                &ackHistory_);
        prepare(alert_, "DELETE FROM alert WHERE EHandle = ?1", &deleteAlert_);
    }
    ~PlainTables() {
        for (sqlite3_stmt *s : {insertAlert_, insertHistory_, selectAlerts_, findHistory_, ackHistory_, deleteAlert_})
            sqlite3_finalize(s);
        sqlite3_close(alert_);
        sqlite3_close(history_);
    }
    void insert(const std::string &handle, const std::string &point, const std::string &time) {
        for (sqlite3_stmt *s : {insertAlert_, insertHistory_}) {
            bind(s, {handle, point, time});
            sqlite3_step(s);
            sqlite3_reset(s);
        }
    }
    // The reload: every alert read and its history found; past the 75 listed, the oldest
    // listed cleared (history acknowledged, alert row deleted). The station's own logon event
    // is listed before the reload starts, so the stored alerts have 74 places, as on the
    // station: 75 stored clear one.
    int reload() {
        constexpr std::size_t room = kListed - 1;
        std::vector<std::pair<std::string, std::string>> listed; // time, handle
        while (sqlite3_step(selectAlerts_) == SQLITE_ROW) {
            const std::string handle = text(selectAlerts_, 0), time = text(selectAlerts_, 2);
            bind(findHistory_, {time, handle});
            sqlite3_step(findHistory_);
            sqlite3_reset(findHistory_);
            listed.emplace_back(time, handle);
            if (listed.size() > room) {
                const auto &[oldTime, oldHandle] = listed[listed.size() - room - 1];
                bind(ackHistory_, {oldTime, oldHandle, time});
                sqlite3_step(ackHistory_);
                sqlite3_reset(ackHistory_);
                bind(deleteAlert_, {oldHandle});
                sqlite3_step(deleteAlert_);
                sqlite3_reset(deleteAlert_);
            }
        }
        sqlite3_reset(selectAlerts_);
        return static_cast<int>(std::min<std::size_t>(listed.size(), room)) + 1; // with the logon event
    }

private:
    static void prepare(sqlite3 *db, const char *sql, sqlite3_stmt **out) { sqlite3_prepare_v2(db, sql, -1, out, nullptr); }
    static void bind(sqlite3_stmt *s, std::initializer_list<std::string> values) {
        int i = 1;
        for (const std::string &v : values)
            sqlite3_bind_text(s, i++, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    static std::string text(sqlite3_stmt *s, int column) {
        return reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    }

    sqlite3 *alert_ = nullptr, *history_ = nullptr;
    sqlite3_stmt *insertAlert_ = nullptr, *insertHistory_ = nullptr, *selectAlerts_ = nullptr,
                 *findHistory_ = nullptr, *ackHistory_ = nullptr, *deleteAlert_ = nullptr;
};

struct Site {
    fs::path dir, stored;
    std::unique_ptr<QApplication> app;
    std::vector<std::string> texts, points, times;
    QStringList rows; // the list's row texts, oldest first
    timedate::Seconds first = 0;

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_commander_events";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite();
        stored = dir / "stored";
        fs::create_directories(stored);
        ini::writeProfileString("Commander", "HistoryDir", dir.string());
        ini::writeProfileString("Commander", "NoLoadIOServer", "0");
        UseStationBuild(StationBuild::Commander);
        RegisterBravocResources();
        // Today's events, one a second, the last a minute ago.
        first = timedate().GetSeconds() - kEvents - 60;
        if (timedate(first).StartOfDay() != timedate().StartOfDay())
            first = timedate().StartOfDay() + 1;
        shots::makeDatabase("Commander"); // ADMIN, password "admin"
        pxManager manager("Commander");
        pxException responses;
        pxExceptionRecord row;
        row.SetText("Name", "Door Forced");
        responses.Delete(row);
        row.SetText("Priority", "1");
        row.SetText("Persistent Priority", "0");
        row.SetText("Alert", "Y");
        row.SetText("History", "Y");
        row.SetText("Log", "N");
        responses.Insert(row);
        LoadEventPrefs();
        for (int i = 0; i < kEvents; ++i) {
            points.push_back("Door" + std::to_string(i % 64));
            times.push_back(std::to_string(first + i));
            texts.push_back("Door Forced\rPlant@APM1@" + points.back() + "\r4\r" + times.back() + "\r0\r0\r");
            const EvEvent event(std::make_unique<client::EvTrigger>(texts.back()), handleOf(i));
            rows.append(QString::fromStdString(event.FormatListText()));
        }
    }
    ~Site() {
        fs::remove_all(dir);
        (void)app.release(); // at exit Qt's own statics are gone before this one
    }

    // n stored alerts with their history rows, kept aside for each reload to start from.
    // Made from nothing: the case before may have left its station's tables here.
    void storeAlerts(int n) {
        removeTables(stored);
        removeTables(dir);
        {
            pxManager manager("Commander");
            pxEvAlert alerts;
            alerts.Create();
            pxEvHistory day(first);
            day.Create();
            for (int i = 0; i < n; ++i) {
                const EvEvent event(std::make_unique<client::EvTrigger>(texts[static_cast<std::size_t>(i)]), handleOf(i));
                pxAlertRecord alert = client::EvAlertRow(event);
                alert.SetText("Flags", "F0000");
                alerts.Insert(alert);
                pxEvHistoryRecord history = client::EvHistoryRow(event);
                history.SetText("hisComment", "N");
                day.Insert(history);
            }
        }
        orvessa::dbengine::shutdown(); // what the -wal files hold goes into the tables
        for (const auto &entry : fs::directory_iterator(dir))
            if (const std::string name = entry.path().filename().string(); name.starts_with("alert.db") || name.starts_with("hi"))
                fs::rename(entry.path(), stored / name);
        removeTables(dir);
    }
    void restoreAlerts() {
        removeTables(dir);
        for (const auto &entry : fs::directory_iterator(stored))
            fs::copy_file(entry.path(), dir / entry.path().filename());
    }
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

// The station made as bravoc makes it, ADMIN logged on.
class Station {
public:
    Station() : options_("Commander") {
        SetProgramOptions(&options_);
        ui::queueDialogDriver([](ui::Dialog &d) {
            QTest::keyClicks(d.control<QLineEdit>(LogonUserIdEdit), "ADMIN");
            QTest::keyClicks(d.control<QLineEdit>(LogonPasswordEdit), "admin");
            QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        app_ = std::make_unique<commander::ZandrelApp>(argc_, argv_);
        app_->InitMainWindow();
        app_->Frame()->show();
        if (!QTest::qWaitFor([&] { return window().IsLoggedOn(); }, 10000))
            std::fprintf(stderr, "bench: ADMIN did not log on\n");
    }
    ~Station() {
        app_.reset();
        SetProgramOptions(nullptr);
        ui::clearDialogDrivers();
    }
    commander::ZandrelWindow &window() const { return *app_->Window(); }
    EvClientListBox &list() const { return *window().EventListControl(); }
    // The start-up reload of the stored alerts, to its end.
    void reload() {
        list().StartLoadingAlerts();
        while (list().IsLoading())
            QApplication::processEvents();
    }

private:
    int argc_ = 1;
    char name_[7] = "bravoc";
    char *argv_[2] = {name_, nullptr};
    TGeneralOptions options_;
    std::unique_ptr<commander::ZandrelApp> app_;
};

// Both lists are timed from one state: shown, active and focused, the first row in and
// selected, as an operator leaves a list with an event picked (the selection then moves down
// with its row, in a full list onto the bottom row).
void holdFocus(QWidget &view) {
    view.show();
    QApplication::setActiveWindow(&view);
    view.setFocus();
    if (!QTest::qWaitForWindowActive(&view))
        std::fprintf(stderr, "bench: the list did not become active\n");
    QApplication::processEvents();
}

void ReceiveException_ours(benchmark::State &state) {
    Site &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        removeTables(s.dir);
        auto station = std::make_unique<Station>();
        station->reload(); // none stored
        state.ResumeTiming();
        for (const std::string &text : s.texts)
            station->list().ReceiveException(text);
        QApplication::processEvents();
        state.PauseTiming();
        if (station->list().Count() != kListed)
            state.SkipWithError("the list does not hold 75");
        station.reset();
        state.ResumeTiming();
    }
    state.counters["events/s"] = benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
}

void ReceiveException_baseline(benchmark::State &state) {
    Site &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(s.dir / "plain-alert.db");
        fs::remove(s.dir / "plain-history.db");
        auto plain = std::make_unique<PlainTables>(s.dir);
        ShownRows shown;
        state.ResumeTiming();
        for (int i = 0; i < kEvents; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            plain->insert(handleOf(i), s.points[k], s.times[k]);
            shown.insertAtTop(s.rows.value(i));
        }
        QApplication::processEvents();
        state.PauseTiming();
        plain.reset();
        state.ResumeTiming();
    }
    state.counters["events/s"] = benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
}

void AddEvent_ours(benchmark::State &state) {
    Site &s = site();
    pxManager manager("Commander"); // the responses
    for (auto _ : state) {
        state.PauseTiming();
        client::SetEvEventKeeper(nullptr); // the list alone: no station, no rows
        client::SetEvEventList(nullptr);
        std::vector<std::unique_ptr<EvEvent>> events;
        for (int i = 0; i < kEvents; ++i)
            events.push_back(std::make_unique<EvEvent>(
                std::make_unique<client::EvTrigger>(s.texts[static_cast<std::size_t>(i)]), handleOf(i)));
        auto list = std::make_unique<EvClientListBox>(nullptr, nullptr, 2222, 0, 0, 640, 400);
        list->SetListLimit(kListed);
        list->SetDisplayFilter(false);
        holdFocus(*list);
        if (list->AddEvent(events.front().get()))
            (void)events.front().release();
        list->SetSelIndex(0);
        QApplication::processEvents();
        state.ResumeTiming();
        for (std::size_t i = 1; i < events.size(); ++i)
            if (list->AddEvent(events[i].get()))
                (void)events[i].release();
        QApplication::processEvents();
        state.PauseTiming();
        if (list->Count() != kListed || list->GetSelIndex() != kListed - 1)
            state.SkipWithError("the list does not hold 75 with its bottom row selected");
        list.reset();
        events.clear();
        state.ResumeTiming();
    }
}

void AddEvent_baseline(benchmark::State &state) {
    Site &s = site();
    for (auto _ : state) {
        state.PauseTiming();
        ShownRows shown;
        holdFocus(shown.view);
        shown.insertAtTop(s.rows.front());
        shown.view.setCurrentIndex(shown.model.index(0));
        QApplication::processEvents();
        state.ResumeTiming();
        for (qsizetype i = 1; i < s.rows.size(); ++i)
            shown.insertAtTop(s.rows[i]);
        QApplication::processEvents();
        state.PauseTiming();
        if (shown.view.currentIndex().row() != kEvents - 1 ||
            !shown.view.selectionModel()->isSelected(shown.view.currentIndex()))
            state.SkipWithError("the first row is not selected");
        state.ResumeTiming();
    }
}

void Reload_ours(benchmark::State &state) {
    Site &s = site();
    s.storeAlerts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        s.restoreAlerts();
        auto station = std::make_unique<Station>();
        state.ResumeTiming();
        station->reload();
        state.PauseTiming();
        if (station->list().Count() != std::min<int>(kListed, static_cast<int>(state.range(0))))
            state.SkipWithError("the list does not hold what it should");
        station.reset();
        state.ResumeTiming();
    }
}

void Reload_baseline(benchmark::State &state) {
    Site &s = site();
    const int n = static_cast<int>(state.range(0));
    const fs::path aside = s.dir / "plain-stored";
    fs::remove_all(aside);
    fs::create_directories(aside);
    {
        PlainTables plain(aside);
        for (int i = 0; i < n; ++i)
            plain.insert(handleOf(i), s.points[static_cast<std::size_t>(i)], s.times[static_cast<std::size_t>(i)]);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *name : {"plain-alert.db", "plain-history.db"}) {
            fs::remove(s.dir / name);
            fs::copy_file(aside / name, s.dir / name);
        }
        auto plain = std::make_unique<PlainTables>(s.dir);
        state.ResumeTiming();
        if (plain->reload() != std::min(kListed, n))
            state.SkipWithError("not every alert was read");
        state.PauseTiming();
        plain.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(ReceiveException_ours)->Name("ReceiveException/ours")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReceiveException_baseline)->Name("ReceiveException/baseline")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AddEvent_ours)->Name("AddEvent/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(AddEvent_baseline)->Name("AddEvent/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Reload_ours)->Name("Reload/ours")->Arg(kEvents)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Reload_baseline)->Name("Reload/baseline")->Arg(kEvents)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Reload_ours)->Name("Reload75/ours")->Arg(kListed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Reload_baseline)->Name("Reload75/baseline")->Arg(kListed)->Unit(benchmark::kMillisecond)->Iterations(3);
