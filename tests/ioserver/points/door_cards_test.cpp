// A door's card loading against its simulated panel, on table files and on the SQL server: the
// card lines each kind of pending row sends, the rows left in the door's card table (dc00042),
// the rows handled a pass as more doors load, what holds loading back, the "addcard" command,
// the door's access-interval lines, and a loaded row whose write fails.
#include "tests/ioserver/panels/apm_fixture.h"
#include "tests/ioserver/points/card_table_faults.h"
#include "ioserver/points/access_point.h"
#include "platform/paths/paths.h"
#include "tests/support/door_card_rows.h"
#include "tests/support/pg_shared.h"

#include <ctime>
#include <filesystem>

namespace orvessa::test {
namespace {

enum class Engine { tables, sql };
std::string engineName(const ::testing::TestParamInfo<Engine> &info) {
    return info.param == Engine::tables ? "TableFiles" : "SqlServer";
}

constexpr int kHash = 42;
constexpr const char *kCard = "1234";

// Noon of 15 June 2024, local time: the cases' dates are read against it.
std::time_t caseNow() {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string dateText(std::time_t when) {
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%y", std::localtime(&when));
    return text;
}

struct CardValues {
    std::string master = "N";
    std::string overrides = "N";
    std::string status{};
    std::string start{}, end{};
};

// APM 7 of the given model (one door, "Door1" at 20, hash 42) with the interval "Day" of
// schedule "Office" at zone A and "Eve" of "Evening" at zone B; group "G" has "Office",
// "G2" has "Evening", "Late" has "Nights", whose interval is not this door's.
class DoorCardRig : public ApmRig {
public:
    DoorCardRig(Engine engine, const std::string &type, const std::string &ini = {})
        : ApmRig({.type = type,
                  .address = 7,
                  .ini = ini,
                  .moreIni = engine == Engine::sql ? sqlIniSection() : std::string(),
                  .realPoints = true,
                  .sql = engine == Engine::sql}) {
        for (_pxClass *table : std::initializer_list<_pxClass *>{&schedules, &zones, &cardAG, &cardGroups, &links})
            table->Create();
        pxDoorCard(kHash).Create();
        addApmPoint("Door1", "20", "Access");
        EXPECT_TRUE(ChangePointField("Door1", kApm, "North", "Hash Number", std::to_string(kHash)));
        addInterval("Work", "Office", "08:00", "17:00", "YYYYYNN", "09:00-12:00", "10:00-11:00");
        addInterval("Eve", "Evening", "17:00", "22:00", "YYYYYYY");
        addInterval("Night", "Nights", "22:00", "23:59", "YYYYYYY");
        schedule("G", "Office");
        schedule("G2", "Evening");
        schedule("Late", "Nights");
        zone("Day", "A");
    }

    void schedule(const std::string &group, const std::string &timeSchedule) {
        pxAccessScheduleRecord row;
        row.SetText("Access Group", group);
        row.SetText("Door", "Door1");
        row.SetText("Hash Number", std::to_string(kHash));
        row.SetText("Time Schedule", timeSchedule);
        row.SetText("Type", "Door");
        ASSERT_TRUE(schedules.Insert(row)) << group;
    }
    void zone(const std::string &interval, const std::string &letter) {
        pxAccessIntervalRecord row;
        row.SetText("Door", "Door1");
        row.SetText("Hash Number", std::to_string(kHash));
        row.SetText("Time Interval", interval);
        row.SetText("APM Zone", letter);
        row.SetText("Times Used", "1");
        ASSERT_TRUE(zones.Insert(row)) << interval;
    }
    void card(const std::string &number, const CardValues &values = {}) {
        pxCardRecord row;
        row.SetText("Number", number);
        row.SetText("Master", values.master);
        row.SetText("Override AntiPassback", values.overrides);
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
    // The card in card group "Night Staff", which access group `group` holds.
    void grantThroughCardGroup(const std::string &number, const std::string &group) {
        pxCardGroupsRecord member;
        member.SetText("Name", "Night Staff");
        member.SetText("Number", number);
        ASSERT_TRUE(cardGroups.Insert(member));
        pxAGCGRecord link;
        link.SetText("AGName", group);
        link.SetText("CGName", "Night Staff");
        ASSERT_TRUE(links.Insert(link));
    }
    void pending(const std::string &flag, const std::string &number, double intervals = 0) {
        pxDoorCardRecord row;
        row.SetText("Flags", flag);
        row.SetText("Card", number);
        row.SetNumber("Intervals", intervals);
        ASSERT_TRUE(pxDoorCard(kHash).Insert(row)) << flag << number;
    }
    // The door's card rows in key order, as "flag card intervals".
    static std::vector<std::string> rows() { return DoorCardRowTexts(kHash); }

    IOAccessPoint &door() const { return dynamic_cast<IOAccessPoint &>(*apm().OwnedPoint(20)); }
    bool loaded() const { return door().cardsLoaded(); }
    // The card lines ("U ...") the panel has taken so far.
    std::vector<std::string> cardLines() {
        apm().SendRaw("FLUSH" + std::to_string(++flushes_));
        runUntil([&] { return sent(PanelLine("R %02d-FLUSH%d", 7, flushes_)); });
        std::vector<std::string> lines;
        for (const std::string &line : commands())
            if (line.starts_with("U "))
                lines.push_back(line);
        return lines;
    }

    pxAccessSchedule schedules;
    pxAccessInterval zones;
    pxCardAG cardAG;
    pxCardGroups cardGroups;
    pxAGCG links;

private:
    int flushes_ = 0;
};

class DoorCards : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::sql) {
            if (!sharedCluster().running())
                GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
        }
        previousClock_ = timedate::SetClock([] { return caseNow(); });
    }
    void TearDown() override { timedate::SetClock(previousClock_); }

