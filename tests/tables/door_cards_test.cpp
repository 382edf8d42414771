#include "common/pxmanager.h"
#include "platform/msgbox/msgbox.h"
#include "tables/card_lists.h"
#include "tables/door_cards.h"
#include "platform/dbengine/dbengine.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <vector>

using namespace orvessa;

namespace {

class CardTables : public ::testing::Test {
protected:
    CardTables() {
        std::filesystem::create_directories(data);
        useIni("");
        manager = std::make_unique<pxManager>("Hardware Setup");
        msgbox::setHandler([this](const std::string &text, const std::string &caption, msgbox::Style) {
            messages.push_back(caption + ": " + text);
            return msgbox::Answer::ok;
        });
    }
    ~CardTables() override { msgbox::setHandler({}); }

    void useIni(const std::string &more) {
        site.writeIni("[Commander]\nDataBaseDir=" + data.string() + "\n" + more);
    }
    static pxAPCardRecord cardRow(const char *door, const char *card, const char *flags = "F", int intervals = 0) {
        pxAPCardRecord row;
        row.SetDoor(door);
        row.SetFlags(flags);
        row.SetCard(card);
        row.SetIntervals(intervals);
        return row;
    }
    bool exists(const std::string &name) const { return std::filesystem::exists(data / name); }

