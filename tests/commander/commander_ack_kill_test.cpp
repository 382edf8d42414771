// The commander acknowledging events, killed at random moments in a process of its own: after
// the next start (whose reload finishes an acknowledgement only the history holds) every
// acknowledgement the station had reported done is in the history, no event's history and
// alert row disagree, and every table file opens and passes the integrity check. On table
// files and on the SQL server.
#include "client/ev_list_box.h"
#include "client/ev_response.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "platform/dbengine/dbengine.h"
#include "tests/client/event_rows.h"
#include "tests/commander/commander_fixture.h"
#include "tests/support/pg_shared.h"
#include "tests/support/table_file_check.h"

#include <QTest>
#include <QThreadPool>
#include <csignal>
#include <map>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orvessa;
using client::EvClientListBox;

namespace {

enum class Engine { tables, sql };
std::string engineName(const ::testing::TestParamInfo<Engine> &info) {
    return info.param == Engine::tables ? "TableFiles" : "SqlServer";
}

constexpr timedate::Seconds kNow = 1800000000;
constexpr int kEventsARound = 12; // never more than a full list (75) in all

class CommanderAckKillTest : public test::CommanderTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::sql && !test::sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << test::sharedCluster().failure();
        CommanderTest::SetUp();
        timedate::SetClock([] { return static_cast<std::time_t>(kNow); });
        client::ClearResponseCache();
        if (GetParam() == Engine::sql) {
            test::emptySqlDatabase();
            site.writeIni("NoLoadIOServer=0\n" + test::sqlIniSection());
            UsingSql = true;
            pxManager manager("Commander");
            ConstructGlobalTables();
            InitializeDatabase();
            DestroyGlobalTables();
            site.addOperators({{"ADMIN", "pw", 0x1FFFF}});
        }
        pxManager manager("Commander");
        test::addResponse("<Logon>", "1", "4", "N");
        test::addResponse("Urgent", "1", "0", "Y", "N", "", "N", "Y");
        test::addResponse("Kept", "2", "3", "Y", "N", "", "N", "Y");
    }
    void TearDown() override {
        if (IsSkipped())
            return;
        CommanderTest::TearDown();
        client::ClearResponseCache();
        if (GetParam() == Engine::sql) {
            pxSqlConnections() = pxConnections{};
            UsingSql = false;
        }
    }

    EvClientListBox &list() { return *dynamic_cast<EvClientListBox *>(window().EventList()); }

    // Started, logged on, its stored alerts reloaded.
    void startStation() {
        commanderLoggedOn();
        window().OnTimer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list().IsLoading() && !list().IsReloadTaking(); }, 10000));
    }

    // A process of its own acknowledges every unacknowledged event of the list, one by one,
    // telling each handle on report once its acknowledgement returned; it says when it is up.
    [[noreturn]] void acknowledgeUntilKilled(int report) {
        if (GetParam() == Engine::sql) {
            // The test's connections are not the child's: let go of them without a word to the
            // server; the station opens its own.
            auto &connections = pxSqlConnections();
            (void)connections.main.release();
            for (auto &slot : connections.query)
                (void)slot.release();
        }
        startStation();
        char up[8] = "up";
        if (::write(report, up, sizeof up) != static_cast<ssize_t>(sizeof up))
            ::_exit(4);
        for (;;) {
            int row = 0;
            while (row < list().Count() && list().EventAt(row).IsAcknowledged())
                ++row;
            if (row == list().Count())
                ::_exit(0);
            char handle[8] = {};
            list().EventAt(row).Handle().copy(handle, sizeof handle);
            list().SelectRow(row);
            window().CmAcknowledge();
            if (::write(report, handle, sizeof handle) != static_cast<ssize_t>(sizeof handle))
                ::_exit(4);
        }
    }

    struct Stored {
        bool alert = false, alertAcknowledged = false, history = false, historyAcknowledged = false;
        std::string operatorId, ackTime;
    };
    static Stored stored(const std::string &handle, timedate::Seconds trigger) {
        Stored s;
        pxEvAlert alerts;
        pxAlertRecord alert;
        alert.SetText("EHandle", handle);
        if ((s.alert = alerts.Find(alert)))
            s.alertAcknowledged = std::strtoul(alert.Text("Flags"), nullptr, 16) & 0x1;
        pxEvHistory day(trigger);
        pxEvHistoryRecord history;
        history.SetText("hisTimeStampTrig", std::to_string(trigger));
        history.SetText("hisEHandle", handle);
        if ((s.history = day.Find(history))) {
            s.historyAcknowledged = *history.Text("hisTimeStampAck") != '\0';
            s.operatorId = history.Text("hisOpAck");
            s.ackTime = history.Text("hisTimeStampAck");
        }
        return s;
    }
};

} // namespace