    // A rig on an empty database; the one before it goes first.
    DoorCardRig &makeRig(const std::string &type, const std::string &ini = {}) {
        endRig();
        if (GetParam() == Engine::sql)
            emptySqlDatabase();
        rig_ = std::make_unique<DoorCardRig>(GetParam(), type, ini);
        return *rig_;
    }
    void endRig() {
        rig_.reset();
        if (GetParam() == Engine::sql) {
            pxSqlConnections() = pxConnections{};
            UsingSql = false;
        }
    }
    ~DoorCards() override { endRig(); }

    std::unique_ptr<DoorCardRig> rig_;
    timedate::Clock previousClock_;
};

struct Case {
    const char *name;
    const char *type;
    std::function<void(DoorCardRig &)> setUp;
    std::vector<std::string> lines;
    std::vector<std::string> rowsAfter;
};

TEST_P(DoorCards, EachPendingRowSendsItsCardsZonesAndIsRewritten) {
    const std::time_t now = caseNow();
    const std::string yesterday = dateText(now - 86400), today = dateText(now);
    const std::vector<Case> cases = {
        {"F row, group G at zone A", "4420e",
         [](DoorCardRig &r) {
             r.card(kCard);
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234:A"},
         {"I 1234 1"}},
        {"master card", "4420e",
         [](DoorCardRig &r) {
             r.card(kCard, {.master = "Y"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234:S"},
         {"I 1234 1"}},
        {"card that overrides anti-passback", "4420e",
         [](DoorCardRig &r) {
             r.card(kCard, {.overrides = "Y"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-P1234:A"},
         {"I 1234 1"}},
        {"4420, A row, zones A and B", "4420",
         [](DoorCardRig &r) {
             r.card(kCard);
             r.grant(kCard, "G");
             r.grant(kCard, "G2");
             r.zone("Eve", "B");
             r.pending("A", kCard);
         },
         {"U 07-1234;", "U 07-1234;A", "U 07-1234;B"},
         {"I 1234 3"}},
        {"4420k limited-use card", "4420k",
         [](DoorCardRig &r) {
             pxAPM4420kRecord model;
             model.SetText("Name", DoorCardRig::kApm);
             model.SetText("Network", "North");
             model.SetText("Limited Use Enabled", "Y");
             ASSERT_TRUE(pxAPM4420k().Insert(model));
             r.card(kCard, {.start = "01/01/24", .end = "12/31/24"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234:A;L:01/01/24-12/31/24"},
         {"I 1234 1"}},
        {"D row, card still zoned B through a card group", "4420e",
         [](DoorCardRig &r) {
             r.card(kCard);
             r.grantThroughCardGroup(kCard, "G2");
             r.zone("Eve", "B");
             r.pending("D", kCard);
         },
         {"U 07-1234;", "U 07-1234:B"},
         {"I 1234 2"}},
        {"F row, End Date yesterday", "4420e",
         [&](DoorCardRig &r) {
             r.card(kCard, {.start = "01/01/20", .end = yesterday});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234;"},
         {"I 1234 -1"}},
        // Valid through the whole of its last day, not until its first second.
        {"F row, End Date today", "4420e",
         [&](DoorCardRig &r) {
             r.card(kCard, {.start = "01/01/20", .end = today});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234:A"},
         {"I 1234 1"}},
        // A two-digit year is read in the window around this year, not as 19xx from 37 on.
        {"F row, End Date in 2040", "4420e",
         [](DoorCardRig &r) {
             r.card(kCard, {.start = "01/01/20", .end = "12/31/40"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234:A"},
         {"I 1234 1"}},
        {"F row, End Date in 1999", "4420e",
         [](DoorCardRig &r) {
             r.card(kCard, {.start = "01/01/95", .end = "12/31/99"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234;"},
         {"I 1234 -1"}},
        {"dates valid today although Status E", "4420e",
         [&](DoorCardRig &r) {
             r.card(kCard, {.status = "E", .start = today, .end = today});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234:A"},
         {"I 1234 1"}},
        // Cards of the same groups share their zones; each list of groups has its own.
        {"four cards of three lists of groups", "4420e",
         [](DoorCardRig &r) {
             r.zone("Eve", "B");
             const std::vector<std::pair<std::string, std::vector<std::string>>> cards = {
                 {"1001", {"G"}}, {"1002", {"G", "G2"}}, {"1003", {"G2"}}, {"1004", {"G"}}};
             for (const auto &[number, groups] : cards) {
                 r.card(number);
                 for (const std::string &group : groups)
                     r.grant(number, group);
                 r.pending("F", number);
             }
         },
         {"U 07-1001:A", "U 07-1002:AB", "U 07-1003:B", "U 07-1004:A"},
         {"I 1001 1", "I 1002 3", "I 1003 2", "I 1004 1"}},
        {"F row, Status L", "4420e",
         [](DoorCardRig &r) {
             r.card(kCard, {.status = "L"});
             r.grant(kCard, "G");
             r.pending("F", kCard);
         },
         {"U 07-1234;"},
         {}},
        {"F row, card not in table card", "4420e", [](DoorCardRig &r) { r.pending("F", kCard); }, {}, {}},
        {"F row, schedule without an interval at this door", "4420e",
         [](DoorCardRig &r) {
             r.card(kCard);
             r.grant(kCard, "Late");
             r.pending("F", kCard);
         },
         {},
         {}},
        // Zones I-K are no card zones (the mask would store them as L-N): neither sent nor counted.
        {"interval at zone J beside zone A", "4420e",
         [](DoorCardRig &r) {
             r.card(kCard);
             r.grant(kCard, "G");
             r.grant(kCard, "G2");
             r.zone("Eve", "J");
             r.pending("F", kCard);
         },
         {"U 07-1234:A"},
         {"I 1234 1"}},
        {"4410 card, zone L on bit 8", "4410",
         [](DoorCardRig &r) {
             r.card(kCard);
             r.grant(kCard, "G2");
             r.zone("Eve", "L");
             r.pending("F", kCard);
         },
         {"U 07-1234;L"},
         {"I 1234 256"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DoorCardRig &rig = makeRig(c.type);
        c.setUp(rig);
        if (::testing::Test::HasFatalFailure())
            return;
        rig.start();
        ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); })) << c.name;
        EXPECT_EQ(rig.cardLines(), c.lines) << c.name;
        EXPECT_EQ(DoorCardRig::rows(), c.rowsAfter) << c.name;
        EXPECT_EQ(rig.net->downloadsRunning(), 0) << c.name;
        // The next pass after the last row empties the status text.
        EXPECT_TRUE(rig.runUntil([&] { return rig.services.progressText.empty(); }, 10)) << c.name;
    }
}

TEST_P(DoorCards, ThePanelKeepsTheCardsItWasSent) {
    DoorCardRig &rig = makeRig("4420e");
    rig.zone("Eve", "B");
    for (const char *number : {"11", "12", "13"}) {
        rig.card(number);
        rig.grant(number, "G");
        rig.pending("F", number);
    }
    rig.grant("12", "G2");
    rig.card("14", {.status = "S"});
    rig.pending("D", "14");
    rig.start();
    ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); }));
    rig.cardLines();
    const auto &cards = rig.panel().cards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards.at("11").letters, "A");
    EXPECT_EQ(cards.at("12").letters, "AB");
    EXPECT_EQ(DoorCardRig::rows(), (std::vector<std::string>{"I 11 1", "I 12 3", "I 13 1"}));
}

// One, two and three doors loading on the network: 4, 5 and 1 rows a pass.
TEST_P(DoorCards, ABatchIsFourRowsAloneFiveWithTwoDoorsAndOneWithMore) {
    DoorCardRig &rig = makeRig("4420e");
    for (int i = 0; i < 30; ++i) {
        const std::string number = std::to_string(100 + i);
        rig.card(number);
        rig.grant(number, "G");
        rig.pending("F", number);
    }
    // Loading starts with the door; passes run only when the test calls them.
    rig.start();
    IOAccessPoint &door = rig.door();
    auto pendingRows = [] {
        int count = 0;
        for (const std::string &row : DoorCardRig::rows())
            count += row[0] == 'F';
        return count;
    };
    door.KeepCardRows();
    const int before = pendingRows();
    ASSERT_EQ(rig.net->downloadsRunning(), 1);
    // Passes back to back share their commits: each pass's rows are kept before they are counted.
    door.LoadCardsStep();
    door.KeepCardRows();
    const int alone = before - pendingRows();
    rig.net->BeginDownload();
    door.LoadCardsStep();
    door.KeepCardRows();
    const int ofTwo = before - alone - pendingRows();
    rig.net->BeginDownload();
    door.LoadCardsStep();
    door.KeepCardRows();
    const int ofThree = before - alone - ofTwo - pendingRows();
    EXPECT_EQ(std::vector<int>({alone, ofTwo, ofThree}), std::vector<int>({4, 5, 1}))
        << "rows before: " << before;
}

// While the line is busy, the APM's link is dropped, or the network is connecting, a pass loads
// nothing and empties the status text.
TEST_P(DoorCards, ABusyLineOrADroppedLinkHoldsLoadingBack) {
    DoorCardRig &rig = makeRig("4420e");
    for (int i = 0; i < 12; ++i) {
        const std::string number = std::to_string(200 + i);
        rig.card(number);
        rig.grant(number, "G");
        rig.pending("F", number);
    }
    rig.start();
    IOAccessPoint &door = rig.door();
    ASSERT_FALSE(door.cardsLoaded());
    door.KeepCardRows(); // the start's pass; a busy line keeps what waits, and loads nothing
    const auto before = DoorCardRig::rows();
    rig.services.progressText = "Loading Cards";
    for (int i = 0; i < 301; ++i)
        rig.apm().SendRaw("B" + std::to_string(i));
    ASSERT_GT(rig.net->WaitingPackets(), 300u);
    door.CheckSchedule();
    EXPECT_EQ(rig.services.progressText, "");
    EXPECT_EQ(DoorCardRig::rows(), before) << "301 waiting packets";
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->WaitingPackets() < 10; }, 4000));
    const auto drained = DoorCardRig::rows();

    rig.apm().setDisconnecting(true);
    rig.services.progressText = "Loading Cards";
    door.CheckSchedule();
    EXPECT_EQ(rig.services.progressText, "");
    EXPECT_EQ(DoorCardRig::rows(), drained) << "link dropped";

    rig.apm().setDisconnecting(false);
    if (!door.cardsLoaded()) {
        door.CheckSchedule();
        EXPECT_EQ(rig.services.progressText, "Loading Cards");
        EXPECT_NE(DoorCardRig::rows(), drained);
    }
}

TEST_P(DoorCards, TheQuitFlagEndsLoadingAtOnce) {
    DoorCardRig &rig = makeRig("4420e");
    for (int i = 0; i < 12; ++i) {
        const std::string number = std::to_string(300 + i);
        rig.card(number);
        rig.grant(number, "G");
        rig.pending("F", number);
    }
    rig.start();
    IOAccessPoint &door = rig.door();
    ASSERT_FALSE(door.cardsLoaded());
    rig.services.closing = true;
    door.LoadCardsStep();
    rig.services.closing = false;
    EXPECT_TRUE(door.cardsLoaded());
    EXPECT_TRUE(door.loaded());
    EXPECT_EQ(rig.net->downloadsRunning(), 0);
}

TEST_P(DoorCards, AddcardMakesTheLoadedRowAnAddedOneAndLoadsItAgainCountedOnce) {
    DoorCardRig &rig = makeRig("4420e");
    rig.card(kCard);
    rig.grant(kCard, "G");
    rig.pending("F", kCard);
    rig.start();
    ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); }));
    ASSERT_EQ(DoorCardRig::rows(), std::vector<std::string>{"I 1234 1"});
    ASSERT_EQ(rig.net->downloadsRunning(), 0);
    IOAccessPoint &door = rig.door();
    const NMessage addcard(PCMD_ADDCARD, kCard, 0, 0, 1);
    door.HandleCommand(door.path(), addcard);
    door.HandleCommand(door.path(), addcard);
    EXPECT_EQ(DoorCardRig::rows(), std::vector<std::string>{"A 1234 0"});
    EXPECT_EQ(rig.net->downloadsRunning(), 1);
    EXPECT_FALSE(door.cardsLoaded());
    const std::size_t before = rig.cardLines().size();
    ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); }));
    EXPECT_EQ(rig.cardLines().size(), before + 1);
    EXPECT_EQ(DoorCardRig::rows(), std::vector<std::string>{"I 1234 1"});
    EXPECT_EQ(rig.net->downloadsRunning(), 0);
}

// A door loading a card again after its rights changed works from the rights as they are then,
// not from those read for its earlier load (on the SQL server, rows read once are shared while
// the server's rows they came from stay the same): a change in each of the tables they come from.
TEST_P(DoorCards, ACardLoadedAgainAfterItsRightsChangedGetsTheNewOnes) {
    struct Change {
        const char *name;
        std::function<void(DoorCardRig &)> make;
        const char *line;
        const char *row;
    };
    const std::vector<Change> changes = {
        {"its card row: made a master card",
         [](DoorCardRig &) {
             pxCardRecord row;
             row.SetText("Number", kCard);
             ASSERT_TRUE(pxCard().Find(row));
             row.SetText("Master", "Y");
             ASSERT_TRUE(pxCard().Update(row));
         },
         "U 07-1234:S", "I 1234 1"},
        {"a group given directly", [](DoorCardRig &r) { r.grant(kCard, "G2"); }, "U 07-1234:BA", "I 1234 3"}, // direct groups first
        {"a second card group", [](DoorCardRig &r) {
             pxCardGroupsRecord member;
             member.SetText("Name", "Evening Staff");
             member.SetText("Number", kCard);
             ASSERT_TRUE(r.cardGroups.Insert(member));
         },
         "U 07-1234:BA", "I 1234 3"}, // its card groups in key order: "Evening Staff" first
        {"a group holding its card group", [](DoorCardRig &r) {
             pxAGCGRecord link;
             link.SetText("AGName", "G2");
             link.SetText("CGName", "Night Staff");
             ASSERT_TRUE(r.links.Insert(link));
         },
         "U 07-1234:AB", "I 1234 3"},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        DoorCardRig &rig = makeRig("4420e");
        rig.zone("Eve", "B");
        rig.card(kCard);
        rig.grantThroughCardGroup(kCard, "G");
        pxAGCGRecord evening;
        evening.SetText("AGName", "G2");
        evening.SetText("CGName", "Evening Staff");
        ASSERT_TRUE(rig.links.Insert(evening));
        rig.pending("F", kCard);
        rig.start();
        ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); }));
        ASSERT_EQ(DoorCardRig::rows(), std::vector<std::string>{"I 1234 1"});
        change.make(rig);
        IOAccessPoint &door = rig.door();
        door.HandleCommand(door.path(), NMessage(PCMD_ADDCARD, kCard, 0, 0, 1));
        ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); }));
        EXPECT_EQ(rig.cardLines().back(), change.line);
        EXPECT_EQ(DoorCardRig::rows(), std::vector<std::string>{change.row});
    }
}

