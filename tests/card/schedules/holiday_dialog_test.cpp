// The holiday list as an operator meets it: both lists sorted side by side with their ten
// buttons and no Cancel, the buttons following the lists through the real widgets, and an
// operator without the edit right who can only view. Command 110 opens it.
#include "tests/card/schedules/holiday_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using D = ListHolidayDialog;

// Rows are stored before openList, so the dialog has them when it opens. From then on the tests
// act through its widgets and read the result back from the boxes, the captions and the enabled
// states.
class HolidayDialogTest : public HolidayTest {};

// "1" for each of the ten buttons that is on, in the order of HolidayButtons.
std::string buttonStates(const ListHolidayDialog &d) {
    std::string out;
    // The order is part of the result, because the tests compare the string by position:
    // "0111111100" is New #1 off, the next seven on, and the two buttons leading into list 1 off.
    for (int id : {D::New1Id, D::Edit1Id, D::Delete1Id, D::New2Id, D::Edit2Id, D::Delete2Id, D::MoveTo2Id,
                   D::MirrorTo2Id, D::MoveTo1Id, D::MirrorTo1Id})
        out += d.control(id)->isEnabled() ? '1' : '0';
    return out;
}

} // namespace

TEST_F(HolidayDialogTest, BothListsSortedSideBySideWithTheirButtonsAndNoCancel) {
    addHoliday("New Year", "Y", "N");
    addHoliday("Christmas", "Y", "Y");
    addHoliday("Easter", "N", "Y");
    // With both flags empty this row belongs to neither list, so the two row checks below fail if
    // it turns up.
    addHoliday("Old", "", "");
    ListHolidayDialog &d = openList();
    EXPECT_EQ(d.windowTitle(), "Holidays");
    EXPECT_EQ(rows(1), QStringList({"Christmas", "New Year"}));
    EXPECT_EQ(rows(2), QStringList({"Christmas", "Easter"}));
    EXPECT_EQ(selected(1), "Christmas") << "the first line of each";
    EXPECT_EQ(selected(2), "Christmas");
    // The ampersands are compared too, which pins each caption's shortcut letter along with its
    // words.
    const std::pair<int, const char *> captions[] = {
        {D::New1Id, "&New Holiday #1..."},   {D::Edit1Id, "Ed&it Holiday #1..."}, {D::Delete1Id, "De&l Holiday #1..."},
        {D::New2Id, "N&ew Holiday #2..."},   {D::Edit2Id, "Edi&t Holiday #2..."}, {D::Delete2Id, "Del &Holiday #2..."},
        {D::MoveTo1Id, "<- &Move Holiday"},  {D::MoveTo2Id, "&M&ove Holiday ->"}, {D::MirrorTo2Id, "M&irror Holiday ->"},
        {D::MirrorTo1Id, "<- Mi&rror Holiday"}, {ui::IdOk, "&OK"},
    };
    for (const auto &[id, text] : captions)
        EXPECT_EQ(caption(id), text) << id;
    EXPECT_EQ(d.control(ui::IdCancel), nullptr) << "no Cancel";
    EXPECT_NE(d.control(ExamDialog::PictureId), nullptr);
}

TEST_F(HolidayDialogTest, TheButtonsFollowTheListsAsTheOperatorSelects) {
    // Ten rows bring list 1 exactly to its limit; the size is asserted first because the expected
    // states below depend on it.
    for (int i = 0; i < 10; ++i)
        addHoliday("One " + std::to_string(i), "Y", "N");
    addHoliday("Two", "N", "Y");
    ListHolidayDialog &d = openList();
    ASSERT_EQ(rows(1).size(), 10);
    // Ten in list 1: no New #1, nothing comes into it; "->" follows list 2.
    EXPECT_EQ(buttonStates(d), "0111111100");

    pxHoliday table;
    // This writes to the table alone, so the name is also put into box 2 by hand to bring the open
    // dialog in line with it.
    ASSERT_EQ(MirrorHoliday(table, "One 3", 1), HolidayWrite::done); // as another station would
    d.Box(2)->AddString("One 3");
    select(1, "One 2");
    EXPECT_EQ(buttonStates(d), "0111111100");
    // Positions 7 and 8, move and mirror into list 2, go off because "One 3" is now in both. The
    // last two were off already, since list 1 is full.
    select(1, "One 3");
    EXPECT_EQ(buttonStates(d), "0111110000") << "list 1's selection is in list 2 already";
    // Nine lines reopen New #1 and the way into list 1. The selections must also move to names
    // that are not shared, or the crossing buttons would stay off.
    d.Box(1)->DeleteString(d.Box(1)->FindExactString("One 0"));
    select(1, "One 1");
    select(2, "Two");
    EXPECT_EQ(buttonStates(d), "1111111111") << "nine in list 1";
}

TEST_F(HolidayDialogTest, WithoutTheEditRightHolidaysOnlyOpenForViewing) {
    // One holiday in each list is needed here: with an empty list its Edit button would be off
    // even for viewing.
    addHoliday("Christmas", "Y", "N");
    addHoliday("Easter", "N", "Y");
    addApm("A", "4420e");
    ListHolidayDialog &d = openList("VIEWER");
    EXPECT_EQ(caption(D::Edit1Id), "&View...");
    EXPECT_EQ(caption(D::Edit2Id), "&View...");
    EXPECT_EQ(buttonStates(d), "0100100000");

    // The driver is queued before the double click, as the editor is handled while it is open. The
    // check for zero pending drivers afterwards proves that these expectations ran.
    nextEditor(EditDialog::ModeView, [](HolidayEditDialog &e) {
        EXPECT_EQ(e.windowTitle(), "View Holiday");
        EXPECT_EQ(text(e, HolidayEditDialog::NameId), "Easter");
        EXPECT_FALSE(e.control(HolidayEditDialog::NameId)->isEnabled());
        EXPECT_EQ(e.control<QAbstractButton>(ui::IdCancel)->text(), "&Done");
        EXPECT_FALSE(e.control(ui::IdOk)->isVisible());
        e.closeWindow(ui::IdCancel);
    });
    doubleClick(2, "Easter");
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "a double click opens the holiday for viewing";
    EXPECT_EQ(d.CurrentList(), 2);

    ui::BoxRecorder boxes;
    press(ui::IdOk);
    EXPECT_TRUE(boxes.boxes.empty()) << "no reload question without the right";
    EXPECT_FALSE(d.isVisible());
    // The APM row added at the start must still be unmarked after OK.
    EXPECT_EQ(apmModified("A"), "N");
}

TEST_F(HolidayDialogTest, CommandHundredTenOpensTheHolidays) {
    addHoliday("Christmas", "Y", "N");
    CardDataWindow &w = startLoggedOn("CHANGER");
    bool opened = false;
    // The driver receives the base Dialog, so the cast proves which dialog the command opened. A
    // failed ASSERT_NE leaves just the lambda, with opened still false, and the check after the
    // command fails as well.
    ui::queueDialogDriver([&opened](ui::Dialog &d) {
        auto *list = dynamic_cast<ListHolidayDialog *>(&d);
        ASSERT_NE(list, nullptr);
        opened = true;
        EXPECT_EQ(list->Box(1)->GetString(0), "Christmas");
        d.closeWindow(ui::IdOk);
    });
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(w.command(card::CmHolidays));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(opened);
    // A true result from command is not enough by itself; the captured log must also be free of
    // the "not built yet" message.
    EXPECT_EQ(log.find("not built yet"), std::string::npos) << log;
}
