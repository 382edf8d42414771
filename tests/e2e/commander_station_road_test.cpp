// The launcher's road with the commander station as the operator station (orvessa-run
// --station commander), on a private site and runtime folder, on table files and on the SQL
// server: the station starts the I/O server, logs the account's operator on by itself, and
// lists the card read at the sample door with its history and alert rows; SIGTERM ends every
// program, the I/O server with the station, and leaves the tables sound.
#include "common/pxmanager.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "platform/dbengine/dbengine.h"
#include "tests/client/shell/station_site.h"
#include "tests/e2e/e2e_program.h"
#include "tests/support/pg_shared.h"

#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

constexpr int kRoadMs = 120000;

struct Listed {
    std::string handle, net, apm, point, flags;
};

// The station's stored alerts of that response.
std::vector<Listed> alertsOf(const std::string &response) {
    std::vector<Listed> out;
    pxEvAlert alerts;
    pxAlertRecord row;
    for (bool more = alerts.SelectWhere(row); more; more = alerts.SelectNext(row))
        if (response == row.Text("EName"))
            out.push_back({row.Text("EHandle"), row.Text("Net"), row.Text("Apm"), row.Text("Point"), row.Text("Flags")});
    alerts.SelectEnd();
    return out;
}

class CommanderStationRoad : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            if (!sharedCluster().running())
                GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
            emptySqlDatabase();
            site.writeIni(sqlIniSection() + "UsingSql=1\n");
        }
        UsingSql = GetParam();
        manager = std::make_unique<pxManager>("Commander");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
        // The station logs this account's operator on by itself.
        site.addOperators({{AccountName(), "secret", 0x1FFFF}});
    }
    void TearDown() override { UsingSql = false; }

    StationSite site;
    std::unique_ptr<pxManager> manager;
};

TEST_P(CommanderStationRoad, TheCardReadIsListedAtTheStationWithItsRowsAndEverythingEndsCleanly) {
    const QString folder = QString::fromStdString(site.site.root().string());
    std::string out;
    {
        Program run(ORVESSA_RUN_PROGRAM, {"--station", "commander", "--for", "60", folder});
        ASSERT_TRUE(waitFor([&] { return run.output().find("Panel: received") != std::string::npos; }, kRoadMs))
            << run.output() << run.log();
        ASSERT_TRUE(waitFor([] { return !alertsOf("Valid Access").empty(); }, 10000)) << run.output();
        const std::vector<Listed> reads = alertsOf("Valid Access");
        ASSERT_EQ(reads.size(), 1u) << "listed once";
        EXPECT_EQ(reads[0].net + "@" + reads[0].apm + "@" + reads[0].point, "Demo@Lobby@Front Door");
        EXPECT_EQ(alertsOf("<Logon>").size(), 1u) << "logged on by itself";
        EXPECT_TRUE(waitFor([] { return !alertsOf("Door Command").empty(); }, 10000)) << "the grant too";

        pxEvHistory today(timedate().GetSeconds());
        pxEvHistoryRecord history;
        bool found = false;
        for (bool more = today.SelectWhere(history); more; more = today.SelectNext(history))
            found = found || reads[0].handle == history.Text("hisEHandle");
        today.SelectEnd();
        EXPECT_TRUE(found) << "its history row";

        const std::vector<long> pids = [&] {
            std::vector<long> found;
            static const std::regex pid("\\(pid ([0-9]+)\\)");
            const std::string text = run.output();
            for (auto it = std::sregex_iterator(text.begin(), text.end(), pid); it != std::sregex_iterator(); ++it)
                found.push_back(std::stol((*it)[1]));
            return found;
        }();
        ASSERT_EQ(pids.size(), 3u) << run.output();
        EXPECT_EQ(run.stop(), 0) << run.output() << run.log();
        out = run.output();
        for (long pid : pids)
            EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "pid " << pid << " still runs";
    }
    EXPECT_NE(out.find("Stopped: zemtra, closed by the commander station"), std::string::npos) << out;
    if (!GetParam()) {
        for (const auto &entry : std::filesystem::directory_iterator(site.data()))
            if (entry.path().extension() == ".db") {
                EXPECT_EQ(dbengine::verifyTable(entry.path().string()), 0) << entry.path();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CommanderStationRoad, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "SqlServer" : "TableFiles"; });

} // namespace
} // namespace orvessa::test