    test::TempSite site;
    std::filesystem::path data = site.root() / "data";
    std::unique_ptr<pxManager> manager;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(CardTables, DoorTablesByNumber) {
    EXPECT_EQ(pxDoorCard(7, "C:\\Data").FullPath(), "C:\\Data\\dc00007.db");
    EXPECT_EQ(pxDoorCard(12345, "C:\\Data").TableName(), "dc12345");
    pxDoorCard table(12, "C:\\Data");
    table.SetDoor(13, nullptr);
    EXPECT_EQ(table.FullPath(), "C:\\Data\\dc00013.db");
    EXPECT_EQ(table.Door(), 13);
    table.SetDoor(14, "D:\\Other");
    EXPECT_EQ(table.FullPath(), "D:\\Other\\dc00014.db");
    EXPECT_EQ(pxDoorCard(nullptr).TableName(), "doorcard");
}

// Beyond the 100 cached door tables the one used longest ago makes room, and no door loses
// its rows.
TEST_F(CardTables, MoreThanOneHundredDoors) {
    pxAPCard cards;
    std::vector<pxDoorCard *> tables;
    for (int door = 1; door <= 100; ++door) {
        auto row = cardRow(std::to_string(door).c_str(), "1000", "F", door);
        ASSERT_TRUE(cards.Insert(row)) << door;
        tables.push_back(cards.GetDoorTable(door));
    }
    EXPECT_EQ(std::set<pxDoorCard *>(tables.begin(), tables.end()).size(), 100u);
    EXPECT_EQ(cards.GetDoorTable(1), tables[0]) << "door 1 is used again: door 2 is now the oldest";
    auto row101 = cardRow("101", "1000", "F", 101);
    ASSERT_TRUE(cards.Insert(row101));
    EXPECT_EQ(cards.GetDoorTable(101)->Door(), 101);
    EXPECT_EQ(cards.GetDoorTable(1), tables[0]) << "door 1 keeps its open table";
    EXPECT_EQ(cards.GetDoorTable(100), tables[99]) << "door 100 keeps its open table";
    auto row2 = cardRow("2", "2000");
    ASSERT_TRUE(cards.Insert(row2)) << "door 2 comes back in the place of the oldest";
    EXPECT_EQ(cards.GetDoorTable(1), tables[0]);
    auto again = cardRow("101", "1000");
    ASSERT_TRUE(cards.FindByKeys(again, 3));
    EXPECT_EQ(again.Intervals(), 101);

    cards.CloseAll();
    for (int door = 1; door <= 101; ++door) {
        pxDoorCard table(door);
        EXPECT_EQ(table.RecordCount(), door == 2 ? 2 : 1) << door;
    }
    pxDoorCard *reopened = cards.GetDoorTable(1);
    EXPECT_TRUE(reopened->IsOpen());
    EXPECT_EQ(reopened->Door(), 1);
}

TEST_F(CardTables, RowsFoundConvertedAndChanged) {
    pxAPCard cards;
    pxDoorCardRecord stored;
    stored.SetText("Flags", "I");
    stored.SetText("Card", "4711");
    stored.SetNumber("Intervals", 2.9);
    ASSERT_TRUE(cards.GetDoorTable(12)->Insert(stored));

    auto row = cardRow("12", "4711", "I", 0);
    auto unchanged = row;
    EXPECT_FALSE(cards.FindByKeys(row, 1));
    EXPECT_FALSE(cards.FindByKeys(row, 0));
    EXPECT_TRUE(row.IsEqual(unchanged));
    ASSERT_TRUE(cards.FindByKeys(row, 3));
    EXPECT_EQ(row.Intervals(), 2) << "the real is cut toward zero";
    EXPECT_STREQ(row.Flags(), "I");

    ASSERT_TRUE(cards.ChangeFieldValue(row, 0, "I", "D"));
    auto changed = cardRow("12", "4711", "D");
    EXPECT_TRUE(cards.FindByKeys(changed, 3));
    ASSERT_TRUE(cards.Delete(changed));
    EXPECT_FALSE(cards.FindByKeys(changed, 3));
}

TEST_F(CardTables, ARowWithoutADoorNumberIsRefused) {
    pxAPCard cards;
    for (const char *door : {"", "A12", "12x", "-3"}) {
        auto row = cardRow(door, "4711");
        EXPECT_FALSE(cards.Insert(row)) << '"' << door << '"';
        EXPECT_FALSE(cards.Delete(row)) << '"' << door << '"';
        EXPECT_FALSE(cards.FindByKeys(row, 3)) << '"' << door << '"';
        EXPECT_FALSE(cards.ChangeFieldValue(row, 0, "I", "F")) << '"' << door << '"';
    }
    EXPECT_FALSE(exists("dc00000.db"));
}

TEST_F(CardTables, CheckedCallsReportARowOutOfPlace) {
    auto row = cardRow("12", "4711", "F", 1);
    {
        pxAPCard unchecked;
        ASSERT_TRUE(unchecked.Insert(row));
        auto clash = cardRow("12", "4711", "F", 2); // same key, other intervals
        EXPECT_FALSE(unchecked.Insert(clash));
    }
    EXPECT_TRUE(messages.empty());

    useIni("[Database Prefs]\nCheck Database Calls=1\n");
    pxAPCard checked;
    EXPECT_TRUE(checked.Checking());
    EXPECT_FALSE(pxAPCard(nullptr, false).Checking()) << "the I/O server's build never checks";
    auto clash = cardRow("12", "4711", "F", 2);
    EXPECT_FALSE(checked.Insert(clash));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Card Update Error: pxDCCard Insert fail: dc00012");
    EXPECT_TRUE(checked.Delete(row));
    auto other = cardRow("12", "4712");
    EXPECT_TRUE(checked.Insert(other));
    EXPECT_EQ(messages.size(), 1u) << "calls that did their work report nothing";
}

TEST_F(CardTables, AccessGroupCardListIsOneFile) {
    pxAGCard list(12);
    EXPECT_EQ(list.TableName(), "AGC00012");
    EXPECT_TRUE(exists("AGC00012.db"));
    EXPECT_FALSE(exists("AGC00012.db.db"));
    pxAGCardRecord card;
    card.SetText("Card", "4711");
    ASSERT_TRUE(list.Insert(card));
    EXPECT_EQ(pxAGCard(-12).RecordCount(), 1) << "the hash's sign is dropped";

    const auto elsewhere = site.root() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    list.SetDirectory(elsewhere.c_str());
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "AGC00012.db"));
    EXPECT_EQ(list.RecordCount(), 0);
    EXPECT_EQ(pxMultipleCard(7, "XY", nullptr).TableName(), "XY000007");
}

