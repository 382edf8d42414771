// The zone bookkeeping of an APM's points over real tables: which zone rows attaching and
// detaching time schedules leaves in "apmzone", the APM's mark and its "modified".
#include "tests/dbshell/zones/access_fixture.h"
#include "dbshell/zones/related_update.h"

#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace shelltest;

namespace {

// A null schedule passes an empty schedule name to the call, while "" names a schedule that exists
// but has no intervals. The two behave differently: at address 20 the first changes nothing and
// the second clears J and K.
struct Apply {
    int address;
    const char *schedule; // the intervals, as intervalsOf reads them
    bool attach;
    bool result = true;
};

struct Case {
    const char *name;
    const char *model; // null: no apm row
    const char *dual;
    std::vector<Apply> steps;
    std::vector<std::string> zones; // "door zone interval count modified"
    bool marked;                    // the APM row's Modified became "Y" and "modified" was queued
};

// "door zone interval count modified" for each of the general letters given, the intervals
// in the order given.
std::vector<std::string> general(const std::string &letters, const std::string &intervals, const char *count = "1",
                                 const char *modified = "Y") {
    // The letters decide how many rows are made, so the intervals must give at least as many
    // names. "ZY" with "I1-2" gives "1 Z I01 1 Y" and "1 Y I02 1 Y".
    std::vector<std::string> rows;
    const auto names = intervalsOf(intervals);
    for (std::size_t i = 0; i < letters.size(); ++i)
        rows.push_back(std::string("1 ") + letters[i] + " " + names[i] + " " + count + " " + modified);
    return rows;
}

std::vector<std::string> sorted(std::vector<std::string> rows, std::initializer_list<std::string> more = {}) {
    rows.insert(rows.end(), more);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Without S, K, J and I, 22 letters remain for general zones. I1-21 leaves only A, so a schedule
// of I22-24 gets A for I22 and nothing for I23. The call then fails and A stays behind as "1 A I22
// 0 D". A general zone given back keeps its interval name, and that is how a released interval
// finds its old letter again.
std::vector<Case> cases() {
    return {
        {"4420e door at 20, one interval: J holds it, K is cleared", "4420e", "N", {{20, "X", true}},
         {"1 J X 1 Y", "1 K  0 D"}, true},
        {"door at 20, two intervals: J and K", "4420e", "N", {{20, "X,Y", true}}, {"1 J X 1 Y", "1 K Y 1 Y"}, true},
        {"door at 20 detached: J and K cleared", "4420e", "N", {{20, "X,Y", true}, {20, "X,Y", false}},
         {"1 J  0 D", "1 K  0 D"}, true},
        {"door at 20, no interval: J and K cleared", "4420p", "N", {{20, "", true}}, {"1 J  0 D", "1 K  0 D"}, true},
        {"general zones go Z, Y, X, ... and never S, K, J or I", "4420e", "N", {{101, "I1-22", true}},
         sorted(general("ZYXWVUTRQPONMLHGFEDCBA", "I1-22")), true},
        {"no free zone: the call gives back what it took and answers false", "4420e", "N",
         {{101, "I1-21", true}, {102, "I22-24", true, false}},
         sorted(general("ZYXWVUTRQPONMLHGFEDCB", "I1-21"), {"1 A I22 0 D"}), true},
        {"a shared interval counts 2", "4420e", "N", {{101, "X", true}, {102, "X,Y", true}},
         {"1 Y Y 1 Y", "1 Z X 2 Y"}, true},
        {"detaching one of two users leaves 1", "4420e", "N",
         {{101, "X", true}, {102, "X,Y", true}, {101, "X", false}}, {"1 Y Y 1 Y", "1 Z X 1 Y"}, true},
        {"detaching both leaves 0 and D", "4420e", "N",
         {{101, "X", true}, {102, "X,Y", true}, {101, "X", false}, {102, "X,Y", false}}, {"1 Y Y 0 D", "1 Z X 0 D"},
         true},
        {"a released interval takes its zone again", "4420e", "N", {{101, "X,Y", true}, {101, "X,Y", false},
                                                                     {103, "Y", true}},
         {"1 Y Y 1 Y", "1 Z X 0 D"}, true},
        {"keypad at 302: the last interval on I, the others general", "4420p", "N", {{302, "I1-3", true}},
         {"1 I I03 1 Y", "1 Y I02 1 Y", "1 Z I01 1 Y"}, true},
        {"keypad detached", "4420p", "N", {{302, "I1-3", true}, {302, "I1-3", false}},
         {"1 I  0 D", "1 Y I02 0 D", "1 Z I01 0 D"}, true},
        {"keypad schedule without intervals clears I", "4420p", "N", {{302, "", true}}, {"1 I  0 D"}, true},
        {"dual door at 21: door 2's J and K", "4420e", "Y", {{21, "X", true}}, {"2 J X 1 Y", "2 K  0 D"}, true},
        {"dual door at 21, three intervals: general zones on door 1, given back there", "4420e", "Y",
         {{21, "I1-3", true}, {21, "I1-3", false}},
         sorted(general("ZYX", "I1-3", "0", "D"), {"2 J  0 D", "2 K  0 D"}), true},
        {"single door at 21: general rules", "4420e", "N", {{21, "X", true}}, {"1 Z X 1 Y"}, true},
        {"tamper at 9: no zones, the APM still marked", "4420e", "N", {{9, "X", true}}, {}, true},
        {"4410: nothing changes", "4410", "N", {{20, "X", true}, {101, "Y", true}}, {}, false},
        {"4420: nothing changes", "4420", "Y", {{21, "X", true}}, {}, false},
        {"empty schedule name: nothing changes", "4420e", "N", {{20, nullptr, true}}, {}, false},
        {"no apm row: zones as for a panel that keeps them", nullptr, "N", {{101, "X", true}}, {"1 Z X 1 Y"}, true},
    };
}

class ZoneTest : public AccessTablesTest {
protected:
    void run(const Case &c) {
        if (c.model)
            addApm(c.model, c.dual);
        // One object serves all steps of a case, so later steps also test whatever it keeps
        // between calls.
        RelatedUpdate update(kNet, kApm);
        int n = 0;
        for (const Apply &step : c.steps) {
            std::string schedule;
            if (step.schedule) {
                // The schedule is named after its interval text, so an attach and a detach with
                // the same text mean the same schedule. One without intervals is called "none",
                // because an empty name is a case of its own.
                schedule = step.schedule[0] ? std::string(step.schedule) : "none";
                addTimeSchedule(step.schedule, schedule);
            }
            EXPECT_EQ(update.Apply(schedule.c_str(), step.address, step.attach), step.result)
                << c.name << ": step " << n;
            ++n;
        }
        EXPECT_EQ(zoneRows(), c.zones) << c.name;
        // Without an APM row there is no mark to read, but the command below is still expected.
        if (c.model) {
            EXPECT_EQ(apmModified(), c.marked ? "Y" : "N") << c.name;
        }
        // One command is expected however many steps succeeded: the case with four steps still
        // queues a single "modified".
        EXPECT_EQ(queuedCommands(),
                  c.marked ? std::vector<std::string>{"modified N@P"} : std::vector<std::string>{})
            << c.name;
    }
};

} // namespace

TEST_P(ZoneTest, AttachAndDetachKeepTheZoneTableInStep) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        emptyTables();
        run(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ZoneTest, ::testing::Values(Engine::tables, Engine::sql), engineName);

namespace {

class ZoneMarkTest : public AccessTest {};

} // namespace

// An attach that finds no zone marks nothing and queues nothing, even after earlier calls
// that did.
TEST_F(ZoneMarkTest, AFailedAttachNeitherMarksNorQueues) {
    // The 22 intervals of "All" take every general letter, so the single interval of "One more"
    // can find no zone.
    addApm("4420e");
    addTimeSchedule("I1-22", "All");
    addTimeSchedule("I23", "One more");
    RelatedUpdate update(kNet, kApm);
    ASSERT_TRUE(update.Apply("All", 101, true));
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"modified N@P"}));
    const auto before = zoneRows();
    // The first attach left the mark at "Y". It is put back to "N" by hand, or the check after the
    // failed attach could not tell an old mark from a new one.
    pxAPMRecord apm;
    apm.SetText("Name", kApm);
    apm.SetText("Network", kNet);
    ASSERT_TRUE(pxAPM().Modify(apm, [](pxRecord &r) {
        static_cast<pxAPMRecord &>(r).SetText("Modified", "N");
        return true;
    }));
    EXPECT_FALSE(update.Apply("One more", 102, true));
    EXPECT_EQ(zoneRows(), before);
    EXPECT_EQ(apmModified(), "N");
    EXPECT_TRUE(queuedCommands().empty());
}

