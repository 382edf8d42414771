// The card-group rows without their windows: hash numbers, renames across the tables, member
// rows and the door work that follows them, and a group changed elsewhere since it was opened
// left as it is, on table files and on the SQL server.
#include "card/cards/card_group_store.h"
#include "tests/card/cards/card_group_rows.h"
#include "tests/dbshell/door_cards/door_card_fixture.h"

#include "dbshell/door_cards/door_card_work.h"
#include "platform/dbengine/dbengine.h"

#include <chrono>

using namespace shelltest;
using namespace orvessa;
using namespace orvessa::test;

namespace {

class CardGroupStoreTest : public DoorCardTest {
protected:
    void SetUp() override {
        DoorCardTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(pxCardGroupName().Create());
        addApm("4420e", "Y");
        // Doors of hash numbers 1 and 2: their card tables are dc00001 and dc00002.
        addPointAt("D1", "Access", 20, "1");
        addPointAt("D2", "Access", 21, "2");
        owned_ = std::make_unique<Owned>();
        tables_ = std::make_unique<CardGroupTables>(
            CardGroupTables{owned_->cards, owned_->members, owned_->groups, owned_->links});
    }
    void TearDown() override {
        tables_.reset();
        owned_.reset();
        DoorCardTest::TearDown();
    }

    // "AG/CG/hash" of every agcgct row, in key order.
    static std::string links() {
        std::string out;
        pxAGCG table;
        pxAGCGRecord row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            out += std::string(out.empty() ? "" : " ") + row.Text("AGName") + "/" + row.Text("CGName") + "/" +
                   row.Text("CGHash");
        table.SelectEnd();
        return out;
    }
    // The door work as the editor's progress dialog runs it.
    CardGroupDoorWork doorWork() {
        return [this](const StringList &cards, const std::string &group, bool add) {
            doorRuns.push_back(group + (add ? " +" : " -") + std::to_string(cards.GetItemsInContainer()));
            DoorCardWork work(progress);
            work.UpdateForCardGroup(cards, group.c_str(), kReadDoorCardOpcode, add);
            return work.AllWritten();
        };
    }
    CardGroupStoreResult store(int mode, const std::string &oldName, const std::string &newName,
                               const MembershipChange &change) {
        pxCardGroupNameRecord oldRow, newRow;
        oldRow.SetText("Name", oldName);
        if (mode == 2) {
            EXPECT_TRUE(tables_->groups.Find(oldRow)) << oldName;
        }
        newRow = oldRow;
        newRow.SetText("Name", newName);
        return StoreCardGroup(*tables_, mode, oldRow, newRow, change, nullptr, doorWork());
    }

    // Made once the site (and its engine) is set up.
    struct Owned {
        pxCard cards;
        pxCardGroups members;
        pxCardGroupName groups;
        pxAGCG links;
    };
    std::unique_ptr<Owned> owned_;
    std::unique_ptr<CardGroupTables> tables_;
    std::vector<std::string> doorRuns;
};

} // namespace

// The lowest free number, reused after a delete; past the last one nothing is cut.
TEST_P(CardGroupStoreTest, HashNumbers) {
    EXPECT_TRUE(store(1, "", "A", {}).stored);
    EXPECT_TRUE(store(1, "", "B", {}).stored);
    EXPECT_EQ(cardGroupHash("A"), "1");
    EXPECT_EQ(cardGroupHash("B"), "2");
    pxCardGroupNameRecord a;
    a.SetText("Name", "A");
    ASSERT_TRUE(pxCardGroupName().Delete(a));
    EXPECT_TRUE(store(1, "", "C", {}).stored);
    EXPECT_EQ(cardGroupHash("C"), "1") << "the number A freed";
    EXPECT_EQ(NextCardGroupHash(tables_->groups), "3");
    addCardGroup("Gap", "10");
    EXPECT_EQ(NextCardGroupHash(tables_->groups), "3") << "a number further up leaves the gap open";
}

