// The door-card bookkeeping without its dialog: each kind of update on real tables (table
// files and the SQL server), what it reports, what it queues.
#include "tests/dbshell/door_cards/door_card_fixture.h"
#include "tests/ioserver/points/card_table_faults.h"
#include "tests/support/refused_table.h"

#include "platform/dbengine/dbengine.h"

#include <thread>

using namespace shelltest;
using orvessa::DoorCardWork;

namespace {

// The panel of the access fixture: doors D1 ("101", address 20) and D2 ("102", 21), floor
// groups F1 ("201") and F2 ("202").
class DoorCardWorkTest : public DoorCardTest {
protected:
    void SetUp() override {
        DoorCardTest::SetUp();
        if (IsSkipped())
            return;
        addApm("4420e", "Y");
        addDoors();
        addFloorGroup("F1", "201");
        addFloorGroup("F2", "202");
    }
    template <class Table>
    static std::size_t rowsWhere(int field, const char *text) {
        StringList values;
        Table().FieldListWhere(values, field, field, text);
        return values.GetItemsInContainer();
    }
    // Card 1000 added at (or marked off) the door of the hash, alone or as a step of a run.
    void addOrMarkCard1000(const std::string &hash, bool add, bool inARun) {
        DoorCardWork work(progress);
        if (inARun)
            work.UpdateDoorCards(listOf({"1000"}), listOf({hash}), 0, add);
        else if (add)
            work.AddDoorCard("1000", hash.c_str());
        else
            work.MarkDoorCard("1000", hash.c_str());
    }
};

} // namespace

TEST_P(DoorCardWorkTest, OneDoorsRows) {
    struct Case {
        const char *name, *before;
        bool add;
        const char *after;
    };
    const Case cases[] = {
        {"I marked", "I:1000/5", false, "D:1000/5"},
        {"F marked", "F:1000/3", false, "D:1000/3"},
        {"none marked", "", false, ""},
        {"another card's row marked", "I:2000/1", false, "I:2000/1"},
        {"D added", "D:1000/4", true, "F:1000/0"},
        {"D and I added", "D:1000/4 I:1000/6", true, "D:1000/4 F:1000/0"},
        {"none added", "", true, "F:1000/0"},
    };
    // Each case alone, and as a step of an access group's run (which reads the door's rows once).
    int door = 500;
    for (const Case &c : cases)
        for (bool inARun : {false, true}) {
            const std::string hash = std::to_string(++door);
            setDoorRows(door, c.before);
            addOrMarkCard1000(hash, c.add, inARun);
            EXPECT_EQ(doorRows(door), c.after) << c.name << (inARun ? " in a run" : "");
        }
}

// A card to load carries intervals 0, not those of the row an earlier step of the run found.
TEST_P(DoorCardWorkTest, AnAddedCardCarriesNoIntervals) {
    setDoorRows(501, "I:2000/9");
    {
        DoorCardWork work(progress);
        work.MarkDoorCard("2000", "501");
        work.AddDoorCard("1000", "502");
    }
    EXPECT_EQ(doorRows(501), "D:2000/9");
    EXPECT_EQ(doorRows(502), "F:1000/0");
}