TEST_F(ZoneMarkTest, MarkAllModifiedMarksTheRowsInStepWithThePanel) {
    addApm("4420e");
    pxAPMZone zones;
    // The four rows cover each state: "N" must become "Y", "Y" stays, and "D" must stay "D", since
    // it stands for a zone still to be cleared in the panel.
    for (const auto &[zone, modified] : {std::pair{"Z", "N"}, {"Y", "D"}, {"X", "Y"}, {"W", "N"}}) {
        pxAPMZoneRecord row;
        row.SetText("Name", kApm);
        row.SetText("Network", kNet);
        row.SetText("Door", "1");
        row.SetText("Zone", zone);
        row.SetText("Interval", std::string("T") + zone);
        row.SetText("Count", "1");
        row.SetText("Modified", modified);
        ASSERT_TRUE(zones.Insert(row));
    }
    // This row shares the network, door and zone letter with one of the rows above and differs in
    // the APM name, so only a match on that name leaves it alone.
    pxAPMZoneRecord other;
    other.SetText("Name", "Other");
    other.SetText("Network", kNet);
    other.SetText("Door", "1");
    other.SetText("Zone", "Z");
    other.SetText("Modified", "N");
    ASSERT_TRUE(zones.Insert(other));
    RelatedUpdate(kNet, kApm).MarkAllModified();
    EXPECT_EQ(zoneRows(), (std::vector<std::string>{"1 W TW 1 Y", "1 X TX 1 Y", "1 Y TY 1 D", "1 Z TZ 1 Y"}));
    other.SetText("Zone", "Z");
    ASSERT_TRUE(zones.Find(other));
    EXPECT_STREQ(other.Text("Modified"), "N") << "another APM's rows stay";
}

