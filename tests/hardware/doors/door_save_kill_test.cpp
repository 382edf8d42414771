// A door's save, or an APM's rename, killed in the middle: afterwards (the next program's opening of the tables
// taking up what the killed one left) the save is there whole or not at all, in the door's
// rows, the rows that name it by its hash number and the APM's zone bookkeeping, and every
// table file passes the integrity check. On table files and on the SQL server.
#include "common/pxunit.h"
#include "dbshell/zones/related_update.h"
#include "dbshell/shell/write_group.h"
#include "hardware/apm/apm_rename.h"
#include "hardware/doors/door_save.h"
#include "tests/dbshell/zones/access_fixture.h"
#include "tests/support/table_file_check.h"

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orvessa;
using shelltest::Engine;

namespace {

constexpr int kNamingRows = 30;

// Door "Front" of APM "P" (hash 5) with its open and shunt schedules, named by 30 rows of each
// table that names a door; a save renames it "Main" with other schedules, or back.
class DoorSaveKillTest : public shelltest::AccessTablesTest {
protected:
    void SetUp() override {
        AccessTablesTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(pxAccessPoint().Create());
        ASSERT_TRUE(pxPointGroup().Create());
        addApm("4420e", "Y");
        addTimeSchedule("X,Y", "Day");   // the special zones "J" and "K"
        addTimeSchedule("W", "Night");   // a general zone
        addTimeSchedule("X,Y,W", "Long"); // three general zones
        std::string failed;
        ASSERT_TRUE(SaveDoorRows(1, front(), front(), failed)) << failed;
        for (int i = 0; i < kNamingRows; ++i) {
            const std::string n = std::to_string(i);
            pxAccessIntervalRecord interval;
            interval.SetText("Door", "Front"), interval.SetText("Hash Number", "5");
            interval.SetText("Time Interval", "T" + n);
            ASSERT_TRUE(pxAccessInterval().Insert(interval));
            pxAccessScheduleRecord schedule;
            schedule.SetText("Access Group", "G" + n), schedule.SetText("Door", "Front");
            schedule.SetText("Hash Number", "5"), schedule.SetText("Time Schedule", "<Always>");
            ASSERT_TRUE(pxAccessSchedule().Insert(schedule));
            pxPointGroupRecord member;
            member.SetText("Name", "PG" + n), member.SetText("Point", "Front"), member.SetText("APM", shelltest::kApm);
            member.SetText("Network", shelltest::kNet), member.SetText("Type", "Access");
            member.SetText("Hash Number", "5");
            ASSERT_TRUE(pxPointGroup().Insert(member));
        }
        // Two rounds there and back, so that the zone rows are as every later round leaves them.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(toggle());
        asFront = state();
        ASSERT_TRUE(toggle());
        asMain = state();
        ASSERT_TRUE(toggle());
        ASSERT_EQ(state(), asFront) << "a save there and back is not where it began";
    }

    static DoorRows front() {
        DoorRows rows;
        for (pxRecord *row : std::initializer_list<pxRecord *>{&rows.point, &rows.door})
            pxSetText(*row, 0, "Front"), pxSetText(*row, 1, shelltest::kNet), pxSetText(*row, 2, shelltest::kApm);
        rows.point.SetText("Address", "20");
        rows.point.SetText("Type", "Access");
        rows.point.SetText("Hash Number", "5");
        rows.point.SetText("Time Schedule", "Day");
        rows.door.SetText("Switch Point", "101");
        rows.door.SetText("Contact Schedule", "Night");
        rows.door.SetText("Denied Access", "N");
        return rows;
    }
    static DoorRows asRenamed() {
        DoorRows rows = front();
        rows.point.SetText("Name", "Main");
        rows.door.SetText("Name", "Main");
        rows.point.SetText("Time Schedule", "Long");
        rows.door.SetText("Contact Schedule", "");
        return rows;
    }
    static bool isFront() {
        pxPointRecord row = front().point;
        return pxPoint().Find(row);
    }
    // One save, from the rows as they stand: Front becomes Main, or back.
    static bool toggle() {
        std::string failed;
        const bool wasFront = isFront();
        return SaveDoorRows(2, wasFront ? front() : asRenamed(), wasFront ? asRenamed() : front(), failed);
    }