TEST_P(CardGroupStoreTest, NoHashPastTheLastNumber) {
    {
        pxCardGroupName table;
        ASSERT_TRUE(table.BeginChanges());
        for (long n = 1; n <= kHighestCardGroupHash; ++n) {
            pxCardGroupNameRecord row;
            row.SetText("Name", "G" + std::to_string(n));
            row.SetText("CGHash", std::to_string(n));
            ASSERT_TRUE(table.Insert(row)) << n;
        }
        ASSERT_TRUE(table.EndChanges());
    }
    EXPECT_EQ(NextCardGroupHash(tables_->groups), "");
    const CardGroupStoreResult result = store(1, "", "One too many", {});
    EXPECT_FALSE(result.stored);
    EXPECT_TRUE(result.hashesFull);
    EXPECT_EQ(cardGroupHash("One too many"), "(no row)");
}

// A rename reaches both access groups' links and every member row; the hash stays.
TEST_P(CardGroupStoreTest, RenameCarriesEveryTable) {
    addCardGroup("A", "7");
    addCardGroup("Other", "8");
    linkCardGroup("G1", "A", "7");
    linkCardGroup("G2", "A", "7");
    linkCardGroup("G2", "Other", "8");
    for (const char *card : {"1", "2"})
        addCardGroupMember("A", card);
    addCardGroupMember("Other", "1");
    const CardGroupStoreResult result = store(2, "A", "Renamed", {});
    ASSERT_TRUE(result.stored) << result.failedTable;
    EXPECT_EQ(cardGroupHash("A"), "(no row)");
    EXPECT_EQ(cardGroupHash("Renamed"), "7");
    EXPECT_EQ(links(), "G1/Renamed/7 G2/Other/8 G2/Renamed/7");
    EXPECT_EQ(cardGroupMembers(), "Other:1 Renamed:1 Renamed:2");
    EXPECT_TRUE(doorRuns.empty()) << "no member changed";
}

// Mend: a rename the new name's row refuses (another station took the name since the check)
// leaves all three tables as they were.
TEST_P(CardGroupStoreTest, ARefusedRenameChangesNothing) {
    addCardGroup("A", "1");
    linkCardGroup("G1", "A", "1");
    addCardGroupMember("A", "1");
    addCardGroup("Taken", "2");
    const MembershipChange change{{"5"}, {"1"}};
    const CardGroupStoreResult result = store(2, "A", "Taken", change);
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(result.failedTable, "cardgp");
    EXPECT_EQ(cardGroupHash("A"), "1");
    EXPECT_EQ(cardGroupHash("Taken"), "2");
    EXPECT_EQ(links(), "G1/A/1");
    EXPECT_EQ(cardGroupMembers(), "A:1") << "no member row written either";
    EXPECT_TRUE(doorRuns.empty());
}

// The fixture of the door work: G1 with CG1 at D1 (hash 1), G2 with CG2 at D2 (hash 2), card 1
// in both card groups.
TEST_P(CardGroupStoreTest, MembershipDoorWork) {
    addCardGroup("CG1", "1");
    addCardGroup("CG2", "2");
    addGroupOnDoors("G1", 1, {"1"}, {}, {"CG1"});
    addGroupOnDoors("G2", 2, {"2"}, {}, {"CG2"});
    for (const char *card : {"1", "5"})
        addCard(card);
    addCardGroupMember("CG1", "1");
    addCardGroupMember("CG2", "1");
    setDoorRows(1, "I:1");
    setDoorRows(2, "I:1");

    ASSERT_TRUE(store(2, "CG1", "CG1", CompareMembership({"1"}, {})).stored);
    EXPECT_EQ(doorRows(1), "D:1/0");
    EXPECT_EQ(doorRows(2), "I:1/0") << "CG2 still reaches D2";
    EXPECT_EQ(cardGroupMembers(), "CG2:1");
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@P@D1"}));

    ASSERT_TRUE(store(2, "CG1", "CG1", CompareMembership({}, {"5"})).stored);
    EXPECT_EQ(doorRows(1), "D:1/0 F:5/0");
    EXPECT_EQ(doorRows(2), "I:1/0");
    EXPECT_EQ(cardGroupMembers(), "CG1:5 CG2:1");
    EXPECT_EQ(doorRuns, (std::vector<std::string>{"CG1 -1", "CG1 +1"}));
}

