// Saving an access group: its rows, the door-card rows it adds, adds again or marks, the
// doors it queues, its hash number and sign, the rename, and the writes a table refuses.
#include "card/access/access_group_save.h"
#include "common/pxunit.h"
#include "tests/dbshell/door_cards/door_card_fixture.h"
#include "tests/support/refused_table.h"

#include <sqlite3.h>

using namespace shelltest;

namespace {

// Doors D1 ("1") and D2 ("2") on APM "A", floor group FG ("30001") on the 4420k "K";
// cards 1, 2, 3; card groups CG1 {1, 2} and CG2 {3}; a network in use, so sending is allowed.
class AccessGroupSaveTest : public DoorCardTest {
protected:
    // Cards 1 to 3 and both card groups are set up here once, while the site has its own function,
    // so that tests which run several cases can put the site back after emptyTables.
    void SetUp() override {
        DoorCardTest::SetUp();
        // A skip in the base SetUp returns from that function and not from this one, so it has to
        // be asked for here. Without this return the inserts below would run with no engine to
        // take them.
        if (IsSkipped())
            return;
        ASSERT_TRUE(pxCardGroupName().Create());
        ASSERT_TRUE(pxFloorSchedule().Create());
        addSite();
        for (const char *card : {"1", "2", "3"})
            addCard(card);
        addCardGroup("CG1", "1", {"1", "2"});
        addCardGroup("CG2", "2", {"3"});
    }

    // The panels, doors, floor group and time schedule (what emptyTables takes away).
    static void addSite() {
        // The network is N throughout, so the two doors have the full names N@A@D1 and N@A@D2,
        // which the queue checks look for.
        addApm("4420", "N", "A");
        addPointAt("D1", "Access", 20, "1", "", "A");
        addPointAt("D2", "Access", 21, "2", "", "A");
        addApm("4420k", "N", "K");
        addElevator("8", "K");
        pxPointGroupTypeRecord fg;
        fg.SetText("Name", "FG");
        fg.SetText("Type", "Floor");
        fg.SetText("Hash Number", "30001");
        fg.SetText("Network", kNet);
        fg.SetText("APM", "K");
        fg.SetText("Modified", "N");
        // A failed ASSERT leaves addSite and not its caller: the time schedule would then be
        // missing, and the test would go on to fail at its own checks.
        ASSERT_TRUE(pxPointGroupType().Insert(fg));
        addTimeSchedule("I1-1", "<Always>");
    }
    // Empties one table of a numbered family, such as the door cards of door 1 or the single cards
    // of group 1. The number is part of which table is meant, so a test has to name the numbers it
    // used.
    template <class Table, class Row>
    static void emptyNumbered(int number) {
        Table table(number);
        table.Create();
        std::vector<Row> rows;
        Row row;
        // The same row object receives each record found, so a copy goes into the vector before
        // SelectNext overwrites it.
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            rows.push_back(row);
        table.SelectEnd();
        // Deleting starts after SelectEnd and works from the copies, so no row is removed under an
        // open selection.
        for (Row &each : rows)
            ASSERT_TRUE(table.Delete(each)) << table.TableName();
    }

    static void addCardGroup(const std::string &name, const std::string &hash, const std::vector<std::string> &cards) {
        pxCardGroupNameRecord row;
        row.SetText("Name", name);
        row.SetText("CGHash", hash);
        ASSERT_TRUE(pxCardGroupName().Insert(row));
        for (const std::string &card : cards)
            addCardGroupMember(name, card);
    }
    // A stored group: its schedules ("point:hash[:Floor]"), single cards and card groups.
    static void addGroup(const std::string &name, int number, const std::vector<std::string> &schedules,
                         const std::vector<std::string> &cards = {}, const std::vector<std::string> &cardGroups = {}) {
        // A single card of a group is kept in two places, and the tests read both: pxCardAG by
        // group name (singleRows) and pxAGCard by group number (groupCards). Hence the direct
        // members are added here besides the group itself.
        addAccessGroup(name, number, cards, cardGroups);
        for (const std::string &card : cards)
            addDirectMember(card, name);
        for (const std::string &schedule : schedules) {
            // "FG:30001:Floor" has colons at 2 and 8, so the hash is the 8 - 2 - 1 = 5 characters
            // from 3, "30001". "D1:1" has no second colon: the length then comes from npos and is
            // huge, and substr cuts it at the end of the text, giving "1".
            const auto colon = schedule.find(':'), second = schedule.find(':', colon + 1);
            // A third part of whatever text makes it a floor schedule; its absence makes it a
            // door's.
            addAccessSchedule(name, schedule.substr(0, colon), schedule.substr(colon + 1, second - colon - 1),
                              "<Always>", second == std::string::npos ? "Access" : "Floor");
        }
    }

