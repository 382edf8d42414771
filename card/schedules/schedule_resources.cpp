/*
 * Supplies the layouts and pictures of the schedule dialogs. RegisterScheduleResources is the way
 * in: the dialogs' constructors call it before they name a resource, and it registers what the
 * helper functions return or draw. The layouts hold the fixed controls, and the schedule editor
 * and the chart add theirs in LayOut.
 */
#include "card/schedules/schedule_resources.h"

#include "dbshell/shell/config_resources.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog.h"

#include <QPainter>
#include <QPainterPath>
#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

constexpr int ListWidth = 330, ListHeight = 120;

// The numeric ids have to match TimeScheduleEdit::Control: 118 is the name, 605 and 604 are the
// held and free lists, and 901 and 902 are the groups LayOut looks up to add its buttons. EndGroup
// closes the second group so that OK, Cancel and Help stand outside it.
ui::DialogResource scheduleEditor() {
    return {kScheduleEditDialog,
            "Configure Time Schedule",
            {
                {901, ControlKind::GroupBox, "Time Schedule"},
                {IdNone, ControlKind::Label, "&Name :"},
                {118, ControlKind::Edit, "", ui::StyleNone, 30},
                {605, ControlKind::ListBox, "", ui::StyleSorted, 0, ListWidth, ListHeight},
                {902, ControlKind::GroupBox, "Intervals Available "},
                {604, ControlKind::ListBox, "", ui::StyleSorted, 0, ListWidth, ListHeight},
                {IdNone, ControlKind::EndGroup},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

ui::DialogResource intervalEditor() {
    return {kIntervalEditDialog, "Edit Time Interval", {}};
}

ui::DialogResource scheduleDisplay() {
    return {kScheduleDisplayDialog, "Display Time Schedule", {{ui::IdOk, ControlKind::DefaultButton, "&OK"}}};
}

// A triangle with a white sign on it: up and green with a plus to move an interval into the
// schedule, down and red with a minus to take it out.
QPixmap moveArrow(bool into, bool pressed) {
    constexpr int size = 24;
    QPixmap px(size, size);
    px.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(pressed ? 1 : 0, pressed ? 1 : 0);
    QPainterPath triangle;
    if (into) {
        triangle.moveTo(12, 2);
        triangle.lineTo(22, 20);
        triangle.lineTo(2, 20);
    } else {
        triangle.moveTo(2, 4);
        triangle.lineTo(22, 4);
        triangle.lineTo(12, 22);
    }
    triangle.closeSubpath();
    const QColor fill = into ? QColor(0x2E, 0x9E, 0x44) : QColor(0xC0, 0x39, 0x2B);
    p.setPen(QPen(fill.darker(150), 1));
    p.setBrush(fill);
    p.drawPath(triangle);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::FlatCap));
    // The sign sits near the triangle's centre of gravity, where there is width for it: (2 + 20 +
    // 20) / 3 = 14 pointing up, and (4 + 4 + 22) / 3 = 10 pointing down, drawn at 10.5.
    const double y = into ? 14 : 10.5;
    p.drawLine(QPointF(8, y), QPointF(16, y));
    if (into)
        p.drawLine(QPointF(12, y - 4), QPointF(12, y + 4));
    return px;
}

// The list's picture: a clock face over a week strip, in the configuration lists' style.
QPixmap schedulePicture() {
    constexpr int size = 40;
    const QColor navy(0x1F, 0x3A, 0x5F), teal(0x2A, 0x7F, 0x8F);
    QPixmap px(size, size);
    px.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(navy, 1.2));
    p.setBrush(QColor(0xDD, 0xEB, 0xF5));
    p.drawRoundedRect(QRectF(2.5, 2.5, 35, 35), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    // Weekday bars run from 28 to 34 and weekend bars from 31 to 34, so they share one base line.
    // The last starts at 6 + 6 * 4.1 = 30.6, inside the frame.
    for (int day = 0; day < 7; ++day)
        p.drawRect(QRectF(6 + day * 4.1, day < 5 ? 28 : 31, 3, day < 5 ? 6 : 3));
    p.setPen(QPen(teal, 1.6));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(20, 15), 9, 9);
    p.setPen(QPen(navy, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 15), QPointF(20, 9));
    p.drawLine(QPointF(20, 15), QPointF(24.5, 17));
    return px;
}

} // namespace

// Can be called repeatedly: call_once lets the body complete a single time, with the shared
// configuration resources registered first.
void RegisterScheduleResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterConfigResources();
        ui::registerDialogResource(scheduleEditor());
        ui::registerDialogResource(intervalEditor());
        ui::registerDialogResource(scheduleDisplay());
        ui::registerBitmap(kScheduleListPicture, schedulePicture);
        // The arrow ids follow from the button ids, 1000 plus the id for the normal picture and
        // 3000 plus it for the pressed one: AddId 603 gives 1603 and 3603, RemoveId 106 gives 1106
        // and 3106.
        ui::registerBitmap(1603, [] { return moveArrow(true, false); });
        ui::registerBitmap(3603, [] { return moveArrow(true, true); });
        ui::registerBitmap(1106, [] { return moveArrow(false, false); });
        ui::registerBitmap(3106, [] { return moveArrow(false, true); });
    });
}

} // namespace orvessa