// The store writes the difference between opening and OK: a card added and removed again, or
// removed and re-added, is no change.
TEST_P(CardGroupStoreTest, TheDifferenceIsWritten) {
    struct Case {
        const char *name;
        std::vector<std::string> before, after, added, removed;
    } cases[] = {
        {"unchanged", {"1", "2"}, {"2", "1"}, {}, {}},
        {"added and removed again", {"1"}, {"1"}, {}, {}},
        {"one in, one out", {"1", "2"}, {"2", "3"}, {"3"}, {"1"}},
        {"a row twice counts once", {}, {"4", "4"}, {"4"}, {}},
    };
    for (const Case &c : cases) {
        const MembershipChange change = CompareMembership(c.before, c.after);
        EXPECT_EQ(change.added, c.added) << c.name;
        EXPECT_EQ(change.removed, c.removed) << c.name;
    }
    addCardGroup("CG", "1");
    addCardGroupMember("CG", "1");
    ASSERT_TRUE(store(2, "CG", "CG", CompareMembership({"1"}, {"1"})).stored);
    EXPECT_EQ(cardGroupMembers(), "CG:1");
    EXPECT_TRUE(doorRuns.empty()) << "no door work for no change";
}

// Mend: a row already as wanted counts as done; a refused delete leaves the card out of the
// door work (it is still a member) and is reported.
TEST_P(CardGroupStoreTest, MemberRowsAlreadyThereOrRefused) {
    addCardGroup("CG", "1");
    addCardGroupMember("CG", "7");
    std::vector<std::pair<int, int>> steps;
    MemberRowsResult in = WriteMemberRows(tables_->members, "CG", {"6", "7"}, true,
                                          [&](int i, int n) { steps.emplace_back(i, n); });
    EXPECT_EQ(in.done.GetItemsInContainer(), 2u) << "7 was there already";
    EXPECT_TRUE(in.failed.empty());
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 2}, {2, 2}}));
    MemberRowsResult out = WriteMemberRows(tables_->members, "CG", {"8"}, false, nullptr);
    EXPECT_EQ(out.done.GetItemsInContainer(), 1u) << "a row that is gone is gone";
    EXPECT_EQ(cardGroupMembers(), "CG:6 CG:7");
    if (engine() == Engine::sql)
        return; // the refusal below is a table file held by another writer
    dbengine::setBusyTimeout(std::chrono::milliseconds(200));
    pxCardGroups writer;
    ASSERT_TRUE(writer.BeginChanges());
    const CardGroupStoreResult result = store(2, "CG", "CG", CompareMembership({"6", "7"}, {"7"}));
    writer.CancelChanges();
    EXPECT_EQ(result.failedCards, (std::vector<std::string>{"6"}));
    EXPECT_TRUE(doorRuns.empty()) << "the card still in the group keeps its doors";
    EXPECT_EQ(cardGroupMembers(), "CG:6 CG:7");
}

// Rows in thousands: one run per table, the progress every few hundred rows.
TEST_P(CardGroupStoreTest, ManyMembersInOneRun) {
    addCardGroup("Big", "1");
    std::vector<std::string> cards;
    for (int i = 1; i <= 1000; ++i)
        cards.push_back(std::to_string(i));
    std::vector<int> steps;
    MemberRowsResult in = WriteMemberRows(tables_->members, "Big", cards, true, [&](int i, int) { steps.push_back(i); });
    EXPECT_EQ(in.done.GetItemsInContainer(), 1000u);
    EXPECT_EQ(steps, (std::vector<int>{0, 250, 500, 750, 1000}));
    EXPECT_EQ(pxCardGroups().RecordCount(), 1000);
}

