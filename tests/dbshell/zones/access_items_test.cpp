// The access list items: their columns, the items made from door and floor-group rows, and
// the list of access points found by hash number.
#include "common/pxtables/pxtables.h"
#include "dbshell/zones/access_items.h"
#include "dbshell/zones/apm_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The texts and the hash number given here are the ones the tests below expect back, so a change
// here must be repeated in their expected values.
AccessData floorGroup() {
    pxPointGroupTypeRecord row;
    row.SetText("Name", "Floors 1-4");
    row.SetText("Type", "Floor");
    row.SetText("Hash Number", "201");
    return AccessData(row);
}

AccessScheduleData schedule() {
    pxAccessScheduleRecord row;
    row.SetText("Access Group", "Staff");
    row.SetText("Door", "Front");
    row.SetText("Hash Number", "101");
    row.SetText("Time Schedule", "Day");
    row.SetText("Type", "Access");
    return AccessScheduleData(row);
}

// Each row holds a reference, not a copy, so the item it names must outlive the table. The test
// therefore declares its items before the array.
struct ColumnCase {
    const char *name;
    const RecStringView &item;
    int column;
    int textLength;   // -1: no such column
    const char *text; // when there is one
    const char *title;
};

} // namespace

TEST(AccessItemsTest, ColumnsPastTheLastAnswerMinusOneAndLeaveTheTextAlone) {
    const AccessData group = floorGroup();
    const AccessScheduleData item = schedule();
    const RecStringView base;
    const ColumnCase cases[] = {
        {"access point, column 0: its type", group, 0, 5, "Floor", "Name"},
        {"access point, column 1: its name", group, 1, 10, "Floors 1-4", "Type"},
        {"access point, column 2", group, 2, -1, nullptr, nullptr},
        {"access point, column -1", group, -1, -1, nullptr, nullptr},
        {"schedule, column 0: the door's type", item, 0, 6, "Access", "Name"},
        {"schedule, column 1: the door", item, 1, 5, "Front", "Schedule"},
        {"schedule, column 2: the time schedule", item, 2, 3, "Day", "Type"},
        {"schedule, column 3", item, 3, -1, nullptr, nullptr},
        {"the interface itself, column 0", base, 0, -1, nullptr, nullptr},
    };
    for (const ColumnCase &c : cases) {
        // Both strings start with a marker, so a call that empties its output for a missing column
        // fails just as one that writes to it. For column 2 of an access point the answer must be
        // -1 and the marker must still be there.
        nstring text("unchanged"), title("unchanged");
        EXPECT_EQ(c.item.GetText(c.column, text), c.textLength) << c.name;
        EXPECT_STREQ(text.Text(), c.text ? c.text : "unchanged") << c.name;
        // A null title stands for a missing column and expects -1. Otherwise the call must answer
        // the length of the title, such as 4 for "Name".
        const int titleLength = c.title ? static_cast<int>(std::strlen(c.title)) : -1;
        EXPECT_EQ(c.item.GetColumnTitle(c.column, title), titleLength) << c.name;
        EXPECT_STREQ(title.Text(), c.title ? c.title : "unchanged") << c.name;
    }
    EXPECT_EQ(group.ColumnCount(), 2);
    EXPECT_EQ(item.ColumnCount(), 3);
    EXPECT_EQ(base.ColumnCount(), -1);
}

TEST(AccessItemsTest, ItemsTakeTheirTextsFromTheRows) {
    const AccessData group = floorGroup();
    EXPECT_STREQ(group.GetFirstText(), "Floors 1-4");
    EXPECT_STREQ(group.GetSecondText(), "201");
    EXPECT_STREQ(group.GetThirdText(), "Floor");

    AccessScheduleData item = schedule();
    EXPECT_STREQ(item.Access().GetSecondText(), "101");
    EXPECT_STREQ(item.GetScheduleName(), "Day");
    EXPECT_STREQ(item.GetGroupName(), "Staff");
    // Clear must also reach the access point held inside the schedule item, so all five texts are
    // read again. They must be empty strings, as a null pointer would fail the comparison with "".
    EXPECT_TRUE(item.Clear());
    for (const char *text : {item.Access().GetFirstText(), item.Access().GetSecondText(),
                             item.Access().GetThirdText(), item.GetScheduleName(), item.GetGroupName()})
        EXPECT_STREQ(text, "");
}

// The list owns its items and finds one by hash number alone, whatever its name and type.
TEST(AccessItemsTest, TheListFindsByHashAloneAndDeletesItsItems) {
    // A class local to a function cannot use the function's ordinary local variables, so the
    // counter is static.
    static int alive = 0;
    struct Counted : AccessData {
        Counted(const char *name, const char *hash, const char *type) {
            SetFirstText(name);
            SetSecondText(hash);
            SetThirdText(type);
            ++alive;
        }
        // The list holds these objects as AccessData. The count goes down only because the base
        // destructor is virtual, which override makes the compiler check.
        ~Counted() override { --alive; }
    };
    AccDataList list;
    list.Add(std::make_unique<Counted>("Front", "101", "Access"));
    list.Add(std::make_unique<Counted>("Front", "102", "Access"));
    list.Add(std::make_unique<Counted>("Lift", "201", "Floor"));
    ASSERT_NE(list.Find("102"), nullptr);
    EXPECT_STREQ(list.Find("102")->GetSecondText(), "102");
    EXPECT_STREQ(list.Find("201")->GetFirstText(), "Lift");
    EXPECT_EQ(list.Find("Front"), nullptr) << "a name is no hash number";
    // "10" begins both "101" and "102", so a comparison by prefix would find an item here.
    EXPECT_EQ(list.Find("10"), nullptr);
    // All three are still alive after the lookups, so the zero that follows comes from Flush and
    // not from an earlier deletion.
    EXPECT_EQ(alive, 3);
    list.Flush();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(list.Find("101"), nullptr);
}

// Code 0 means no known model. A different case, a leading space, a further letter or two models
// in one word all give 0, and so does a null pointer.
TEST(AccessItemsTest, ApmModelCodesCompareTheWordExactly) {
    const std::pair<const char *, int> cases[] = {
        {"4410", 1}, {"4420", 2}, {"4420e", 3}, {"4420p", 4}, {"4420k", 5},
        {"4410/4420", 0}, {"4420E", 0}, {"4420x", 0}, {"", 0}, {" 4420", 0},
    };
    for (const auto &[word, code] : cases)
        EXPECT_EQ(ApmModelCode(word), code) << '"' << word << '"';
    EXPECT_EQ(ApmModelCode(nullptr), 0);
}
