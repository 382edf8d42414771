// The time-schedule check over real tables: how many intervals a schedule may hold where it
// is used, whether AddInterval agrees, and what SendChanges tells the I/O server.
#include "tests/dbshell/zones/access_fixture.h"
#include "dbshell/zones/time_schedule_check.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace shelltest;
using namespace std::string_literals;

namespace {

// One user of the schedule "Sched", each on an APM of its own: 'a' a door given the
// schedule by an access schedule (with that many "accint" rows), 'd' a door and 'o' an
// output whose own schedule it is.
struct User {
    char kind;
    const char *model; // null: the APM has no row
    int address;
    int storedRows = 0;
};

struct Case {
    const char *name;
    std::vector<User> users;
    int held;  // intervals the schedule has
    int freeSlots;
    int takes; // new intervals AddInterval takes one after another
};

constexpr int kTries = 10;

std::vector<Case> capacityCases() {
    return {
        {"4410 door through an access schedule, one accint row: no new interval", {{'a', "4410", 20, 1}}, 1, 1, 0},
        {"4420 door through an access schedule, 8 accint rows: no new interval", {{'a', "4420", 20, 8}}, 0, 8, 0},
        {"4420e door, its own schedule: at most 4", {{'d', "4420e", 20}}, 0, 4, 4},
        {"4420p second door, its own schedule: at most 4", {{'d', "4420p", 21}}, 1, 4, 3},
        {"4420e output module output: at most 4", {{'o', "4420e", 305}}, 0, 4, 4},
        {"4420p output 301: at most 4", {{'o', "4420p", 301}}, 0, 4, 4},
        {"4410 output 303: none", {{'o', "4410", 303}}, 0, 0, 0},
        {"4420 output 304: none", {{'o', "4420", 304}}, 0, 0, 0},
        {"4420 output 301: 2", {{'o', "4420", 301}}, 0, 2, 2},
        {"4410 output 302: 1", {{'o', "4410", 302}}, 0, 1, 1},
        {"4410 output 302, then 4410 output 303: none", {{'o', "4410", 302}, {'o', "4410", 303}}, 0, 0, 0},
        {"4420 output 301, then 4420e output 305: none", {{'o', "4420", 301}, {'o', "4420e", 305}}, 0, 0, 0},
        {"4410 first door: 1", {{'d', "4410", 20}}, 0, 1, 1},
        {"4410 second door: 1", {{'d', "4410", 21}}, 0, 1, 1},
        {"4420 first door: 2", {{'d', "4420", 20}}, 1, 2, 1},
        {"4420 second door: 1", {{'d', "4420", 21}}, 0, 1, 1},
        {"4420 first door and 4420e door: 2", {{'d', "4420e", 20}, {'d', "4420", 20}}, 0, 2, 2},
        {"4420k door takes the 4420e limits: 4", {{'d', "4420k", 20}}, 0, 4, 4},
        {"4420k output takes the 4420e limits: 4", {{'o', "4420k", 310}}, 0, 4, 4},
        {"door on a panel without a row: the 4410 limits", {{'d', nullptr, 20}}, 0, 1, 1},
        {"door on a panel of no known model: the 4410 limits", {{'d', "4410/4420", 21}}, 0, 1, 1},
        // The editor stops at FreeSlots; AddInterval itself limits only by the users.
        {"no user: 8", {}, 3, 8, kTries},
    };
}

class CapacityTest : public AccessTablesTest {
protected:
    void setUp(const Case &c) {
        for (std::size_t i = 0; i < c.users.size(); ++i) {
            const User &user = c.users[i];
            const std::string apm = "P" + std::to_string(i), point = "U" + std::to_string(i);
            const std::string hash = std::to_string(100 + i);
            if (user.model)
                addApm(user.model, "N", apm);
            if (user.kind == 'a') {
                addPointAt(point, "Access", user.address, hash, "", apm);
                addAccessSchedule("G", point, hash, "Sched");
                for (int r = 0; r < user.storedRows; ++r)
                    addStoredInterval(point, hash, intervalsOf("I1-9")[r], std::string(1, 'A' + r), 1);
            } else {
                addPointAt(point, user.kind == 'd' ? "Access" : "Output", user.address, hash, "Sched", apm);
            }
        }
        addTimeSchedule(c.held ? "I1-" + std::to_string(c.held) : "", "Sched");
    }
};

} // namespace

// The editor offers an interval while the schedule holds fewer than FreeSlots; AddInterval
// takes exactly those.
TEST_P(CapacityTest, FreeSlotsAndAddIntervalAgree) {
    for (const Case &c : capacityCases()) {
        SCOPED_TRACE(c.name);
        emptyTables();
        setUp(c);
        TimeScheduleCheck check(nullptr, "Sched");
        ASSERT_EQ(static_cast<int>(check.Intervals().GetItemsInContainer()), c.held);
        EXPECT_EQ(check.FreeSlots(), c.freeSlots);
        int takes = 0;
        while (takes < kTries && check.AddInterval(("New" + std::to_string(takes)).c_str()))
            ++takes;
        EXPECT_EQ(takes, c.takes);
        if (c.held > 0) {
            EXPECT_TRUE(check.AddInterval("I01")) << "an interval the schedule holds is taken again";
            EXPECT_EQ(static_cast<int>(check.Intervals().GetItemsInContainer()), c.held + takes)
                << "and counted once";
        }
    }
}

