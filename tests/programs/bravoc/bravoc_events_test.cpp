// The commander's event rows when the station process is killed outright: handles never
// repeat, and an event killed between two of its writes is, after the restart, absent, or
// acknowledged or cleared with the operator and time it had, stored once. The station takes
// its event texts from a file through its test hook and kills itself at a named point.
#include "client/shell/client_ids.h"
#include "client/events/ev_event.h"
#include "commander/commander_events.h"
#include "common/names.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "platform/ipc/window_messages.h"
#include "tests/client/events/event_rows.h"
#include "tests/programs/bravoc/station_run.h"

#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <vector>

using namespace orvessa;
namespace fs = std::filesystem;

namespace {

constexpr int kUpMs = test::StationRun::kUpMs;

class BravocEventsTest : public ::testing::Test, protected test::StationRun {
protected:
    void SetUp() override {
        site.writeIni("NoLoadIOServer=0\n");
        prepare();
    }
    void TearDown() override { unsetenv("ORVESSA_TEST_KILL_AT"); }

    // The station started and logged on by itself; killing itself at `killAt` when given.
    std::unique_ptr<test::Program> start(const std::string &killAt = "") {
        if (killAt.empty())
            unsetenv("ORVESSA_TEST_KILL_AT");
        else
            setenv("ORVESSA_TEST_KILL_AT", killAt.c_str(), 1);
        return StationRun::start();
    }
    // Event texts the station takes at once (the file goes when taken).
    void send(int count, const std::string &response = "Urgent") {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(events); }, kUpMs)) << "the last ones taken";
        std::ofstream out(events, std::ios::binary);
        for (int i = 0; i < count; ++i, ++sent)
            out << test::eventText(response, "Plant@APM1@D" + std::to_string(sent), 4, now + sent) << '\n';
        out.close();
        post(commander::CommanderEvents::TestEventsMessage);
    }
    void post(std::uint32_t message, std::uint64_t wParam = 0) const { ASSERT_TRUE(StationRun::post(message, wParam)); }
    static bool killedItself(test::Program &station) {
        return QTest::qWaitFor([&] { return !station.running(); }, kUpMs);
    }

    // The stored alerts: handle to Flags.
    std::map<std::string, std::string> alerts() const {
        pxManager manager("Commander");
        pxEvAlert table;
        pxAlertRecord row;
        std::map<std::string, std::string> out;
        for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
            out[row.Text("EHandle")] = row.Text("Flags");
        table.SelectEnd();
        return out;
    }
    bool alertsAre(std::size_t n) const {
        return QTest::qWaitFor([&] { return alerts().size() == n; }, kUpMs);
    }
    // Today's history rows of the test's events (not the station's own logons) by handle: how
    // many there are of each.
    std::map<std::string, int> historyHandles() const {
        pxManager manager("Commander");
        pxEvHistory day(now);
        pxEvHistoryRecord row;
        std::map<std::string, int> out;
        for (bool more = day.SelectWhere(row); more; more = day.SelectNext(row))
            if (std::string_view(row.Text("hisApm")) == "APM1")
                ++out[row.Text("hisEHandle")];
        day.SelectEnd();
        return out;
    }
    std::optional<pxEvHistoryRecord> history(const std::string &handle) const {
        pxManager manager("Commander");
        pxEvHistory day(now);
        pxEvHistoryRecord row;
        for (bool more = day.SelectWhere(row); more; more = day.SelectNext(row))
            if (row.Text("hisEHandle") == handle) {
                day.SelectEnd();
                return row;
            }
        day.SelectEnd();
        return std::nullopt;
    }

    // Stored alerts of "Urgent" events with their history rows, as a station stopped with that
    // many listed leaves them; their handles, oldest first.
    std::vector<std::string> storeUrgentAlerts(int stored) {
        std::vector<std::string> handles;
        pxManager manager("Commander");
        pxEvAlert table;
        table.Create();
        pxEvHistory day(now);
        day.Create();
        for (int i = 0; i < stored; ++i, ++sent) {
            char handle[16];
            std::snprintf(handle, sizeof handle, "%07d", i + 1);
            const client::EvEvent event(std::make_unique<client::EvTrigger>(test::eventText(
                                            "Urgent", "Plant@APM1@D" + std::to_string(sent), 4, now + sent)),
                                        handle);
            pxAlertRecord alert = client::EvAlertRow(event);
            alert.SetText("Flags", "F0000");
            EXPECT_TRUE(table.Insert(alert)) << handle;
            pxEvHistoryRecord row = client::EvHistoryRow(event);
            row.SetText("hisComment", "N");
            EXPECT_TRUE(day.Insert(row)) << handle;
            handles.push_back(handle);
        }
        return handles;
    }
    // After the reload of those alerts: the listed newest keep their rows, the oldest are
    // cleared, and every one has its history row once, acknowledged when cleared.
    void expectTheOldestCleared(const std::vector<std::string> &handles, int listed) const {
        const auto rows = alerts();
        const int stored = static_cast<int>(handles.size());
        for (int i = 0; i < stored; ++i) {
            const std::string &handle = handles[static_cast<std::size_t>(i)];
            const bool cleared = i < stored - listed;
            EXPECT_EQ(rows.count(handle) == 0, cleared) << handle;
            const auto after = history(handle);
            ASSERT_TRUE(after) << handle;
            EXPECT_EQ(historyHandles().at(handle), 1) << handle << " stored once";
            EXPECT_EQ(*after->Text("hisTimeStampAck") != 0, cleared) << handle << " acknowledged";
        }
    }

    const timedate::Seconds now = timedate().GetSeconds() - 3600;
    int sent = 0;
};

} // namespace

