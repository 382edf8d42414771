/*
 * Describes the two holiday dialogs as data and paints the small calendar picture, then hands all
 * three to the resource registry under the ids from the header. The list dialog's resource holds
 * just a title and OK, while the editor's holds its full set of controls. Registration runs once
 * per process, and it has to come before a dialog is built from these ids.
 */
#include "card/schedules/holiday_resources.h"

#include "dbshell/shell/config_resources.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog.h"

#include <QPainter>
#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

ui::DialogResource holidayList() {
    return {kHolidayListDialog, "Holidays", {{ui::IdOk, ControlKind::DefaultButton, "&OK"}}};
}

// The Variable and Fixed radios are disabled here and hidden by the editor: nothing shows them.
ui::DialogResource holidayEditor() {
    // The numeric ids must equal the Control values of HolidayEditDialog, which finds its controls
    // by them. The edit limits are one less than that class's buffer sizes, which count the
    // terminator: 30 for a name buffer of 31, 5 for a date or time buffer of 6.
    return {kHolidayEditDialog,
            "Edit Holiday",
            {
                {IdNone, ControlKind::Label, "&Name :"},
                {104, ControlKind::Edit, "", ui::StyleNone, 30},
                {1301, ControlKind::GroupBox, "Star&t Using Holiday Hours"},
                {IdNone, ControlKind::Label, "Date:"},
                {140, ControlKind::Edit, "", ui::StyleNone, 5},
                {IdNone, ControlKind::Label, "Time:"},
                {142, ControlKind::Edit, "", ui::StyleNone, 5},
                {1302, ControlKind::GroupBox, "Sto&p Using Holiday Hours"},
                {IdNone, ControlKind::Label, "Date:"},
                {143, ControlKind::Edit, "", ui::StyleNone, 5},
                {IdNone, ControlKind::Label, "Time:"},
                {144, ControlKind::Edit, "", ui::StyleNone, 5},
                {IdNone, ControlKind::EndGroup},
                {118, ControlKind::RadioButton, "&Fixed Holiday", ui::StyleDisabled},
                {139, ControlKind::RadioButton, "Va&riable Holiday", ui::StyleDisabled | ui::StyleBeside},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

// A calendar leaf with a red head and its holiday ringed, on the lists' picture tile. Light
// grey (0xC0C0C0) shows in the dialog's face colour.
QPixmap holidayPicture() {
    constexpr int size = 40;
    const QColor navy(0x1F, 0x3A, 0x5F), red(0xC0, 0x39, 0x2B), amber(0xE8, 0xA3, 0x3D);
    QPixmap px(size, size);
    px.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(navy, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(outline);
    p.setBrush(QColor(0xDD, 0xEB, 0xF5));
    p.drawRoundedRect(QRectF(2.5, 2.5, 35, 35), 4, 4);
    p.setBrush(QColor(0xF4, 0xF6, 0xF8));
    p.drawRect(QRectF(8, 9, 24, 23));
    // Without a pen, the red head and the day squares are drawn without the navy outline.
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRect(QRectF(8, 9, 24, 6));
    p.setBrush(navy);
    // Fifteen day squares, five across and three down. The last starts at x = 10.5 + 4 * 4.2 =
    // 27.3 and y = 17.5 + 2 * 4.5 = 26.5, so it ends within the leaf, whose edges are at 32.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            p.drawRect(QRectF(10.5 + column * 4.2, 17.5 + row * 4.5, 2, 2));
    p.setPen(QPen(amber, 1.6));
    p.setBrush(Qt::NoBrush);
    // The ring goes round the fourth square of the second row, which starts at x = 23.1, y = 22.
    // Changing the grid's steps means moving the ring too.
    p.drawEllipse(QRectF(21.6, 20.6, 5.8, 5.8));
    return px;
}

} // namespace

void RegisterHolidayResources() {
    static std::once_flag once;
    // Later calls return at once, and a call from a second thread waits until the first has
    // finished registering.
    std::call_once(once, [] {
        RegisterConfigResources();
        ui::registerDialogResource(holidayList());
        ui::registerDialogResource(holidayEditor());
        ui::registerBitmap(kHolidayBitmap, holidayPicture);
    });
}

} // namespace orvessa