// Another station deletes the group, or deletes it and makes it again under another number,
// between this editor's opening and its save: the save is refused with nothing written, so no
// group comes back with a number another group may hold.
TEST_P(CardGroupStoreTest, AGroupChangedSinceItWasOpenedIsNotWrittenBack) {
    struct Case {
        const char *name;
        const char *remadeHash; // nullptr: deleted only
        dbengine::Result result;
        const char *hash;
    };
    const Case cases[] = {
        {"Gone", nullptr, dbengine::kRowNotFound, "(no row)"},
        {"Remade", "9", dbengine::kRecordChanged, "9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        addCardGroup(c.name, "3");
        pxCardGroupNameRecord oldRow;
        oldRow.SetText("Name", c.name);
        ASSERT_TRUE(tables_->groups.Find(oldRow));
        pxCardGroupName other;
        pxCardGroupNameRecord theirs = oldRow;
        ASSERT_TRUE(other.Delete(theirs));
        if (c.remadeHash)
            addCardGroup(c.name, c.remadeHash);
        pxCardGroupNameRecord newRow = oldRow;
        const CardGroupStoreResult result =
            StoreCardGroup(*tables_, 2, oldRow, newRow, CompareMembership({}, {"1"}), nullptr, doorWork());
        EXPECT_FALSE(result.stored);
        EXPECT_EQ(result.failedTable, "cardgp");
        EXPECT_EQ(tables_->groups.LastResult(), c.result);
        EXPECT_EQ(cardGroupHash(c.name), c.hash);
    }
    EXPECT_EQ(cardGroupMembers(), "") << "no member row for a group not written";
    EXPECT_TRUE(doorRuns.empty());

    pxCardGroupNameRecord oldRow;
    oldRow.SetText("Name", "Remade");
    ASSERT_TRUE(tables_->groups.Find(oldRow));
    pxCardGroupNameRecord newRow = oldRow;
    ASSERT_TRUE(StoreCardGroup(*tables_, 2, oldRow, newRow, CompareMembership({}, {"1"}), nullptr, doorWork()).stored)
        << "opened afresh";
    EXPECT_EQ(cardGroupHash("Remade"), "9");
    EXPECT_EQ(cardGroupMembers(), "Remade:1");
}

// The same for a rename: over another station's delete or remake it is refused with nothing
// written under either name; an unchanged group is renamed.
TEST_P(CardGroupStoreTest, ARenameOfAGroupChangedSinceItWasOpenedIsRefused) {
    struct Case {
        const char *name;
        const char *remadeHash; // nullptr: deleted only
        dbengine::Result result;
        const char *hash;
    };
    const Case cases[] = {
        {"Gone", nullptr, dbengine::kRowNotFound, "(no row)"},
        {"Remade", "9", dbengine::kRecordChanged, "9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        addCardGroup(c.name, "3");
        pxCardGroupNameRecord oldRow;
        oldRow.SetText("Name", c.name);
        ASSERT_TRUE(tables_->groups.Find(oldRow));
        pxCardGroupName other;
        pxCardGroupNameRecord theirs = oldRow;
        ASSERT_TRUE(other.Delete(theirs));
        if (c.remadeHash)
            addCardGroup(c.name, c.remadeHash);
        pxCardGroupNameRecord newRow = oldRow;
        newRow.SetText("Name", "Renamed");
        const CardGroupStoreResult result =
            StoreCardGroup(*tables_, 2, oldRow, newRow, CompareMembership({}, {"1"}), nullptr, doorWork());
        EXPECT_FALSE(result.stored);
        EXPECT_EQ(result.failedTable, "cardgp");
        EXPECT_EQ(tables_->groups.LastResult(), c.result);
        EXPECT_EQ(cardGroupHash(c.name), c.hash);
        EXPECT_EQ(cardGroupHash("Renamed"), "(no row)");
    }
    EXPECT_EQ(cardGroupMembers(), "") << "no member row for a group not written";

    pxCardGroupNameRecord oldRow;
    oldRow.SetText("Name", "Remade");
    ASSERT_TRUE(tables_->groups.Find(oldRow));
    pxCardGroupNameRecord newRow = oldRow;
    newRow.SetText("Name", "Renamed");
    ASSERT_TRUE(StoreCardGroup(*tables_, 2, oldRow, newRow, CompareMembership({}, {"1"}), nullptr, doorWork()).stored)
        << "opened afresh";
    EXPECT_EQ(cardGroupHash("Remade"), "(no row)");
    EXPECT_EQ(cardGroupHash("Renamed"), "9");
}

INSTANTIATE_TEST_SUITE_P(Engines, CardGroupStoreTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
