/*
 * Builds the control tables and draws the pictures of the command dialogs, then registers them all
 * under their numbers and names. Each builder returns an ordered list of controls, put together
 * from shared rows where dialogs have parts in common. The dialogs look their controls up by the
 * ids used here, and change captions or hide buttons afterwards. An icon control names its
 * picture, so the same name constant must appear in the table and in the bitmap registration.
 */
#include "client/commands/command_resources.h"

#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog.h"

#include <QPainter>
#include <mutex>

namespace orvessa::client {

namespace {

using ui::ControlKind;
using ui::IdNone;

// Each name is used twice, as the text of an icon control and as the key of a registered bitmap;
// using the constant in both places keeps them equal.
constexpr const char *DoorIconName = "CommandDoorIcon";
constexpr const char *InputIconName = "CommandInputIcon";
constexpr const char *OutputIconName = "CommandOutputIcon";

// Room for the longest status text and a tree or list a person can read.
constexpr int StatusWidth = 200;
constexpr int TreeWidth = 320, TreeHeight = 180;
constexpr int ListHeight = 140;
constexpr int GroupListWidth = 300;

// The network row and its status beside it, as the three dialogs show them.
std::vector<ui::ControlDef> networkRow() {
    // "Unknown" is a starting text that stands until a dialog writes the network's state.
    return {{IdNone, ControlKind::Label, "Networks:"},
            {NetworkListId, ControlKind::DropDownList, "", ui::StyleSorted},
            {NetworkStatusId, ControlKind::Text, "Unknown", ui::StyleBeside, 20, 120}};
}

// The box is closed by its own EndGroup, so controls appended after this fragment lie outside the
// frame.
std::vector<ui::ControlDef> statusBox(const char *icon) {
    return {{StatusGroupId, ControlKind::GroupBox, "Status"},
            {IdNone, ControlKind::Icon, icon},
            {PointStatusId, ControlKind::Text, "Unknown", ui::StyleCentred | ui::StyleFramed, 20, StatusWidth},
            {IdNone, ControlKind::EndGroup}};
}

// Adds at the end, so the order of the append calls is the order of the controls in the dialog.
void append(std::vector<ui::ControlDef> &to, const std::vector<ui::ControlDef> &more) {
    to.insert(to.end(), more.begin(), more.end());
}

ui::DialogResource doorDialog() {
    std::vector<ui::ControlDef> c = networkRow();
    append(c, statusBox(DoorIconName));
    // The placeholder gives the tree its place and its size of 320 by 180. It has no text, so its
    // character count is 0.
    append(c, {{TreePlaceholderId, ControlKind::Placeholder, "", ui::StyleNone, 0, TreeWidth, TreeHeight},
               {ToggleButtonId, ControlKind::PushButton, "&Access"},
               {ShuntButtonId, ControlKind::PushButton, "Shu&nt"},
               {PrimaryButtonId, ControlKind::PushButton, "&Grant Access"},
               {ScheduleButtonId, ControlKind::PushButton, "&Schedule..."},
               {ReaderLockButtonId, ControlKind::PushButton, "&Lock Reader"},
               {DoneButtonId, ControlKind::PushButton, "&Done"}});
    return {DoorCommandDialogId, "Command Door", c};
}

// The input and output dialogs: one table, the icon and the list's points told apart.
ui::DialogResource pointDialog(int id, const char *title, const char *icon, const char *toggle) {
    // Both point dialogs get the full set of buttons, even those they do not offer: their
    // constructors hide controls by id. An input dialog hides the toggle, primary and reader lock
    // buttons, so "&Grant Access" is never seen there; for the output dialog the id picks
    // "&Pulse".
    std::vector<ui::ControlDef> c = networkRow();
    append(c, {{IdNone, ControlKind::Label, "APMs:"}, {ApmListId, ControlKind::DropDownList, "", ui::StyleSorted}});
    append(c, statusBox(icon));
    append(c, {{PointListId, ControlKind::ListBox, "", ui::StyleSorted, 0, 0, ListHeight},
               {ToggleButtonId, ControlKind::PushButton, toggle},
               {ShuntButtonId, ControlKind::PushButton, "Shu&nt"},
               {PrimaryButtonId, ControlKind::PushButton, id == OutputCommandDialogId ? "&Pulse" : "&Grant Access"},
               {ScheduleButtonId, ControlKind::PushButton, "&Schedule..."},
               {ReaderLockButtonId, ControlKind::PushButton, "&Lock Reader"},
               {DoneButtonId, ControlKind::PushButton, "&Done"}});
    return {id, title, c};
}

// The group dialogs: one table, the captions and the list's label told apart.
ui::DialogResource groupDialog(int id, const char *title, const char *label, const char *icon) {
    // The captions of the first, second and primary buttons are only starting texts, replaced by
    // EnableButtons from the dialog's action pairs. The output group dialog, for example, ends up
    // with "&Open", "Clo&se" and "&Pulse". Buttons that a kind of group does not use are hidden by
    // its constructor, so the table must keep them all.
    return {id,
            title,
            {{IdNone, ControlKind::Text, label},
             {GroupListId, ControlKind::ListBox, "", ui::StyleSorted, 0, GroupListWidth, ListHeight},
             {IdNone, ControlKind::Icon, icon},
             {GroupFirstButtonId, ControlKind::PushButton, "&Access"},
             {GroupSecondButtonId, ControlKind::PushButton, "Se&cure"},
             {GroupShuntButtonId, ControlKind::PushButton, "Shu&nt"},
             {GroupCancelShuntButtonId, ControlKind::PushButton, "Canc&el Shunt"},
             {PrimaryButtonId, ControlKind::PushButton, "&Grant Access"},
             {ScheduleButtonId, ControlKind::PushButton, "&Schedule..."},
             {ReaderLockButtonId, ControlKind::PushButton, "&Lock Reader"},
             {GroupUnlockButtonId, ControlKind::PushButton, "&Unlock Reader"},
             {DoneButtonId, ControlKind::PushButton, "&Done"}}};
}

ui::DialogResource scheduleDialog() {
    // The first, second and pulse captions are replaced from the caller's labels in setupWindow,
    // while "Lock Reader" and "Unlock Reader" stay as written here. The lengths 6 and 11 of the
    // edits equal TimeBuffer and DateBuffer in command_schedule_dialog.cpp and must change with
    // them. The radio buttons lie on several rows, so the dialog itself joins them into one button
    // group.
    return {ScheduleCommandDialogId,
            "Schedule Command",
            {
                {CommandGroupId, ControlKind::GroupBox, "Comman&d"},
                {FirstActionId, ControlKind::RadioButton, "Point On"},
                {SecondActionId, ControlKind::RadioButton, "Point Off", ui::StyleBeside},
                {PulseActionId, ControlKind::RadioButton, "Pulse", ui::StyleBeside},
                {LockActionId, ControlKind::RadioButton, "Lock Reader"},
                {UnlockActionId, ControlKind::RadioButton, "Unlock Reader", ui::StyleBeside},
                {ShuntActionId, ControlKind::RadioButton, "Shunt"},
                {CancelShuntActionId, ControlKind::RadioButton, "Cancel Shunt", ui::StyleBeside},
                {StartGroupId, ControlKind::GroupBox, "Star&t Time"},
                {StartTimeLabelId, ControlKind::Label, "Time:"},
                {StartTimeEditId, ControlKind::Edit, "", ui::StyleNone, 6},
                {StartDateLabelId, ControlKind::Label, "Date:"},
                {StartDateEditId, ControlKind::Edit, "", ui::StyleNone, 11},
                {StopGroupId, ControlKind::GroupBox, "Sto&p Time"},
                {StopTimeLabelId, ControlKind::Label, "Time:"},
                {StopTimeEditId, ControlKind::Edit, "", ui::StyleNone, 6},
                {StopDateLabelId, ControlKind::Label, "Date:"},
                {StopDateEditId, ControlKind::Edit, "", ui::StyleNone, 11},
                {IdNone, ControlKind::EndGroup},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
            }};
}

// The pictures: a door, a contact and a relay in the station's colours, 32 pixels.
const QColor Navy(0x1F, 0x3A, 0x5F), Teal(0x2A, 0x7F, 0x8F), Amber(0xE8, 0xA3, 0x3D), Pale(0xE9, 0xEE, 0xF4);

// Shared start of the pictures: draw receives a painter with the navy pen already set and may
// change pen and brush freely, as the painter lives for one picture only.
template <typename Draw> QPixmap picture(Draw draw) {
    QPixmap px(32, 32);
    // A new QPixmap holds undefined pixels, so it is cleared before anything is drawn.
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Navy, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p);
    return px;
}

QPixmap doorPicture() {
    return picture([](QPainter &p) {
        p.setBrush(Pale);
        // The frame covers x 7 to 25 and y 3 to 30.
        p.drawRect(QRectF(7, 3, 18, 27));
        p.setBrush(Teal);
        // The leaf shares the frame's left edge and its free edge is shifted down to y 6 to 31,
        // which makes it look ajar. With half the 1.8 pen added, the lowest corner reaches 31.9
        // and still fits in 32 pixels.
        p.drawPolygon(QPolygonF{QPointF(7, 3), QPointF(19, 6), QPointF(19, 31), QPointF(7, 30)});
        // Without a pen the small knob stays plain amber; an outline would cover much of its 3
        // pixels.
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawEllipse(QRectF(14.5, 16, 3, 3));
    });
}

QPixmap inputPicture() {
    return picture([](QPainter &p) {
        p.drawLine(QPointF(3, 20), QPointF(11, 20));
        // The arm ends at y 12, 8 above the right terminal at y 20, so the contact is drawn open.
        p.drawLine(QPointF(11, 20), QPointF(21, 12));
        p.drawLine(QPointF(22, 20), QPointF(29, 20));
        p.setBrush(Amber);
        // Drawn after the lines to cover their ends: the circles are centred on (11, 20) and (22,
        // 20).
        p.drawEllipse(QRectF(9, 18, 4, 4));
        p.drawEllipse(QRectF(20, 18, 4, 4));
    });
}

QPixmap outputPicture() {
    return picture([](QPainter &p) {
        p.setBrush(Pale);
        p.drawRect(QRectF(4, 8, 12, 16));
        p.setBrush(Teal);
        // Inset by 3 on each side of the pale body.
        p.drawRect(QRectF(7, 11, 6, 10));
        // The lead leaves the middle of the body's right edge, and the arm then rises to (28, 10),
        // straight above the terminal centred on (28, 20).
        p.drawLine(QPointF(16, 16), QPointF(20, 16));
        p.drawLine(QPointF(20, 16), QPointF(28, 10));
        p.setBrush(Amber);
        p.drawEllipse(QRectF(26, 18, 4, 4));
    });
}

} // namespace

