// The time-schedule dialogs as a person sees them: the list with a few schedules, the editor of
// a new schedule with intervals moved in, the interval editor narrow and widened (holidays in
// both lists), and the week chart of the editor's intervals.
#include "tools/lunmar-screenshots/schedule_shots.h"

#include "card/schedules/interval_edit.h"
#include "card/schedules/schedule_edit.h"
#include "card/schedules/schedule_rows.h"
#include "card/shell/card_menus.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/shell/data_frame.h"
#include "platform/ui/list_controls.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>

namespace orvessa {

namespace {

using namespace shots;

// Inserts an interval that belongs to no schedule and returns its name, by which addSchedule and
// the editor's free list find it again.
std::string addInterval(const char *start, const char *stop, const char *days, const char *h1 = "00:00-00:00",
                        const char *h2 = "00:00-00:00") {
    const std::string one = h1, two = h2, letters = days;
    // The ranges are cut by position: "09:00-12:00" gives "09:00" from the first five characters
    // and "12:00" from the seventh on, so the hours need two digits.
    IntervalValues v{start, stop, one.substr(0, 5), one.substr(6), two.substr(0, 5), two.substr(6)};
    // A letter's place in MTWHFSU is the day's index, with H for Thursday and U for Sunday: "SU"
    // sets days 5 and 6.
    for (int day = 0; day < 7; ++day)
        v.days[day] = letters.find("MTWHFSU"[day]) != std::string::npos;
    pxTimeIntervalRecord row;
    FillIntervalRow(v, row);
    pxTimeInterval().Insert(row);
    return row.Text("Name");
}

// Stores the schedule with its interval count, then gives it copies of the named free intervals.
// The copies go in as new rows, so the free ones stay for the editor to pick from. Office gets a
// count of 2 and two copies, Cleaning Crew 0 and none.
void addSchedule(const char *name, const std::vector<std::string> &intervals) {
    pxTimeScheduleRecord row;
    row.SetText("Name", name);
    SetIntervalCount(row, static_cast<int>(intervals.size()));
    pxTimeSchedule().Insert(row);
    pxTimeInterval table;
    for (const std::string &interval : intervals) {
        pxTimeIntervalRecord copy;
        if (ReadFreeInterval(table, interval, copy)) {
            copy.SetText("Time Schedule Name", name);
            table.Insert(copy);
        }
    }
}

void addHoliday(const char *name, const char *date, const char *list1, const char *list2) {
    pxHolidayRecord row;
    row.SetText("Name", name);
    // Start and stop share the date, so the holiday runs from 00:00 to 23:59 of one day.
    row.SetText("Start Date", date);
    row.SetText("Start Time", "00:00");
    row.SetText("Stop Date", date);
    row.SetText("Stop Time", "23:59");
    row.SetText("List 1", list1);
    row.SetText("List 2", list2);
    row.SetText("Type", "Fixed");
    pxHoliday().Insert(row);
}

struct Intervals {
    std::string office, lunch, weekend;
};

Intervals addRows() {
    Intervals i;
    i.office = addInterval("08:00", "12:00", "MTWHF", "09:00-12:00", "00:00-00:00");
    i.lunch = addInterval("13:00", "17:30", "MTWHF", "00:00-00:00", "10:00-14:00");
    i.weekend = addInterval("09:00", "13:00", "SU");
    addInterval("06:00", "22:00", "MTWHFSU", "06:00-18:00", "06:00-18:00");
    addSchedule("Office", {i.office, i.lunch});
    addSchedule("Weekend Staff", {i.weekend});
    addSchedule("Cleaning Crew", {});
    addHoliday("Christmas Day", "12/25", "Y", "Y");
    addHoliday("New Year's Day", "01/01", "Y", "N");
    addHoliday("Plant Shutdown", "07/08", "N", "Y");
    return i;
}

// Leaves 10 pixels under the frame, its title bar and borders counted: a frame at y 100 that is
// 400 high puts the window at y 510.
void placeBelow(QWidget &window, const DataFrame &frame) {
    window.move(frame.x(), frame.y() + frame.frameGeometry().height() + 10);
    settle();
}

void pick(ui::ListBox *box, const std::string &text) { box->SetSelIndex(box->FindExactString(QString::fromStdString(text))); }

bool shootIntervalEditor(TimeScheduleEdit &editor, const DataFrame &frame, const QDir &dir) {
    bool ok = true;
    // The driver casts the dialog it is given to TimeIntervalEdit without a check, so the next
    // dialog to open must be the one from CmNewInterval.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto &e = static_cast<TimeIntervalEdit &>(d);
        e.control<QLineEdit>(TimeIntervalEdit::StartId)->setText("07:30");
        e.control<QLineEdit>(TimeIntervalEdit::StopId)->setText("16:00");
        // The day boxes are reached by consecutive ids from MondayId; 0 to 4 tick Monday to
        // Friday.
        for (int day = 0; day < 5; ++day)
            e.control<QAbstractButton>(TimeIntervalEdit::MondayId + day)->setChecked(true);
        e.move(frame.x(), frame.y() + frame.frameGeometry().height() + 10);
        settle();
        // savePicture stands left of &&, so the picture is tried even after an earlier failure,
        // and ok still keeps that failure.
        ok = savePicture(e.grab(), dir, "lunmar-interval-editor.png") && ok;
        QTest::mouseClick(e.control<QAbstractButton>(TimeIntervalEdit::HolidayHoursId), Qt::LeftButton);
        settle();
        ok = savePicture(e.grab(), dir, "lunmar-interval-editor-wide.png") && ok;
        e.closeWindow(ui::IdCancel);
    });
    editor.CmNewInterval();
    return ok;
}

} // namespace

bool SaveScheduleScreenshots(DataFrame &frame, const QDir &dir) {
    const Intervals rows = addRows();
    bool ok = true;
    // The drivers nest as the dialogs do: list, then schedule editor, then interval editor and
    // chart in turn. Each is queued before the action that opens its dialog and closes that dialog
    // itself. They write to the one ok by reference, which is read once the menu command has
    // returned.
    ui::queueDialogDriver([&](ui::Dialog &list) {
        placeBelow(list, frame);
        ok = savePicture(list.grab(), dir, "lunmar-schedules.png") && ok;
        ui::queueDialogDriver([&](ui::Dialog &d) {
            auto &editor = static_cast<TimeScheduleEdit &>(d);
            editor.control<QLineEdit>(TimeScheduleEdit::NameId)->setText("Front Desk");
            for (const std::string &name : {rows.office, rows.lunch, rows.weekend}) {
                pick(editor.FreeList(), name);
                editor.CmAddInterval();
            }
            placeBelow(editor, frame);
            ok = savePicture(editor.grab(), dir, "lunmar-schedule-editor.png") && ok;
            ok = shootIntervalEditor(editor, frame, dir) && ok;
            // Queued only after the interval editor is done with, so that the next dialog to open
            // is the chart.
            ui::queueDialogDriver([&](ui::Dialog &chart) {
                placeBelow(chart, frame);
                ok = savePicture(chart.grab(), dir, "lunmar-schedule-chart.png") && ok;
                chart.closeWindow(ui::IdOk);
            });
            QTest::mouseClick(editor.control<QAbstractButton>(TimeScheduleEdit::DisplayId), Qt::LeftButton);
            editor.closeWindow(ui::IdCancel);
        });
        QTest::mouseClick(list.control<QAbstractButton>(502), Qt::LeftButton);
        list.closeWindow(ui::IdCancel);
    });
    frame.command(card::CmTimeSchedules);
    return ok;
}

} // namespace orvessa
