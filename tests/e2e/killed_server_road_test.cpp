// The I/O server (zemtra as a process) killed outright (SIGKILL) at the worst moments, on table
// files and on the SQL server, with the panel simulator (a process) playing the panels through
// it all: a door's card download killed just after a pass marked its cards loaded, and an APM's
// set-up killed while its row is "Initialized" "P". After the restart the panel holds every card
// the door's table calls loaded, and the APM gets its set-up line and what follows it. A 4420p's
// numbered events are taken while the server is killed at random moments: its stored number
// never loses what was committed nor runs ahead of the panel, and after the restarts every event
// is in. After every kill each table file opens and passes SQLite's integrity check, and no card
// row is left half rewritten.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/panels/panel_rows.h"
#include "tables/door_cards.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"
#include "tests/support/pg_shared.h"
#include "tests/support/table_file_check.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orvessa::test {
namespace {

constexpr int kRestartMs = 60000;
constexpr int kLoadMs = 120000;
constexpr int kSentMs = 10000;

// Polls every few milliseconds, without the event loop: the moment to kill is short.
bool pollFor(const std::function<bool()> &done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

constexpr int kHash = 1;
constexpr int kFloorHash = 41;

int loadedRows(int hash) {
    pxDoorCard table(hash);
    pxDoorCardRecord row;
    int loaded = 0;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        loaded += std::string(row.Text("Flags")) == "I";
    table.SelectEnd();
    return loaded;
}

// Cards with other than one row in the card table of that hash number: a pass's rewrite of a
// row (its pending row out, its loaded row in) is all or nothing.
std::vector<std::string> cardsNotOnce(int hash, const std::vector<std::string> &cards) {
    std::map<std::string, int> rows;
    pxDoorCard table(hash);
    pxDoorCardRecord row;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        ++rows[row.Text("Card")];
    table.SelectEnd();
    std::vector<std::string> wrong;
    for (const std::string &card : cards)
        if (rows[card] != 1)
            wrong.push_back(card + " x" + std::to_string(rows[card]));
    return wrong;
}

// Pending rows of the card table of that hash number, for cards 5000 and on, each in the group.
std::vector<std::string> addPendingCards(int hash, int count, const std::string &group) {
    std::vector<std::string> cards;
    pxDoorCard table(hash);
    EXPECT_TRUE(table.Create());
    for (int i = 0; i < count; ++i) {
        cards.push_back(std::to_string(5000 + i));
        e2e::addCardInGroup(cards.back(), group);
        pxDoorCardRecord row;
        row.SetText("Flags", "F");
        row.SetText("Card", cards.back());
        row.SetNumber("Intervals", 0);
        EXPECT_TRUE(table.Insert(row));
    }
    return cards;
}

class KilledServer : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (sql()) {
            if (!sharedCluster().running())
                GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
            emptySqlDatabase();
        }
        baseIni_ = "[Commander]\nDataBaseDir=" + site.root().string() + "\n[Network]\nServerName=.\n";
        if (sql())
            baseIni_ += sqlIniSection() + "UsingSql=1\n";
        site.writeIni(baseIni_);
        UsingSql = sql();
        manager = std::make_unique<pxManager>("Hardware Setup");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
    }
    void TearDown() override {
        servers_.clear();
        plant_.reset();
        manager.reset();
        if (sql())
            pxSqlConnections() = pxConnections{};
        UsingSql = false;
    }
    bool sql() const { return GetParam(); }

