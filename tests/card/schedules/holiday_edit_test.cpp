// The holiday editor: what it refuses (with its message under "Holiday") and what it stores:
// times padded to hh:mm, an empty date kept empty, a new holiday "Fixed" in the list it was
// made for, an edited one keeping its type and the other list's flag, and a save over another
// station's change since the editor opened refused.
#include "platform/dbengine/dbengine.h"
#include "tests/card/schedules/holiday_fixture.h"

#include <functional>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using D = ListHolidayDialog;
using E = HolidayEditDialog;

// These tests drive the editor through the list dialog: nextEditor queues what to do in it, a
// button press opens it and runs that driver, and the stored row is then read back from the table.
// The driver has to be queued before the press.
class HolidayEditTest : public HolidayTest {};

// Runs its tests once per parameter value, as a refused save has to behave alike on both engines.
class HolidayEnginesTest : public HolidayTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter picks the engine for the base fixture: false is table files, true is SQL
    // Server.
    bool onSqlServer() const override { return GetParam(); }
};

} // namespace

TEST_F(HolidayEditTest, TheFormIsRefusedWithTheFirstFaultFound) {
    addHoliday("Christmas", "Y", "N");
    openList();
    struct Case {
        const char *what;
        const char *name, *startDate, *startTime, *stopDate, *stopTime;
        const char *message; // nullptr: stored
    };
    // Every row has a single fault, so the message can be traced to it. "8:5" fails on its
    // one-digit minutes, as "8:05" is accepted in the next test, and "04/31" shows that the day is
    // checked against its month.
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
            // The recorder lives inside the driver, so its count starts from zero for each case
            // and exactly one message is expected.
            ui::BoxRecorder boxes;
            EXPECT_FALSE(save(e, c.name, c.startDate, c.startTime, c.stopDate, c.stopTime)) << c.what;
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes.boxes[0].text, c.message) << c.what;
            EXPECT_EQ(boxes.boxes[0].caption, "Holiday") << c.what;
            EXPECT_EQ(boxes.boxes[0].style, ui::BoxOk) << c.what;
            // A refused save leaves the editor open, so the driver has to close it for the press
            // below to return.
            e.closeWindow(ui::IdCancel);
        });
        press(D::New1Id);
        // Without this check a button that opened no editor would pass, since none of the
        // expectations in the driver would have run.
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << c.what;
        EXPECT_EQ(rows(1), QStringList({"Christmas"})) << c.what;
    }
    // The list box could hide a stored row, so the table is asked as well; seven of the eight
    // cases tried to save under this name.
    EXPECT_FALSE(holiday("Eve").has_value());
}

