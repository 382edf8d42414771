// The schedule editor: what a new schedule takes and stores, what edit and view mode allow, the
// rename (moving every copy, refused while used), the chart of the unsaved set,
// the free-interval delete, and what a new schedule tells the I/O server.
#include "card/schedules/schedule_display.h"
#include "card/schedules/schedule_uses.h"
#include "tests/card/schedules/schedule_fixture.h"

#include <QImage>

using namespace orvessa;
using namespace orvessa::test;

namespace {

class ScheduleEditTest : public ScheduleTest {
protected:
    // Nine free intervals, 01:00-02:00 to 09:00-10:00 on Monday.
    static std::vector<std::string> addNine() {
        std::vector<std::string> names;
        for (int hour = 1; hour <= 9; ++hour) {
            // Five characters and the terminator: the two-digit hour keeps every text at that
            // length, up to the last stop of 10:00.
            char start[6], stop[6];
            std::snprintf(start, sizeof start, "%02d:00", hour);
            std::snprintf(stop, sizeof stop, "%02d:00", hour + 1);
            names.push_back(addInterval(start, stop, "M"));
        }
        return names;
    }
    // Opens the selected schedule's editor and runs act in it. The driver is queued before the
    // press because the editor is modal and the press returns only once it has closed. The count
    // of pending drivers must then be zero; otherwise no editor opened and the checks inside act
    // were silently passed over.
    void editSelected(const std::string &name, int mode, std::function<void(Edit &)> act) {
        select(name);
        nextEditor(mode, act);
        press(ExamDialog::EditId);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the editor ran";
    }
};

} // namespace