    // The simulator, then the first run of the server once the network is up.
    void start(e2e::PlantPrograms &plant, const std::string &network) {
        plant.start(
            [&](const std::string &ports) {
                ports_ = ports;
                site.writeIni(baseIni_ + ports);
            },
            network);
    }
    // Another run of the server on the same site and simulator.
    Program &restart() {
        servers_.push_back(std::make_unique<Program>(ZEMTRA_PROGRAM, QStringList{"--headless"}));
        return *servers_.back();
    }
    // Kills the server `kills` times, each just after a pass marked rows of the card table of
    // that hash number loaded (their lines leave on a later tick), or a random time up to
    // laterMs after it, and starts it again; the run that loads the rest, once every row is
    // marked.
    Program &killWhileLoading(e2e::PlantPrograms &plant, int hash, int cards, int kills, int laterMs = 0) {
        const unsigned seed = std::random_device{}();
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Program *server = &plant.server();
        for (int kill = 0; kill < kills; ++kill) {
            const int before = loadedRows(hash);
            EXPECT_TRUE(pollFor([&] { return loadedRows(hash) > before; }, kRestartMs)) << server->log();
            if (laterMs > 0)
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(0, laterMs * 1000)(random)));
            const int committed = loadedRows(hash);
            EXPECT_LT(committed, cards) << "loading ended before kill " << kill << ": more cards are needed";
            server->kill();
            EXPECT_GE(loadedRows(hash), committed) << "rows seen loaded before kill " << kill << " were lost";
            checkAfterKill(hash, cards, kill);
            server = &restart();
        }
        EXPECT_TRUE(pollFor([&] { return loadedRows(hash) == cards; }, kLoadMs)) << server->log();
        return *server;
    }
    // Every table file whole; each of the table's cards (5000 and on, addPendingCards) in one
    // row, pending or loaded.
    void checkAfterKill(int hash, int cards, int kill) {
        if (!sql()) {
            EXPECT_EQ(damagedTableFiles(site.root()), std::vector<std::string>{}) << "after kill " << kill;
        }
        std::vector<std::string> numbers;
        for (int i = 0; i < cards; ++i)
            numbers.push_back(std::to_string(5000 + i));
        EXPECT_EQ(cardsNotOnce(hash, numbers), std::vector<std::string>{}) << "after kill " << kill;
    }
    // A 4420e door loading `cards` pending cards on the simulator, its server killed `kills`
    // times (killWhileLoading); every card the table calls loaded reached the panel. The run
    // that loaded the rest is `server`.
    void killWhileADoorLoads(int cards, int kills, int laterMs, Program *&server) {
        e2e::addPlantRows({.network = "Net", .apm = "APM", .apmType = "4420e", .address = "7"});
        e2e::addDoor("Door1", {.network = "Net", .apm = "APM"}, 20, kHash);
        e2e::addGroupAtDoorInZone("Staff", "Door1", kHash, "C");
        const std::vector<std::string> numbers = addPendingCards(kHash, cards, "Staff");
        plant_ = std::make_unique<e2e::PlantPrograms>(QStringList{"--network", "--apm", "7:4420e", "--trace"});
        ASSERT_NO_FATAL_FAILURE(start(*plant_, "Net"));
        ASSERT_NO_FATAL_FAILURE(server = &killWhileLoading(*plant_, kHash, cards, kills, laterMs));
        EXPECT_EQ(unsentCards(plant_->panels, numbers, [](const std::string &card) { return "U 07-" + card + ":C"; }),
                  std::vector<std::string>{})
            << "marked loaded, never sent";
    }
    // The cards whose line has not reached the panel, once the last pass's lines had time to.
    static std::vector<std::string> unsentCards(Program &panels, const std::vector<std::string> &cards,
                                                const std::function<std::string(const std::string &)> &lineOf) {
        const auto unsent = [&] {
            const std::string log = panels.log();
            std::vector<std::string> missing;
            for (const std::string &card : cards)
                if (log.find(lineOf(card)) == std::string::npos)
                    missing.push_back(card);
            return missing;
        };
        waitFor([&] { return unsent().empty(); }, kSentMs);
        return unsent();
    }
    // What the simulator has written so far, once its trace of the last moments is out.
    static std::string panelLog(Program &panels) {
        QTest::qWait(300);
        return panels.log();
    }

    TempSite site;
    std::string baseIni_, ports_;
    std::unique_ptr<pxManager> manager;
    std::vector<std::unique_ptr<Program>> servers_;
    std::unique_ptr<e2e::PlantPrograms> plant_;
};