TEST_P(DoorCards, LoadIntervalsSendsEachZoneWithItsHolidayParts) {
    DoorCardRig &rig = makeRig("4420e");
    rig.zone("Work", "C");
    rig.start();
    const auto lines = rig.linesOf([&] { rig.door().LoadIntervals(); });
    for (const char *line : {"Z 07-C;08:00-17:00,1,2,3,4,5", "Z 07-C;09:00-12:00,H1", "Z 07-C;10:00-11:00,H2"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << " in " << joined(lines);
    EXPECT_EQ(rig.door().accessScheduleCount(), 3u);
    EXPECT_EQ(rig.door().accessIntervalCount(), 2u);
}

// The file beside the door's card table that notes rows rewritten before the panel answered.
std::filesystem::path unsentFile() {
    std::string path = paths::hostPath(pxDoorCard(kHash).FullPath());
    return path.substr(0, path.size() - 3) + ".unsent";
}

// Mended: a pass marks its rows loaded before their lines leave; a server stopped in between
// left cards marked loaded that the panel never had. Until the panel has answered a row's
// lines the row is noted beside the table, and the door's next start turns it back to pending,
// unless the table has moved on since (the card asked off the door meanwhile).
TEST_P(DoorCards, RowsMarkedBeforeThePanelAnsweredArePendingAgainWhenTheDoorStartsAgain) {
    DoorCardRig &rig = makeRig("4420e");
    rig.start();
    ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); }));
    for (const char *number : {"100", "101", "102", "103", "104", "105"}) {
        rig.card(number);
        rig.grant(number, "G");
        rig.pending("F", number);
    }
    IOAccessPoint &door = rig.door();
    door.HandleCommand(door.path(), NMessage(PCMD_READDCARD, "", 0, 0, 1));
    door.LoadCardsStep(); // four rows marked, their lines still queued
    door.KeepCardRows();
    ASSERT_EQ(DoorCardRig::rows(), (std::vector<std::string>{"F 104 0", "F 105 0", "I 100 1", "I 101 1", "I 102 1",
                                                             "I 103 1"}));
    ASSERT_TRUE(std::filesystem::exists(unsentFile()));
    pxDoorCard table(kHash);
    pxDoorCardRecord loaded, removal;
    loaded.SetText("Flags", "I");
    loaded.SetText("Card", "101");
    removal.SetText("Flags", "D");
    removal.SetText("Card", "101");
    ASSERT_TRUE(table.Replace(loaded, removal)) << "asked off the door since";
    pxCardAGRecord grant;
    grant.SetText("Card", "101");
    grant.SetText("Access Group", "G");
    ASSERT_TRUE(rig.cardAG.Delete(grant));

    // The server stops before the panel had the lines, and starts again.
    ::testing::internal::CaptureStderr();
    rig.net.reset();
    rig.makeNetwork();
    const bool up = rig.startUp();
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(up);
    EXPECT_NE(log.find("3 card rows whose lines the panel may not have had are pending again"), std::string::npos)
        << log;
    ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); }));
    EXPECT_EQ(DoorCardRig::rows(), (std::vector<std::string>{"I 100 1", "I 102 1", "I 103 1", "I 104 1", "I 105 1"}));
    rig.cardLines(); // the last pass's lines are through
    const auto &cards = rig.panel().cards();
    for (const char *number : {"100", "102", "103", "104", "105"})
        EXPECT_EQ(cards.count(number), 1u) << number;
    EXPECT_EQ(cards.count("101"), 0u) << "asked off the door";
    EXPECT_TRUE(rig.runUntil([] { return !std::filesystem::exists(unsentFile()); }, 10))
        << "every line answered: nothing left noted";
}

