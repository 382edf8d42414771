// The holiday editor: what it refuses (with its message under "Holiday") and what it stores:
// times padded to hh:mm, an empty date kept empty, a new holiday "Fixed" in the list it was
// made for, an edited one keeping its type and the other list's flag.
#include "tests/card/schedules/holiday_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using D = ListHolidayDialog;
using E = HolidayEditDialog;

class HolidayEditTest : public HolidayTest {};

} // namespace

TEST_F(HolidayEditTest, TheFormIsRefusedWithTheFirstFaultFound) {
    addHoliday("Christmas", "Y", "N");
    openList();
    struct Case {
        const char *what;
        const char *name, *startDate, *startTime, *stopDate, *stopTime;
        const char *message; // nullptr: stored
    };
    const Case cases[] = {
        {"no name", "", "12/25", "00:00", "12/25", "23:59", "A Holiday Must Have a Name."},
        {"a name in use", "Christmas", "12/25", "00:00", "12/25", "23:59", "This Holiday name is already being used."},
        {"an empty start time", "Eve", "12/24", "", "12/24", "23:59", "The Holiday times are not formatted correctly."},
        {"an empty stop time", "Eve", "12/24", "00:00", "12/24", "", "The Holiday times are not formatted correctly."},
        {"8:5", "Eve", "12/24", "8:5", "12/24", "23:59", "The Holiday times are not formatted correctly."},
        {"hour 24", "Eve", "12/24", "00:00", "12/24", "24:00", "The Holiday times are not formatted correctly."},
        {"month 13", "Eve", "13/24", "00:00", "12/24", "23:59", "The Holiday dates are not formatted correctly."},
        {"April 31", "Eve", "12/24", "00:00", "04/31", "23:59", "The Holiday dates are not formatted correctly."},
    };
    for (const Case &c : cases) {
        nextEditor(EditDialog::ModeNew, [&c](E &e) {
            EXPECT_EQ(e.windowTitle(), " New Holiday") << c.what;
            ui::BoxRecorder boxes;
            EXPECT_FALSE(save(e, c.name, c.startDate, c.startTime, c.stopDate, c.stopTime)) << c.what;
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes.boxes[0].text, c.message) << c.what;
            EXPECT_EQ(boxes.boxes[0].caption, "Holiday") << c.what;
            EXPECT_EQ(boxes.boxes[0].style, ui::BoxOk) << c.what;
            e.closeWindow(ui::IdCancel);
        });
        press(D::New1Id);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << c.what;
        EXPECT_EQ(rows(1), QStringList({"Christmas"})) << c.what;
    }
    EXPECT_FALSE(holiday("Eve").has_value());
}

TEST_F(HolidayEditTest, ANewHolidayIsFixedInItsListWithItsTimesPadded) {
    openList();
    nextEditor(EditDialog::ModeNew, [](E &e) {
        EXPECT_EQ(text(e, E::StartTimeId), "00:00");
        EXPECT_EQ(text(e, E::StopTimeId), "23:59");
        EXPECT_FALSE(e.control(E::FixedId)->isVisible());
        EXPECT_FALSE(e.control(E::VariableId)->isVisible());
        EXPECT_TRUE(save(e, "Eve", "", "8:05", "1/5", "17:30"));
    });
    press(D::New2Id);
    const auto row = holiday("Eve");
    ASSERT_TRUE(row.has_value());
    EXPECT_STREQ(row->Text("Start Date"), "") << "an empty date is kept empty";
    EXPECT_STREQ(row->Text("Start Time"), "08:05");
    EXPECT_STREQ(row->Text("Stop Date"), "01/05");
    EXPECT_STREQ(row->Text("Stop Time"), "17:30");
    EXPECT_STREQ(row->Text("Type"), "Fixed");
    EXPECT_EQ(flags("Eve"), "N/Y");
    EXPECT_EQ(rows(2), QStringList({"Eve"}));
    EXPECT_EQ(selected(2), "Eve");
    EXPECT_TRUE(rows(1).isEmpty());
}

TEST_F(HolidayEditTest, AnEditedHolidayKeepsItsTypeAndTheOtherListsFlag) {
    addHoliday("Easter", "Y", "Y", "Variable");
    addHoliday("Labor Day", "Y", "N");
    openList();
    select(1, "Easter");
    nextEditor(EditDialog::ModeEdit, [](E &e) {
        EXPECT_EQ(e.windowTitle(), "Edit Holiday");
        EXPECT_EQ(text(e, E::NameId), "Easter");
        EXPECT_EQ(text(e, E::StartDateId), "12/25");
        EXPECT_TRUE(save(e, "Easter", "04/20", "00:00", "04/21", "23:59")) << "its own name is no clash";
    });
    press(D::Edit1Id);
    auto row = holiday("Easter");
    ASSERT_TRUE(row.has_value());
    EXPECT_STREQ(row->Text("Type"), "Variable");
    EXPECT_STREQ(row->Text("Start Date"), "04/20");
    EXPECT_EQ(flags("Easter"), "Y/Y");

    select(1, "Labor Day");
    nextEditor(EditDialog::ModeEdit, [](E &e) {
        ui::BoxRecorder boxes;
        EXPECT_FALSE(save(e, "Easter")) << "renamed onto another holiday";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "This Holiday name is already being used.");
        e.closeWindow(ui::IdCancel);
    });
    press(D::Edit1Id);
    EXPECT_EQ(flags("Labor Day"), "Y/N");
}