    // The editor's state for one group, as its dialogs leave it.
    struct Edit {
        // The working schedules. ValidateSchedule and AddSchedule change them, and the saver takes
        // its schedule changes from here.
        AccessGroupEditData data;
        // The member lists hold the group as it is after the edit, the added and removed lists the
        // difference from what was opened. The saver is given both, so each helper below has to
        // keep them in step.
        AccessGroupMembers members;
        std::string name;

        void addCardGroup(const char *cardGroup) {
            members.memberCardGroups.Add(nstring(cardGroup));
            members.addedCardGroups.Add(nstring(cardGroup));
        }
        void removeCardGroup(const char *cardGroup) {
            // The card group has to leave the member list as well as enter the removed list;
            // otherwise the saver would be told that it is removed and still a member.
            members.memberCardGroups.Detach(nstring(cardGroup));
            members.removedCardGroups.Add(nstring(cardGroup));
        }
        void addCard(const char *card) {
            members.memberCards.Add(nstring(card));
            members.addedCards.Add(nstring(card));
        }
        void removeCard(const char *card) {
            members.memberCards.Detach(nstring(card));
            members.removedCards.Add(nstring(card));
        }
        // Goes the way of the dialog: validate first, add after. False means that either step
        // refused; the error text is dropped, so callers assert the result.
        bool addSchedule(const char *point, const char *hash, const char *type = "Access") {
            AccessData access;
            access.SetFirstText(point);
            access.SetSecondText(hash);
            access.SetThirdText(type);
            const AccessScheduleData schedule(access, "<Always>");
            std::string error;
            // Validation also counts the schedule's intervals for the door, and the save stores
            // those counts. Adding without it would leave the door's intervals uncounted.
            if (!data.ValidateSchedule(schedule, error))
                return false;
            return data.AddSchedule(schedule);
        }
        // Looks the schedule up by its hash number, the second text of its access data, so "30001"
        // finds the floor group. False if the group has no such schedule.
        bool removeSchedule(const char *hash) {
            for (const auto &schedule : data.currentSchedules)
                if (std::string(schedule->Access().GetSecondText()) == hash)
                    return data.RemoveSchedule(*schedule);
            return false;
        }
    };
    // Builds the state an editor would start from: schedules by the group's name, card groups from
    // the link rows with that name, single cards by the group's number. It reads the stored
    // tables, so the rows of a case have to be in place before the call.
    static std::unique_ptr<Edit> open(const std::string &name) {
        auto edit = std::make_unique<Edit>();
        edit->name = name;
        edit->data.Load(name.c_str());
        pxAGCG().FieldListWhere(edit->members.memberCardGroups, pxAGCGRecord::Index("CGName"),
                                pxAGCGRecord::Index("AGName"), name.c_str());
        const std::string hash = AccessGroupSave::GetGroupHash(name);
        // A positive hash number means that the group has single cards, kept in the table of that
        // number: "1" reads pxAGCard(1), "-1" reads nothing. A new group has an empty hash, on
        // which std::stol would throw, so the empty test comes first.
        if (!hash.empty() && std::stol(hash) > 0)
            pxAGCard(std::stoi(hash)).GetFieldValues(edit->members.memberCards, 0);
        return edit;
    }
    // Returns the saver's result: the tests below expect 0 for a save that went through and -1 for
    // one that was refused. Without a new name the old one is passed twice, which means no rename.
    static int save(Edit &edit, int mode, const std::string &newName = "") {
        AccessGroupSaveHost host;
        AccessGroupSave saver(edit.data, edit.members, host);
        return saver.SaveChanges(mode, edit.name, newName.empty() ? edit.name : newName);
    }

