/*
 * Moves the starting values of an input point between one INI section and the controls of the
 * input point form. LoadControls leads to FillLists and SetDefaults to LoadDefaults; the lists
 * have to be filled before stored names can be selected in them. WriteRecord takes the opposite
 * path, from the controls back to the section. Both directions build their key names through
 * InputKeys, so a field added to one needs the same key in the other. Between loading and writing,
 * the controls alone hold the values.
 */
#include "hardware/defaults/input_default.h"

#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/defaults/default_settings.h"
#include "hardware/doors/door_points.h"
#include "hardware/shell/editor_controls.h"
#include "hardware/inputs/input_edit.h"
#include "hardware/inputs/input_resources.h"
#include "platform/ui/list_controls.h"

#include <QLineEdit>

namespace orvessa {

namespace {

using E = InputPointEdit;
using Input = pxInputPointRecord;
using Point = pxPointRecord;
// Reading and writing share this name; changing it would leave values already stored under the old
// section unread.
constexpr const char *Section = "Input Point";
constexpr int Numbers = 8;

// The keys of the section: field-name strings of "point" and "inputpt".
struct InputKeys {
    // These table objects serve only to look up field names. LoadDefaults and WriteRecord each
    // make their own set, because the dialog hands the caller's tables to its base and keeps no
    // reference to them.
    pxPoint points;
    pxInputPoint inputs;
    std::string point(int field) { return FieldKey(points, field); }
    std::string input(int field) { return FieldKey(inputs, field); }
};

// The lists a stored name selects, with their keys' fields, in the order they are read.
const std::pair<int, int> NameLists[] = {{E::OpenResponseId, Input::Index("Open Exception")},
                                         {E::ClosedResponseId, Input::Index("Closed Exception")},
                                         {E::OpenGraphicId, Input::Index("Open Graphic")},
                                         {E::ClosedGraphicId, Input::Index("Closed Graphic")}};
// Scripts have a table of their own because they are read with SelectScript and written with
// PutScript, not with the plain calls used for names. Both directions loop over it, so a control
// and its key stay paired.
const std::pair<int, int> ScriptLists[] = {{E::OpenScriptId, Input::Index("Open String")},
                                           {E::ClosedScriptId, Input::Index("Closed String")}};

} // namespace

// The comma expression registers the form's resources before the dialog template is passed to the
// base, which therefore never sees an unregistered template. form_ takes *this, so it is built
// after the base.
InputPointDefault::InputPointDefault(QWidget *parent, pxInputPoint &inputs, pxPoint &points)
    : EditDialog(parent, (RegisterInputResources(), kInputEditDialog), ModeDefaults, &inputs, &points),
      form_(*this) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, E::TitleId);
    SetCaptionTitle(title);
}

InputPointDefault::~InputPointDefault() { SetHelpContext(this, 0); }

int InputPointDefault::CreateControls() {
    form_.CreateControls();
    // Has to follow the form's own CreateControls. The limit of two characters matches the cut to
    // two in WriteRecord.
    form_.List(E::NumberId)->LimitText(2);
    return 0;
}

void InputPointDefault::SetupWindow() {
    EditDialog::SetupWindow();
    form_.BuildTabs();
    SetHelpContext(this, HelpContext);
}

// Gives each list its entries and a starting selection, which LoadDefaults then replaces from the
// INI file. The script lists start on the kNoScript entry, found by its text rather than by
// position.
void InputPointDefault::FillLists() {
    ui::ComboBox *numbers = form_.List(E::NumberId);
    for (int n = 1; n <= Numbers; ++n)
        numbers->AddString(QString::number(n));
    FillTableNames(*form_.List(E::ScheduleId), schedules_);
    form_.FillNameLists(responses_, graphics_, scripts_);
    for (int id : {E::NumberId, E::ScheduleId, E::OpenResponseId, E::ClosedResponseId, E::OpenGraphicId,
                   E::ClosedGraphicId})
        form_.List(id)->SetSelIndex(0);
    for (int id : {E::OpenScriptId, E::ClosedScriptId})
        SelectStoredText(*form_.List(id), kNoScript);
    form_.LabelStateGroups();
}

