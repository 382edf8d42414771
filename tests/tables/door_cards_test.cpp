#include "common/pxmanager.h"
#include "platform/msgbox/msgbox.h"
#include "tables/card_lists.h"
#include "tables/door_cards.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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

// Beyond the 100 cached door tables the last slot is shared, and no door loses its rows.
TEST_F(CardTables, MoreThanNinetyNineDoors) {
    pxAPCard cards;
    std::vector<pxDoorCard *> tables;
    for (int door = 1; door <= 100; ++door) {
        auto row = cardRow(std::to_string(door).c_str(), "1000", "F", door);
        ASSERT_TRUE(cards.Insert(row)) << door;
        tables.push_back(cards.GetDoorTable(door));
    }
    EXPECT_EQ(std::set<pxDoorCard *>(tables.begin(), tables.end()).size(), 100u);
    auto row101 = cardRow("101", "1000", "F", 101);
    ASSERT_TRUE(cards.Insert(row101));
    pxDoorCard *last = cards.GetDoorTable(101);
    EXPECT_EQ(last->Door(), 101);
    EXPECT_EQ(cards.GetDoorTable(1), tables[0]) << "the door of slot 0 keeps its open table";
    EXPECT_TRUE(tables[0]->IsOpen());
    auto row100 = cardRow("100", "2000");
    ASSERT_TRUE(cards.Insert(row100)) << "door 100 comes back into the last slot";
    EXPECT_EQ(cards.GetDoorTable(100)->Door(), 100);
    auto again = cardRow("101", "1000");
    ASSERT_TRUE(cards.FindByKeys(again, 3)) << "door 101's row survived the slot's reuse";
    EXPECT_EQ(again.Intervals(), 101);

    cards.CloseAll();
    for (int door = 1; door <= 101; ++door) {
        pxDoorCard table(door);
        EXPECT_EQ(table.RecordCount(), door == 100 ? 2 : 1) << door;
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