    // Turns a table into sorted lines of text, so a comparison covers the whole table, extra rows
    // included, and doesn't depend on the order in which an engine returns them.
    template <class Table, class Row>
    static std::vector<std::string> rowsOf(Table &table, Row &row, const std::vector<int> &fields) {
        std::vector<std::string> rows;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row)) {
            std::string text;
            // Fields are joined by one space, and an empty field after the first still gets its
            // space: a link row without CGHash reads "G1 CG1 ", with the space at the end. The
            // expected texts have to carry it.
            for (int field : fields)
                text += std::string(text.empty() ? "" : " ") + pxText(row, field);
            rows.push_back(text);
        }
        table.SelectEnd();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static std::vector<std::string> scheduleRows() {
        pxAccessSchedule table;
        pxAccessScheduleRecord row;
        return rowsOf(table, row, {pxAccessScheduleRecord::Index("Access Group"), pxAccessScheduleRecord::Index("Door"), pxAccessScheduleRecord::Index("Hash Number")});
    }
    // CGHash tells rows apart by origin: the save writes it ("G1 CG1 1"), while addGroup's links
    // leave it empty ("G1 CG1 ").
    static std::vector<std::string> linkRows() {
        pxAGCG table;
        pxAGCGRecord row;
        return rowsOf(table, row, {pxAGCGRecord::Index("AGName"), pxAGCGRecord::Index("CGName"), pxAGCGRecord::Index("CGHash")});
    }
    static std::vector<std::string> singleRows() {
        pxCardAG table;
        pxCardAGRecord row;
        return rowsOf(table, row, {pxCardAGRecord::Index("Card"), pxCardAGRecord::Index("Access Group")});
    }
    // The number is the hash number without its sign.
    static std::vector<std::string> groupCards(int number) {
        pxAGCard table(number);
        pxAGCardRecord row;
        return rowsOf(table, row, {0});
    }
};

// The sign doesn't count when a free number is looked for: with 1 and -2 stored, 1 and 2 are taken
// and 3 is next. The new group has no single cards, so the number is stored negative, as "-3".
TEST_P(AccessGroupSaveTest, NewGroupsGetTheLowestFreeNumber) {
    struct Case {
        const char *name;
        std::vector<int> inUse;
        const char *expected;
    } cases[] = {
        {"first group, saved empty", {}, "-1"},
        {"1 and -2 in use", {1, -2}, "-3"},
        {"only -1 in use", {-1}, "-2"},
    };
    for (const Case &c : cases) {
        // Takes away the G1 that the case before saved, so that each case starts with just its own
        // X groups.
        emptyTables();
        int i = 0;
        for (int number : c.inUse)
            addAccessGroup("X" + std::to_string(++i), number);
        auto edit = open("G1");
        EXPECT_EQ(save(*edit, AccessGroupSave::kNewGroup), 0) << c.name;
        EXPECT_EQ(agHashOf("G1"), c.expected) << c.name;
        EXPECT_TRUE(scheduleRows().empty()) << c.name;
    }
}

// CG1 brings cards 1 and 2 to D1. A door row reads letter, card and interval count, so both new
// rows are "F" with 0. D2 is on the same panel but not in the group: it gets neither rows nor
// commands. Without single cards the number stays negative.
TEST_P(AccessGroupSaveTest, NewGroupWithACardGroupAtADoor) {
    auto edit = open("G1");
    edit->addCardGroup("CG1");
    ASSERT_TRUE(edit->addSchedule("D1", "1"));
    ASSERT_EQ(save(*edit, AccessGroupSave::kNewGroup), 0);
    EXPECT_EQ(doorRows(1), "F:1/0 F:2/0");
    EXPECT_EQ(doorRows(2), "");
    EXPECT_EQ(scheduleRows(), (std::vector<std::string>{"G1 D1 1"}));
    EXPECT_EQ(linkRows(), (std::vector<std::string>{"G1 CG1 1"}));
    EXPECT_EQ(agHashOf("G1"), "-1");
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"addintervals N@A@D1", "readdcard N@A@D1"}));
}

