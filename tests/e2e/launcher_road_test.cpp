// The launcher (orvessa-run) as a new user runs it, on a private site and runtime folder, on
// table files and on the SQL server: the sample installation goes in once, the simulated panel
// comes online and takes the cards, a card read reaches the watcher as an event, a "grant"
// reaches the panel; SIGTERM ends every program it started and leaves the tables sound.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "platform/dbengine/dbengine.h"
#include "tables/door_cards.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_rows.h"
#include "tests/support/pg_shared.h"
#include "tests/support/temp_site.h"

#include <QTcpServer>

#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvessa::test {
namespace {

constexpr int kRoadMs = 90000;

// The process ids the launcher names in its lines ("(pid N)").
std::vector<long> LauncherRoadPids(const std::string &text) {
    std::vector<long> pids;
    static const std::regex pid("\\(pid ([0-9]+)\\)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pid); it != std::sregex_iterator(); ++it)
        pids.push_back(std::stol((*it)[1]));
    return pids;
}

class LauncherRoad : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            if (!sharedCluster().running())
                GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
            emptySqlDatabase();
            site.writeIni("[Commander]\nDataBaseDir=" + (site.root() / "data").string() + "\n" + sqlIniSection() +
                          "UsingSql=1\n");
            std::filesystem::create_directories(site.root() / "data");
        }
        // Without a settings file the launcher makes the site (table files).
    }
    // The site's tables, opened as the launcher left them.
    void openTables() {
        UsingSql = GetParam();
        if (!manager)
            manager = std::make_unique<pxManager>("Hardware Setup");
    }
    static std::string launcher() { return ORVESSA_RUN_PROGRAM; }
    static std::vector<long> pidsIn(const std::string &text) { return LauncherRoadPids(text); }
    static long rowsOf(_pxClass &&table) {
        StringList names;
        return table.GetFieldValues(names, 0) ? static_cast<long>(names.GetItemsInContainer()) : -1;
    }
    static std::string doorCards() {
        pxDoorCard table(1);
        pxDoorCardRecord row;
        std::string texts;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            texts += std::string("[") + row.Text("Flags") + " " + row.Text("Card") + "]";
        table.SelectEnd();
        return texts;
    }

    TempSite site;
    std::unique_ptr<pxManager> manager;
};

TEST_P(LauncherRoad, TheSampleSiteDoesItsJobEndToEndAndEndsCleanly) {
    const QString folder = QString::fromStdString(site.root().string());
    {
        Program run(launcher().c_str(), {"--trace", folder});
        ASSERT_TRUE(waitFor([&] { return run.output().find("Panel: received") != std::string::npos; }, kRoadMs))
            << run.output() << run.log();
        const std::string out = run.output();
        EXPECT_NE(out.find("Panel: received \"O 01-1P5\""), std::string::npos) << out;
        EXPECT_TRUE(std::regex_search(out, std::regex("Exception +Demo@Lobby@Front Door  code 2048  text2 \"1234\"")))
            << out;
        EXPECT_NE(run.log().find("U 01-1234;C"), std::string::npos) << run.log();
        EXPECT_NE(run.log().find("U 01-5678;C"), std::string::npos) << run.log();

        openTables();
        EXPECT_EQ(e2e::networkInUse("Demo"), "Y");
        EXPECT_EQ(e2e::apmInitialized("Lobby", "Demo"), "Y");
        EXPECT_EQ(doorCards(), "[I 1234][I 5678]");
        pxPointRecord door;
        door.SetText("Name", "Front Door");
        door.SetText("Network", "Demo");
        door.SetText("APM", "Lobby");
        // The strike's pulse report puts the door in access mode.
        EXPECT_TRUE(waitFor([&] { return pxPoint().Find(door) && std::string(door.Text("Current State")) == "5"; },
                            kRoadMs))
            << door.Text("Current State");
        EXPECT_NE(out.find("ChangeOfState  Demo@Lobby@Front Door"), std::string::npos) << out;

        const std::vector<long> pids = pidsIn(run.output());
        ASSERT_EQ(pids.size(), 3u) << run.output();
        EXPECT_EQ(run.stop(), 0) << run.output() << run.log();
        for (long pid : pids)
            EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "pid " << pid << " still runs";
    }
    if (!GetParam()) {
        for (const auto &entry : std::filesystem::directory_iterator(site.root() / "c/Orvessa/Data")) {
            if (entry.path().extension() == ".db") {
                EXPECT_EQ(dbengine::verifyTable(entry.path().string()), 0) << entry.path();
            }
        }
    }

    // A second run on the same site adds no row.
    openTables();
    const long points = rowsOf(pxPoint()), cards = rowsOf(pxCard()), responses = rowsOf(pxException());
    EXPECT_EQ(points, 4);
    EXPECT_EQ(cards, 2);
    {
        Program again(launcher().c_str(), {"--for", "3", folder});
        EXPECT_TRUE(waitFor([&] { return again.output().find("Stopped: panelsim") != std::string::npos; }, kRoadMs))
            << again.output() << again.log();
    }
    EXPECT_EQ(rowsOf(pxPoint()), points);
    EXPECT_EQ(rowsOf(pxCard()), cards);
    EXPECT_EQ(rowsOf(pxException()), responses);
    EXPECT_EQ(doorCards(), "[I 1234][I 5678]");
}