TEST_F(HolidayEditTest, ANewHolidayIsFixedInItsListWithItsTimesPadded) {
    openList();
    nextEditor(EditDialog::ModeNew, [](E &e) {
        EXPECT_EQ(text(e, E::StartTimeId), "00:00");
        EXPECT_EQ(text(e, E::StopTimeId), "23:59");
        EXPECT_FALSE(e.control(E::FixedId)->isVisible());
        EXPECT_FALSE(e.control(E::VariableId)->isVisible());
        // The values cover both paddings and the empty date: "8:05" must come back as "08:05",
        // "1/5" as "01/05", and "" as "".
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
    // The flags read list 1 then list 2, so New #2 must give "N/Y".
    EXPECT_EQ(flags("Eve"), "N/Y");
    EXPECT_EQ(rows(2), QStringList({"Eve"}));
    EXPECT_EQ(selected(2), "Eve");
    EXPECT_TRUE(rows(1).isEmpty());
}

TEST_F(HolidayEditTest, AnEditedHolidayKeepsItsTypeAndTheOtherListsFlag) {
    // The type differs from the "Fixed" that a new holiday gets, and the holiday is in both lists,
    // so an edit that rewrote either from defaults would show.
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

    // The second half takes the opposite case: a name that belongs to a different row is refused,
    // while above the row's own name passed.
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

// Another station's change between the editor's opening and its OK (new dates, a mirror into
// the other list, a delete) is kept: the save is refused and told, and the editor stays open
// with what was typed. Opened afresh, the same edit is written.
TEST_P(HolidayEnginesTest, ASaveOverAHolidayChangedSinceTheEditorOpenedIsRefused) {
    // elsewhere makes the other station's change on the row it is given, result is the error
    // number the save must then report, and the last two fields describe the row that must remain.
    struct Case {
        const char *name;
        std::function<bool(pxHoliday &, pxHolidayRecord &)> elsewhere;
        dbengine::Result result;
        const char *startDate, *flags; // as the other station leaves the row
    };
    // A changed date and a changed list flag both give kRecordChanged, so the comparison is not
    // limited to the fields typed in the editor. A deleted row gives kRowNotFound instead; its
    // flags read "gone" and its start date is never compared.
    const Case cases[] = {
        {"Easter",
         [](pxHoliday &t, pxHolidayRecord &r) {
             r.SetText("Start Date", "04/20");
             return t.Update(r);
         },
         dbengine::kRecordChanged, "04/20", "Y/N"},
        {"Labor Day",
         [](pxHoliday &t, pxHolidayRecord &r) {
             r.SetText("List 2", "Y");
             return t.Update(r);
         },
         dbengine::kRecordChanged, "12/25", "Y/Y"},
        {"Boxing Day", [](pxHoliday &t, pxHolidayRecord &r) { return t.Delete(r); }, dbengine::kRowNotFound, "",
         "gone"},
    };
    for (const Case &c : cases)
        addHoliday(c.name, "Y", "N");
    openList();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(1, c.name);
        nextEditor(EditDialog::ModeEdit, [&c](E &e) {
            pxHoliday other;
            // The row is read and changed inside the driver, after the editor has loaded it. Done
            // before the press, the change would simply be loaded and there would be no conflict.
            auto theirs = holiday(c.name);
            ASSERT_TRUE(theirs.has_value());
            ASSERT_TRUE(c.elsewhere(other, *theirs));
            ui::BoxRecorder boxes;
            EXPECT_FALSE(save(e, c.name, "11/01", "08:00", "11/02", "17:00"));
            EXPECT_TRUE(e.isVisible());
            ASSERT_EQ(boxes.boxes.size(), 1u);
            // The caption tells this refusal from a form fault, which is shown under "Holiday".
            EXPECT_EQ(boxes.boxes[0].caption, "Edit Holiday");
            EXPECT_EQ(boxes.boxes[0].text, "Database error #: " + std::to_string(c.result) + " has occurred");
            EXPECT_EQ(text(e, E::StartDateId), "11/01") << "the typed change stays in the editor";
            e.closeWindow(ui::IdCancel);
        });
        press(D::Edit1Id);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
        EXPECT_EQ(flags(c.name), c.flags);
        // The deleted holiday has no row to compare. For the other two, the start time still being
        // "00:00" shows that nothing of the typed "08:00" was written.
        if (const auto row = holiday(c.name)) {
            EXPECT_STREQ(row->Text("Start Date"), c.startDate);
            EXPECT_STREQ(row->Text("Start Time"), "00:00");
        }
    }

    // The new editor loads the row with the mirror already in it, so the same values now save.
    // List 2 must keep its "Y", which the first editor had loaded as "N".
    select(1, "Labor Day");
    nextEditor(EditDialog::ModeEdit, [](E &e) { EXPECT_TRUE(save(e, "Labor Day", "11/01", "08:00", "11/02", "17:00")); });
    press(D::Edit1Id);
    ASSERT_TRUE(holiday("Labor Day").has_value());
    EXPECT_STREQ(holiday("Labor Day")->Text("Start Date"), "11/01");
    EXPECT_EQ(flags("Labor Day"), "Y/Y") << "the other station's mirror stays";
}

// A rename is held to the row as loaded as well: over another station's change it is refused
// and told, the holiday keeps its name and the change; an unchanged holiday is renamed.
TEST_P(HolidayEnginesTest, ARenameOfAHolidayChangedSinceTheEditorOpenedIsRefused) {
    addHoliday("Easter", "Y", "N");
    openList();
    select(1, "Easter");
    nextEditor(EditDialog::ModeEdit, [](E &e) {
        pxHoliday other;
        auto theirs = holiday("Easter");
        // The other station's change goes in under the old name while the editor is open, so the
        // rename starts from a row that is out of date.
        ASSERT_TRUE(theirs.has_value());
        theirs->SetText("Start Date", "04/20");
        ASSERT_TRUE(other.Update(*theirs));
        ui::BoxRecorder boxes;
        EXPECT_FALSE(save(e, "Spring", "11/01", "08:00", "11/02", "17:00"));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text,
                  "Database error #: " + std::to_string(dbengine::kRecordChanged) + " has occurred");
        e.closeWindow(ui::IdCancel);
    });
    press(D::Edit1Id);
    // Both names are checked: a refused rename must neither create "Spring" nor remove "Easter",
    // and the date must be the other station's "04/20".
    EXPECT_FALSE(holiday("Spring").has_value());
    ASSERT_TRUE(holiday("Easter").has_value());
    EXPECT_STREQ(holiday("Easter")->Text("Start Date"), "04/20");

    // Opened again, the editor holds the row with "04/20", nothing changes it meanwhile, and the
    // rename goes through: the old name is gone and the typed date is stored under the new one.
    select(1, "Easter");
    nextEditor(EditDialog::ModeEdit, [](E &e) { EXPECT_TRUE(save(e, "Spring", "11/01", "08:00", "11/02", "17:00")); });
    press(D::Edit1Id);
    EXPECT_FALSE(holiday("Easter").has_value());
    ASSERT_TRUE(holiday("Spring").has_value());
    EXPECT_STREQ(holiday("Spring")->Text("Start Date"), "11/01");
}

// The name generator ends each test's name with its engine in place of an index, so a failure
// shows at once which one it came from.
INSTANTIATE_TEST_SUITE_P(Engines, HolidayEnginesTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "SqlServer" : "TableFiles"; });