TEST_F(ScheduleEditTest, ANewScheduleTakesEightIntervalsAndRefusesTheNinth) {
    const auto nine = addNine();
    openList();
    nextEditor(EditDialog::ModeNew, [&nine](Edit &e) {
        EXPECT_EQ(e.windowTitle(), " New Time Schedule");
        for (int i = 0; i < 8; ++i)
            moveIn(e, nine[i]);
        // Made after the first eight moves, so the one box it holds can only come from the ninth.
        ui::BoxRecorder boxes;
        moveIn(e, nine[8]);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Too Many Intervals.");
        EXPECT_EQ(boxes.boxes[0].caption, "Time Schedule");
        EXPECT_EQ(e.HeldList()->GetCount(), 8);
        EXPECT_GE(e.FreeList()->FindExactString(QString::fromStdString(nine[8])), 0) << "the ninth stays free";
        // The refused ninth leaves the editor open; the driver has to close it, or the press that
        // opened it would not return.
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::NewId);
}

TEST_F(ScheduleEditTest, NumberAndTypeFollowTheCountOfIntervals) {
    const auto nine = addNine();
    openList();
    struct Case {
        const char *name;
        int count;
        const char *stored;
    };
    // The expected text is Number/Type as counts builds it: the type is the same for no interval
    // and for one, and changes at two.
    const Case cases[] = {{"None", 0, "0/4410"}, {"One", 1, "1/4410"}, {"Two", 2, "2/4420"}};
    for (const Case &c : cases) {
        nextEditor(EditDialog::ModeNew, [&](Edit &e) {
            // nine[0] goes into both One and Two, which works only because a save copies the
            // interval and leaves its free row to be picked again.
            for (int i = 0; i < c.count; ++i)
                moveIn(e, nine[i]);
            typeName(e, c.name);
            EXPECT_TRUE(pressOk(e)) << c.name;
        });
        press(ExamDialog::NewId);
        EXPECT_EQ(counts(c.name), c.stored) << c.name;
        EXPECT_EQ(copies(c.name).size(), static_cast<std::size_t>(c.count)) << c.name;
        // The list is read after the editor has closed, so the new row must have been added and
        // selected without opening the list again.
        EXPECT_EQ(selectedRow().toStdString(), c.name) << "the list shows and selects it";
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(isFree(nine[i])) << "copies leave the free rows";
}

TEST_F(ScheduleEditTest, AnIntervalMovedInAndOutIsNeitherCopiedNorLost) {
    const std::string office = addInterval("08:00", "17:00", "MTWHF");
    openList();
    nextEditor(EditDialog::ModeNew, [&office](Edit &e) {
        moveIn(e, office);
        EXPECT_EQ(lines(e.HeldList()), QStringList({QString::fromStdString(office)}));
        moveOut(e, office);
        // Moving out cancels the earlier move in, so both sets are empty and the save has neither
        // a copy to write nor one to delete. An entry left in either would show up below as a copy
        // of Office or a lost free row.
        EXPECT_TRUE(e.AddedSet().IsEmpty());
        EXPECT_TRUE(e.RemovedSet().IsEmpty());
        EXPECT_GE(e.FreeList()->FindExactString(QString::fromStdString(office)), 0) << "back in the library";
        typeName(e, "Office");
        EXPECT_TRUE(pressOk(e));
    });
    press(ExamDialog::NewId);
    EXPECT_TRUE(copies("Office").empty());
    EXPECT_TRUE(isFree(office));
}

TEST_F(ScheduleEditTest, EditModeRenamesOnlyAnUnusedScheduleAndMovesAllItsCopies) {
    const std::string a = addInterval("08:00", "12:00", "MTWHF"), b = addInterval("13:00", "17:00", "MTWHF");
    addSchedule("Office", {a, b});
    // Shop and Office hold copies of the same interval, so the rename has to pick rows by schedule
    // name and not by interval name. The point makes Shop a used schedule.
    addSchedule("Shop", {a});
    addPoint("D1", "Access", "Shop");
    addSchedule("Sensor", {b}); // named only by a door's Contact Schedule
    addDoor("D9", "Sensor");
    openList();
    editSelected("Office", EditDialog::ModeEdit, [](Edit &e) {
        EXPECT_EQ(e.windowTitle(), "Edit Time Schedule");
        // Edit mode shuts off changes to the set of intervals but still lets a new free interval
        // be made and, for an unused schedule, the name be changed.
        for (int id : {Edit::AddId, Edit::RemoveId, Edit::DeleteIntervalId})
            EXPECT_FALSE(e.control(id)->isEnabled()) << id << " in edit mode";
        EXPECT_TRUE(e.control(Edit::NewIntervalId)->isEnabled());
        EXPECT_TRUE(e.control(Edit::NameId)->isEnabled());
        typeName(e, "Head Office");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(counts("Office"), "gone");
    EXPECT_EQ(counts("Head Office"), "2/4420");
    // Both copies must carry the new name and none the old: a copy left under Office would belong
    // to a schedule that no longer has a row.
    EXPECT_EQ(copies("Head Office").size(), 2u);
    EXPECT_TRUE(copies("Office").empty());
    EXPECT_EQ(selectedRow(), "Head Office");

    // The two built-in schedules have a fixed name even when nothing uses them; Shop is held by a
    // point and Sensor by a door.
    for (const char *name : {"<Always>", "<Never>", "Shop", "Sensor"})
        editSelected(name, EditDialog::ModeEdit, [name](Edit &e) {
            EXPECT_FALSE(e.control(Edit::NameId)->isEnabled()) << name;
            EXPECT_FALSE(e.control(Edit::AddId)->isEnabled()) << name;
            e.closeWindow(ui::IdCancel);
        });
    // The name edit is off, but a changed text is still checked on OK.
    for (const char *name : {"Shop", "Sensor"}) {
        editSelected(name, EditDialog::ModeEdit, [name](Edit &e) {
            // setText also works on a disabled line edit, which is how the changed name gets as
            // far as the check made on OK.
            typeName(e, "Store");
            ui::BoxRecorder boxes;
            EXPECT_FALSE(pressOk(e)) << name;
            ASSERT_EQ(boxes.boxes.size(), 1u) << name;
            EXPECT_EQ(boxes.boxes[0].text, "You cannot rename a Time Schedule which is being used.") << name;
            e.closeWindow(ui::IdCancel);
        });
        EXPECT_EQ(copies(name).size(), 1u) << name;
    }
}

TEST_F(ScheduleEditTest, TheNameIsCheckedBeforeAnythingIsWritten) {
    addSchedule("Office", {});
    openList();
    struct Case {
        const char *name, *message;
    };
    for (const Case &c : {Case{"", "A Time Schedule Must Have a Name."},
                          Case{"Office", "This Time Schedule name is already being used."}}) {
        // c can be captured by reference because press runs the driver to its end within the same
        // turn of the loop.
        nextEditor(EditDialog::ModeNew, [&c](Edit &e) {
            typeName(e, c.name);
            ui::BoxRecorder boxes;
            EXPECT_FALSE(pressOk(e)) << c.name;
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxes.boxes[0].text, c.message);
            EXPECT_EQ(boxes.boxes[0].caption, "Time Schedule");
            e.closeWindow(ui::IdCancel);
        });
        press(ExamDialog::NewId);
    }
}

TEST_F(ScheduleEditTest, ViewModeOnlyDisplaysAndReports) {
    // VIEWER has the menu right 0x01 but not the edit right 0x02, so the same button opens the
    // editor in view mode and is labelled for it.
    openList("VIEWER");
    EXPECT_EQ(list_->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    editSelected("<Always>", EditDialog::ModeView, [](Edit &e) {
        EXPECT_EQ(e.windowTitle(), "View Time Schedule");
        EXPECT_FALSE(e.control(Edit::AddId)->isEnabled());
        EXPECT_FALSE(e.control(Edit::RemoveId)->isEnabled());
        // The two interval buttons are hidden in this mode, while the move buttons stay in sight
        // but disabled.
        EXPECT_FALSE(e.control(Edit::NewIntervalId)->isVisible());
        EXPECT_FALSE(e.control(Edit::DeleteIntervalId)->isVisible());
        EXPECT_TRUE(e.control(Edit::DisplayId)->isEnabled());
        EXPECT_EQ(lines(e.HeldList()), QStringList({kAlwaysInterval}));
        e.closeWindow(ui::IdCancel);
    });
}

TEST_F(ScheduleEditTest, DisplayShowsIntervalsMovedInBeforeTheSave) {
    const std::string office = addInterval("08:00", "17:00", "MTWHF");
    openList();
    nextEditor(EditDialog::ModeNew, [&office](Edit &e) {
        typeName(e, "Office");
        moveIn(e, office);
        // A driver queued from inside a driver: the chart is modal over the editor, so its checks
        // must be waiting before the click that opens it.
        ui::queueDialogDriver([](ui::Dialog &d) {
            auto *chart = dynamic_cast<TimeScheduleDisplayDialog *>(&d);
            ASSERT_NE(chart, nullptr);
            EXPECT_EQ(chart->control<QLineEdit>(TimeScheduleDisplayDialog::TitleId)->text(), "Office");
            const QImage image = chart->Grid()->grab().toImage();
            // x = 9·20 + 10 = 190 is half past nine and y = 5 is the middle of the first row. The
            // schedule has no row yet, so a black pixel here means the chart was given the
            // editor's current set and not the stored copies.
            EXPECT_EQ(image.pixel(9 * 20 + 10, 5), qRgb(0, 0, 0)) << "Monday 09:30";
            d.closeWindow(ui::IdOk);
        });
        click(e, Edit::DisplayId);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the chart ran";
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::NewId);
    EXPECT_EQ(counts("Office"), "gone") << "Cancel wrote nothing";
}

TEST_F(ScheduleEditTest, DeletingAFreeIntervalLeavesTheCopiesAndTheBuiltInOnes) {
    const std::string office = addInterval("08:00", "17:00", "MTWHF");
    // Gives the interval a copy under Office, so the end of the test can tell the free row from
    // the copy of the same name.
    addSchedule("Office", {office});
    openList();
    nextEditor(EditDialog::ModeNew, [&office](Edit &e) {
        for (const char *builtIn : {kAlwaysInterval, kNeverInterval}) {
            pick(e.FreeList(), builtIn);
            ui::BoxRecorder boxes;
            // The first box is the question and takes this answer; the refusal of a built-in
            // interval comes only after a Yes, as the second box.
            boxes.answers.push_back(ui::AnswerYes);
            click(e, Edit::DeleteIntervalId);
            ASSERT_EQ(boxes.boxes.size(), 2u) << builtIn;
            EXPECT_EQ(boxes.boxes[1].text, "You cannot delete this Time Interval.");
            EXPECT_EQ(boxes.boxes[1].caption, "Time Interval");
        }
        pick(e.FreeList(), office);
        ui::BoxRecorder boxes;
        boxes.answers.push_back(ui::AnswerYes);
        click(e, Edit::DeleteIntervalId);
        EXPECT_EQ(boxes.boxes.size(), 1u) << "only the question";
        EXPECT_EQ(e.FreeList()->FindExactString(QString::fromStdString(office)), -1);
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::NewId);
    // The editor was closed with Cancel and the free row is gone all the same: this delete is
    // written at once and does not wait for OK.
    EXPECT_FALSE(isFree(office));
    EXPECT_TRUE(isFree(kAlwaysInterval));
    EXPECT_TRUE(isFree(kNeverInterval));
    EXPECT_EQ(copies("Office"), std::vector<std::string>({office}));
}

// Asked before the row existed and with no name, the checker would take the empty name for
// the schedule and mark every point without one.
TEST_F(ScheduleEditTest, ANewScheduleMarksNoPointThatHasNoSchedule) {
    const std::string office = addInterval("08:00", "17:00", "MTWHF");
    // All three points start with Modified at N, so a Y at the end can only come from the save of
    // the new schedule.
    addPoint("Plain Door", "Access", "", "N");
    addPoint("Plain Output", "Output", "", "N", "9");
    addPoint("Office Door", "Access", "Office", "N", "3"); // named before the schedule was made
    openList();
    nextEditor(EditDialog::ModeNew, [&office](Edit &e) {
        moveIn(e, office);
        typeName(e, "Office");
        EXPECT_TRUE(pressOk(e));
    });
    press(ExamDialog::NewId);
    pxPoint points;
    pxPointRecord row;
    for (const char *name : {"Plain Door", "Plain Output"}) {
        ASSERT_TRUE(points.FindWhere(row, {{pxPointRecord::Index("Name"), name}})) << name;
        EXPECT_STREQ(row.Text("Modified"), "N") << name;
    }
    ASSERT_TRUE(points.FindWhere(row, {{pxPointRecord::Index("Name"), "Office Door"}}));
    EXPECT_STREQ(row.Text("Modified"), "Y") << "the new schedule is told under its name";
}

TEST_F(ScheduleEditTest, WhereUsedListsTheUsesOfTheStoredName) {
    addSchedule("Office", {});
    addAccessSchedule("G1", "D1", "Office");
    addPoint("D1", "Access", "Office");
    addSchedule("Idle", {});
    openList();
    editSelected("Office", EditDialog::ModeEdit, [](Edit &e) {
        // Idle has no uses, so a report made for the typed name would show a message box instead
        // of the Where Used window, and the queued driver would still be pending.
        typeName(e, "Idle"); // the report is of the stored name
        ui::queueDialogDriver([](ui::Dialog &d) {
            EXPECT_EQ(d.windowTitle(), "Where Used");
            d.closeWindow(ui::IdOk);
        });
        click(e, Edit::WhereUsedId);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the report ran";
        // Cancel drops the typed name, so both schedules keep their stored names for the second
        // half of the test.
        e.closeWindow(ui::IdCancel);
    });
    editSelected("Idle", EditDialog::ModeEdit, [](Edit &e) {
        // With no uses there is no report window to drive, just one message box, which the
        // recorder takes.
        ui::BoxRecorder boxes;
        click(e, Edit::WhereUsedId);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "This Time Schedule is not used by any items.");
        EXPECT_EQ(boxes.boxes[0].caption, "Time Schedules");
        e.closeWindow(ui::IdCancel);
    });
}