// Each row: the stored groups and door-card rows, the edit of G1, what the doors hold after
// (a card added again is "F" with no intervals: the I/O server works them out afresh).
TEST_P(AccessGroupSaveTest, EditsOfAGroupAndTheDoorCardRowsTheyLeave) {
    struct Case {
        // Printed with a failed check, as the cases share one loop.
        const char *name;
        // Runs before G1 is opened and writes the tables directly, without the saver.
        std::function<void()> stored;
        // Returns nothing, since ASSERT_TRUE can be used just in functions without a return value.
        // A failed one leaves the lambda, and the save after it still runs.
        std::function<void(Edit &)> change;
        // The door or floor group number with the rows expected there, sorted as text, so "D" rows
        // stand before "F" rows.
        std::vector<std::pair<int, std::string>> doors;
        const char *agHash;
    } cases[] = {
        {"CG1 removed from G1; G2 has CG1 at D1",
         [] {
             // Cards 1 and 2 reach D1 through both groups. With G1's link gone G2's is left, so
             // their rows change from "I:1/1" and "I:2/1" to "F" with 0 intervals and are not
             // marked "D".
             addGroup("G1", -1, {"D1:1"}, {}, {"CG1"});
             addGroup("G2", -2, {"D1:1"}, {}, {"CG1"});
             setDoorRows(1, "I:1/1 I:2/1");
         },
         [](Edit &e) { e.removeCardGroup("CG1"); }, {{1, "F:1/0 F:2/0"}}, "-1"},
        {"single card 3 removed from G1; G1's CG2 still at the door",
         [] {
             // Card 3 is a single card of G1 and also the one card of CG2, so it keeps a way to D1
             // and is added again. It was G1's last single card, so the number turns from 1 to -1.
             addGroup("G1", 1, {"D1:1"}, {"3"}, {"CG2"});
             setDoorRows(1, "I:3/1");
         },
         [](Edit &e) { e.removeCard("3"); }, {{1, "F:3/0"}}, "-1"},
        {"G1's only single card 3 removed; no other way to D1",
         [] {
             // The same edit as above but without CG2: nothing else leads card 3 to D1. Its row
             // gets the letter "D" and keeps its interval count of 1.
             addGroup("G1", 1, {"D1:1"}, {"3"});
             setDoorRows(1, "I:3/1");
         },
         [](Edit &e) { e.removeCard("3"); }, {{1, "D:3/1"}}, "-1"},
        {"a first single card turns the sign positive",
         [] { addGroup("G1", -1, {"D1:1"}); }, [](Edit &e) { e.addCard("3"); }, {{1, "F:3/0"}}, "1"},
        {"(D2) added to a group without members",
         [] { addGroup("G1", -1, {"D1:1"}); },
         [](Edit &e) { ASSERT_TRUE(e.addSchedule("D2", "2")); }, {{1, ""}, {2, ""}}, "-1"},
        {"(D2) added to a group with CG1: its cards go there",
         [] { addGroup("G1", -1, {"D1:1"}, {}, {"CG1"}); },
         [](Edit &e) { ASSERT_TRUE(e.addSchedule("D2", "2")); }, {{1, ""}, {2, "F:1/0 F:2/0"}}, "-1"},
        {"D1 removed from G1; G2 keeps card 1 there by its single cards",
         [] {
             // G1 holds card 3 and, by CG1, cards 1 and 2. After D1 leaves G1, card 1 still comes
             // in by G2 and is added again; cards 2 and 3 have no other way and are marked. D2
             // stays in G1 and is not written, and card 3 keeps the number positive.
             addGroup("G1", 1, {"D1:1", "D2:2"}, {"3"}, {"CG1"});
             addGroup("G2", 2, {"D1:1"}, {"1"});
             setDoorRows(1, "I:1/1 I:2/1 I:3/1");
         },
         [](Edit &e) { ASSERT_TRUE(e.removeSchedule("1")); }, {{1, "D:2/1 D:3/1 F:1/0"}, {2, ""}}, "1"},
        {"FG removed from G1: every card of G1 marked there, without checks",
         [] {
             // G2 still has CG1 at FG, and yet cards 1 and 2 are marked "D" along with card 3. In
             // the D1 case above, another group's access turned the mark into an "F".
             addGroup("G1", 1, {"FG:30001:Floor"}, {"3"}, {"CG1"});
             addGroup("G2", -2, {"FG:30001:Floor"}, {}, {"CG1"});
             setDoorRows(30001, "I:1/1 I:2/1 I:3/1");
         },
         [](Edit &e) { ASSERT_TRUE(e.removeSchedule("30001")); }, {{30001, "D:1/1 D:2/1 D:3/1"}}, "1"},
    };
    for (const Case &c : cases) {
        // What a case wrote must not reach the next one. The single cards and the numbered tables
        // are emptied by separate calls, then addSite puts the panels and points back. Cards and
        // card groups come from SetUp and are not added again.
        emptyTables();
        emptyTable<pxCardAG, pxCardAGRecord>();
        // 30001 is FG's hash number: the door cards of a floor group are kept under it as those of
        // a door are under the door's number.
        for (int door : {1, 2, 30001})
            emptyNumbered<pxDoorCard, pxDoorCardRecord>(door);
        for (int number : {1, 2})
            emptyNumbered<pxAGCard, pxAGCardRecord>(number);
        addSite();
        c.stored();
        // The order matters: open has to see the stored rows and change has to work on what open
        // loaded, or the saver would get a difference that doesn't fit the tables.
        auto edit = open("G1");
        c.change(*edit);
        EXPECT_EQ(save(*edit, AccessGroupSave::kEditGroup), 0) << c.name;
        for (const auto &[door, rows] : c.doors)
            EXPECT_EQ(doorRows(door), rows) << c.name << ", door " << door;
        EXPECT_EQ(agHashOf("G1"), c.agHash) << c.name;
    }
}

