/*
 * Edits the door defaults kept in the INI file, using the door and point tables for key names and
 * other tables for the list entries. Filling the lists has to come before loading, because a
 * stored text can only select an entry that is present and an unmatched one keeps the selection
 * made at filling. Saving gathers the controls into a writer and sends them to the file together.
 * Loading and saving must use the same key for a setting, taken from the same table.
 */
#include "hardware/defaults/door_default.h"

#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/defaults/default_settings.h"
#include "hardware/doors/door_edit.h"
#include "hardware/doors/door_points.h"
#include "hardware/doors/door_resources.h"
#include "hardware/shell/editor_controls.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"

#include <QLineEdit>
#include <cstdlib>

namespace orvessa {

namespace {

using E = AccessPointEdit;
using Door = pxAccessPointRecord;
using Point = pxPointRecord;
constexpr const char *Section = "Door";
constexpr const char *Never = "<Never>";

// The keys of the section: field-name strings of "accesspt" and "point".
struct DoorKeys {
    // Used only for their field names. A door's settings are split between the two tables, so each
    // key must be asked of the table that holds its field.
    pxAccessPoint doors;
    pxPoint points;
    std::string door(int field) { return FieldKey(doors, field); }
    std::string point(int field) { return FieldKey(points, field); }
};

} // namespace

// The comma expression registers the door resources before the base class is given the dialog.
AccessPointDefault::AccessPointDefault(QWidget *parent, pxAccessPoint &doors, pxPoint &points)
    : EditDialog(parent, (RegisterDoorResources(), kDoorEditDialog), ModeDefaults, &doors, &points), form_(*this) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, E::TitleId);
    SetCaptionTitle(title);
    respond(E::NumberId, ui::Notify::SelectionChanged, [this] { NumberChanged(); });
}

AccessPointDefault::~AccessPointDefault() { SetHelpContext(this, 0); }

int AccessPointDefault::CreateControls() {
    form_.CreateControls();
    return 0;
}

// The base sets up the window before the tabs are built, and the destructor clears the help
// context set here.
void AccessPointDefault::SetupWindow() {
    EditDialog::SetupWindow();
    form_.BuildTabs();
    SetHelpContext(this, HelpContext);
}

std::string AccessPointDefault::Text(int id) const { return ControlText(*this, id); }

// The selections made here are also the fallbacks: where LoadDefaults finds no matching entry,
// they stay.
void AccessPointDefault::FillLists() {
    for (const char *number : {"1", "2"})
        form_.List(E::NumberId)->AddString(number);
    form_.List(E::NumberId)->SetSelIndex(0);
    for (int id : {static_cast<int>(E::OpenScheduleId), static_cast<int>(E::ShuntScheduleId)})
        FillTableNames(*form_.List(id), schedules_);
    for (int id : E::ResponseIds)
        FillTableNames(*form_.List(id), responses_);
    FillTableNames(*form_.List(E::GraphicId), graphics_);
    for (int id : {static_cast<int>(E::OpenScheduleId), static_cast<int>(E::ShuntScheduleId),
                   static_cast<int>(E::GraphicId)})
        form_.List(id)->SetSelIndex(0);
    for (int id : E::ResponseIds)
        form_.List(id)->SetSelIndex(0);
    for (int id : E::ScriptIds) {
        FillScriptNames(*form_.List(id), scripts_);
        // Script lists start on the "no script" entry, not simply on the first one.
        SelectStoredText(*form_.List(id), kNoScript);
    }
    form_.FillStrikeTypes();
}

int AccessPointDefault::ApplyViewMode() {
    EditDialog::ApplyViewMode();
    form_.Tabs()->RefreshPages();
    form_.Tabs()->setCurrentIndex(0);
    form_.Tabs()->ShowPage(0);
    return 0;
}

// Refreshes the point numbers that belong to the chosen door number. WriteRecord later reads the
// strike, contact and exit numbers from their controls.
void AccessPointDefault::NumberChanged() { form_.ShowPointNumbers(Text(E::NumberId), DoorCount); }