namespace {

class ZoneRaceTest : public AccessTablesTest {
protected:
    // In a forked child: links to the SQL server of its own.
    void ownLinksInChild() {
        if (engine() != Engine::sql)
            return;
        // Releasing gives up the inherited connections without destroying them. Closing them here
        // could end sessions the parent still uses, because a fork shares the open sockets. The
        // new manager is made only after the old links are gone.
        auto &links = pxSqlConnections();
        (void)links.main.release();
        for (auto &slot : links.query)
            (void)slot.release();
        manager = std::make_unique<pxManager>("Hardware Setup");
    }
};

} // namespace

// Two programs attach the same schedules to points of one APM at the same time: each
// interval ends with one zone in use, which counts every use.
TEST_P(ZoneRaceTest, TwoProgramsAttachingAtOnceGiveEachIntervalOneZone) {
    // Twenty intervals stay below the 22 general letters, so every attach can find a zone and a
    // failed one is an error.
    constexpr int kSchedules = 20;
    addApm("4420e");
    for (int i = 0; i < kSchedules; ++i)
        addTimeSchedule("X" + std::to_string(i), "S" + std::to_string(i));
    // The pipe is the starting gate. Each child blocks in read until every write end is closed, so
    // it must close its own copy first or it would wait for ever. The read then ends without a
    // byte, and the value of start is not used.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    orvessa::dbengine::shutdown(); // no idle handle may cross the fork
    std::vector<pid_t> children;
    for (int program = 0; program < 2; ++program) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ownLinksInChild();
            ::close(go[1]);
            char start;
            (void)::read(go[0], &start, 1);
            RelatedUpdate update(kNet, kApm);
            bool all = true;
            // The programs use separate points: addresses 101 to 120 for the first and 121 to 140
            // for the second. Apply stands to the left of the && so that it still runs after an
            // earlier failure.
            for (int i = 0; i < kSchedules; ++i)
                all = update.Apply(("S" + std::to_string(i)).c_str(), 101 + program * kSchedules + i, true) && all;
            // The child leaves without running the fixture's teardown or the remaining tests. Its
            // result reaches the parent only through the exit status.
            _exit(all ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]); // both start now
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::map<std::string, std::vector<std::string>> inUse; // interval: "zone count modified"
    std::set<std::string> letters;
    for (const std::string &row : zoneRows()) {
        // Splitting on blanks needs an interval in every row. That holds here because these
        // addresses use general zones, which keep the name when given back.
        std::istringstream in(row);
        std::string door, zone, interval, count, modified;
        in >> door >> zone >> interval >> count >> modified;
        // A program may have taken a zone and given it back, so rows with count 0 are allowed but
        // do not count as in use.
        if (count == "0") {
            EXPECT_EQ(modified, "D") << row << ": a zone given back is cleared in the panel";
            continue;
        }
        inUse[interval].push_back(count + " " + modified);
        letters.insert(zone);
    }
    EXPECT_EQ(inUse.size(), static_cast<std::size_t>(kSchedules));
    // One entry of "2 Y" means one zone with a use from each program. Two zones for the same
    // interval would show as two entries, such as "1 Y" twice.
    for (const auto &[interval, zones] : inUse)
        EXPECT_EQ(zones, std::vector<std::string>{"2 Y"}) << interval;
    // As many letters as intervals proves that no two intervals ended on the same zone.
    EXPECT_EQ(letters.size(), static_cast<std::size_t>(kSchedules));
}

INSTANTIATE_TEST_SUITE_P(Engines, ZoneRaceTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