// Called from the constructors of the group and schedule dialogs, so it runs many times; call_once
// lets the first call register and makes a call from another thread wait until that is done. If a
// registration throws, the flag stays unset and the next call tries again from the top.
void RegisterCommandResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::registerDialogResource(doorDialog());
        // The "&Access" caption goes to a toggle button that the input dialog hides.
        ui::registerDialogResource(pointDialog(InputCommandDialogId, "Command Input Point", InputIconName, "&Access"));
        ui::registerDialogResource(pointDialog(OutputCommandDialogId, "Command Output Point", OutputIconName, "&Open"));
        ui::registerDialogResource(scheduleDialog());
        ui::registerDialogResource(groupDialog(DoorGroupDialogId, "Command Door Group", "Door Groups", DoorIconName));
        ui::registerDialogResource(
            groupDialog(InputGroupDialogId, "Command Input Point Group", "Input Point Groups ", InputIconName));
        ui::registerDialogResource(
            groupDialog(OutputGroupDialogId, "Command Output Point Group", "Output Point Groups", OutputIconName));
        // The drawing functions themselves are handed over, not finished pixmaps.
        ui::registerBitmap(DoorIconName, doorPicture);
        ui::registerBitmap(InputIconName, inputPicture);
        ui::registerBitmap(OutputIconName, outputPicture);
    });
}

} // namespace orvessa::client