TEST_F(BravocEventsTest, AStationKilledAfterTenEventsGivesNoHandleTwice) {
    auto station = start();
    send(10);
    ASSERT_TRUE(alertsAre(10)) << station->read();
    station.reset(); // SIGKILL
    station = start();
    send(10);
    ASSERT_TRUE(alertsAre(20)) << "no key repeats: the ten stored alerts and ten new ones\n" << station->read();
    const auto rows = historyHandles();
    EXPECT_EQ(rows.size(), 20u);
    for (const auto &[handle, count] : rows)
        EXPECT_EQ(count, 1) << handle;
}

TEST_F(BravocEventsTest, AnEventKilledBetweenItsWritesIsAbsentOrFinishedAfterTheRestart) {
    struct Case {
        const char *point;
        const char *response;
        bool acknowledge;
        // After the restart: whether its alert row is there, and acknowledged.
        bool alerted, acknowledged;
    };
    const Case cases[] = {
        {"handle", "Urgent", false, false, false},   // only the counter written: the event is absent
        {"history", "Urgent", false, false, false},  // in history, never alerted
        {"acknowledged", "Kept", true, true, true},  // kept at its persistent priority
        {"acknowledged", "Urgent", true, false, false}, // no persistent priority: cleared
    };
    std::set<std::string> given;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.point) + " " + c.response);
        auto station = start(c.point);
        const std::size_t before = alerts().size();
        send(1, c.response);
        if (c.acknowledge) {
            ASSERT_TRUE(alertsAre(before + 1)) << station->read();
            post(ui::MsgCommand, client::CmFindNewId); // selected, as the operator would
            post(ui::MsgCommand, client::CmAcknowledgeId);
        }
        ASSERT_TRUE(killedItself(*station)) << station->read();
        EXPECT_NE(station->read().find(std::string("killed at ") + c.point), std::string::npos) << station->read();

        // The event is the one whose handle is new.
        std::string handle;
        for (const auto &[h, count] : historyHandles())
            if (!given.count(h))
                handle = h;
        const std::optional<pxEvHistoryRecord> stored = handle.empty() ? std::nullopt : history(handle);
        EXPECT_EQ(stored.has_value(), std::string(c.point) != "handle") << "its history row";

        station = start();
        // The reload finishes what the history holds.
        const auto settled = [&] {
            const auto rows = alerts();
            const bool alerted = !handle.empty() && rows.count(handle);
            if (alerted != c.alerted)
                return false;
            return !alerted || ((std::strtoul(rows.at(handle).c_str(), nullptr, 16) & 0x1) != 0) == c.acknowledged;
        };
        EXPECT_TRUE(QTest::qWaitFor(settled, kUpMs)) << handle << "\n" << station->read();
        if (stored) {
            const auto after = history(handle);
            ASSERT_TRUE(after);
            EXPECT_EQ(historyHandles().at(handle), 1) << "stored once";
            EXPECT_STREQ(after->Text("hisOpAck"), stored->Text("hisOpAck")) << "the same operator";
            EXPECT_STREQ(after->Text("hisTimeStampAck"), stored->Text("hisTimeStampAck")) << "the same time";
            if (c.acknowledge) {
                EXPECT_EQ(std::string(after->Text("hisOpAck")), user.substr(0, 15));
            }
        }
        if (!handle.empty())
            given.insert(handle);
        station.reset();
    }
}