TEST_P(CapacityTest, AScheduleWithoutANameTakesAnyIntervalButNoEmptyName) {
    addApm("4410");
    addPointAt("D1", "Access", 20, "101", "");
    TimeScheduleCheck unnamed(nullptr, "");
    EXPECT_EQ(unnamed.FreeSlots(), 8);
    for (int i = 0; i < kTries; ++i)
        EXPECT_TRUE(unnamed.AddInterval(("I" + std::to_string(i)).c_str())) << i;
    EXPECT_FALSE(unnamed.AddInterval(""));

    addTimeSchedule("X", "Named");
    TimeScheduleCheck named(nullptr, "Named");
    EXPECT_FALSE(named.AddInterval(""));
    EXPECT_FALSE(named.AddInterval(nullptr));
    EXPECT_TRUE(named.RemoveInterval("X"));
    EXPECT_TRUE(named.RemoveInterval("never there"));
    EXPECT_EQ(named.Intervals().GetItemsInContainer(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Engines, CapacityTest, ::testing::Values(Engine::tables, Engine::sql), engineName);

namespace {

class SendChangesTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        if (IsSkipped())
            return;
        addApm("4420e");
        addTimeSchedule("X,Y", "Sched");
        addTimeSchedule("Z", "Other");
    }
    // The commands waiting in the slot, each as "verb target text" (text when it has one)
    // with its priority checked.
    std::vector<std::string> commands(int priority = 1) {
        std::vector<std::string> out;
        for (const std::string &text : received()) {
            const auto open = text.find('('), tick = text.find('`');
            std::vector<std::string> fields;
            std::stringstream rest(text.substr(tick + 1, text.size() - tick - 3));
            for (std::string field; std::getline(rest, field, '`');)
                fields.push_back(field);
            EXPECT_EQ(fields.at(0), std::to_string(priority)) << text;
            EXPECT_EQ(fields.at(1), now()) << text;
            std::string line = text.substr(1, open - 1) + " " + text.substr(open + 1, tick - open - 1);
            if (fields.size() > 4 && fields[4] != "'")
                line += " " + fields[4];
            out.push_back(line);
        }
        return out;
    }
};

// The same on the SQL server.
class SendChangesTablesTest : public SendChangesTest, public ::testing::WithParamInterface<Engine> {
protected:
    Engine engine() const override { return GetParam(); }
};

} // namespace

// A door that two access groups give the schedule gets one "addintervals" and every card
// and card group of both groups once; a floor group has no path and gets nothing.
TEST_P(SendChangesTablesTest, ADoorOfTwoGroupsGetsItsCommandsOnce) {
    addDoors();
    addFloorGroup("F1", "201");
    addAccessSchedule("G1", "D1", "101", "Sched");
    addAccessSchedule("G2", "D1", "101", "Sched");
    addAccessSchedule("G2", "F1", "201", "Sched", "Floor");
    addAccessSchedule("G3", "D2", "102", "Other");
    addAccessGroup("G1", 1, {"100", "200"}, {"Staff"});
    addAccessGroup("G2", 2, {"200", "300"}, {"Staff", "Guests"});
    addAccessGroup("G3", 3, {"999"}, {"Night"});
    TimeScheduleCheck check(nullptr, "Sched");
    EXPECT_TRUE(check.SendChanges("Sched", 0, 0));
    EXPECT_EQ(commands(), (std::vector<std::string>{
                              "addintervals N@P@D1",
                              "readdcard N@P@D1 100",
                              "readdcard N@P@D1 200",
                              "readdcard N@P@D1 300",
                              "readdcardgroup N@P@D1 Staff",
                              "readdcardgroup N@P@D1 Guests",
                          }));
    EXPECT_EQ(modifiedOf("D1"), "N") << "a door using the schedule through a group is not marked";
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, SendChangesTablesTest, ::testing::Values(Engine::tables, Engine::sql), engineName);


