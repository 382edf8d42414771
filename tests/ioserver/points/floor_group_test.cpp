// The floor groups of an elevator loading their cards, on table files and on the SQL server:
// the card lines each kind of pending row sends and the rows it leaves, the first load's commit
// of the floor schedules, the groups taking turns, their part in the network's loading count,
// the reload of a reported card, the card commands and a loaded row whose write fails.
#include "tests/ioserver/points/card_table_faults.h"
#include "tests/ioserver/points/elevator_fixture.h"
#include "ioserver/points/floor_group.h"
#include "tables/door_cards.h"
#include "tests/support/door_card_rows.h"
#include "tests/support/pg_shared.h"

#include <ctime>

namespace orvessa::test {
namespace {

enum class Engine { tables, sql };
std::string engineName(const ::testing::TestParamInfo<Engine> &info) {
    return info.param == Engine::tables ? "TableFiles" : "SqlServer";
}

constexpr const char *kCard = "1234";
constexpr const char *kLower = "Lower";
constexpr const char *kLowerHash = "41";
constexpr const char *kUpper = "Upper";
constexpr const char *kUpperHash = "43";

// Noon of 15 June 2024, local time.
std::time_t caseNow() {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

struct CardValues {
    std::string master = "N";
    std::string status{};
    std::string start{}, end{};
};

// Elevator 7 with floor group "Lower" (hash 41: floors 305, 306), whose floor schedules are
// "Office" at ID 0 and "Evening" at ID 2; group "G" has "Office" there, "G2" "Evening". A card's
// letters go in the order of its schedules' rows ("Evening" before "Office").
// Group "Upper" (hash 43, floor 312) is made only when asked for.
class FloorRig : public RigElevator {
public:
    FloorRig(Engine engine, bool upper)
        : RigElevator({.ini = "ReloadCards=1\n",
                       .moreIni = engine == Engine::sql ? sqlIniSection() : std::string(),
                       .sql = engine == Engine::sql}) {
        for (_pxClass *table : std::initializer_list<_pxClass *>{&schedules, &cardAG, &cardGroups, &links})
            table->Create();
        pxDoorCard(std::atoi(kLowerHash)).Create();
        pxDoorCard(std::atoi(kUpperHash)).Create();
        addElevatorRow();
        addApmPoint("Floor 1", "305", "Output");
        addApmPoint("Floor 2", "306", "Output");
        addApmPoint("Floor 8", "312", "Output");
        addInterval("Eve", "Evening", "17:00", "22:00", "YYYYYYY");
        addFloorGroup(kLower, kLowerHash, {"Floor 1", "Floor 2"});
        addFloorSchedule(kLower, kLowerHash, "Office", "0");
        addFloorSchedule(kLower, kLowerHash, "Evening", "2");
        schedule("G", kLower, "Office");
        schedule("G2", kLower, "Evening");
        if (upper) {
            addFloorGroup(kUpper, kUpperHash, {"Floor 8"});
            addFloorSchedule(kUpper, kUpperHash, "Office", "1");
            schedule("G", kUpper, "Office");
        }
    }

    void schedule(const std::string &group, const std::string &floorGroup, const std::string &timeSchedule) {
        pxAccessScheduleRecord row;
        row.SetText("Access Group", group);
        row.SetText("Door", floorGroup);
        row.SetText("Time Schedule", timeSchedule);
        row.SetText("Type", "Floor");
        ASSERT_TRUE(schedules.Insert(row)) << group;
    }
    void card(const std::string &number, const CardValues &values = {}) {
        pxCardRecord row;
        row.SetText("Number", number);
        row.SetText("Master", values.master);
        row.SetText("Override AntiPassback", "N");
        row.SetText("Status", values.status);
        row.SetText("Start Date", values.start);
        row.SetText("End Date", values.end);
        ASSERT_TRUE(pxCard().Insert(row)) << number;
    }
    void grant(const std::string &number, const std::string &group) {
        pxCardAGRecord row;
        row.SetText("Card", number);
        row.SetText("Access Group", group);
        ASSERT_TRUE(cardAG.Insert(row)) << number;
    }
    void grantThroughCardGroup(const std::string &number, const std::string &group) {
        pxCardGroupsRecord member;
        member.SetText("Name", "Lift Staff");
        member.SetText("Number", number);
        ASSERT_TRUE(cardGroups.Insert(member));
        pxAGCGRecord link;
        link.SetText("AGName", group);
        link.SetText("CGName", "Lift Staff");
        ASSERT_TRUE(links.Insert(link));
    }
    static void pending(const std::string &flag, const std::string &number, double intervals = 0,
                        const char *hash = kLowerHash) {
        pxDoorCardRecord row;
        row.SetText("Flags", flag);
        row.SetText("Card", number);
        row.SetNumber("Intervals", intervals);
        ASSERT_TRUE(pxDoorCard(std::atoi(hash)).Insert(row)) << flag << number;
    }
    // A group's card rows.
    static std::vector<std::string> rows(const char *hash = kLowerHash) { return DoorCardRowTexts(std::atoi(hash)); }

    FloorGroup &group(std::size_t i = 0) const { return *elevator().floorGroups().at(i); }
    bool allLoaded() const {
        for (const auto &g : elevator().floorGroups())
            if (!g->loaded())
                return false;
        return true;
    }
    // The card lines ("U ...") the panel has taken since the last call.
    std::vector<std::string> cardLines() {
        apm().SendRaw("FLUSH" + std::to_string(++flushes_));
        runUntil([&] { return sent(PanelLine("R %02d-FLUSH%d", 7, flushes_)); });
        std::vector<std::string> lines;
        const std::vector<std::string> all = commands();
        for (std::size_t i = seen_; i < all.size(); ++i)
            if (all[i].starts_with("U "))
                lines.push_back(all[i]);
        seen_ = all.size();
        return lines;
    }

    pxAccessSchedule schedules;
    pxCardAG cardAG;
    pxCardGroups cardGroups;
    pxAGCG links;

private:
    int flushes_ = 0;
    std::size_t seen_ = 0;
};

class FloorGroups : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::sql && !sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
        previousClock_ = timedate::SetClock([] { return caseNow(); });
    }
    void TearDown() override { timedate::SetClock(previousClock_); }