INSTANTIATE_TEST_SUITE_P(Modes, LauncherRoad, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "SqlServer" : "TableFiles"; });

TEST(LauncherFailures, ASiteThatCannotBeMadeStartsNothing) {
    TempSite site;
    writeFile(site.root() / "plain-file", "not a folder\n");
    ::unsetenv("ORVESSA_INI");
    Program run(ORVESSA_RUN_PROGRAM, {"--for", "30", QString::fromStdString((site.root() / "plain-file/site").string())});
    EXPECT_TRUE(waitFor([&] { return run.log().find("nothing was started") != std::string::npos; }, 30000))
        << run.log();
    EXPECT_EQ(run.output().find("(pid "), std::string::npos) << run.output();
}

// Real panels on a serial line: a pseudo-terminal with the simulator at its far end stands in
// for the device. The sample rows go on the line, the cards reach the panel, a card read there
// reaches the watcher, and a Ctrl-C ends the programs the launcher started.
TEST(LauncherSerial, TheSampleSiteRunsOnASerialDevice) {
    TempSite site;
    ::unsetenv("ORVESSA_INI");
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "1:4420", "--control", "--trace"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    const std::string device = line.substr(4);
    Program run(ORVESSA_RUN_PROGRAM, {"--panels", QString::fromStdString("serial:" + device),
                                      QString::fromStdString(site.root().string())});
    ASSERT_TRUE(waitFor([&] { return run.output().find("Running until Ctrl-C") != std::string::npos; }, kRoadMs))
        << run.output() << run.log() << panels.log();
    const std::string out = run.output();
    EXPECT_NE(out.find("Panels: serial line " + device), std::string::npos) << out;
    EXPECT_NE(out.find("Cards: 1234 and 5678 are in the panel's memory"), std::string::npos) << out;
    // The simulator writes its trace every 100 ms.
    EXPECT_TRUE(waitFor(
        [&] {
            return panels.log().find("U 01-1234;C") != std::string::npos &&
                   panels.log().find("U 01-5678;C") != std::string::npos;
        },
        10000))
        << panels.log();
    EXPECT_EQ(out.find("panelsim"), std::string::npos) << "no simulator of its own\n" << out;
    panels.write("card 1 5678 OK\n");
    EXPECT_TRUE(waitFor(
        [&] {
            return std::regex_search(run.output(),
                                     std::regex("Exception +Demo@Lobby@Front Door  code 2048  text2 \"5678\""));
        },
        30000))
        << run.output() << panels.log();
    const std::vector<long> pids = LauncherRoadPids(run.output());
    EXPECT_EQ(pids.size(), 2u) << run.output();
    EXPECT_EQ(run.stop(SIGINT), 0) << "Ctrl-C\n" << run.output() << run.log();
    for (long pid : pids)
        EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "pid " << pid << " still runs";
}

