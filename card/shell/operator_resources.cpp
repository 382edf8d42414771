// Dialog 615 lays the privilege boxes out as a table: a frame per group, a heading row naming
// the columns, then one row per right with its name and its boxes, which carry no text of their
// own. The editor gives the columns their widths.
#include "card/shell/operator_resources.h"

#include "dbshell/shell/config_resources.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog.h"

#include <QPainter>
#include <QPainterPath>
#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::ControlDef;
using ui::IdNone;

constexpr int RowNameWidth = 120;
// Equal to BoxColumnWidth in oper_edit.cpp, which sizes the boxes; if the two differ, the headings
// no longer stand over their columns.
constexpr int ColumnWidth = 96;

ControlDef rowName(const char *text) { return {IdNone, ControlKind::Label, text, ui::StyleNone, 0, RowNameWidth}; }
ControlDef box(int id) { return {id, ControlKind::CheckBox, "", ui::StyleBeside}; }
ControlDef heading(const char *text) { return {IdNone, ControlKind::Text, text, ui::StyleBeside, 0, ColumnWidth}; }

void addHeadings(std::vector<ControlDef> &controls, const char *first, const char *second) {
    // An empty cell as wide as a row name pushes the headings over the boxes: spacing aside, the
    // first starts at 120 and the second at 120 + 96 = 216.
    controls.push_back({IdNone, ControlKind::Text, "", ui::StyleNone, 0, RowNameWidth});
    controls.push_back(heading(first));
    controls.push_back(heading(second));
}

// The name's mnemonic reaches the first box only, through the buddy that OperEdit::CreateControls
// sets.
void addRow(std::vector<ControlDef> &controls, const char *name, int first, int second) {
    controls.push_back(rowName(name));
    controls.push_back(box(first));
    controls.push_back(box(second));
}

ui::DialogResource operatorEditor() {
    // The edits' numbers and the lengths 15 and 30 repeat OperEdit's Control values and length
    // constants, and the two must change together. Each label stands directly before its edit. A
    // further GroupBox starts the next frame, so a single EndGroup after the last one is enough.
    std::vector<ControlDef> c{
        {IdNone, ControlKind::Label, "&User ID"},
        {149, ControlKind::Edit, "", ui::StyleNone, 15},
        {IdNone, ControlKind::Label, "&Password"},
        {146, ControlKind::PasswordEdit, "", ui::StyleNone, 15},
        {IdNone, ControlKind::Label, "Confirm P&W"},
        {147, ControlKind::PasswordEdit, "", ui::StyleNone, 15},
        {IdNone, ControlKind::Label, "&Name"},
        {145, ControlKind::Edit, "", ui::StyleNone, 30},
        {IdNone, ControlKind::GroupBox, ""},
        rowName("&Master"),
        box(216),
        {IdNone, ControlKind::GroupBox, ""},
    };
    addHeadings(c, "View", "Print");
    addRow(c, "&Reports", 212, 213);
    c.push_back({IdNone, ControlKind::GroupBox, ""});
    addHeadings(c, "View", "Edit");
    addRow(c, "C&ards", 204, 205);
    addRow(c, "Misc &Fields", 206, 207);
    addRow(c, "Access A&dmin", 200, 201);
    addRow(c, "&System Config", 210, 211);
    c.push_back({IdNone, ControlKind::GroupBox, ""});
    addHeadings(c, "Acknowledge", "Clear");
    addRow(c, "&Events", 208, 209);
    // No GroupBox comes before these headings: points and networks share the frame of the events
    // and only the column names change.
    addHeadings(c, "Display", "Command");
    addRow(c, "Po&ints", 202, 203);
    addRow(c, "Ne&tworks", 214, 215);
    c.push_back({IdNone, ControlKind::EndGroup});
    c.push_back({ui::IdOk, ControlKind::DefaultButton, "&OK"});
    c.push_back({ui::IdCancel, ControlKind::PushButton, "&Cancel"});
    c.push_back({9, ControlKind::PushButton, "&Help"});
    return {kOperatorEditDialog, "Edit Operator Account", c};
}

// The list's picture, in the style of the configuration lists' pictures: a framed tile with an
// operator's head and shoulders and a key.
QPixmap operatorPicture() {
    const QColor navy(0x1F, 0x3A, 0x5F), teal(0x2A, 0x7F, 0x8F), amber(0xE8, 0xA3, 0x3D);
    QPixmap px(40, 40);
    px.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(navy, 1.2));
    p.setBrush(QColor(0xDD, 0xEB, 0xF5));
    // A margin of 2.5 on each side: 2.5 + 35 = 37.5 of 40.
    p.drawRoundedRect(QRectF(2.5, 2.5, 35, 35), 4, 4);
    p.setBrush(teal);
    p.drawEllipse(QRectF(11, 8, 11, 11));
    QPainterPath shoulders;
    shoulders.moveTo(6, 33);
    // The curve peaks halfway at y = (33 + 3*21 + 3*21 + 33) / 8 = 24, clear of the head, which
    // ends at 8 + 11 = 19. Both are centred on x = 16.5.
    shoulders.cubicTo(6, 21, 27, 21, 27, 33);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setPen(QPen(amber, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Without this the key's ring would be filled with the teal of the shoulders.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(25, 20, 7, 7));
    // The shaft starts at the foot of the ring, 20 + 7 = 27, below its centre at 25 + 3.5 = 28.5.
    p.drawLine(QPointF(28.5, 27), QPointF(28.5, 34));
    p.drawLine(QPointF(28.5, 31), QPointF(31, 31));
    return px;
}

} // namespace

void RegisterOperatorResources() {
    static std::once_flag once;
    // Both the list and the editor call this from their constructors, so repeated calls must do
    // nothing. The bitmap is registered as the function that paints it, not as a finished pixmap.
    std::call_once(once, [] {
        RegisterConfigResources();
        ui::registerDialogResource(operatorEditor());
        ui::registerBitmap(kOperatorListPicture, operatorPicture);
    });
}

} // namespace orvessa
