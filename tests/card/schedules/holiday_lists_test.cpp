// Moving, mirroring, deleting and renaming holidays through the two lists, and what the list
// does when the table does not hold what it shows: a row another station deleted, a table
// another program is writing.
#include "tests/card/schedules/holiday_fixture.h"

#include <sqlite3.h>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using D = ListHolidayDialog;
using E = HolidayEditDialog;

class HolidayListsTest : public HolidayTest {};

} // namespace

TEST_F(HolidayListsTest, MirrorDeleteAndMoveChangeOneRowAndBothLists) {
    addHoliday("Christmas", "Y", "N");
    addHoliday("New Year", "Y", "N");
    ListHolidayDialog &d = openList();
    ui::BoxRecorder boxes;

    select(1, "Christmas");
    press(D::MirrorTo2Id);
    EXPECT_EQ(flags("Christmas"), "Y/Y") << "one row in both lists";
    EXPECT_EQ(rows(1), QStringList({"Christmas", "New Year"}));
    EXPECT_EQ(rows(2), QStringList({"Christmas"}));
    EXPECT_EQ(selected(2), "Christmas");
    EXPECT_FALSE(on(D::MoveTo2Id)) << "already in list 2";

    select(1, "Christmas");
    boxes.answers = {ui::AnswerYes};
    press(D::Delete1Id);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Do you wish to delete this Item?");
    EXPECT_EQ(boxes.boxes[0].caption, "Delete");
    EXPECT_EQ(flags("Christmas"), "N/Y");
    EXPECT_EQ(rows(1), QStringList({"New Year"}));
    EXPECT_EQ(rows(2), QStringList({"Christmas"})) << "still in list 2";

    select(1, "New Year");
    press(D::MoveTo2Id);
    EXPECT_EQ(flags("New Year"), "/Y");
    EXPECT_TRUE(rows(1).isEmpty());
    EXPECT_EQ(rows(2), QStringList({"Christmas", "New Year"}));
    EXPECT_EQ(selected(2), "New Year");

    boxes.answers = {ui::AnswerNo};
    press(D::Delete2Id);
    EXPECT_EQ(flags("New Year"), "/Y") << "No deletes nothing";
    boxes.answers = {ui::AnswerYes};
    press(D::Delete2Id);
    EXPECT_EQ(flags("New Year"), "gone") << "its last list";
    EXPECT_EQ(rows(2), QStringList({"Christmas"}));
    EXPECT_EQ(selected(2), "Christmas") << "the entry before it";
    EXPECT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(d.Changed(), true) << "deletes count as changes";
}

TEST_F(HolidayListsTest, RenamingAMirroredHolidayThroughEitherListRenamesItInBoth) {
    addHoliday("Xmas", "Y", "Y");
    addHoliday("Boxing Day", "Y", "Y");
    openList();
    for (const auto &[list, from, to] : {std::tuple{2, "Xmas", "Christmas"}, {1, "Christmas", "Yule"}}) {
        select(list, from);
        nextEditor(EditDialog::ModeEdit, [name = to](E &e) { EXPECT_TRUE(save(e, name)); });
        press(list == 1 ? D::Edit1Id : D::Edit2Id);
        EXPECT_EQ(rows(1), QStringList({"Boxing Day", to})) << to;
        EXPECT_EQ(rows(2), QStringList({"Boxing Day", to})) << to;
        EXPECT_EQ(selected(1), to);
        EXPECT_EQ(selected(2), to);
        EXPECT_EQ(flags(to), "Y/Y");
        EXPECT_EQ(flags(from), "gone");
    }
}

// Mend: another station deleted the holiday after the lists were filled. Nothing is written (no
// row made from the name alone), the lists show the table as it is, and the operator is told.
TEST_F(HolidayListsTest, AChangeOfAHolidayAnotherStationDeletedWritesNothing) {
    addHoliday("Christmas", "Y", "N");
    addHoliday("Easter", "N", "Y");
    openList();
    for (const int button : {D::MoveTo2Id, D::MirrorTo2Id, D::Delete1Id}) {
        pxHolidayRecord gone;
        gone.SetText("Name", "Christmas");
        pxHoliday().Delete(gone);
        list_->Box(1)->ClearList();
        list_->Box(1)->AddString("Christmas"); // what the list showed before
        select(1, "Christmas");
        ui::BoxRecorder boxes;
        boxes.answers = {ui::AnswerYes}; // the delete's question
        press(button);
        ASSERT_FALSE(boxes.boxes.empty()) << button;
        EXPECT_EQ(boxes.boxes.back().text, "holiday record not found.") << button;
        EXPECT_EQ(boxes.boxes.back().caption, "Missing Data");
        EXPECT_EQ(flags("Christmas"), "gone") << button;
        EXPECT_TRUE(rows(1).isEmpty()) << button;
        EXPECT_EQ(rows(2), QStringList({"Easter"})) << button;
    }
}

// Mend: a flag that cannot be written (another program holds the table file for its write) is
// told, the row stays as it was, and the lists show the table's state.
TEST_F(HolidayListsTest, AFailedWriteIsToldAndTheListsKeepTheTablesState) {
    dbengine::setBusyTimeout(std::chrono::milliseconds(100));
    addHoliday("Christmas", "Y", "Y");
    addHoliday("Easter", "Y", "N");
    openList();
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(pxHoliday().FullPath().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ui::BoxRecorder boxes;
    select(1, "Christmas");
    boxes.answers = {ui::AnswerYes};
    press(D::Delete1Id);
    select(1, "Easter");
    press(D::MirrorTo2Id);
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    dbengine::setBusyTimeout(std::chrono::seconds(10));

    std::vector<std::string> told;
    for (const ui::BoxRequest &box : boxes.boxes)
        if (box.caption == "Holiday")
            told.push_back(box.text.substr(0, 18));
    EXPECT_EQ(told, (std::vector<std::string>{"Database error #: ", "Database error #: "}));
    EXPECT_EQ(flags("Easter"), "Y/N");
    EXPECT_EQ(flags("Christmas"), "Y/Y");
    EXPECT_EQ(rows(1), QStringList({"Christmas", "Easter"}));
    EXPECT_EQ(rows(2), QStringList({"Christmas"}));
}