// Passes back to back share one commit, so a pass's rewrites may wait. What they were worked
// from is checked when they are kept: a row another program changed meanwhile is left as it
// wrote it, and when a card's rights changed (a card program marking a pending row again
// leaves it as it is) the waiting rows are worked again, with the rights as they are now.
TEST_P(DoorCards, WaitingRewritesKeepOnlyWhatStillStands) {
    DoorCardRig &rig = makeRig("4420e");
    rig.zone("Eve", "B");
    for (int i = 0; i < 12; ++i) {
        const std::string number = std::to_string(100 + i);
        rig.card(number);
        rig.grant(number, "G");
        rig.pending("F", number);
    }
    rig.start();
    IOAccessPoint &door = rig.door();
    door.KeepCardRows();
    std::vector<std::string> next;
    for (const std::string &row : DoorCardRig::rows())
        if (row[0] == 'F')
            next.push_back(row.substr(2, 3));
    ASSERT_GE(next.size(), 8u);
    auto rowOf = [](const std::string &card) {
        for (const std::string &row : DoorCardRig::rows())
            if (row.substr(2, 3) == card)
                return row;
        return std::string("none");
    };

    door.LoadCardsStep(); // next[0..3] worked, their rewrites waiting
    if (rowOf(next[0])[0] == 'I')
        GTEST_SKIP() << "this program has looked at more table files than the engine keeps open to "
                        "tell their versions: every pass keeps its own rows";
    pxDoorCardRecord gone;
    gone.SetText("Flags", "F");
    gone.SetText("Card", next[3]);
    ASSERT_TRUE(pxDoorCard(kHash).Delete(gone)) << "another program takes the card off the door";
    door.KeepCardRows();
    EXPECT_EQ(rowOf(next[0]), "I " + next[0] + " 1");
    EXPECT_EQ(rowOf(next[2]), "I " + next[2] + " 1");
    EXPECT_EQ(rowOf(next[3]), "none") << "the other program's change stands";

    door.LoadCardsStep(); // next[4..7] worked
    rig.grant(next[5], "G2");
    pxCardRecord barred;
    barred.SetText("Number", next[6]);
    ASSERT_TRUE(pxCard().Find(barred));
    barred.SetText("Status", "L");
    ASSERT_TRUE(pxCard().Update(barred)) << "the card program bars a card worked as valid";
    door.KeepCardRows();
    EXPECT_EQ(rowOf(next[5]), "F " + next[5] + " 0") << "worked with rights no longer standing";
    ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); }));
    EXPECT_EQ(rowOf(next[4]), "I " + next[4] + " 1");
    EXPECT_EQ(rowOf(next[5]), "I " + next[5] + " 3") << "sent again with its new zone";
    EXPECT_EQ(rowOf(next[6]), "none") << "worked again from its new row: taken off the panel";
}