TEST_P(CommanderAckKillTest, AcknowledgementsReportedDoneSurviveAKillAndNoPairIsLeftHalfDone) {
    const bool files = GetParam() == Engine::tables;
    const int rounds = files ? 5 : 4;
    std::mt19937 random(20261225);
    std::map<std::string, std::pair<timedate::Seconds, bool>> events; // handle: trigger, kept
    std::map<std::string, std::string> ackTimes;                       // of those seen acknowledged
    int reported = 0, midway = 0;
    startStation();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int i = 0; i < kEventsARound; ++i) {
            const timedate::Seconds at = kNow - 3000 + round * 100 + i;
            const bool kept = i % 3 == 0;
            commander().ReceiveEventText(test::eventText(kept ? "Kept" : "Urgent", "Plant@APM1@D" + std::to_string(i), 4, at));
        }
        for (int row = 0; row < list().Count(); ++row) {
            const auto &event = list().EventAt(row);
            events.try_emplace(event.Handle(), event.TriggerTime().GetSeconds(), event.PersistentPriority() != 0);
        }
        stop();
        dbengine::shutdown(); // no connection to a table file crosses the fork
        // Nor a thread of Qt's pools: the child's painting would wait for it for ever.
        QThreadPool::globalInstance()->waitForDone();

        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            acknowledgeUntilKilled(pipeFds[1]);
        }
        ::close(pipeFds[1]);
        char up[8] = {};
        ASSERT_EQ(::read(pipeFds[0], up, sizeof up), static_cast<ssize_t>(sizeof up)) << "the station did not start";
        // Killed some way into an acknowledgement after a few ended: an acknowledgement takes
        // a millisecond or two on table files, more on the server.
        std::vector<std::string> done;
        const int before = std::uniform_int_distribution<int>(0, kEventsARound / 2)(random);
        for (char handle[8]; static_cast<int>(done.size()) < before &&
                             ::read(pipeFds[0], handle, sizeof handle) == static_cast<ssize_t>(sizeof handle);)
            done.emplace_back(handle, strnlen(handle, sizeof handle));
        const int longest = files ? 3000 : 12000;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, longest)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFSIGNALED(status))
            ++midway;
        else
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the acknowledging station failed";
        for (char handle[8]; ::read(pipeFds[0], handle, sizeof handle) == static_cast<ssize_t>(sizeof handle);)
            done.emplace_back(handle, strnlen(handle, sizeof handle));
        ::close(pipeFds[0]);
        reported += static_cast<int>(done.size());

        if (files) {
            dbengine::shutdown();
            EXPECT_EQ(test::damagedTableFiles(site.data()), std::vector<std::string>{});
        }
        // The next start finishes what the history holds.
        startStation();
        for (const std::string &handle : done) {
            ASSERT_TRUE(events.count(handle)) << handle;
            EXPECT_TRUE(stored(handle, events.at(handle).first).historyAcknowledged)
                << handle << ": reported acknowledged, not in the history";
        }
        int acknowledged = 0;
        for (const auto &[handle, event] : events) {
            const auto &[trigger, kept] = event;
            const Stored s = stored(handle, trigger);
            EXPECT_TRUE(s.history) << handle;
            if (s.historyAcknowledged) {
                ++acknowledged;
                EXPECT_EQ(s.operatorId, "ADMIN") << handle;
                EXPECT_EQ(s.alert, kept) << handle << ": kept at its persistent priority, else cleared";
                EXPECT_TRUE(!s.alert || s.alertAcknowledged) << handle << ": the alert row not finished";
                const auto [seen, first] = ackTimes.emplace(handle, s.ackTime);
                EXPECT_EQ(seen->second, s.ackTime) << handle << ": acknowledged once, its time stays";
            } else {
                EXPECT_TRUE(s.alert && !s.alertAcknowledged) << handle << ": the alert row ahead of its history";
            }
        }
        int listedUnacknowledged = 0;
        for (int row = 0; row < list().Count(); ++row)
            listedUnacknowledged += !list().EventAt(row).IsAcknowledged();
        EXPECT_EQ(listedUnacknowledged, static_cast<int>(events.size()) - acknowledged);
    }
    std::printf("acknowledgements reported: %d; stations killed in the middle: %d of %d\n", reported, midway, rounds);
    EXPECT_GT(reported, 0) << "no acknowledgement ever ended: the test proves little";
    EXPECT_GE(midway, rounds / 2) << "few kills came while the station acknowledged: the test proves little";
}

INSTANTIATE_TEST_SUITE_P(Engines, CommanderAckKillTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