// Mended: each pass marked its cards loaded before their lines had left, so a kill in between
// left cards marked loaded that the panel never got, and the next run carried on past them.
TEST_P(KilledServer, CardsMarkedLoadedJustBeforeAKillReachThePanelAfterTheRestart) {
    Program *server = nullptr;
    ASSERT_NO_FATAL_FAILURE(killWhileADoorLoads(24, 2, 0, server));
    EXPECT_NE(server->log().find("are pending again"), std::string::npos) << server->log();
    EXPECT_EQ(server->stop(), 0) << server->log();
}

// Killed at random moments of a door's loading (inside a pass, inside the keep of its rows, between
// ticks): no row is left half rewritten, none seen loaded is lost, and every card the table calls
// loaded reaches the panel.
TEST_P(KilledServer, CardsLoadingKilledAtRandomMomentsLoseNoRowAndReachThePanel) {
    Program *server = nullptr;
    ASSERT_NO_FATAL_FAILURE(killWhileADoorLoads(40, 3, 600, server));
    EXPECT_EQ(server->stop(), 0) << server->log();
}

// The same for an elevator's floor group, which loads its cards as a door does.
TEST_P(KilledServer, FloorCardsMarkedLoadedJustBeforeAKillReachThePanelAfterTheRestart) {
    constexpr int kCards = 24, kKills = 2;
    e2e::addPlantRows({.network = "Net", .apm = "Car", .apmType = "4420k", .address = "7"});
    pxAPM4420kRecord model;
    model.SetText("Name", "Car");
    model.SetText("Network", "Net");
    model.SetText("Floors", "16");
    ASSERT_TRUE(pxAPM4420k().Insert(model));
    pxPointRecord floor = e2e::pointRow("Floor 1", "Net", "Car", "305", "Output", "0");
    ASSERT_TRUE(pxPoint().Insert(floor));
    pxOutputPointRecord output;
    output.SetText("Name", "Floor 1");
    output.SetText("Network", "Net");
    output.SetText("APM", "Car");
    ASSERT_TRUE(pxOutputPoint().Insert(output));
    pxPointGroupTypeRecord group;
    group.SetText("Name", "Lower");
    group.SetText("Type", "Floor");
    group.SetText("Hash Number", std::to_string(kFloorHash));
    group.SetText("Network", "Net");
    group.SetText("APM", "Car");
    ASSERT_TRUE(pxPointGroupType().Insert(group));
    pxPointGroupRecord member;
    member.SetText("Name", "Lower");
    member.SetText("Point", "Floor 1");
    member.SetText("APM", "Car");
    member.SetText("Network", "Net");
    member.SetText("Type", "Output");
    ASSERT_TRUE(pxPointGroup().Insert(member));
    pxFloorScheduleRecord schedule;
    schedule.SetText("APName", "Lower");
    schedule.SetText("Hash Number", std::to_string(kFloorHash));
    schedule.SetText("Schedule", "Office");
    schedule.SetText("ID", "0");
    schedule.SetText("Times Used", "1");
    schedule.SetText("ModState", "2");
    ASSERT_TRUE(pxFloorSchedule().Insert(schedule));
    ASSERT_TRUE(e2e::insertAccessSchedule("Staff", "Lower", kFloorHash, "Office", "Floor"));
    const std::vector<std::string> cards = addPendingCards(kFloorHash, kCards, "Staff");

    e2e::PlantPrograms plant({"--network", "--apm", "7:4420k", "--trace"});
    ASSERT_NO_FATAL_FAILURE(start(plant, "Net"));
    Program *server = nullptr;
    ASSERT_NO_FATAL_FAILURE(server = &killWhileLoading(plant, kFloorHash, kCards, kKills));
    EXPECT_EQ(unsentCards(plant.panels, cards, [](const std::string &card) { return "U 07-" + card + ":;O;A"; }),
              std::vector<std::string>{})
        << "marked loaded, never sent";
    EXPECT_NE(server->log().find("are pending again"), std::string::npos) << server->log();
    EXPECT_EQ(server->stop(), 0) << server->log();
}