TEST_P(DoorCardWorkTest, AccessGroupCardsOnItsDoors) {
    const StringList cards = listOf({"1", "2", "3", "4"}), doors = listOf({"101", "102", "201"});
    {
        DoorCardWork work(progress);
        work.UpdateDoorCards(cards, doors, 0, true);
    }
    std::vector<std::string> counts, steps;
    for (const std::string &call : progress.calls)
        (call.rfind("count", 0) == 0 ? counts : steps).push_back(call);
    EXPECT_EQ(counts, (std::vector<std::string>{"count ADDING CARDS\n\nDoor 1 of 3", "count ADDING CARDS\n\nDoor 2 of 3",
                                                "count ADDING CARDS\n\nDoor 3 of 3"}));
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[3], "progress 4/12");
    EXPECT_EQ(steps[11], "progress 12/12");
    EXPECT_GE(progress.pumps, 1);
    for (int door : {101, 102, 201})
        EXPECT_EQ(doorRows(door), "F:1/0 F:2/0 F:3/0 F:4/0") << door;
    EXPECT_EQ(queue->PathCount(), 0u) << "opcode 0 queues nothing";

    progress.calls.clear();
    {
        DoorCardWork work(progress);
        work.UpdateDoorCards(listOf({"2", "3"}), doors, orvessa::kReadDoorCardOpcode, false);
    }
    EXPECT_EQ(progress.calls.front(), "count REMOVING CARDS\n\nDoor 1 of 3");
    EXPECT_EQ(doorRows(102), "D:2/0 D:3/0 F:1/0 F:4/0");
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@P@D1", "readdcard N@P@D2", "readdcard N@P"}));
}

TEST_P(DoorCardWorkTest, OneCardByItsStatus) {
    struct Case {
        const char *card, *status; // no status: no card row
        const char *before, *after;
    };
    const Case cases[] = {
        {"1", "A", "D:1/1", "F:1/0"}, {"2", "I", "D:2/1", "F:2/0"}, {"3", "E", "I:3/2", "D:3/2"},
        {"4", "L", "F:4/2", "D:4/2"}, {"5", "S", "I:5/2", "D:5/2"}, {"6", "X", "I:6/2", "I:6/2"},
        {"7", nullptr, "I:7/2", "D:7/2"},
    };
    std::vector<std::string> cards;
    for (const Case &c : cases)
        cards.push_back(c.card);
    addGroupOnDoors("G", 1, {"101", "102"}, cards);
    for (const Case &c : cases) {
        if (c.status)
            addCard(c.card, c.status);
        setDoorRows(101, c.before);
        setDoorRows(102, c.before);
        pxCardRecord card;
        card.SetText("Number", c.card);
        {
            DoorCardWork work(progress);
            work.UpdateForCards(card, orvessa::kReadDoorCardOpcode);
        }
        EXPECT_EQ(doorRows(101, c.card), c.after) << "status " << (c.status ? c.status : "(no card row)");
        EXPECT_EQ(doorRows(102, c.card), c.after) << "status " << (c.status ? c.status : "(no card row)");
        EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@P@D1", "readdcard N@P@D2"})) << c.card;
    }
}

// Kind 0: the cards loaded in the APM's doors and floor groups are to be loaded again; only
// the first door of a single-door APM counts.
TEST_P(DoorCardWorkTest, ApmReinitialised) {
    addApm("4420", "N", "Q");
    addPointAt("Q1", "Access", 20, "301", "", "Q");
    addPointAt("Q2", "Access", 21, "302", "", "Q");
    for (int door : {101, 102, 201, 202, 301, 302})
        setDoorRows(door, "D:1 I:2 I:3");
    pxAPMRecord dual, single;
    dual.SetText("Name", kApm);
    dual.SetText("Network", kNet);
    dual.SetText("Dual Door", "Y");
    single.SetText("Name", "Q");
    single.SetText("Network", kNet);
    single.SetText("Dual Door", "N");
    {
        DoorCardWork work(progress);
        work.UpdateForApm(dual, 0);
    }
    for (int door : {101, 102, 201, 202})
        EXPECT_EQ(doorRows(door), "D:1/0 F:2/0 F:3/0") << door;
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@P@D1", "readdcard N@P@D2", "readdcard N@P"}))
        << "both floor groups are the APM's path, queued once";
    {
        DoorCardWork work(progress);
        work.UpdateForApm(single, 1);
    }
    EXPECT_EQ(doorRows(301), "D:1/0 D:2/0 D:3/0");
    EXPECT_EQ(doorRows(302), "D:1/0 I:2/0 I:3/0");
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@Q@Q1"}));
}