// With no cards to write, D2's new intervals still have to reach the panel, so the door is queued.
// D1 was in the group before and is not queued.
TEST_P(AccessGroupSaveTest, AScheduleAddedToAGroupWithoutMembersQueuesItsDoor) {
    addGroup("G1", -1, {"D1:1"});
    auto edit = open("G1");
    ASSERT_TRUE(edit->addSchedule("D2", "2"));
    ASSERT_EQ(save(*edit, AccessGroupSave::kEditGroup), 0);
    EXPECT_EQ(doorRows(2), "");
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"addintervals N@A@D2", "readdcard N@A@D2"}));
}

// The three "I" rows would turn to "F" if the save worked the cards out again, so their staying as
// they are shows that the door was left alone.
TEST_P(AccessGroupSaveTest, NothingChangedWritesNothingAndCommitsTheQueue) {
    addGroup("G1", 1, {"D1:1"}, {"3"}, {"CG1"});
    setDoorRows(1, "I:1/1 I:2/1 I:3/1");
    queue->Add("N@A@D2", 8, 66); // waiting for a commit
    auto edit = open("G1");
    ASSERT_EQ(save(*edit, AccessGroupSave::kEditGroup), 0);
    EXPECT_EQ(doorRows(1), "I:1/1 I:2/1 I:3/1");
    EXPECT_EQ(scheduleRows(), (std::vector<std::string>{"G1 D1 1"}));
    // The one command is the entry added before the save. D1 doesn't appear, since nothing about
    // it changed.
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@A@D2"}));
}