// Each case: a clear message on the error output, a non-zero exit, and no program started.
class LauncherRefusals : public ::testing::Test {
protected:
    void expectRefused(Program &run, const std::string &message, const char *what) {
        EXPECT_EQ(run.exitCode(60000), 1) << what << "\n" << run.output() << run.log();
        EXPECT_NE(run.log().find(message), std::string::npos) << what << "\n" << run.log();
        EXPECT_EQ(run.output().find("(pid "), std::string::npos) << what << "\n" << run.output();
    }
    TempSite site;
};

TEST_F(LauncherRefusals, APanelSimulatorMissingBesideTheLauncher) {
    // The launcher alone in a folder, as an installation that lacks the simulator.
    const auto alone = site.root() / "bin" / "orvessa-run";
    std::filesystem::create_directories(alone.parent_path());
    std::filesystem::copy_file(ORVESSA_RUN_PROGRAM, alone);
    ::unsetenv("ORVESSA_INI");
    Program run(alone.c_str(), {"--for", "30", QString::fromStdString((site.root() / "site").string())});
    expectRefused(run, "orvessa-run: the panel simulator is missing: no program", "panelsim missing");
    EXPECT_FALSE(std::filesystem::exists(site.root() / "site" / "PRAXON32.INI")) << "nothing was touched";
}

TEST_F(LauncherRefusals, APortThatIsNotThere) {
    ::unsetenv("ORVESSA_INI");
    const QString folder = QString::fromStdString((site.root() / "site").string());
    {
        Program run(ORVESSA_RUN_PROGRAM, {"--panels", "serial:/dev/orvessa-no-such-tty", folder});
        expectRefused(run, "orvessa-run: the serial port /dev/orvessa-no-such-tty cannot be opened: No such file",
                      "serial device missing");
    }
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    {
        Program run(ORVESSA_RUN_PROGRAM, {"--panels", QString("tcp:127.0.0.1:%1").arg(port), folder});
        expectRefused(run, "orvessa-run: nothing answers at 127.0.0.1 port " + std::to_string(port),
                      "TCP port closed");
    }
    EXPECT_FALSE(std::filesystem::exists(site.root() / "site" / "PRAXON32.INI")) << "nothing was touched";
}

// A site the account cannot write: as root (which writes anywhere) the launcher runs as
// "nobody" over the root-owned site; otherwise the site is made read-only.
TEST_F(LauncherRefusals, ASiteTheAccountCannotWrite) {
    {
        site.writeIni("[Commander]\nDataBaseDir=" + (site.root() / "data").string() + "\n");
        std::filesystem::create_directories(site.root() / "data");
        pxManager manager("Hardware Setup");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
    }
    namespace fs = std::filesystem;
    const bool root = ::geteuid() == 0;
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(site.root(), readOnly);
    fs::permissions(site.root() / "data", readOnly);
    for (const auto &entry : fs::directory_iterator(site.root() / "data"))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(site.ini(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const QString folder = QString::fromStdString(site.root().string());
    std::unique_ptr<Program> run;
    if (root)
        run = std::make_unique<Program>("/usr/bin/setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                                                        ORVESSA_RUN_PROGRAM, "--for", "30", folder});
    else
        run = std::make_unique<Program>(ORVESSA_RUN_PROGRAM, QStringList{"--for", "30", folder});
    expectRefused(*run, "(is the site writable?)", "site unwritable");
    fs::permissions(site.root(), fs::perms::owner_all);
    fs::permissions(site.root() / "data", fs::perms::owner_all);
    for (const auto &entry : fs::directory_iterator(site.root() / "data"))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
} // namespace orvessa::test
