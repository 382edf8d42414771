// OK of the holiday list: after an editor was opened (even cancelled) or a holiday deleted it
// offers to reload the holidays, marks the panels that keep holiday lists and queues
// "modified" for them; a move or mirror alone asks nothing, nor does Escape, which commits
// nothing either.
#include "tests/card/schedules/holiday_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using D = ListHolidayDialog;
using E = HolidayEditDialog;

constexpr const char *kReloadQuestion = "Would you like to reload the Holidays?";

// Ties the two traces of a reload together: the Modified flags in the APM table and the commands
// that reach the I/O server's slot. A test adds the panels, works the list, closes it and then
// checks both.
class HolidayReloadTest : public HolidayTest {
protected:
    // Call before openList. Each row starts unmarked (addApm's default "N") on network Net, so
    // type 4420e shows up in a command as the path Net@A4420e.
    void addPanels() {
        for (const char *type : {"4410", "4420", "4420e", "4420p", "4420k"})
            addApm(std::string("A") + type, type);
    }
    // One letter per panel in addPanels' order: "NNYYY" means 4420e, 4420p and 4420k are marked. A
    // missing row would put "gone" in place of its letter.
    std::string marks() {
        std::string out;
        for (const char *type : {"4410", "4420", "4420e", "4420p", "4420k"})
            out += apmModified(std::string("A") + type);
        return out;
    }
    // Commands reach the slot on the queue timer's ticks.
    std::vector<std::string> commandsWithin(std::size_t count, int ms = 10000) {
        // Gathers over several reads, since the commands may arrive on different ticks. A test
        // that expects none passes a count of 1 and a short time: the wait then runs to its end,
        // while a stray command ends it early and is returned.
        std::vector<std::string> all;
        waitFor(
            [&] {
                const auto now = commands();
                all.insert(all.end(), now.begin(), now.end());
                return all.size() >= count;
            },
            ms);
        QTest::qWait(600); // and nothing more after them
        const auto late = commands();
        all.insert(all.end(), late.begin(), late.end());
        // Sorted so that the order of sending does not matter: the tests expect e, k, p here,
        // although marks() reads e, p, k.
        std::sort(all.begin(), all.end());
        return all;
    }
};

} // namespace

TEST_F(HolidayReloadTest, AnEditorOpenedAndCancelledStillOffersTheReload) {
    addHoliday("Christmas", "Y", "N");
    addPanels();
    ListHolidayDialog &d = openList();
    // Queued before the press because the editor is modal and runs inside it; the driver has to
    // close the editor or the press would not return.
    nextEditor(EditDialog::ModeEdit, [](E &e) { e.closeWindow(ui::IdCancel); });
    press(D::Edit1Id);
    EXPECT_TRUE(d.Changed());
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    press(ui::IdOk);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kReloadQuestion);
    EXPECT_EQ(boxes.boxes[0].caption, "Holiday");
    EXPECT_EQ(boxes.boxes[0].style, ui::BoxYesNo | ui::BoxIconQuestion);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(marks(), "NNYYY") << "4410 and 4420 keep no holiday lists";
    EXPECT_EQ(commandsWithin(3), (std::vector<std::string>{"modified Net@A4420e", "modified Net@A4420k",
                                                           "modified Net@A4420p"}));
}

TEST_F(HolidayReloadTest, AfterADeleteNoToTheQuestionMarksNothing) {
    addHoliday("Christmas", "Y", "N");
    addPanels();
    openList();
    ui::BoxRecorder boxes;
    // The first answer goes to the delete's question, the second to the reload's. Christmas is in
    // list 1 alone (Y/N), so the delete takes the row itself.
    boxes.answers = {ui::AnswerYes, ui::AnswerNo};
    press(D::Delete1Id);
    EXPECT_EQ(flags("Christmas"), "gone");
    press(ui::IdOk);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, kReloadQuestion);
    EXPECT_EQ(marks(), "NNNNN");
    EXPECT_TRUE(commandsWithin(1, 2500).empty());
}

TEST_F(HolidayReloadTest, AMoveOrMirrorAloneAsksNothing) {
    addHoliday("Christmas", "Y", "N");
    addHoliday("Easter", "Y", "N");
    addPanels();
    ListHolidayDialog &d = openList();
    select(1, "Christmas");
    press(D::MoveTo2Id);
    select(1, "Easter");
    press(D::MirrorTo2Id);
    // The panels are there and unmarked, so the missing question comes from this false and not
    // from a lack of panels to mark.
    EXPECT_FALSE(d.Changed());
    ui::BoxRecorder boxes;
    press(ui::IdOk);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(marks(), "NNNNN");
}

TEST_F(HolidayReloadTest, WithEveryPanelMarkedAlreadyNothingIsAsked) {
    addHoliday("Christmas", "Y", "N");
    // The table's one panel starts marked. The cancelled editor below still counts as a change,
    // which leaves the mark as the reason that nothing is asked.
    addApm("A", "4420e", "Y");
    openList();
    nextEditor(EditDialog::ModeEdit, [](E &e) { e.closeWindow(ui::IdCancel); });
    press(D::Edit1Id);
    ui::BoxRecorder boxes;
    press(ui::IdOk);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(HolidayReloadTest, EscapeAsksNothingAndCommitsNothing) {
    addHoliday("Christmas", "Y", "N");
    addPanels();
    ListHolidayDialog &d = openList();
    nextEditor(EditDialog::ModeEdit, [](E &e) { e.closeWindow(ui::IdCancel); });
    press(D::Edit1Id);
    // Added but not committed. Had Escape committed the queue, this entry would reach the slot and
    // fail the last check; without it, an empty slot would say nothing about a commit.
    ProgramDispatchQueue()->Add("Net@Other", kApmKind, kModifiedCode); // an editing step under way
    ui::BoxRecorder boxes;
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.closeCode(), ui::IdCancel);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(marks(), "NNNNN");
    EXPECT_TRUE(commandsWithin(1, 2500).empty()) << "not committed: nothing leaves";
}

TEST_F(HolidayReloadTest, DownloadsAtTheNextConnectionWithNoNetworkInUseOnlyMark) {
    writeIni("[Database Prefs]\nWhen=Next\n");
    addHoliday("Christmas", "Y", "N");
    addPanels();
    openList();
    nextEditor(EditDialog::ModeNew, [](E &e) { EXPECT_TRUE(save(e, "Eve", "12/24")); });
    press(D::New1Id);
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    press(ui::IdOk);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(marks(), "NNYYY");
    // An empty queue, not merely one whose commands are still waiting for a tick: the Yes marked
    // the panels and queued no path.
    EXPECT_EQ(ProgramDispatchQueue()->PathCount(), 0u);
    EXPECT_TRUE(commandsWithin(1, 2500).empty());
}