    FloorRig &makeRig(bool upper = false) {
        endRig();
        if (GetParam() == Engine::sql)
            emptySqlDatabase();
        rig_ = std::make_unique<FloorRig>(GetParam(), upper);
        return *rig_;
    }
    void endRig() {
        rig_.reset();
        if (GetParam() == Engine::sql) {
            pxSqlConnections() = pxConnections{};
            UsingSql = false;
        }
    }
    ~FloorGroups() override { endRig(); }

    std::unique_ptr<FloorRig> rig_;
    timedate::Clock previousClock_;
};

std::vector<std::string> sortedSchedules(const FloorRig &rig) {
    std::vector<std::string> rows = rig.floorSchedules(kLowerHash);
    std::sort(rows.begin(), rows.end());
    return rows;
}

struct Case {
    const char *name;
    std::function<void(FloorRig &)> setUp;
    std::vector<std::string> lines;
    std::vector<std::string> rowsAfter;
};

TEST_P(FloorGroups, EachPendingRowSendsItsFloorSchedulesAndIsRewritten) {
    const std::vector<Case> cases = {
        {"F row, group G: schedule A",
         [](FloorRig &r) {
             r.card(kCard);
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234:;O;A"},
         {"I 1234 1"}},
        {"both dates",
         [](FloorRig &r) {
             r.card(kCard, {.start = "01/01/24", .end = "12/31/24"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234:;L:01/01/24-12/31/24;O;A"},
         {"I 1234 1"}},
        {"only a start date",
         [](FloorRig &r) {
             r.card(kCard, {.start = "01/01/24"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234:;O;A"},
         {"I 1234 1"}},
        {"master card",
         [](FloorRig &r) {
             r.card(kCard, {.master = "Y"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234:S;O;A"},
         {"I 1234 1"}},
        {"schedule IDs 0 and 27",
         [](FloorRig &r) {
             r.addFloorSchedule(kLower, kLowerHash, "Nights", "27");
             r.schedule("G2", kLower, "Nights");
             r.card(kCard);
             r.grant(kCard, "G");
             r.grant(kCard, "G2");
             r.pending("F", kCard);
         },
         {"U 07-1234:;O;ACb"},
         {"I 1234 134217733"}},
        {"A row, through a card group",
         [](FloorRig &r) {
             r.card(kCard);
             r.grantThroughCardGroup(kCard, "G2");
             r.pending("A", kCard);
         },
         {"U 07-1234:;O;C"},
         {"I 1234 4"}},
        {"D row, Intervals 5, no rights left",
         [](FloorRig &r) {
             r.card(kCard);
             r.pending("D", kCard, 5);
         },
         {"U 07-1234:;OD;AC"},
         {}},
        {"D row, schedules 16 and 31, still given A",
         [](FloorRig &r) {
             r.card(kCard);
             r.grant(kCard, "G");
             r.pending("D", kCard, static_cast<std::int32_t>((1u << 16) | (1u << 31)));
         },
         {"U 07-1234:;OD;Qf", "U 07-1234:;O;A"},
         {"I 1234 1"}},
        {"End Date yesterday",
         [](FloorRig &r) {
             r.card(kCard, {.start = "01/01/20", .end = "06/14/24"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234;"},
         {"I 1234 -1"}},
        {"Status L",
         [](FloorRig &r) {
             r.card(kCard, {.status = "L"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234;"},
         {}},
        {"card not in table card", [](FloorRig &r) { r.pending("F", kCard); }, {}, {}},
        {"no floor schedule on this group",
         [](FloorRig &r) {
             r.card(kCard);
             r.grant(kCard, "Nobody");
             r.pending("F", kCard);
         },
         {},
         {}},
        {"floor schedule ID 32 refused",
         [](FloorRig &r) {
             r.addFloorSchedule(kLower, kLowerHash, "Nights", "32");
             r.schedule("G2", kLower, "Nights");
             r.card(kCard);
             r.grant(kCard, "G2");
             r.pending("F", kCard);
         },
         {"U 07-1234:;O;C"},
         {"I 1234 4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FloorRig &rig = makeRig();
        c.setUp(rig);
        if (::testing::Test::HasFatalFailure())
            return;
        rig.start();
        ASSERT_TRUE(rig.runUntil([&] { return rig.allLoaded(); })) << c.name;
        EXPECT_EQ(rig.cardLines(), c.lines) << c.name;
        EXPECT_EQ(FloorRig::rows(), c.rowsAfter) << c.name;
        EXPECT_EQ(rig.net->downloadsRunning(), 0) << c.name;
        EXPECT_FALSE(rig.group().loading()) << c.name;
    }
}

// The first load commits the floor schedules ("4" deleted, "3" and "5" stored as "2") when it
// ends with nothing left; on table files a table of loaded rows ends at its first row without.
TEST_P(FloorGroups, TheFirstLoadCommitsTheFloorSchedulesWhenNothingIsLeft) {
    for (const bool onlyLoadedRows : {false, true}) {
        SCOPED_TRACE(onlyLoadedRows ? "only I rows" : "empty table");
        FloorRig &rig = makeRig();
        rig.addFloorSchedule(kLower, kLowerHash, "Night", "3", "3");
        rig.addFloorSchedule(kLower, kLowerHash, "Gone", "4", "4");
        rig.addFloorSchedule(kLower, kLowerHash, "Late", "5", "5");
        if (onlyLoadedRows)
            rig.pending("I", kCard, 1);
        rig.start();
        rig.group().LoadCardsStep();
        EXPECT_TRUE(rig.group().loaded());
        EXPECT_FALSE(rig.group().firstLoad());
        const bool commits = !onlyLoadedRows || GetParam() == Engine::sql;
        EXPECT_EQ(sortedSchedules(rig),
                  commits ? std::vector<std::string>({"Evening:2", "Late:2", "Night:2", "Office:2"})
                          : std::vector<std::string>({"Evening:2", "Gone:4", "Late:5", "Night:3", "Office:2"}));
        EXPECT_TRUE(rig.cardLines().empty());
        EXPECT_EQ(rig.net->downloadsRunning(), 0);
    }
}

// As at the doors, the rewrites of steps back to back wait to be kept together; a card whose
// rights changed while its rewrite waited is sent again, with its new schedules.
TEST_P(FloorGroups, AWaitingRewriteOfACardWhoseRightsChangedIsWorkedAgain) {
    FloorRig &rig = makeRig();
    for (int i = 0; i < 8; ++i) {
        const std::string number = std::to_string(300 + i);
        rig.card(number);
        rig.grant(number, "G");
        rig.pending("F", number);
    }
    rig.setApmField("Enabled", "N"); // steps only when the test takes them
    rig.start();
    FloorGroup &lower = rig.group(0);
    lower.KeepCardRows();
    std::string first;
    for (const std::string &row : FloorRig::rows())
        if (first.empty() && row[0] == 'F')
            first = row.substr(2, 3);
    ASSERT_FALSE(first.empty());
    auto rowOf = [](const std::string &card) {
        for (const std::string &row : FloorRig::rows())
            if (row.substr(2, 3) == card)
                return row;
        return std::string("none");
    };
    lower.LoadCardsStep(); // its rewrite waits
    if (rowOf(first)[0] == 'I')
        GTEST_SKIP() << "this program has looked at more table files than the engine keeps open to "
                        "tell their versions: every step keeps its own rows";
    rig.grant(first, "G2");
    lower.KeepCardRows();
    EXPECT_EQ(rowOf(first), "F " + first + " 0") << "worked with rights no longer standing";
    for (int step = 0; step < 20 && !lower.loaded(); ++step)
        lower.LoadCardsStep();
    ASSERT_TRUE(lower.loaded());
    EXPECT_EQ(rowOf(first), "I " + first + " 5") << "sent again with the evening's schedule";
}

// A group removing cards keeps the other group of the elevator from loading until it loads
// itself; both count in the network's loading count until their first loads end.
TEST_P(FloorGroups, AGroupDoesNotLoadWhileAnotherIsMarkedLoading) {
    FloorRig &rig = makeRig(true);
    rig.card(kCard);
    rig.grant(kCard, "G");
    std::vector<std::string> removals;
    for (int i = 70; i < 76; ++i) {
        rig.pending("D", std::to_string(i), 1);
        removals.push_back("U 07-" + std::to_string(i) + ":;OD;A");
    }
    rig.pending("F", kCard, 0, kUpperHash);
    rig.setApmField("Enabled", "N"); // steps only when the test takes them
    rig.start();
    ASSERT_EQ(rig.net->downloadsRunning(), 2);
    FloorGroup &lower = rig.group(0), &upper = rig.group(1);
    EXPECT_EQ(upper.LoadingBatch(), 5) << "two loads running";
    upper.LoadCardsStep();
    EXPECT_EQ(FloorRig::rows(kUpperHash), std::vector<std::string>{"F 1234 0"}) << "Lower is marked loading";
    lower.LoadCardsStep();
    lower.KeepCardRows(); // steps back to back share their commits
    EXPECT_TRUE(lower.loading()) << "it is removing cards";
    EXPECT_EQ(FloorRig::rows(), std::vector<std::string>{"D 75 1"}) << "five rows a step";
    upper.LoadCardsStep();
    EXPECT_EQ(FloorRig::rows(kUpperHash), std::vector<std::string>{"F 1234 0"}) << "Lower is still marked";
    // On the SQL server the step after the last row finds nothing left.
    for (int step = 0; step < 2 && !lower.loaded(); ++step)
        lower.LoadCardsStep();
    EXPECT_FALSE(lower.loading());
    EXPECT_TRUE(lower.loaded());
    EXPECT_EQ(rig.net->downloadsRunning(), 1);
    EXPECT_EQ(upper.LoadingBatch(), 4);
    upper.LoadCardsStep();
    upper.KeepCardRows();
    EXPECT_EQ(FloorRig::rows(kUpperHash), std::vector<std::string>{"I 1234 2"});
    if (!upper.loaded())
        upper.LoadCardsStep();
    EXPECT_TRUE(upper.loaded());
    EXPECT_EQ(rig.net->downloadsRunning(), 0);
    removals.push_back("U 07-1234:;O;B");
    EXPECT_EQ(rig.cardLines(), removals);
}

// Destroyed before its first load ended, a group lowers the count it raised; the quit flag
// ends the load at once, with the commit.
TEST_P(FloorGroups, TheLoadingCountStaysBalanced) {
    FloorRig &rig = makeRig(true);
    rig.setApmField("Enabled", "N");
    rig.addFloorSchedule(kLower, kLowerHash, "Night", "3", "3");
    rig.start();
    ASSERT_EQ(rig.net->downloadsRunning(), 2);
    rig.services.closing = true;
    rig.group(0).LoadCardsStep();
    rig.services.closing = false;
    EXPECT_TRUE(rig.group(0).loaded());
    EXPECT_EQ(sortedSchedules(rig), std::vector<std::string>({"Evening:2", "Night:2", "Office:2"}));
    EXPECT_EQ(rig.net->downloadsRunning(), 1);
    rig.group(0).LoadCardsStep();
    EXPECT_EQ(rig.net->downloadsRunning(), 1) << "lowered once";
    rig.net->DestroyApms();
    EXPECT_EQ(rig.net->downloadsRunning(), 0);
}

// While the line is busy, the elevator's link is dropped or the network is connecting, a pass
// takes no row and empties the status text.
TEST_P(FloorGroups, ABusyLineOrADroppedLinkHoldsLoadingBack) {
    FloorRig &rig = makeRig();
    rig.card(kCard);
    rig.grant(kCard, "G");
    rig.pending("F", kCard);
    rig.setApmField("Enabled", "N");
    rig.start();
    rig.services.progressText = "Loading Cards";
    for (int i = 0; i < 301; ++i)
        rig.apm().SendRaw("B" + std::to_string(i));
    ASSERT_GT(rig.net->WaitingPackets(), 300u);
    rig.group().Service();
    EXPECT_EQ(rig.services.progressText, "");
    EXPECT_EQ(FloorRig::rows(), std::vector<std::string>{"F 1234 0"}) << "301 waiting packets";
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->WaitingPackets() < 10; }, 4000));
    rig.elevator().setDisconnecting(true);
    rig.services.progressText = "Loading Cards";
    rig.group().Service();
    EXPECT_EQ(rig.services.progressText, "");
    EXPECT_EQ(FloorRig::rows(), std::vector<std::string>{"F 1234 0"}) << "link dropped";
    rig.elevator().setDisconnecting(false);
    rig.group().Service();
    EXPECT_EQ(rig.services.progressText, "Loading Cards");
    EXPECT_EQ(FloorRig::rows(), std::vector<std::string>{"I 1234 1"});
}

// A card the reader reports is evaluated again on every group: its row becomes "I" with what
// it was sent; a card given nothing leaves the rows as they are.
TEST_P(FloorGroups, AReportedCardIsSentAgainOnEveryGroup) {
    FloorRig &rig = makeRig(true);
    rig.card("123");
    rig.grant("123", "G");
    rig.card("456");
    rig.start();
    ASSERT_TRUE(rig.runUntil([&] { return rig.allLoaded(); }));
    rig.cardLines();
    rig.pending("F", "123");
    rig.pending("D", "456", 4, kUpperHash);
    rig.apm().ProcessEvent(7, "X*  000123 TZ", timedate().GetSeconds());
    rig.apm().ProcessEvent(7, "X*  000456 TZ", timedate().GetSeconds());
    EXPECT_EQ(rig.cardLines(), std::vector<std::string>({"U 07-123:;O;A", "U 07-123:;O;B"}));
    EXPECT_EQ(FloorRig::rows(), std::vector<std::string>{"I 123 1"});
    EXPECT_EQ(FloorRig::rows(kUpperHash), std::vector<std::string>({"D 456 4", "I 123 2"}));
}

// readdcard, addcardgroup and readdcardgroup read the schedules again and load the cards
// anew; the menu's card reload sends the loaded cards once more.
TEST_P(FloorGroups, TheCardCommandsAndTheCardReloadLoadAgain) {
    FloorRig &rig = makeRig();
    rig.card(kCard);
    rig.grant(kCard, "G");
    rig.pending("F", kCard);
    rig.start();
    ASSERT_TRUE(rig.runUntil([&] { return rig.allLoaded(); }));
    EXPECT_EQ(rig.cardLines(), std::vector<std::string>{"U 07-1234:;O;A"});
    rig.schedule("G", kLower, "Evening"); // seen once the schedules are read again
    std::vector<std::string> loadedRows = {"I 1234 1"};
    for (const int code : {PCMD_READDCARD, PCMD_ADDCARDGROUP, PCMD_READDCARDGROUP}) {
        SCOPED_TRACE(code);
        const std::string number = std::to_string(code + 25);
        rig.card(number);
        rig.grant(number, "G");
        rig.pending("F", number);
        rig.apm().HandleCommand("North@" + std::string(ApmRig::kApm), NMessage(code, "", 0, 0, 1));
        EXPECT_FALSE(rig.group().loaded());
        ASSERT_TRUE(rig.runUntil([&] { return rig.allLoaded(); }));
        EXPECT_EQ(rig.cardLines(), std::vector<std::string>{"U 07-" + number + ":;O;CA"});
        loadedRows.push_back("I " + number + " 5");
    }
    EXPECT_EQ(FloorRig::rows(), loadedRows);
    rig.apm().ReloadCards();
    ASSERT_TRUE(rig.runUntil([&] { return rig.allLoaded(); }));
    EXPECT_EQ(rig.cardLines(),
              std::vector<std::string>({"U 07-1234:;O;CA", "U 07-91:;O;CA", "U 07-92:;O;CA", "U 07-93:;O;CA"}));
    EXPECT_EQ(FloorRig::rows(), std::vector<std::string>({"I 1234 5", "I 91 5", "I 92 5", "I 93 5"}));
}

// Mended: a row whose loaded form cannot be written stays pending, whole, and is logged once;
// the step ends instead of taking it again and again.
TEST_P(FloorGroups, ARowThatCannotBeRewrittenStaysPending) {
    FloorRig &rig = makeRig();
    rig.card(kCard);
    rig.grant(kCard, "G");
    rig.setApmField("Enabled", "N");
    rig.start();
    rig.pending("F", kCard);
    const auto lift = RefuseLoadedRows(GetParam() == Engine::sql, std::atoi(kLowerHash));
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        rig.group().LoadCardsStep();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(rig.group().loaded());
    EXPECT_EQ(FloorRig::rows(), std::vector<std::string>{"F 1234 0"});
    const auto first = log.find("not rewritten");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("not rewritten", first + 1), std::string::npos) << "logged once: " << log;
    lift();
    rig.group().LoadCardsStep();
    rig.group().LoadCardsStep();
    EXPECT_TRUE(rig.group().loaded());
    EXPECT_EQ(FloorRig::rows(), std::vector<std::string>{"I 1234 1"});
}

INSTANTIATE_TEST_SUITE_P(Engines, FloorGroups, ::testing::Values(Engine::tables, Engine::sql), engineName);

} // namespace
} // namespace orvessa::test