// The tables that name the group (schedules, links, single cards) change from G1 to G9. pxAGCard
// goes by number, and as the number stays 1 its card 3 is found without being moved.
TEST_P(AccessGroupSaveTest, ARenameMovesTheRowsAndKeepsTheNumber) {
    addGroup("G1", 1, {"D1:1"}, {"3"}, {"CG1"});
    auto edit = open("G1");
    ASSERT_EQ(save(*edit, AccessGroupSave::kEditGroup, "G9"), 0);
    EXPECT_EQ(agHashOf("G9"), "1");
    EXPECT_EQ(agHashOf("G1"), "(no row)");
    EXPECT_EQ(scheduleRows(), (std::vector<std::string>{"G9 D1 1"}));
    EXPECT_EQ(linkRows(), (std::vector<std::string>{"G9 CG1 "}));
    EXPECT_EQ(singleRows(), (std::vector<std::string>{"3 G9"}));
    EXPECT_EQ(groupCards(1), (std::vector<std::string>{"3"}));
}

// Mend: AGHash holds five characters, so "-10000" cannot be stored (and a cut "-1000" would
// share group 1000's single cards): the new group is refused and nothing is written.
TEST_P(AccessGroupSaveTest, NoNumberAbove9999) {
    {
        // The rows go in as one unit, and the inner block closes the table before NewGroupNumber
        // reads it.
        pxAccessGroup groups;
        ASSERT_TRUE(groups.BeginChanges());
        for (int n = 1; n <= 9999; ++n) {
            pxAccessGroupRecord row;
            row.SetText("Name", "X" + std::to_string(n));
            // Odd numbers are stored positive and even ones negative: "1", "-2", up to "9999".
            // Each value from 1 to 9999 is thus in use with one sign or the other, and 10000 is
            // the next free one.
            row.SetText("AGHash", std::to_string(n % 2 ? n : -n));
            ASSERT_TRUE(groups.Insert(row)) << n;
        }
        ASSERT_TRUE(groups.EndChanges());
    }
    EXPECT_EQ(AccessGroupSave::NewGroupNumber(), 10000);
    auto edit = open("G1");
    // A card group and a door give the save links, schedules and door cards to write, so the
    // checks below would show any of them that got through.
    edit->addCardGroup("CG1");
    ASSERT_TRUE(edit->addSchedule("D1", "1"));
    EXPECT_EQ(save(*edit, AccessGroupSave::kNewGroup), -1);
    EXPECT_EQ(agHashOf("G1"), "(no row)");
    EXPECT_TRUE(scheduleRows().empty());
    EXPECT_TRUE(linkRows().empty());
    EXPECT_EQ(doorRows(1), "");
}

// Mend: the checkers give back what a validation counted for a schedule that is not added,
// so the same door validates again and the save stores no interval for it.
TEST_P(AccessGroupSaveTest, AReleasedValidationLeavesNoCount) {
    auto edit = open("G1");
    AccessData door;
    door.SetFirstText("D1");
    door.SetSecondText("1");
    door.SetThirdText("Access");
    const AccessScheduleData schedule(door, "<Always>");
    std::string error;
    ASSERT_TRUE(edit->data.ValidateSchedule(schedule, error)) << error;
    // Takes back the count of the validation before it. Each validation needs its own release: one
    // left out would have the save store intervals for a schedule that the group doesn't have.
    edit->data.ReleaseValidated(schedule);
    ASSERT_TRUE(edit->data.ValidateSchedule(schedule, error)) << error;
    edit->data.ReleaseValidated(schedule);
    ASSERT_EQ(save(*edit, AccessGroupSave::kNewGroup), 0);
    EXPECT_TRUE(storedIntervals().empty());
    EXPECT_TRUE(scheduleRows().empty());
}