// Kind 8, mode 1: a card that has a "D" row beside its "I" row keeps the "D" row.
TEST_P(DoorCardWorkTest, DoorSaved) {
    setDoorRows(101, "D:1/3 I:1/4 I:2/5");
    pxPointRecord door;
    door.SetText("Hash Number", "101");
    {
        DoorCardWork work(progress);
        work.UpdateForDoor(door, 1);
    }
    EXPECT_EQ(doorRows(101), "D:1/3 D:2/5");
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@P@D1"}));
}

// Kinds 8 and 0: a door whose table refuses the change of its loaded rows keeps them, and the
// run knows it did not write them (its callers tell the operator).
TEST_P(DoorCardWorkTest, AFlagChangeTheDoorRefusesIsKnownToTheRun) {
    pxPointRecord door;
    door.SetText("Hash Number", "101");
    pxAPMRecord apm;
    apm.SetText("Name", kApm);
    apm.SetText("Network", kNet);
    apm.SetText("Dual Door", "Y");
    struct Case {
        const char *name;
        std::function<void(DoorCardWork &)> run;
    } cases[] = {
        {"a door saved", [&](DoorCardWork &work) { work.UpdateForDoor(door, 1); }},
        {"its APM reinitialised", [&](DoorCardWork &work) { work.UpdateForApm(apm, 0); }},
    };
    setDoorRows(101, "I:1/4");
    for (const Case &c : cases) {
        bool written = true;
        {
            orvessa::test::RefusedTable refused{pxDoorCard(101)};
            ASSERT_TRUE(refused.refuses()) << c.name;
            DoorCardWork work(progress);
            c.run(work);
            written = work.AllWritten();
        }
        EXPECT_FALSE(written) << c.name;
        EXPECT_EQ(doorRows(101), "I:1/4") << c.name;
    }
}

// Kind 4: cards that left card group CG (of access group G1, doors 101 and 102) keep the doors
// another access group of theirs reaches; a card missing from the card table keeps none.
TEST_P(DoorCardWorkTest, CardsLeaveACardGroup) {
    addGroupOnDoors("G1", 1, {"101", "102"}, {}, {"CG"});
    addGroupOnDoors("G2", 2, {"102", "201"}, {"1000", "1002"});
    for (const char *card : {"1000", "1001"})
        addCard(card);
    for (int door : {101, 102, 201})
        setDoorRows(door, "I:1000 I:1001 I:1002");
    {
        DoorCardWork work(progress);
        work.UpdateForCardGroup(listOf({"1000", "1001", "1002"}), "CG", orvessa::kReadDoorCardOpcode, false);
    }
    EXPECT_EQ(doorRows(101), "D:1000/0 D:1001/0 D:1002/0");
    EXPECT_EQ(doorRows(102), "D:1001/0 D:1002/0 I:1000/0") << "1000 is still in G2";
    EXPECT_EQ(doorRows(201), "I:1000/0 I:1001/0 I:1002/0") << "not a door of the card group";
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"meter text 0", "meter hidden",
                                                        "count \n\nRemoving Card 1 of 3",
                                                        "count \n\nRemoving Card 2 of 3",
                                                        "count \n\nRemoving Card 3 of 3"}));
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@P@D1", "readdcard N@P@D2"}));

    progress.calls.clear();
    {
        DoorCardWork work(progress);
        work.UpdateForCardGroup(listOf({"1001"}), "CG", orvessa::kReadDoorCardOpcode, true);
    }
    EXPECT_EQ(doorRows(101), "D:1000/0 D:1002/0 F:1001/0");
    EXPECT_EQ(doorRows(102), "D:1002/0 F:1001/0 I:1000/0");
    {
        DoorCardWork work(progress);
        work.UpdateForCardGroup(listOf({"1001"}), "unknown", orvessa::kReadDoorCardOpcode, false);
    }
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@P@D1", "readdcard N@P@D2"}))
        << "a card group of no access group changes nothing";
}