// 80 stored alerts: the reload lists 75 and clears the 5 oldest. Killed with the first cleared
// row's deletion not yet committed, the restart finds its history acknowledged and clears it
// with that operator and time; the other four are cleared then, each acknowledged once.
TEST_F(BravocEventsTest, AStationKilledDuringTheReloadsClearingLosesNoAcknowledgement) {
    constexpr int stored = 80, listed = 75;
    const std::vector<std::string> handles = storeUrgentAlerts(stored);
    ASSERT_FALSE(HasFailure());
    auto station = start("cleared");
    ASSERT_TRUE(killedItself(*station)) << station->read();
    const std::optional<pxEvHistoryRecord> first = history(handles.front());
    ASSERT_TRUE(first && *first->Text("hisTimeStampAck")) << "the first cleared row's acknowledgement is stored";
    EXPECT_EQ(alerts().size(), static_cast<std::size_t>(stored)) << "its deletion was undone";

    station = start();
    ASSERT_TRUE(alertsAre(listed)) << station->read();
    expectTheOldestCleared(handles, listed);
    const auto again = history(handles.front());
    EXPECT_STREQ(again->Text("hisOpAck"), first->Text("hisOpAck")) << "the same operator";
    EXPECT_STREQ(again->Text("hisTimeStampAck"), first->Text("hisTimeStampAck")) << "the same time";
}

// Killed before the reload's clearing commits its history acknowledgements: none of them is
// stored and no alert row went, so the restart finds the rows as they were stored and clears
// the oldest again, each acknowledged once.
TEST_F(BravocEventsTest, AStationKilledBeforeTheReloadsClearingCommitsFindsTheRowsAsStored) {
    constexpr int stored = 80, listed = 75;
    const std::vector<std::string> handles = storeUrgentAlerts(stored);
    ASSERT_FALSE(HasFailure());
    auto station = start("clearing");
    ASSERT_TRUE(killedItself(*station)) << station->read();
    EXPECT_EQ(alerts().size(), static_cast<std::size_t>(stored)) << "no alert row went";
    for (const std::string &handle : handles) {
        const auto row = history(handle);
        ASSERT_TRUE(row) << handle;
        EXPECT_STREQ(row->Text("hisTimeStampAck"), "") << handle << ": no acknowledgement was committed";
    }

    station = start();
    ASSERT_TRUE(alertsAre(listed)) << station->read();
    expectTheOldestCleared(handles, listed);
}

// 75 listed and one newer event: the bottom one is cleared for it. Killed at each point of
// those writes, the restart finds the new event absent or in history only, and the bottom one
// either untouched or cleared with its acknowledgement as stored, every row stored once.
struct FullListKill {
    const char *point;
    // Before the restart: the new event's history row and the bottom one's acknowledgement.
    bool committed;
};

class BravocFullListKillTest : public BravocEventsTest, public ::testing::WithParamInterface<FullListKill> {};

TEST_P(BravocFullListKillTest, LosesNoAcknowledgementAndNoListedRow) {
    const FullListKill &c = GetParam();
    constexpr int listed = 75;
    // One more than the list holds: the reload's clearing of the oldest shows it has ended.
    const std::vector<std::string> handles = storeUrgentAlerts(listed + 1);
    ASSERT_FALSE(HasFailure());
    auto station = start(c.point);
    ASSERT_TRUE(alertsAre(listed)) << station->read();
    const std::string &bottom = handles[1];
    const auto known = historyHandles();
    send(1);
    ASSERT_TRUE(killedItself(*station)) << station->read();
    EXPECT_NE(station->read().find(std::string("killed at ") + c.point), std::string::npos) << station->read();

    std::string handle;
    for (const auto &[h, count] : historyHandles())
        if (!known.count(h))
            handle = h;
    EXPECT_EQ(!handle.empty(), c.committed) << "the new event's history row";
    const auto before = history(bottom);
    ASSERT_TRUE(before);
    EXPECT_EQ(*before->Text("hisTimeStampAck") != 0, c.committed) << "the bottom one's acknowledgement";
    const auto rows = alerts();
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(listed)) << "no alert row went or came";
    EXPECT_EQ(rows.count(bottom), 1u) << "the bottom one's alert row";

    station = start();
    const int after = c.committed ? listed - 1 : listed;
    ASSERT_TRUE(alertsAre(static_cast<std::size_t>(after))) << station->read();
    expectTheOldestCleared(handles, after);
    EXPECT_EQ(alerts().count(handle), 0u) << "the new event never alerted";
    if (c.committed) {
        EXPECT_EQ(historyHandles().at(handle), 1) << "stored once";
        const auto again = history(bottom);
        EXPECT_STREQ(again->Text("hisOpAck"), before->Text("hisOpAck")) << "the same operator";
        EXPECT_STREQ(again->Text("hisTimeStampAck"), before->Text("hisTimeStampAck")) << "the same time";
        EXPECT_EQ(std::string(again->Text("hisOpAck")), user.substr(0, 15));
    }
}

INSTANTIATE_TEST_SUITE_P(EachPoint, BravocFullListKillTest,
                         ::testing::Values(FullListKill{"creating", false},     // its history row not committed
                                           FullListKill{"history", true},       // both history rows committed
                                           FullListKill{"acknowledged", true},  // the same commit
                                           FullListKill{"dropping", true}),     // the deletion not committed
                         [](const auto &info) { return std::string(info.param.point); });