std::size_t countIn(const std::string &log, const std::string &text) { return count(log, text); }

// Mended: "P" was written before the set-up line was queued, and a start counts "P" as set up,
// so a kill in between left the panel without its set-up for good (and a 4420p without the
// event numbering and modules that follow it). A start now sets up an APM left at "P" again.
TEST_P(KilledServer, AnApmKilledWhileItsSetUpIsPendingIsSetUpAfterTheRestart) {
    e2e::addPlantRows({.network = "Net", .apm = "Gate", .apmType = "4420p", .address = "5", .initialized = "N"});
    pxAPM4420pRecord model;
    model.SetText("Name", "Gate");
    model.SetText("Network", "Net");
    model.SetText("Output Modules", "1");
    model.SetText("Input Modules", "1");
    ASSERT_TRUE(pxAPM4420p().Insert(model));
    e2e::PlantPrograms plant({"--network", "--apm", "5:4420p", "--trace"});
    ASSERT_NO_FATAL_FAILURE(start(plant, "Net"));
    // Killed as soon as the row is "P"; a kill that came after the panel's answer misses the
    // moment, and the set-up is asked for again.
    Program *running = &plant.server();
    for (int attempt = 0; attempt < 4; ++attempt) {
        ASSERT_TRUE(pollFor([] { return e2e::apmInitialized("Gate", "Net") != "N"; }, kRestartMs)) << running->log();
        running->kill();
        if (e2e::apmInitialized("Gate", "Net") == "P")
            break;
        ASSERT_TRUE(ChangeApmField("Gate", "Net", "Initialized", "N"));
        running = &restart();
    }
    ASSERT_EQ(e2e::apmInitialized("Gate", "Net"), "P") << "every kill came after the panel's answer";
    const std::string before = panelLog(plant.panels);

    Program &server = restart();
    const auto setUpAgain = [&] {
        const std::string log = plant.panels.log();
        return countIn(log, "B 05-#;N") > countIn(before, "B 05-#;N") &&
               countIn(log, "C 05-B,") > countIn(before, "C 05-B,") &&
               countIn(log, "M 05-I;2:1,3:1") > countIn(before, "M 05-I;2:1,3:1");
    };
    EXPECT_TRUE(waitFor(setUpAgain, kRestartMs)) << plant.panels.log() << server.log();
    EXPECT_TRUE(waitFor([] { return e2e::apmInitialized("Gate", "Net") == "Y"; }, kRestartMs)) << server.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

int storedNumber() {
    pxAPM4420pRecord row;
    row.SetText("Name", "Gate");
    row.SetText("Network", "Net");
    return pxAPM4420p().Find(row) ? static_cast<int>(FieldNumber(row.Text("Last Message"))) : -1;
}

std::string inputState(int input) {
    pxPointRecord row;
    row.SetText("Name", "In " + std::to_string(input));
    row.SetText("Network", "Net");
    row.SetText("APM", "Gate");
    return pxPoint().Find(row) ? row.Text("Current State") : std::string("missing");
}

// The intake killed at random moments while a 4420p's numbered events come in bursts: what the
// table held before a kill is there after it, the stored number never counts an event the
// panel has not numbered, and the last run takes every event in (the panel's buffer report at
// its start, the replays of the gaps) with each point in its last reported state.
TEST_P(KilledServer, NumberedEventsKilledAtRandomMomentsLoseNothingCommittedAndNeverRunAhead) {
    constexpr int kInputs = 4, kKills = 4, kBurst = 16;
    e2e::addPlantRows({.network = "Net", .protocol = "4420p", .apm = "Gate", .apmType = "4420p", .address = "7"});
    pxAPM4420pRecord model;
    model.SetText("Name", "Gate");
    model.SetText("Network", "Net");
    model.SetText("Last Message", "0");
    ASSERT_TRUE(pxAPM4420p().Insert(model));
    for (int input = 1; input <= kInputs; ++input) {
        pxPointRecord point =
            e2e::pointRow("In " + std::to_string(input), "Net", "Gate", std::to_string(100 + input), "Input", "1");
        ASSERT_TRUE(pxPoint().Insert(point));
        pxInputPointRecord detail;
        detail.SetText("Name", "In " + std::to_string(input));
        detail.SetText("Network", "Net");
        detail.SetText("APM", "Gate");
        ASSERT_TRUE(pxInputPoint().Insert(detail));
    }
    e2e::PlantPrograms plant({"--network", "--apm", "7:4420p", "--first-event", "7=1", "--trace", "--control"});
    ASSERT_NO_FATAL_FAILURE(start(plant, "Net"));
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int sent = 0;
    std::vector<bool> alarm(kInputs + 1, false);
    const auto burst = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i, ++sent) {
            const int input = sent % kInputs + 1;
            alarm[input] = !alarm[input];
            text += "input 7 " + std::to_string(input) + (alarm[input] ? " alarm\n" : " normal\n");
        }
        plant.panels.write(text);
    };

    Program *server = &plant.server();
    int midBurst = 0; // kills with events of the stream not yet stored
    for (int kill = 0; kill < kKills; ++kill) {
        // This run is up once it has taken what came while none ran.
        burst(1);
        ASSERT_TRUE(waitFor([&] { return storedNumber() == sent; }, kLoadMs))
            << storedNumber() << " of " << sent << server->log();
        // A stream of events, one every 25 ms; the server dies at a random moment inside it and
        // the rest of the stream waits in the panel's buffer.
        const int killAt = std::uniform_int_distribution<int>(1, kBurst - 2)(random);
        for (int i = 0; i < kBurst; ++i) {
            burst(1);
            QTest::qWait(25);
            if (i != killAt)
                continue;
            QTest::qWait(std::uniform_int_distribution<int>(0, 25)(random));
            const int committed = storedNumber();
            server->kill();
            const int after = storedNumber();
            EXPECT_GE(after, committed) << "kill " << kill << " lost a stored number";
            EXPECT_LE(after, sent) << "kill " << kill << ": the number counts events the panel never numbered";
            midBurst += after < sent;
            if (!sql()) {
                EXPECT_EQ(damagedTableFiles(site.root()), std::vector<std::string>{}) << "after kill " << kill;
            }
        }
        server = &restart();
    }
    EXPECT_GT(midBurst, 0) << "every kill came after its burst was in: the test proves little";
    ASSERT_TRUE(waitFor([&] { return storedNumber() == sent; }, kLoadMs))
        << storedNumber() << " of " << sent << server->log() << plant.panels.log();
    QTest::qWait(2000); // the replays still under way bring only older events
    burst(kInputs);
    const auto lastStates = [&] {
        for (int input = 1; input <= kInputs; ++input)
            if (inputState(input) != (alarm[input] ? "2" : "1"))
                return false;
        return true;
    };
    EXPECT_TRUE(waitFor([&] { return storedNumber() == sent && lastStates(); }, kSentMs))
        << storedNumber() << " of " << sent << ", input 1 " << inputState(1) << server->log();
    EXPECT_EQ(server->stop(), 0) << server->log();
    if (!sql()) {
        EXPECT_EQ(damagedTableFiles(site.root()), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, KilledServer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "SqlServer" : "TableFiles";
                         });

} // namespace
} // namespace orvessa::test