// Doors and outputs whose own schedule it is are marked modified and get "modified" at the
// same priority, so the I/O server reloads their schedules; a point already marked, an
// input and a point of another schedule are left alone.
TEST_F(SendChangesTest, PointsWhoseOwnScheduleItIsAreMarkedAndGetModified) {
    addPointAt("Front", "Access", 20, "101", "Sched");
    addPointAt("Back", "Access", 21, "102", "Sched");
    addPointAt("Siren", "Output", 301, "", "Sched");
    addPointAt("Lamp", "Output", 302, "", "Other");
    addPointAt("Contact", "Input", 101, "", "Sched");
    pxPointRecord back;
    back.SetText("Name", "Back");
    back.SetText("Network", kNet);
    back.SetText("APM", kApm);
    ASSERT_TRUE(pxPoint().Modify(back, [](pxRecord &r) {
        static_cast<pxPointRecord &>(r).SetText("Modified", "Y");
        return true;
    }));
    TimeScheduleCheck check(nullptr, "Sched");
    EXPECT_TRUE(check.SendChanges("Sched", 4, 0));
    EXPECT_EQ(commands(4), (std::vector<std::string>{"modified N@P@Front", "modified N@P@Siren"}));
    const std::map<std::string, std::string> marks{
        {"Front", modifiedOf("Front")}, {"Back", modifiedOf("Back")},       {"Siren", modifiedOf("Siren")},
        {"Lamp", modifiedOf("Lamp")},   {"Contact", modifiedOf("Contact")},
    };
    EXPECT_EQ(marks, (std::map<std::string, std::string>{
                         {"Front", "Y"}, {"Back", "Y"}, {"Siren", "Y"}, {"Lamp", "N"}, {"Contact", "N"}}));
}

TEST_F(SendChangesTest, PriorityFollowsTheDownloadPreferenceWhenBothValuesAreZero) {
    addDoors();
    addAccessSchedule("G1", "D1", "101", "Sched");
    struct Case {
        const char *name, *ini;
        int priority, second, sent;
    };
    const Case cases[] = {
        {"When missing: now", "", 0, 0, 1},
        {"When=Now", "[Database Prefs]\nWhen=Now\n", 0, 0, 1},
        {"When=Next", "[Database Prefs]\nWhen=Next\n", 0, 0, 0},
        {"a second value keeps priority 0", "[Database Prefs]\nWhen=Now\n", 0, 7, 0},
        {"a priority given is kept", "[Database Prefs]\nWhen=Next\n", 3, 0, 3},
    };
    for (const Case &c : cases) {
        writeIni(c.ini);
        TimeScheduleCheck check(nullptr, "Sched");
        EXPECT_TRUE(check.SendChanges("Sched", c.priority, c.second)) << c.name;
        EXPECT_EQ(commands(c.sent), (std::vector<std::string>{"addintervals N@P@D1"})) << c.name;
    }
}

// A card number or card-group name that would break the command never leaves: the operator
// is told once, every one is logged, and the rest still go.
TEST_F(SendChangesTest, TextsTheSenderRefusesAreSkippedWithOneBox) {
    addDoors();
    addAccessSchedule("G1", "D1", "101", "Sched");
    addAccessSchedule("G1", "D2", "102", "Sched");
    addAccessGroup("G1", 1, {"12`3", "45)", "900"}, {"Day]shift", "Staff"});
    LogCapture log;
    TimeScheduleCheck check(nullptr, "Sched");
    EXPECT_TRUE(check.SendChanges("Sched", 0, 0));
    EXPECT_EQ(commands(), (std::vector<std::string>{
                              "addintervals N@P@D1",
                              "addintervals N@P@D2",
                              "readdcard N@P@D1 900",
                              "readdcardgroup N@P@D1 Staff",
                              "readdcard N@P@D2 900",
                              "readdcardgroup N@P@D2 Staff",
                          }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(0, 15), "Mail Slot Error");
    EXPECT_EQ(log.linesWith("Command not sent").size() + log.linesWith("skipped").size(), 6u) << log.text();
}

// 20 doors and 500 cards: 10,000 "readdcard" commands, each reaching the I/O server's slot
// whole while the server reads it.
TEST_F(SendChangesTest, TenThousandCommandsReachTheReaderWhole) {
    constexpr int kDoors = 20, kCards = 500;
    std::vector<std::string> cards;
    for (int i = 0; i < kCards; ++i)
        cards.push_back(std::to_string(1000000 + i));
    addAccessGroup("G1", 1, cards);
    for (int d = 0; d < kDoors; ++d) {
        const std::string name = "Door" + std::to_string(d), apm = "P" + std::to_string(d / 2);
        addPointAt(name, "Access", 20 + d % 2, std::to_string(100 + d), "", apm);
        addAccessSchedule("G1", name, std::to_string(100 + d), "Sched");
    }
    std::atomic<bool> sending{true};
    std::map<std::string, int> perCommand;
    int broken = 0;
    std::thread server([&] {
        auto take = [&] {
            while (auto message = listener.readMessage()) {
                const std::string text(message->constData(), static_cast<std::size_t>(message->size()));
                const bool whole = text.size() > 3 && text.front() == '[' && text.substr(text.size() - 3) == ")]\0"s;
                broken += whole ? 0 : 1;
                ++perCommand[text.substr(1, text.find('(') - 1)];
            }
        };
        while (sending) {
            take();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        take();
    });
    TimeScheduleCheck check(nullptr, "Sched");
    EXPECT_TRUE(check.SendChanges("Sched", 1, 0));
    sending = false;
    server.join();
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(perCommand, (std::map<std::string, int>{{"addintervals", kDoors}, {"readdcard", kDoors * kCards}}));
    EXPECT_FALSE(sender->InOutage());
}