namespace {

// Every row of a door's table as another program reads it: "flags:card/intervals", in key order.
std::string storedRows(int door) {
    std::string rows;
    pxDoorCard table(door);
    pxDoorCardRecord row;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        rows += std::string(rows.empty() ? "" : " ") + row.Text("Flags") + ":" + row.Text("Card") + "/" +
                std::to_string(static_cast<int>(row.Number("Intervals")));
    table.SelectEnd();
    return rows;
}

// Another program's hold on a table file: a reader in the middle of a read (commits wait for
// it) or a writer in the middle of a write (other writers wait for it).
class OtherProgram {
public:
    OtherProgram(const std::filesystem::path &file, bool writing) {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_exec(db_, writing ? "BEGIN IMMEDIATE" : "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                     nullptr);
    }
    ~OtherProgram() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3 *db_ = nullptr;
};

class GroupedCardTables : public CardTables {
protected:
    GroupedCardTables() { dbengine::setBusyTimeout(std::chrono::milliseconds(300)); }
    ~GroupedCardTables() override { dbengine::setBusyTimeout(std::chrono::milliseconds(10000)); }
};

} // namespace

// One door's writes are one group: other programs see them when the writes move to another
// door, when the group is ended, or when the tables close.
TEST_F(GroupedCardTables, ADoorsWritesAreSeenWhole) {
    pxAPCard cards;
    cards.GroupWritesByDoor();
    for (const char *card : {"1", "2"}) {
        auto row = cardRow("12", card);
        ASSERT_TRUE(cards.Insert(row));
    }
    auto gone = cardRow("12", "1");
    ASSERT_TRUE(cards.Delete(gone));
    EXPECT_EQ(storedRows(12), "");
    auto elsewhere = cardRow("13", "3");
    ASSERT_TRUE(cards.Insert(elsewhere));
    EXPECT_EQ(storedRows(12), "F:2/0") << "the writes moved to door 13";
    EXPECT_EQ(storedRows(13), "");
    EXPECT_TRUE(cards.EndDoorChanges());
    EXPECT_EQ(storedRows(13), "F:3/0");
    auto last = cardRow("13", "4");
    ASSERT_TRUE(cards.Insert(last));
    cards.CloseAll();
    EXPECT_EQ(storedRows(13), "F:3/0 F:4/0");
    EXPECT_TRUE(messages.empty());
}

// The disk refuses every write past its first byte while it lives, as a full disk does.
class FullDisk {
public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &was_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{1, was_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &was_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit was_{};
    void (*previous_)(int) = nullptr;
};

// Another program reading the table past the busy time-out does not stop a group from being
// kept: readers and writers do not wait for each other.
TEST_F(GroupedCardTables, AReaderDoesNotStopAGroup) {
    pxAPCard cards;
    cards.GroupWritesByDoor();
    auto first = cardRow("13", "1");
    ASSERT_TRUE(cards.Insert(first));
    {
        OtherProgram reader(data / "dc00013.db", false);
        EXPECT_TRUE(cards.EndDoorChanges());
    }
    EXPECT_EQ(storedRows(13), "F:1/0");
    EXPECT_TRUE(messages.empty());
}

// A group that cannot be kept (the disk refuses its write) is undone and shown; the door takes
// no more writes from this object, the other doors do.
TEST_F(GroupedCardTables, AGroupNotKeptIsUndoneAndShown) {
    pxAPCard cards;
    cards.GroupWritesByDoor();
    auto first = cardRow("12", "1");
    ASSERT_TRUE(cards.Insert(first));
    {
        FullDisk full;
        EXPECT_FALSE(cards.EndDoorChanges());
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Card Update Error: The card changes for dc00012 could not be saved and were undone.");
    EXPECT_EQ(storedRows(12), "");
    EXPECT_EQ(cards.FailedDoors(), std::set<int>{12});
    auto later = cardRow("12", "2");
    EXPECT_FALSE(cards.Insert(later));
    EXPECT_FALSE(cards.ChangeFieldValue(later, 0, "I", "F"));
    auto other = cardRow("13", "2");
    EXPECT_TRUE(cards.Insert(other));
    cards.CloseAll();
    EXPECT_EQ(storedRows(13), "F:2/0");
    EXPECT_EQ(storedRows(12), "");
    EXPECT_EQ(messages.size(), 1u);
}

// A group that cannot begin (another program writes the table past the busy time-out).
TEST_F(GroupedCardTables, AGroupThatCannotBeginIsShown) {
    pxAPCard cards;
    cards.GroupWritesByDoor();
    ASSERT_TRUE(cards.GetDoorTable(12)->IsOpen());
    {
        OtherProgram writer(data / "dc00012.db", true);
        auto row = cardRow("12", "1");
        EXPECT_FALSE(cards.Insert(row));
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Card Update Error: The card changes for dc00012 could not be saved and were undone.");
    cards.CloseAll();
    EXPECT_EQ(storedRows(12), "");
}

// A checked call's box waits for the operator: the group is kept before it, so the rows are
// in the table (and no other program waits) while the box is up.
TEST_F(GroupedCardTables, ABoxComesAfterTheGroupIsKept) {
    useIni("[Database Prefs]\nCheck Database Calls=1\n");
    pxAPCard cards;
    cards.GroupWritesByDoor();
    auto row = cardRow("12", "4711", "F", 1);
    ASSERT_TRUE(cards.Insert(row));
    std::string seenWithTheBox;
    msgbox::setHandler([&](const std::string &text, const std::string &caption, msgbox::Style) {
        messages.push_back(caption + ": " + text);
        seenWithTheBox = storedRows(12);
        return msgbox::Answer::ok;
    });
    auto clash = cardRow("12", "4711", "F", 2);
    EXPECT_FALSE(cards.Insert(clash));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Card Update Error: pxDCCard Insert fail: dc00012");
    EXPECT_EQ(seenWithTheBox, "F:4711/1");
}

// A door's table or an access group's card list that is there: opened, not made again. Made
// again, the engine's "table exists" (13057) was left as the last database error, which a later
// refusal that carries no engine number showed as its own, and the debug switch showed it as a
// box at every door and group.
TEST_F(CardTables, ADoorTableThatIsThereIsOpenedNotMadeAgain) {
    useIni("Debug=1\n");
    ASSERT_TRUE(pxDoorCard(12).Create());
    { pxAGCard made(3); }
    messages.clear();
    TakeLastDbError();
    pxAPCard cards;
    auto row = cardRow("12", "4711");
    ASSERT_TRUE(cards.Insert(row));
    cards.CloseAll();
    const pxAGCard list(-3);
    EXPECT_EQ(TakeLastDbError(), 0);
    EXPECT_TRUE(messages.empty()) << messages.front();
    auto missing = cardRow("13", "4711");
    ASSERT_TRUE(cards.Insert(missing)) << "a door without a table still gets one";
    EXPECT_TRUE(exists("dc00013.db"));
}

// One statement cannot flag a card that has rows of both flags: such a card keeps the row
// flagged to, and every other row changes.
TEST_F(CardTables, FlagsChangeWhenACardHasBothFlags) {
    pxAPCard cards;
    for (auto row : {cardRow("12", "1", "I", 4), cardRow("12", "1", "D", 5), cardRow("12", "2", "I", 6),
                     cardRow("12", "3", "F", 7)})
        ASSERT_TRUE(cards.Insert(row));
    auto door = cardRow("12", "");
    EXPECT_TRUE(cards.ChangeFieldValue(door, 0, "I", "D"));
    cards.CloseAll();
    EXPECT_EQ(storedRows(12), "D:1/5 D:2/6 F:3/7");
}