    // Every field of every row of the tables a door's save writes, sorted.
    template <typename Table, typename Row> static void dump(const char *name, std::vector<std::string> &out) {
        Table table;
        Row row;
        std::vector<std::string> rows;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row)) {
            std::string text = name;
            for (int f = 0; f < row.numrecs; ++f)
                text += std::string("|") + pxText(row, f);
            rows.push_back(text);
        }
        table.SelectEnd();
        std::sort(rows.begin(), rows.end());
        out.insert(out.end(), rows.begin(), rows.end());
    }
    static std::vector<std::string> state() {
        std::vector<std::string> out;
        dump<pxPoint, pxPointRecord>("point", out);
        dump<pxAccessPoint, pxAccessPointRecord>("accesspt", out);
        dump<pxAccessInterval, pxAccessIntervalRecord>("interval", out);
        dump<pxAccessSchedule, pxAccessScheduleRecord>("schedule", out);
        dump<pxPointGroup, pxPointGroupRecord>("pointgroup", out);
        dump<pxAPMZone, pxAPMZoneRecord>("zone", out);
        dump<pxAPM, pxAPMRecord>("apm", out);
        return out;
    }
    static long journals() {
        std::error_code error;
        return std::distance(std::filesystem::directory_iterator(pxUnit::JournalFolder(), error),
                             std::filesystem::directory_iterator{});
    }

    // A program of its own: no connection to a table file or to the server crosses the fork.
    pid_t startChild(const std::function<void()> &work) {
        orvessa::dbengine::shutdown();
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        if (GetParam() == Engine::sql) {
            auto &connections = pxSqlConnections();
            (void)connections.main.release();
            for (auto &slot : connections.query)
                (void)slot.release();
            new pxManager("Hardware Setup");
        }
        work();
        ::_exit(0);
    }
    static void stopped(pid_t child, bool killedByTest, const std::string &where) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << where << ": the saving program was not killed" << (killedByTest ? "" : " in its step") << ", status "
            << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    // What the next program finds: the save whole or not at all, and tables that open.
    void expectWholeOrNone(const std::string &where, int *undone = nullptr) {
        const bool left = journals() > 0;
        ASSERT_EQ(pxUnit::RecoverUnits(), 0) << where;
        EXPECT_EQ(journals(), 0) << where;
        const std::vector<std::string> now = state();
        EXPECT_TRUE(now == asFront || now == asMain) << where << ": half a save";
        if (undone && left)
            ++*undone;
        if (GetParam() == Engine::tables) {
            orvessa::dbengine::shutdown();
            EXPECT_EQ(test::damagedTableFiles(site.root() / "data"), std::vector<std::string>{}) << where;
        }
    }

    std::vector<std::string> asFront, asMain;
};

// Killed from inside a step of the save, after the door's rows, after the rows naming it too,
// and after the zone bookkeeping as well: nothing of the save is left.
TEST_P(DoorSaveKillTest, ASaveKilledInItsMiddleLeavesNothingOfIt) {
    enum Stage { rows, naming, zones };
    for (const Stage stage : {rows, naming, zones}) {
        const std::string where = "killed after stage " + std::to_string(stage);
        const pid_t child = startChild([stage] {
            const DoorRows was = front(), now = asRenamed();
            WriteGroup group("door Front");
            pxPoint points;
            pxAccessPoint doors;
            bool ok = group.Replace(points, was.point, now.point) && group.Replace(doors, was.door, now.door);
            if (stage >= naming)
                ok = ok && RenameDoorInTables(group, "Front", "Main", "5");
            RelatedUpdate related(shelltest::kNet, shelltest::kApm);
            JoinScheduleUse(group, related);
            std::vector<UnzonedSchedule> unzoned;
            if (stage >= zones)
                ok = ok && UpdateDoorScheduleUse(group, related, 2, was, now, unzoned);
            if (!ok)
                ::_exit(3);
            group.Step("kill", [] { return ::raise(SIGKILL) == 0; }, {});
            ::_exit(4);
        });
        ASSERT_GT(child, 0);
        stopped(child, false, where);
        expectWholeOrNone(where);
        EXPECT_EQ(state(), asFront) << where;
    }
    EXPECT_TRUE(toggle()) << "the saves go on from what the kills left";
    EXPECT_EQ(state(), asMain);
}

// Saves one after the other in a program killed at random moments.
TEST_P(DoorSaveKillTest, SavesKilledAtAnyMomentLeaveNoneHalfDone) {
    const bool files = GetParam() == Engine::tables;
    const int rounds = files ? 16 : 3;
    std::mt19937 random(20261225);
    int undone = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = startChild([] {
            for (;;)
                if (!toggle())
                    ::_exit(3);
        });
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, files ? 150 : 600)(random)));
        ::kill(child, SIGKILL);
        const std::string where = "round " + std::to_string(round);
        stopped(child, true, where);
        expectWholeOrNone(where, &undone);
    }
    if (files) {
        std::printf("kills that left a unit to undo: %d of %d\n", undone, rounds);
        EXPECT_GE(undone, rounds / 4) << "few kills came in the middle of a save: the test proves little";
    }
    EXPECT_TRUE(toggle()) << "the saves go on from what the kills left";
}