void AccessPointDefault::LoadDefaults() {
    const DefaultSettings ini(Section);
    DoorKeys keys;
    form_.NameEdit()->setText(QString::fromStdString(ini.Text(keys.door(Door::Index("Name")), "Name")));
    if (!ini.Select(*form_.List(E::NumberId), keys.point(Point::Index("Address")), "1"))
        form_.List(E::NumberId)->SetSelIndex(0);
    // Called outright so that the point numbers match the loaded door number even if selecting it
    // raised no change.
    NumberChanged();
    control<QLineEdit>(E::StrikeTimeId)->setText(QString::fromStdString(ini.Text(keys.door(Door::Index("Strike Time")), "10")));
    control<QLineEdit>(E::AjarTimeId)->setText(QString::fromStdString(ini.Text(keys.door(Door::Index("Ajar Time")), "10")));
    const std::string openKey = keys.point(Point::Index("Time Schedule"));
    // The key's own name is the fallback. Unless an entry begins with that name, an absent key
    // selects nothing and the first entry, set by FillLists, remains.
    ini.Select(*form_.List(E::OpenScheduleId), openKey, openKey);
    const std::string shuntKey = keys.door(Door::Index("Contact Schedule"));
    // Three steps: the stored schedule, then the "<Never>" entry, then the first entry.
    if (!ini.Select(*form_.List(E::ShuntScheduleId), shuntKey, shuntKey) &&
        !SelectStoredText(*form_.List(E::ShuntScheduleId), Never))
        form_.List(E::ShuntScheduleId)->SetSelIndex(0);
    // The field and control arrays run in parallel, so position i must mean the same response in
    // both. WriteRecord pairs them the same way.
    for (int i = 0; i < 7; ++i) {
        const std::string key = keys.door(E::ResponseFieldIndexes[i]);
        ini.Select(*form_.List(E::ResponseIds[i]), key, key);
    }
    const std::string graphicKey = keys.door(Door::Index("Graphic"));
    ini.Select(*form_.List(E::GraphicId), graphicKey, graphicKey);
    CheckWhen(*this, E::DeniedAccessId, ini.Yes(keys.door(Door::Index("Denied Access")), "N"));
    CheckWhen(*this, E::ShuntedId, ini.Yes(keys.point(Point::Index("Shunted")), "N"));
    CheckWhen(*this, E::LockedId, ini.Yes(keys.door(Door::Index("Locked")), "N"));
    CheckWhen(*this, E::DisabledId, ini.FirstIs(keys.point(Point::Index("Enabled")), "N", 'N'));
    const std::string strikeKey = keys.door(Door::Index("Memory Strike"));
    if (!ini.Select(*form_.List(E::StrikeTypeId), strikeKey, strikeKey))
        form_.List(E::StrikeTypeId)->SetSelIndex(0);
    // The one box a read also clears.
    CheckControl(*this, E::RedGreenId, ini.Yes(keys.door(Door::Index("RedGreen LED")), "Y"));
    for (int i = 0; i < 7; ++i) {
        const std::string key = keys.door(E::ScriptFieldIndexes[i]);
        ini.SelectScript(*form_.List(E::ScriptIds[i]), key, key);
    }
    // One number holds the three card boxes as bits: 5 is 1 + 4 and checks the first and third. An
    // absent key gives 0.
    const int badge = ini::profileInt(Section, keys.door(Door::Index("Show Badge")), 0);
    for (int bit = 0; bit < 3; ++bit)
        CheckWhen(*this, E::CardBoxIds[bit], (badge & (1 << bit)) != 0);
    // The whole name is selected so that typing replaces it.
    form_.NameEdit()->selectAll();
}

// The mode is ignored because no row is written. The values are only collected until Write at the
// end.
int AccessPointDefault::WriteRecord(int) {
    DoorKeys keys;
    DefaultsWriter out(Section);
    out.Put(keys.door(Door::Index("Name")), Text(E::NameId).substr(0, 30));
    out.Put(keys.point(Point::Index("Address")), Text(E::NumberId));
    // These three point numbers are written but not loaded back; on opening, NumberChanged works
    // from the door number instead.
    out.Put(keys.door(Door::Index("Strike Point")), Text(E::StrikeId));
    out.Put(keys.door(Door::Index("Switch Point")), Text(E::ContactId));
    out.Put(keys.door(Door::Index("Egress Point")), Text(E::ExitId));
    out.Put(keys.door(Door::Index("Strike Time")), Text(E::StrikeTimeId));
    out.Put(keys.door(Door::Index("Ajar Time")), Text(E::AjarTimeId));
    out.Put(keys.point(Point::Index("Time Schedule")), Text(E::OpenScheduleId));
    out.Put(keys.door(Door::Index("Contact Schedule")), Text(E::ShuntScheduleId));
    for (int i = 0; i < 7; ++i)
        out.Put(keys.door(E::ResponseFieldIndexes[i]), Text(E::ResponseIds[i]));
    out.Put(keys.door(Door::Index("Graphic")), Text(E::GraphicId));
    out.PutYesNo(keys.door(Door::Index("Denied Access")), ControlChecked(*this, E::DeniedAccessId));
    out.PutYesNo(keys.point(Point::Index("Shunted")), ControlChecked(*this, E::ShuntedId));
    out.PutYesNo(keys.door(Door::Index("Locked")), ControlChecked(*this, E::LockedId));
    // The box says disabled and the key says enabled, so the value is reversed.
    out.PutYesNo(keys.point(Point::Index("Enabled")), !ControlChecked(*this, E::DisabledId));
    out.Put(keys.door(Door::Index("Memory Strike")), Text(E::StrikeTypeId));
    out.PutYesNo(keys.door(Door::Index("RedGreen LED")), ControlChecked(*this, E::RedGreenId));
    for (int i = 0; i < 7; ++i)
        out.PutScript(keys.door(E::ScriptFieldIndexes[i]), Text(E::ScriptIds[i]));
    // Builds the same bits that LoadDefaults takes apart: the second and third boxes give 2 + 4 =
    // 6.
    int badge = 0;
    for (int bit = 0; bit < 3; ++bit)
        if (ControlChecked(*this, E::CardBoxIds[bit]))
            badge |= 1 << bit;
    out.Put(keys.door(Door::Index("Show Badge")), std::to_string(badge));
    // The bool becomes 1 or 0, and a refused write has already been reported by then.
    return out.Write(this, Caption());
}

void RunDoorDefaults(QWidget *parent) {
    // Declared before the dialog, which holds pointers to them, so they are destroyed after it.
    pxAccessPoint doors;
    pxPoint points;
    AccessPointDefault dialog(parent, doors, points);
    dialog.execute();
}

} // namespace orvessa