// Card 5000 is the only card of G17 (door 101) and, through card groups CGa and CGb, reaches
// G3 (door 102).
TEST_P(DoorCardWorkTest, CardDeleted) {
    addGroupOnDoors("G17", 17, {"101"}, {"5000"});
    addGroupOnDoors("G3", 3, {"102"}, {"4000"}, {"CGa"});
    addGroupOnDoors("G4", 4, {"201"}, {"4000", "5000"});
    addCardGroupMember("CGa", "5000");
    addCardGroupMember("CGb", "5000");
    addCardGroupMember("CGa", "4000");
    addDirectMember("5000", "G17");
    addDirectMember("5000", "G4");
    addDirectMember("4000", "G4");
    setDoorRows(101, "I:5000/1");
    setDoorRows(102, "F:5000/2 I:4000/3");
    setDoorRows(201, "I:5000/4");
    {
        DoorCardWork work(progress);
        work.DeleteCard("5000");
    }
    EXPECT_EQ(doorRows(101), "D:5000/1");
    EXPECT_EQ(doorRows(102), "D:5000/2 I:4000/3");
    EXPECT_EQ(doorRows(201), "D:5000/4");
    EXPECT_EQ(agHashOf("G17"), "-17") << "its card table is empty now";
    EXPECT_EQ(agHashOf("G4"), "4") << "it keeps card 4000";
    EXPECT_EQ(pxAGCard(17).RecordCount(), 0);
    EXPECT_EQ(pxAGCard(4).RecordCount(), 1);
    EXPECT_EQ(rowsWhere<pxCardAG>(pxCardAGRecord::Index("Card"), "5000"), 0u);
    EXPECT_EQ(rowsWhere<pxCardAG>(pxCardAGRecord::Index("Card"), "4000"), 1u);
    EXPECT_EQ(rowsWhere<pxCardGroups>(pxCardGroupsRecord::Index("Number"), "5000"), 0u);
    EXPECT_EQ(rowsWhere<pxCardGroups>(pxCardGroupsRecord::Index("Number"), "4000"), 1u);
    EXPECT_EQ(queuedCommands(),
              (std::vector<std::string>{"readdcard N@P@D1", "readdcard N@P", "readdcard N@P@D2"}));
    EXPECT_TRUE(progress.calls.empty()) << "a deletion shows only the dialog's own text";

    // G17 has no cards now: a later card of a card group of G17's is not given its door.
    pxAGCardRecord stale;
    stale.SetText("Card", "6000");
    ASSERT_TRUE(pxAGCard(17).Insert(stale));
    SortedStringSet groups;
    DoorCardWork lookup(progress);
    EXPECT_EQ(lookup.AccessGroupsOf(groups, "6000", nullptr), 0) << "a negative AGHash is skipped";
}

// A group with no cards (AGHash below 0) loses a stale row of the card too, so a later card of
// that number does not get the group's doors; its sign stays as the group's editor set it.
TEST_P(DoorCardWorkTest, ADeletedCardLeavesAGroupWithNoCards) {
    addAccessGroup("G9", 9, {"5000", "5001"});
    {
        pxAccessGroupRecord row;
        row.SetText("Name", "G9");
        ASSERT_TRUE(pxAccessGroup().Modify(row, [](pxRecord &r) {
            static_cast<pxAccessGroupRecord &>(r).SetText("AGHash", "-9");
            return true;
        }));
    }
    {
        DoorCardWork work(progress);
        work.DeleteCard("5000");
    }
    StringList left;
    pxAGCard(9).GetFieldValues(left, pxAGCardRecord::Index("Card"));
    ASSERT_EQ(left.GetItemsInContainer(), 1u);
    EXPECT_STREQ(left.begin()->Text(), "5001");
    EXPECT_EQ(agHashOf("G9"), "-9");
}