// An APM's rename killed between two of its eight tables: the next program finds every table
// naming the old name (the rename was not done), not some tables renamed.
class ApmRenameKillTest : public DoorSaveKillTest {
protected:
    void SetUp() override {
        AccessTablesTest::SetUp();
        if (IsSkipped())
            return;
        for (auto create : {+[] { return pxPoint().Create(); }, +[] { return pxAccessPoint().Create(); },
                            +[] { return pxInputPoint().Create(); }, +[] { return pxOutputPoint().Create(); },
                            +[] { return pxPointGroup().Create(); }, +[] { return pxPointInterlock().Create(); }})
            ASSERT_TRUE(create());
        for (int i = 0; i < kNamingRows; ++i) {
            const std::string n = std::to_string(i), point = "Pt" + n;
            const std::string net = shelltest::kNet, apm = shelltest::kApm;
            pxPointRecord p;
            p.SetText("Name", point), p.SetText("Network", net), p.SetText("APM", apm), p.SetText("Address", n);
            pxAccessPointRecord a;
            a.SetText("Name", point), a.SetText("Network", net), a.SetText("APM", apm);
            pxInputPointRecord in;
            in.SetText("Name", point), in.SetText("Network", net), in.SetText("APM", apm);
            pxOutputPointRecord out;
            out.SetText("Name", point), out.SetText("Network", net), out.SetText("APM", apm);
            pxPointGroupRecord g;
            g.SetText("Name", "G"), g.SetText("Point", point), g.SetText("APM", apm), g.SetText("Network", net);
            pxPointGroupTypeRecord t;
            t.SetText("Name", "G" + n), t.SetText("Type", "Input"), t.SetText("APM", apm), t.SetText("Network", net);
            pxAPMZoneRecord z;
            z.SetText("Name", apm), z.SetText("Network", net), z.SetText("Door", std::string(1, char('0' + i / 26)));
            z.SetText("Zone", std::string(1, char('A' + i % 26)));
            pxPointInterlockRecord l;
            l.SetText("Name", point), l.SetText("APM", apm), l.SetText("Network", net);
            l.SetText("Input Name", point), l.SetText("Input APM", apm), l.SetText("Input Network", net);
            ASSERT_TRUE(pxPoint().Insert(p) && pxAccessPoint().Insert(a) && pxInputPoint().Insert(in) &&
                        pxOutputPoint().Insert(out) && pxPointGroup().Insert(g) && pxPointGroupType().Insert(t) &&
                        pxAPMZone().Insert(z) && pxPointInterlock().Insert(l));
        }
        asFront = names();
    }
    // Every row of the eight tables, sorted.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        dump<pxPoint, pxPointRecord>("point", out);
        dump<pxAccessPoint, pxAccessPointRecord>("accesspt", out);
        dump<pxInputPoint, pxInputPointRecord>("inputpt", out);
        dump<pxOutputPoint, pxOutputPointRecord>("outputpt", out);
        dump<pxPointGroup, pxPointGroupRecord>("ptgroup", out);
        dump<pxPointGroupType, pxPointGroupTypeRecord>("ptgptype", out);
        dump<pxAPMZone, pxAPMZoneRecord>("apmzone", out);
        dump<pxPointInterlock, pxPointInterlockRecord>("interlck", out);
        return out;
    }
};

TEST_P(ApmRenameKillTest, ARenameKilledBetweenTablesLeavesEveryTableAsItWas) {
    // Killed before the second table, ..., before the eighth.
    for (int kill = 2; kill <= 8; ++kill) {
        const std::string where = "killed before table " + std::to_string(kill);
        const pid_t child = startChild([kill] {
            int table = 0;
            RenameApmInTables(shelltest::kNet, shelltest::kApm, "Q", [&] {
                if (++table == kill)
                    ::raise(SIGKILL);
            });
            ::_exit(4);
        });
        ASSERT_GT(child, 0);
        stopped(child, false, where);
        ASSERT_EQ(pxUnit::RecoverUnits(), 0) << where;
        EXPECT_EQ(journals(), 0) << where;
        EXPECT_EQ(names(), asFront) << where << ": some tables renamed";
        if (GetParam() == Engine::tables) {
            orvessa::dbengine::shutdown();
            EXPECT_EQ(test::damagedTableFiles(site.root() / "data"), std::vector<std::string>{}) << where;
        }
    }
    // A rename let run moves every table.
    EXPECT_EQ(RenameApmInTables(shelltest::kNet, shelltest::kApm, "Q"), std::vector<std::string>{});
    EXPECT_EQ(pxAPMZone().RecordCount(), kNamingRows);
    pxPointInterlockRecord moved;
    EXPECT_TRUE(pxPointInterlock().FindWhere(moved, {{pxPointInterlockRecord::Index("APM"), "Q"},
                                                     {pxPointInterlockRecord::Index("Input APM"), "Q"}}));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, DoorSaveKillTest, ::testing::Values(Engine::tables, Engine::sql),
                         shelltest::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ApmRenameKillTest, ::testing::Values(Engine::tables, Engine::sql),
                         shelltest::engineName);
