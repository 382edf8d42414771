// The holiday list and editor as a person sees them: the list with both holiday lists filled,
// the holiday editor, and the list of an operator without the right to change holidays (both
// edit buttons read "&View...", the rest is greyed).
#include "tools/lunmar-screenshots/holiday_shots.h"

#include "card/schedules/holiday_dialog.h"
#include "card/shell/card_menus.h"
#include "common/pxtables/operator_password.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/shell/data_frame.h"
#include "dbshell/shell/data_window.h"
#include "platform/ui/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

namespace orvessa {

namespace {

// Thirty rounds of handling events and waiting 10 ms, about 0.3 seconds at the least, give timers
// and repaints time to finish before a picture is taken.
void settle() {
    for (int i = 0; i < 30; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

// Draws the widget itself rather than copying the screen, so windows lying over it do not show.
// The folder must already exist, because saving does not create it.
bool save(QWidget &window, const QDir &dir, const char *name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool ok = window.grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

// Dates are month and day without a year, and the times cover whole days. The last two arguments
// are "Y" or "N" for each list: Plant Shutdown runs from 07/08 to 07/19 in list 2 alone.
void addHoliday(const char *name, const char *start, const char *stop, const char *list1, const char *list2) {
    pxHolidayRecord row;
    row.SetText("Name", name);
    row.SetText("Start Date", start);
    row.SetText("Start Time", "00:00");
    row.SetText("Stop Date", stop);
    row.SetText("Stop Time", "23:59");
    row.SetText("List 1", list1);
    row.SetText("List 2", list2);
    row.SetText("Type", "Fixed");
    pxHoliday().Insert(row);
}

// The rows cover list 1 alone, list 2 alone and both. Labor Day and Christmas Day are looked up by
// name when the pictures are taken, so renaming them here means changing the lookups too.
void addHolidays() {
    addHoliday("New Year's Day", "01/01", "01/01", "Y", "Y");
    addHoliday("Memorial Day", "05/27", "05/27", "Y", "N");
    addHoliday("Independence Day", "07/04", "07/04", "Y", "Y");
    addHoliday("Labor Day", "09/02", "09/02", "Y", "N");
    addHoliday("Thanksgiving", "11/28", "11/29", "Y", "N");
    addHoliday("Christmas Eve", "12/24", "12/24", "N", "Y");
    addHoliday("Christmas Day", "12/25", "12/25", "Y", "Y");
    addHoliday("Plant Shutdown", "07/08", "07/19", "N", "Y");
}

// The mask given here does not include the right to change holidays, which the viewer picture
// depends on. The UserId must match the one later passed to EvOperatorChanged.
void addClerk() {
    pxOperatorRecord row;
    row.SetText("UserId", "CLERK");
    row.SetText("Name", "Front Desk");
    row.SetNumber("Privilege Mask", 0x01);
    pxSetOperatorPassword(row, "clerk");
    pxOperator().Insert(row);
}

// Leaves a gap of 10 pixels under the frame: with the frame at y 40 and 300 high, the window goes
// to y 350.
void placeBelow(QWidget &window, const DataFrame &frame) {
    window.move(frame.x(), frame.y() + frame.frameGeometry().height() + 10);
    settle();
}

} // namespace

bool SaveHolidayScreenshots(DataFrame &frame, const QDir &dir) {
    addHolidays();
    addClerk();
    bool ok = true;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto &list = static_cast<ListHolidayDialog &>(d);
        // A holiday of list 1 alone: it may move or be mirrored into list 2.
        list.Box(1)->SetSelIndex(list.Box(1)->FindExactString("Labor Day"));
        // The selection was set from code, so the buttons are brought into line with Labor Day
        // explicitly before the picture.
        list.EnableButtons();
        placeBelow(list, frame);
        ok = save(list, dir, "lunmar-holidays.png") && ok;
        list.Box(1)->SetSelIndex(list.Box(1)->FindExactString("Christmas Day"));
        // Queued before the click that opens the editor. The list stays open behind it and is
        // closed once the editor has been cancelled.
        ui::queueDialogDriver([&](ui::Dialog &editor) {
            placeBelow(editor, frame);
            ok = save(editor, dir, "lunmar-holiday-editor.png") && ok;
            editor.closeWindow(ui::IdCancel);
        });
        QTest::mouseClick(list.control<QAbstractButton>(ListHolidayDialog::Edit1Id), Qt::LeftButton);
        list.closeWindow(ui::IdCancel);
    });
    frame.command(card::CmHolidays);

    // The operator changes only after the first list has closed, and the command below opens a new
    // one under the clerk's rights. The clerk is still logged on when this function returns, so
    // steps that need more rights must come before it.
    frame.Client()->EvOperatorChanged(std::string("CLERK"));
    settle();
    ui::queueDialogDriver([&](ui::Dialog &d) {
        placeBelow(d, frame);
        ok = save(d, dir, "lunmar-holidays-viewer.png") && ok;
        d.closeWindow(ui::IdCancel);
    });
    frame.command(card::CmHolidays);
    return ok;
}

} // namespace orvessa