TEST_P(DoorCardWorkTest, NothingQueuedWhenSendingIsNotAllowed) {
    forbidSending();
    addGroupOnDoors("G17", 17, {"101"}, {"5000"});
    setDoorRows(101, "I:5000/1");
    {
        DoorCardWork work(progress);
        work.DeleteCard("5000");
        work.UpdateDoorCards(listOf({"7"}), listOf({"102"}), orvessa::kReadDoorCardOpcode, true);
    }
    EXPECT_EQ(doorRows(101), "D:5000/1");
    EXPECT_EQ(doorRows(102), "F:7/0");
    EXPECT_EQ(agHashOf("G17"), "-17");
    EXPECT_EQ(queue->PathCount(), 0u);
}

// A door table that refuses new rows (a full disk) keeps each card's row as it was: the new row
// goes in before the one it replaces goes out, alone and as a step of a run.
TEST_P(DoorCardWorkTest, ARefusedNewRowKeepsTheRowItWouldReplace) {
    struct Case {
        const char *name, *before;
        bool add;
    };
    const Case cases[] = {
        {"I marked", "I:1000/5", false},
        {"F marked", "F:1000/3", false},
        {"I added", "I:1000/6", true},
        {"D added", "D:1000/4", true},
    };
    int door = 600;
    for (const Case &c : cases)
        for (bool inARun : {false, true}) {
            const std::string hash = std::to_string(++door);
            setDoorRows(door, c.before);
            const auto lift = orvessa::test::RefuseNewRows(GetParam() == Engine::sql, door, 0);
            addOrMarkCard1000(hash, c.add, inARun);
            lift();
            EXPECT_EQ(doorRows(door), c.before) << c.name << (inARun ? " in a run" : "");
        }
}

TEST_P(DoorCardWorkTest, ACheckedInsertThatFailsIsShown) {
    writeIni("[Database Prefs]\nCheck Database Calls=1\n");
    setDoorRows(12, "F:4711/7");
    {
        DoorCardWork work(progress);
        work.AddDoorCard("4711", "12");
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"Card Update Error: pxDCCard Insert fail: dc00012"}));
    EXPECT_EQ(doorRows(12), "F:4711/7");
}

// While the run lets messages through, the I/O server (here: another table object, as
// another program would write) writes the door table the run is filling without waiting, and
// the run goes on from the rows as the server left them: card 3, loaded by the server
// meanwhile ("F" became "I"), is to be loaded again, not both.
TEST_P(DoorCardWorkTest, TheIOServerWritesWhileTheRunPumps) {
    if (GetParam() == Engine::sql)
        GTEST_SKIP() << "on the SQL server rows, not tables, are locked";
    orvessa::dbengine::setBusyTimeout(std::chrono::milliseconds(200));
    class SlowProgress : public RecordedProgress {
    public:
        void SetProgress(long, long) override { std::this_thread::sleep_for(DoorCardWork::kPumpInterval); }
    } slow;
    setDoorRows(101, "F:3/0");
    int written = 0, refused = 0;
    slow.onPump = [&] {
        pxDoorCard server(101);
        pxDoorCardRecord loaded;
        loaded.SetText("Flags", "I");
        loaded.SetText("Card", std::to_string(9000 + slow.pumps));
        (server.Insert(loaded) ? written : refused)++;
        if (slow.pumps != 2)
            return;
        pxDoorCardRecord toLoad;
        toLoad.SetText("Flags", "F");
        toLoad.SetText("Card", "3");
        loaded.SetText("Card", "3");
        (server.Delete(toLoad) && server.Insert(loaded) ? written : refused)++;
    };
    {
        DoorCardWork work(slow);
        work.UpdateDoorCards(listOf({"1", "2", "3"}), listOf({"101"}), 0, true);
    }
    orvessa::dbengine::setBusyTimeout(std::chrono::milliseconds(10000));
    EXPECT_EQ(slow.pumps, 3);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(doorRows(101), "F:1/0 F:2/0 F:3/0 I:9001/0 I:9002/0 I:9003/0");
}

INSTANTIATE_TEST_SUITE_P(Engines, DoorCardWorkTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
