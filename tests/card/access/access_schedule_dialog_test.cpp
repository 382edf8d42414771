// The Add Access Schedule dialog: when Add is offered, what an Add with and without picks
// leaves in the group's working data, the error list of the schedules that fail, and what a
// cancelled error list gives back to the checkers.
#include "card/access/access_schedule_dialog.h"
#include "custlib/list_box_wind.h"
#include "dbshell/dialogs/list_dialogs.h"
#include "platform/ui/list_controls.h"
#include "tests/card/access/floor_fixture.h"

#include <QAbstractButton>
#include <QApplication>

using namespace shelltest;
using namespace orvessa;

namespace {

class AccessScheduleDialogTest : public AccessTablesTest {
protected:
    // Gives the tests D1, D2 and the floor group F1, the three points the dialog lists, but no
    // time schedule: each test adds those it needs.
    void SetUp() override {
        AccessTablesTest::SetUp();
        // A skip in the base SetUp ends that function alone, so this one has to return by itself.
        if (IsSkipped())
            return;
        addApm("4420");
        addDoors();
        addFloorGroup("F1", "201");
        ASSERT_TRUE(pxFloorSchedule().Create());
    }

    // The dialog works on the caller's data by reference, so data must outlive it; the tests
    // declare data first. Pending events are run so that the controls are settled before they are
    // read.
    std::unique_ptr<AccessScheduleDialog> open(AccessGroupEditData &data) {
        auto dialog = std::make_unique<AccessScheduleDialog>(nullptr, data);
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
    static bool addEnabled(AccessScheduleDialog &d) { return d.control(AccessScheduleDialog::AddId)->isEnabled(); }
    // List rows read "name, tab, kind". Matching the name with its tab keeps "D1" from also
    // picking a "D10". Picks add to the selection already there, and a name not in the list is
    // passed over silently.
    static void pick(AccessScheduleDialog &d, const std::vector<std::string> &names) {
        TListBoxWind &points = *d.Points();
        for (int row = 0; row < points.GetCount(); ++row)
            for (const std::string &name : names)
                if (points.GetString(row).startsWith(QString::fromStdString(name + "\t")))
                    points.SetSel(row, true);
    }
    static void chooseSchedule(AccessScheduleDialog &d, const std::string &name) {
        d.Schedules()->SetSelIndex(d.Schedules()->findText(QString::fromStdString(name)));
        // The index is set from code, so the notification a user's choice would send is given by
        // hand; the interval list follows it.
        d.notify(AccessScheduleDialog::ScheduleComboId, ui::Notify::SelectionChanged);
    }
    // Sorted "point schedule" lines such as "D2 Late", so the order of adding doesn't matter.
    static std::vector<std::string> current(AccessGroupEditData &data) {
        std::vector<std::string> out;
        for (const auto &schedule : data.currentSchedules)
            out.push_back(std::string(schedule->Access().GetFirstText()) + " " + schedule->GetScheduleName());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Answers the next error list with the button and keeps its text and lines.
    void answerErrors(int code) {
        // Has to be queued before CmAdd, which opens the error list and waits for its answer.
        // Lines are appended, so a second list in the same test would add to those of the first.
        ui::queueDialogDriver([this, code](ui::Dialog &d) {
            errorCaption = d.windowTitle().toStdString();
            if (auto *list = dynamic_cast<TErrorListDialog *>(&d))
                for (int i = 0; i < list->List()->GetCount(); ++i)
                    errorLines.push_back(list->List()->GetString(i).toStdString());
            d.closeWindow(code);
        });
    }
    std::string errorCaption;
    std::vector<std::string> errorLines;
};

TEST_P(AccessScheduleDialogTest, AddIsOfferedWithAPointAndASchedule) {
    struct Case {
        const char *name;
        bool points, schedules;
    } cases[] = {{"neither", false, false}, {"no schedule", true, false}, {"no point", false, true}, {"both", true, true}};
    for (const Case &c : cases) {
        // Also takes away the points from SetUp; otherwise the cases without points would still
        // have some.
        emptyTables();
        if (c.points)
            addDoors();
        if (c.schedules)
            addTimeSchedule("I1-2", "Day");
        AccessGroupEditData data;
        data.Load("G");
        auto d = open(data);
        EXPECT_EQ(addEnabled(*d), c.points && c.schedules) << c.name;
    }
}

TEST_P(AccessScheduleDialogTest, TheChosenSchedulesIntervalsShowAndTakeNoFocus) {
    addTimeSchedule("I1-2", "Day");
    addTimeSchedule("I3-5", "Night");
    AccessGroupEditData data;
    data.Load("G");
    auto d = open(data);
    EXPECT_EQ(d->Points()->GetCount(), 3) << "two doors and a floor group";
    EXPECT_EQ(d->Points()->GetString(2), "F1\tFloor Group");
    EXPECT_EQ(d->Points()->GetString(0), "D1\tDoor");
    EXPECT_EQ(d->Schedules()->GetSelString(), "Day");
    EXPECT_EQ(d->Intervals()->GetCount(), 2);
    chooseSchedule(*d, "Night");
    // Day covers I1-2, two intervals, and Night I3-5, three, so the count shows that the list
    // followed the choice.
    EXPECT_EQ(d->Intervals()->GetCount(), 3);
    EXPECT_EQ(d->Intervals()->GetSelIndex(), -1);
    // Selects a row first, so that the -1 after the focus notification shows the selection being
    // cleared and not just missing.
    d->Intervals()->SetSelIndex(1);
    d->notify(AccessScheduleDialog::IntervalListId, ui::Notify::FocusGained);
    EXPECT_EQ(d->Intervals()->GetSelIndex(), -1);
}

// No answer to an error list is queued, as none is expected: with no points picked there is
// nothing to validate.
TEST_P(AccessScheduleDialogTest, AddWithNothingPickedClosesAndAddsNothing) {
    addTimeSchedule("I1-2", "Day");
    AccessGroupEditData data;
    data.Load("G");
    auto d = open(data);
    d->CmAdd();
    EXPECT_EQ(d->closeCode(), ui::IdOk);
    EXPECT_TRUE(data.currentSchedules.IsEmpty());
}

TEST_P(AccessScheduleDialogTest, FailingSchedulesAreListedAndTheOthersAddedOnOk) {
    addTimeSchedule("I1-8", "Eight");
    addTimeSchedule("I8-9", "Late");
    // D1 already holds I01 to I08, one use each. Late needs I08 and I09: I08 is there, but I09
    // would be a ninth interval, so D1 fails for its capacity.
    for (const auto &[interval, zone] : std::vector<std::pair<const char *, const char *>>{
             {"I01", "A"}, {"I02", "B"}, {"I03", "C"}, {"I04", "D"}, {"I05", "E"}, {"I06", "F"}, {"I07", "G"}, {"I08", "H"}})
        addStoredInterval("D1", "101", interval, zone, 1);
    addAccessSchedule("X", "D1", "101", "Eight");
    // G already has D2 with Late, so picking D2 again fails as a duplicate.
    addAccessSchedule("G", "D2", "102", "Late");
    addApm("4420", "N", "Q");
    // E1 sits on a panel of its own and has no stored intervals, so Late fits. It is the one pick
    // of three that can be added.
    addPointAt("E1", "Access", 20, "103", "", "Q");
    AccessGroupEditData data;
    data.Load("G");
    auto d = open(data);
    chooseSchedule(*d, "Late");
    pick(*d, {"D1", "D2", "E1"});
    answerErrors(ui::IdOk);
    d->CmAdd();
    // Zero means that the queued answer was used, so the error list did come up.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_EQ(errorCaption, "Errors");
    std::sort(errorLines.begin(), errorLines.end());
    EXPECT_EQ(errorLines, (std::vector<std::string>{
                              "D1 -> Late\tAdding this will exceed the door's time interval capacity.",
                              "D2 -> Late\tThis Access Schedule is already in the Access Group."}));
    EXPECT_EQ(d->closeCode(), ui::IdOk);
    // D2 Late was loaded with the group; the Add brought in E1 alone.
    EXPECT_EQ(current(data), (std::vector<std::string>{"D2 Late", "E1 Late"}));
}

// Mend: a cancelled error list adds nothing and gives back what validation counted, so the
// same door can be added at once and nothing of the cancelled batch is stored at save.
TEST_P(AccessScheduleDialogTest, ACancelledErrorListGivesTheCountsBack) {
    addTimeSchedule("I1-2", "Day");
    // Makes D2 fail as a duplicate, so that the error list appears while D1 has already been
    // validated and counted.
    addAccessSchedule("G", "D2", "102", "Day");
    AccessGroupEditData data;
    data.Load("G");
    auto d = open(data);
    pick(*d, {"D1", "D2"});
    answerErrors(ui::IdCancel);
    d->CmAdd();
    EXPECT_EQ(errorLines.size(), 1u);
    EXPECT_FALSE(d->isRunning() && d->closeCode() == ui::IdOk);
    EXPECT_EQ(current(data), (std::vector<std::string>{"D2 Day"}));
    // pick adds to the selection, so D2 has to be cleared or it would fail again and open an error
    // list that nothing answers.
    d->Points()->clearSelection();
    pick(*d, {"D1"});
    d->CmAdd();
    EXPECT_EQ(current(data), (std::vector<std::string>{"D1 Day", "D2 Day"}));
    // Counted once: D1's two intervals are stored with one use each.
    data.CommitChecks();
    // The last figure is the number of uses. It would be 2 if the cancelled Add had kept its count
    // for D1 besides that of the second Add.
    EXPECT_EQ(storedIntervals(), (std::vector<std::string>{"D1 I01 A 1", "D1 I02 B 1"}));
}

// The 33rd floor pair of an elevator panel: refused for its capacity, or until the panel has
// loaded when one of the 32 held slots is unused.
class FloorPairDialogTest : public FloorTest {};

TEST_P(FloorPairDialogTest, TheThirtyThirdFloorPairIsListed) {
    struct Case {
        const char *name;
        const char *stateAt7;
        const char *message;
    } cases[] = {
        {"32 pairs in use", "", "Adding this will exceed the panel's floor schedule capacity."},
        {"one of the 32 released", "4", "You must allow the panel to load before adding this floor schedule."},
    };
    for (const Case &c : cases) {
        emptyAll();
        addElevatorPanel();
        addTimeSchedule("I01", "Day");
        // Fills all 32 slots, 0 to 31, so that the picked F1 with Day would be the 33rd pair. The
        // state differs at slot 7 alone: with "4" the slot is released but still held until the
        // panel loads, which changes the message and not the refusal.
        for (int i = 0; i < kElevatorFloorSchedules; ++i)
            addFloorSchedule("F1", "201", std::to_string(i), std::to_string(i), "1", i == 7 ? c.stateAt7 : "");
        AccessGroupEditData data;
        data.Load("G");
        AccessScheduleDialog d(nullptr, data);
        d.show();
        for (int row = 0; row < d.Points()->GetCount(); ++row)
            if (d.Points()->GetString(row).startsWith("F1\t"))
                d.Points()->SetSel(row, true);
        std::vector<std::string> lines;
        // The driver runs inside CmAdd and fills lines by reference, so lines has to be declared
        // before it and still exist then.
        ui::queueDialogDriver([&lines](ui::Dialog &list) {
            if (auto *errors = dynamic_cast<TErrorListDialog *>(&list))
                for (int i = 0; i < errors->List()->GetCount(); ++i)
                    lines.push_back(errors->List()->GetString(i).toStdString());
            // OK adds the schedules that passed. The one pick failed, so the group stays empty
            // even so.
            list.closeWindow(ui::IdOk);
        });
        d.CmAdd();
        EXPECT_EQ(lines, (std::vector<std::string>{std::string("F1 -> Day\t") + c.message})) << c.name;
        EXPECT_TRUE(data.currentSchedules.IsEmpty()) << c.name;
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, FloorPairDialogTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, AccessScheduleDialogTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
