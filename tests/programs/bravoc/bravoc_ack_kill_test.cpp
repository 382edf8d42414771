// The commander station acknowledging its events one by one, killed outright at random moments:
// every acknowledgement it had reported done is in the history, no alert row is ahead of its
// history row, every table file passes the integrity check, and after the next start (whose
// reload finishes an acknowledgement only the history holds) no pair disagrees and no
// acknowledgement's operator or time has changed. On table files and on the SQL server.
#include "commander/commander_events.h"
#include "common/names.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "platform/ipc/window_messages.h"
#include "tests/programs/bravoc/station_run.h"
#include "tests/support/pg_shared.h"
#include "tests/support/table_file_check.h"

#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <regex>
#include <thread>
#include <vector>

using namespace orvessa;
namespace fs = std::filesystem;

namespace {

enum class Engine { tables, sql };

constexpr int kUpMs = test::StationRun::kUpMs;
constexpr int kEventsARound = 18; // six rounds stay within a full list (75)

class BravocAckKillTest : public ::testing::TestWithParam<Engine>, protected test::StationRun {
protected:
    bool sql() const { return GetParam() == Engine::sql; }

    void SetUp() override {
        if (sql() && !test::sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << test::sharedCluster().failure();
        if (sql()) {
            test::emptySqlDatabase();
            site.writeIni("NoLoadIOServer=0\n" + test::sqlIniSection() + "UsingSql=1\n");
            UsingSql = true;
            pxManager manager("Commander");
            ConstructGlobalTables();
            InitializeDatabase();
            DestroyGlobalTables();
        } else {
            site.writeIni("NoLoadIOServer=0\n");
        }
        prepare();
    }
    void TearDown() override {
        if (sql()) {
            pxSqlConnections() = pxConnections{};
            UsingSql = false;
        }
    }

    // A third of them at a persistent priority: acknowledged, they stay listed.
    void send(int round) {
        std::ofstream out(events, std::ios::binary);
        for (int i = 0; i < kEventsARound; ++i)
            out << test::eventText(i % 3 == 0 ? "Kept" : "Urgent", "Plant@APM1@D" + std::to_string(i), 4,
                                   now + round * 100 + i)
                << '\n';
        out.close();
        ASSERT_TRUE(post(commander::CommanderEvents::TestEventsMessage));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(events); }, kUpMs)) << "the events taken";
    }

    struct Pair {
        bool alert = false, alertAcknowledged = false, historyAcknowledged = false;
        std::string operatorId, ackTime;
    };
    // The test's events (not the station's own logons) by handle, as stored.
    std::map<std::string, Pair> stored() const {
        pxManager manager("Commander");
        std::map<std::string, Pair> out;
        pxEvHistory day(now);
        pxEvHistoryRecord history;
        for (bool more = day.SelectWhere(history); more; more = day.SelectNext(history))
            if (std::string_view(history.Text("hisApm")) == "APM1") {
                Pair &p = out[history.Text("hisEHandle")];
                p.historyAcknowledged = *history.Text("hisTimeStampAck") != '\0';
                p.operatorId = history.Text("hisOpAck");
                p.ackTime = history.Text("hisTimeStampAck");
            }
        day.SelectEnd();
        pxEvAlert alerts;
        pxAlertRecord alert;
        for (bool more = alerts.SelectWhere(alert); more; more = alerts.SelectNext(alert))
            if (auto it = out.find(alert.Text("EHandle")); it != out.end()) {
                it->second.alert = true;
                it->second.alertAcknowledged = std::strtoul(alert.Text("Flags"), nullptr, 16) & 0x1;
            }
        alerts.SelectEnd();
        return out;
    }
    // Every pair finished: acknowledged in the history and its alert row gone or acknowledged,
    // or neither.
    static bool finished(const std::map<std::string, Pair> &rows) {
        for (const auto &[handle, p] : rows)
            if (p.historyAcknowledged ? p.alert && !p.alertAcknowledged : !p.alert || p.alertAcknowledged)
                return false;
        return true;
    }
    static std::vector<std::string> reported(const std::string &log) {
        static const std::regex line("commander: acknowledged (\\S+)");
        std::vector<std::string> out;
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
            out.push_back((*it)[1]);
        return out;
    }

    const timedate::Seconds now = timedate().GetSeconds() - 3600;
};

} // namespace