// Mend: a door-card row or an interval count that its table refuses fails the save, and the
// save is one unit. A refused count (or floor schedule) comes before the door cards: every row
// the save wrote is undone. Refused door-card rows come after the group's rows: on the SQL
// server the whole save is undone with them; on table files the group's rows stand, the door
// stays as it was, and the next opening of the tables (here RecoverUnits, once the door takes
// writes again) writes its rows from the unit's journal.
TEST_P(AccessGroupSaveTest, RefusedDoorCardsAndCountsFailTheSave) {
    using orvessa::test::RefusedTable;
    // The two things that show whether the group's own rows were written: its hash number and its
    // rows in pxCardAG.
    struct Side {
        const char *agHash;
        std::vector<std::string> singles;
    };
    struct Case {
        const char *name;
        std::function<void()> stored;
        std::function<void(Edit &)> change;
        // Makes the refusal when called and not when the table of cases is built, so the stored
        // rows can still be written first.
        std::function<std::unique_ptr<RefusedTable>()> refuse;
        std::vector<std::pair<int, std::string>> doors; // right after the save, on both engines
        // The same in the two cases where a count or floor schedule is refused, as there the save
        // is undone on both engines.
        Side before, saved;
        bool doorCards;                                   // the door-card rows were refused
        std::vector<std::pair<int, std::string>> finished; // table files, once finished
    } cases[] = {
        {"card 3 added at D1, D1's door cards refused", [] { addGroup("G1", -1, {"D1:1"}); },
         [](Edit &e) { e.addCard("3"); }, [] { return std::make_unique<RefusedTable>(pxDoorCard(1)); },
         {{1, ""}}, {"-1", {}}, {"1", {"3 G1"}}, true, {{1, "F:3/0"}}},
        {"card 3 taken from D1, D1's door cards refused",
         [] {
             addGroup("G1", 1, {"D1:1"}, {"3"});
             setDoorRows(1, "I:3/1");
         },
         [](Edit &e) { e.removeCard("3"); }, [] { return std::make_unique<RefusedTable>(pxDoorCard(1)); },
         {{1, "I:3/1"}}, {"1", {"3 G1"}}, {"-1", {}}, true, {{1, "D:3/1"}}},
        {"D2 added to a group with CG1, its interval counts refused",
         [] { addGroup("G1", -1, {"D1:1"}, {}, {"CG1"}); },
         [](Edit &e) { ASSERT_TRUE(e.addSchedule("D2", "2")); },
         [] { return std::make_unique<RefusedTable>(pxAccessInterval()); }, {{2, ""}}, {"-1", {}}, {"-1", {}},
         false, {}},
        {"FG added to a group with CG1, its floor schedules refused",
         [] { addGroup("G1", -1, {"D1:1"}, {}, {"CG1"}); },
         [](Edit &e) { ASSERT_TRUE(e.addSchedule("FG", "30001", "Floor")); },
         [] { return std::make_unique<RefusedTable>(pxFloorSchedule()); }, {{30001, ""}}, {"-1", {}}, {"-1", {}},
         false, {}},
    };
    const bool files = GetParam() == Engine::tables;
    for (const Case &c : cases) {
        emptyTables();
        emptyTable<pxCardAG, pxCardAGRecord>();
        emptyTable<pxFloorSchedule, pxFloorScheduleRecord>();
        for (int door : {1, 2, 30001})
            emptyNumbered<pxDoorCard, pxDoorCardRecord>(door);
        emptyNumbered<pxAGCard, pxAGCardRecord>(1);
        addSite();
        c.stored();
        // Taken after the stored rows and before the edit, to compare with once the save has been
        // undone.
        const std::vector<std::string> schedulesBefore = scheduleRows();
        auto edit = open("G1");
        c.change(*edit);
        {
            // The refusal lasts until this block ends. It has to be gone before RecoverUnits,
            // which writes to the same door-card table.
            const auto refused = c.refuse();
            // Makes sure that the table really refuses; otherwise the -1 below could not be put
            // down to it.
            ASSERT_TRUE(refused->refuses()) << c.name;
            EXPECT_EQ(save(*edit, AccessGroupSave::kEditGroup), -1) << c.name;
        }
        for (const auto &[door, rows] : c.doors)
            EXPECT_EQ(doorRows(door), rows) << c.name << ", door " << door;
        // Card 3 added with D1 refused: on table files the group already reads "1" with "3 G1", on
        // the SQL server it is back at "-1" with no single card.
        const Side &now = c.doorCards && files ? c.saved : c.before;
        EXPECT_EQ(agHashOf("G1"), now.agHash) << c.name;
        EXPECT_EQ(singleRows(), now.singles) << c.name;
        EXPECT_TRUE(storedIntervals().empty()) << c.name << ": the counts of a save undone are undone";
        EXPECT_EQ(pxFloorSchedule().RecordCount(), 0) << c.name;
        if (!c.doorCards) {
            EXPECT_EQ(scheduleRows(), schedulesBefore) << c.name;
        }
        // Called in each case, not just where rows are left to finish: after a save that was
        // undone it must bring nothing back, which the hash number check at the end of the loop
        // shows.
        EXPECT_EQ(pxUnit::RecoverUnits(), 0) << c.name;
        if (c.doorCards && files) {
            for (const auto &[door, rows] : c.finished)
                EXPECT_EQ(doorRows(door), rows) << c.name << ", door " << door << ", finished";
        }
        EXPECT_EQ(agHashOf("G1"), now.agHash) << c.name << ", after the journals are taken up";
    }
}