// Makes every insert of a loaded ("I") row into the door's card table fail, as a full disk
// would, until the returned function lifts it.
std::function<void()> refuseLoadedRows(Engine engine) { return RefuseLoadedRows(engine == Engine::sql, kHash); }

// Mended: the pending row and its loaded form change in one transaction, so a failed write
// leaves the row pending (a loaded card with no row could never be removed).
TEST_P(DoorCards, ARowWhoseLoadedFormCannotBeWrittenStaysPending) {
    DoorCardRig &rig = makeRig("4420e");
    rig.card(kCard);
    rig.grant(kCard, "G");
    rig.start();
    ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); }));
    IOAccessPoint &door = rig.door();
    rig.pending("F", kCard);
    const auto lift = refuseLoadedRows(GetParam());
    const NMessage reload(PCMD_READDCARD, "", 0, 0, 1);
    ::testing::internal::CaptureStderr();
    door.HandleCommand(door.path(), reload);
    const bool ended = rig.runUntil([&] { return rig.loaded(); }, 20);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended) << "the row is set aside until loading starts again";
    EXPECT_EQ(DoorCardRig::rows(), std::vector<std::string>{"F 1234 0"});
    EXPECT_NE(log.find("not marked loaded"), std::string::npos) << log;
    EXPECT_EQ(rig.net->downloadsRunning(), 0);
    lift();
    door.HandleCommand(door.path(), reload);
    ASSERT_TRUE(rig.runUntil([&] { return rig.loaded(); }, 20));
    EXPECT_EQ(DoorCardRig::rows(), std::vector<std::string>{"I 1234 1"});
}

// Mended: a zone letter that is no card zone is logged once for the door, not per card.
TEST_P(DoorCards, AZoneThatIsNoCardZoneIsLoggedOncePerDoor) {
    DoorCardRig &rig = makeRig("4420e");
    rig.zone("Eve", "J");
    for (const char *number : {"41", "42"}) {
        rig.card(number);
        rig.grant(number, "G2");
        rig.pending("F", number);
    }
    ::testing::internal::CaptureStderr();
    rig.start();
    rig.runUntil([&] { return rig.loaded(); });
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::size_t count = 0;
    for (std::size_t at = log.find("is no card zone"); at != std::string::npos; at = log.find("is no card zone", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << log;
    EXPECT_EQ(rig.cardLines(), std::vector<std::string>{});
    EXPECT_EQ(DoorCardRig::rows(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Engines, DoorCards, ::testing::Values(Engine::tables, Engine::sql), engineName);

} // namespace
} // namespace orvessa::test