TEST_P(BravocAckKillTest, AcknowledgementsReportedDoneSurviveAKillAndNoPairIsLeftHalfDone) {
    constexpr int rounds = 6; // the first unkilled: it tells how long a round's walk takes
    std::mt19937 random(20261225);
    std::map<std::string, std::string> ackTimes; // of those seen acknowledged
    int reportedInAll = 0, midway = 0;
    long walkUs = 0;
    auto station = start();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        send(round);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == static_cast<std::size_t>((round + 1) * kEventsARound); },
                                    kUpMs))
            << station->read();
        ASSERT_TRUE(post(commander::CommanderEvents::TestAcknowledgeMessage));
        if (round == 0) {
            static const std::regex took("every listed event acknowledged in (\\d+) us");
            std::smatch m;
            ASSERT_TRUE(QTest::qWaitFor([&] { return std::regex_search(station->read(), m, took); }, kUpMs))
                << station->read();
            walkUs = std::stol(m[1]);
            ASSERT_EQ(reported(station->read()).size(), static_cast<std::size_t>(kEventsARound)) << station->read();
        } else {
            // Killed at a moment within the walk, its message's way there included.
            const long at = std::uniform_int_distribution<long>(0, walkUs + walkUs / 4 + 1000)(random);
            std::this_thread::sleep_for(std::chrono::microseconds(at));
            ::kill(static_cast<pid_t>(station->pid()), SIGKILL);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !station->running(); }, kUpMs));
        }
        const std::string log = station->read();
        ASSERT_EQ(log.find("stayed unacknowledged"), std::string::npos) << log;
        const std::vector<std::string> done = reported(log);
        if (round > 0) {
            midway += log.find("every listed event acknowledged") == std::string::npos;
            reportedInAll += static_cast<int>(done.size());
        }

        const auto killed = stored();
        for (const std::string &handle : done) {
            ASSERT_TRUE(killed.count(handle)) << handle;
            EXPECT_TRUE(killed.at(handle).historyAcknowledged) << handle << ": reported acknowledged, not in the history";
        }
        for (const auto &[handle, p] : killed) {
            if (!p.historyAcknowledged) {
                EXPECT_TRUE(p.alert && !p.alertAcknowledged) << handle << ": the alert row ahead of its history";
            }
        }
        if (!sql() && round > 0) {
            EXPECT_EQ(test::damagedTableFiles(site.data()), std::vector<std::string>{});
        }

        // The next start finishes what the history holds.
        if (round > 0)
            station = start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished(stored()); }, kUpMs)) << station->read();
        for (const auto &[handle, p] : stored()) {
            if (!p.historyAcknowledged)
                continue;
            EXPECT_EQ(p.operatorId, user.substr(0, 15)) << handle;
            const auto [seen, first] = ackTimes.emplace(handle, p.ackTime);
            EXPECT_EQ(seen->second, p.ackTime) << handle << ": acknowledged once, its time stays";
        }
    }
    std::printf("a round's walk: %ld us; acknowledgements reported: %d; stations killed in the middle: %d of %d\n",
                walkUs, reportedInAll, midway, rounds - 1);
    EXPECT_GE(midway, (rounds - 1) / 2) << "few kills came while the station acknowledged: the test proves little";
}

INSTANTIATE_TEST_SUITE_P(Engines, BravocAckKillTest, ::testing::Values(Engine::tables, Engine::sql),
                         [](const auto &info) { return info.param == Engine::tables ? "TableFiles" : "SqlServer"; });