// Takes over the helpers and SetUp, but not the tests of the base suite, which are registered
// under the base's own name.
class AccessGroupFileSaveTest : public AccessGroupSaveTest {
protected:
    // Another program's write holds the table file meanwhile.
    struct HeldFile {
        explicit HeldFile(const std::string &path) {
            // With the usual 10 seconds each refused write would keep the test waiting that long;
            // after 100 milliseconds the save gets its error.
            orvessa::dbengine::setBusyTimeout(std::chrono::milliseconds(100));
            sqlite3_open(path.c_str(), &writer);
            // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing a row, so writes
            // from other connections are refused until the rollback. The tests assert held,
            // because without the lock the save would simply succeed.
            held = sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        ~HeldFile() {
            // Gives the lock up before the connection closes, so the checks after the block read
            // and write the file freely.
            sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(writer);
            orvessa::dbengine::setBusyTimeout(std::chrono::seconds(10));
        }
        sqlite3 *writer = nullptr;
        bool held = false;
    };
};

// Mend: a refused write ends the save with its error; what was written before it stays whole.
TEST_P(AccessGroupFileSaveTest, ARefusedWriteEndsTheSave) {
    addGroup("G1", 1, {"D1:1"}, {"3"});
    setDoorRows(1, "I:3/1");
    auto edit = open("G1");
    edit->removeCard("3");
    {
        // Locks the file of pxCardAG, one of the two places that hold card 3 as a single card. The
        // checks below expect the other, the door row and the sign to be unchanged too.
        HeldFile held(pxCardAG().FullPath());
        ASSERT_TRUE(held.held);
        EXPECT_EQ(save(*edit, AccessGroupSave::kEditGroup), -1);
    }
    EXPECT_EQ(singleRows(), (std::vector<std::string>{"3 G1"}));
    EXPECT_EQ(groupCards(1), (std::vector<std::string>{"3"})) << "the single-card table follows cardag back";
    EXPECT_EQ(doorRows(1), "I:3/1");
    EXPECT_EQ(agHashOf("G1"), "1");
}

// Mend: a rename that a table refuses takes back the tables renamed before it.
TEST_P(AccessGroupFileSaveTest, ARefusedRenameKeepsTheOldNameEverywhere) {
    addGroup("G1", 1, {"D1:1"}, {"3"}, {"CG1"});
    auto edit = open("G1");
    {
        // The lock is on the schedules, so tables renamed earlier in the save have to go back to
        // G1: the group, its link and its single card are checked for that.
        HeldFile held(pxAccessSchedule().FullPath());
        ASSERT_TRUE(held.held);
        EXPECT_EQ(save(*edit, AccessGroupSave::kEditGroup, "G9"), -1);
    }
    EXPECT_EQ(agHashOf("G1"), "1");
    EXPECT_EQ(agHashOf("G9"), "(no row)");
    EXPECT_EQ(linkRows(), (std::vector<std::string>{"G1 CG1 "}));
    EXPECT_EQ(singleRows(), (std::vector<std::string>{"3 G1"}));
    EXPECT_EQ(scheduleRows(), (std::vector<std::string>{"G1 D1 1"}));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, AccessGroupSaveTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
// Table files only, since HeldFile works by locking the SQLite file of a table.
INSTANTIATE_TEST_SUITE_P(Engines, AccessGroupFileSaveTest, ::testing::Values(Engine::tables), engineName);