int InputPointDefault::ApplyViewMode() {
    EditDialog::ApplyViewMode();
    form_.Tabs()->RefreshPages();
    // Done after the base call and the page refresh, so that this setting is the last one applied
    // to the button.
    control(PointEdit::InterlockButtonId)->setEnabled(false);
    form_.Tabs()->setCurrentIndex(0);
    // Called as well as setCurrentIndex, so the first page is shown even if index 0 was already
    // current.
    form_.Tabs()->ShowPage(0);
    return 0;
}

void InputPointDefault::LoadDefaults() {
    const DefaultSettings ini(Section);
    InputKeys keys;
    const auto edit = [this](int id) { return control<QLineEdit>(id); };
    // The key string is passed a second time as the default, so a missing key looks for the
    // field's own name in the list.
    const auto selectByKey = [&](int id, const std::string &key) { ini.Select(*form_.List(id), key, key); };
    form_.NameEdit()->setText(QString::fromStdString(ini.Text(keys.point(Point::Index("Name")), "Name")));
    ini.Select(*form_.List(E::NumberId), keys.point(Point::Index("Address")), "1");
    edit(E::OpenMessageId)->setText(QString::fromStdString(ini.Text(keys.input(Input::Index("Open Name")), "Open Name")));
    edit(E::ClosedMessageId)
        ->setText(QString::fromStdString(ini.Text(keys.input(Input::Index("Closed Name")), "Closed Name")));
    selectByKey(E::ScheduleId, keys.point(Point::Index("Time Schedule")));
    for (const auto &[id, field] : NameLists)
        selectByKey(id, keys.input(field));
    for (const auto &[id, field] : ScriptLists) {
        const std::string key = keys.input(field);
        ini.SelectScript(*form_.List(id), key, key);
    }
    CheckWhen(*this, E::ShuntedId, ini.Yes(keys.point(Point::Index("Shunted")), "N"));
    CheckWhen(*this, E::DipSwitchId, ini.Yes(keys.point(Point::Index("Interlock Point")), "N"));
    // The box means the opposite of the field: it is checked when the stored value starts with N.
    // With the key missing, the default "Y" leaves it unchecked. WriteRecord inverts it again.
    CheckWhen(*this, E::DisabledId, ini.FirstIs(keys.point(Point::Index("Enabled")), "Y", 'N'));
    form_.NameEdit()->selectAll();
}

// The mode is ignored, since saving defaults is the same in every case. The result is that of the
// writer's final Write, which comes after all the Put calls. The cuts to 30 and 2 count bytes of
// the string; shorter or empty text passes unchanged.
int InputPointDefault::WriteRecord(int) {
    InputKeys keys;
    DefaultsWriter out(Section);
    const auto text = [this](int id) { return ControlText(*this, id); };
    out.Put(keys.point(Point::Index("Name")), text(E::NameId).substr(0, 30));
    out.Put(keys.point(Point::Index("Address")), text(E::NumberId).substr(0, 2));
    out.Put(keys.input(Input::Index("Open Name")), text(E::OpenMessageId));
    out.Put(keys.input(Input::Index("Closed Name")), text(E::ClosedMessageId));
    out.Put(keys.point(Point::Index("Time Schedule")), text(E::ScheduleId));
    out.Put(keys.input(Input::Index("Open Graphic")), text(E::OpenGraphicId));
    out.Put(keys.input(Input::Index("Closed Graphic")), text(E::ClosedGraphicId));
    out.Put(keys.input(Input::Index("Open Exception")), text(E::OpenResponseId));
    out.Put(keys.input(Input::Index("Closed Exception")), text(E::ClosedResponseId));
    out.PutYesNo(keys.point(Point::Index("Interlock Point")), ControlChecked(*this, E::DipSwitchId));
    out.PutYesNo(keys.point(Point::Index("Shunted")), ControlChecked(*this, E::ShuntedId));
    out.PutYesNo(keys.point(Point::Index("Enabled")), !ControlChecked(*this, E::DisabledId));
    for (const auto &[id, field] : ScriptLists)
        out.PutScript(keys.input(field), text(id));
    return out.Write(this, Caption());
}

// The tables are declared before the dialog and so are destroyed after it, which matters because
// the base receives their addresses.
void RunInputPointDefaults(QWidget *parent) {
    pxInputPoint inputs;
    pxPoint points;
    InputPointDefault dialog(parent, inputs, points);
    dialog.execute();
}

} // namespace orvessa
