/*
 * Carries the starting values of an output point from one INI section into the output point form
 * and back. FillLists supplies the entries, LoadDefaults selects among them and fills the edits
 * and check boxes, and WriteRecord stores what the controls then show. The same OutputKeys lookup
 * names the keys on both sides, which keeps reading and writing in step. SetupWindow builds the
 * tab pages that ApplyViewMode later refreshes and turns to the first one.
 */
#include "hardware/defaults/output_default.h"

#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/defaults/default_settings.h"
#include "hardware/doors/door_points.h"
#include "hardware/shell/editor_controls.h"
#include "hardware/outputs/output_edit.h"
#include "hardware/outputs/output_resources.h"
#include "platform/ui/list_controls.h"

#include <QLineEdit>

namespace orvessa {

namespace {

using E = OutputPointEdit;
using Output = pxOutputPointRecord;
using Point = pxPointRecord;
constexpr const char *Section = "Output Point";
// Both limits are inclusive. Numbers start at 1 and pulse lengths at 0, so the lists get four and
// ten entries.
constexpr int Numbers = 4, LongestPulse = 9;

// The keys of the section: field-name strings of "point" and "outputpt".
struct OutputKeys {
    // Keys come from two tables, so the two methods must not be swapped: a field index has meaning
    // only in the table it was taken from.
    pxPoint points;
    pxOutputPoint outputs;
    std::string point(int field) { return FieldKey(points, field); }
    std::string output(int field) { return FieldKey(outputs, field); }
};

// Each pair joins a script list with the field that stores its choice. FillLists, LoadDefaults and
// WriteRecord all loop over it, so another script needs just one more pair here.
const std::pair<int, int> ScriptLists[] = {{E::OpenScriptId, Output::Index("Open String")},
                                           {E::ClosedScriptId, Output::Index("Closed String")}};

} // namespace

// Resource registration sits inside the base's argument so that it happens before the base
// constructor starts. A call in the constructor body would come too late for the template.
OutputPointDefault::OutputPointDefault(QWidget *parent, pxOutputPoint &outputs, pxPoint &points)
    : EditDialog(parent, (RegisterOutputResources(), kOutputEditDialog), ModeDefaults, &outputs, &points),
      form_(*this) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, E::TitleId);
    SetCaptionTitle(title);
}

// Sets the help context that SetupWindow gave this window back to 0.
OutputPointDefault::~OutputPointDefault() { SetHelpContext(this, 0); }

int OutputPointDefault::CreateControls() {
    form_.CreateControls();
    return 0;
}

// The tabs are built after the base has set up the window, and must exist before ApplyViewMode
// uses them.
void OutputPointDefault::SetupWindow() {
    EditDialog::SetupWindow();
    form_.BuildTabs(false);
    SetHelpContext(this, HelpContext);
}

// Entries are appended without clearing the lists first, so a second call would double the numbers
// and pulse lengths. Those two lists get no selection here; LoadDefaults chooses "1" and "5" for
// them when the file has no value.
void OutputPointDefault::FillLists() {
    for (int n = 1; n <= Numbers; ++n)
        form_.List(E::NumberId)->AddString(QString::number(n));
    for (int pulse = 0; pulse <= LongestPulse; ++pulse)
        form_.List(E::PulseId)->AddString(QString::number(pulse));
    FillTableNames(*form_.List(E::ScheduleId), schedules_);
    form_.FillNameLists(responses_, graphics_, scripts_);
    for (int id : {E::ScheduleId, E::OpenGraphicId, E::ClosedGraphicId, E::ResponseId})
        form_.List(id)->SetSelIndex(0);
    // The entry for no script is selected by its text, so its place in the list does not matter.
    for (const auto &[id, field] : ScriptLists)
        SelectStoredText(*form_.List(id), kNoScript);
}

// Runs the base's handling first, then refreshes the pages and brings the dialog back to its first
// page.
int OutputPointDefault::ApplyViewMode() {
    EditDialog::ApplyViewMode();
    form_.Tabs()->RefreshPages();
    form_.Tabs()->setCurrentIndex(0);
    form_.Tabs()->ShowPage(0);
    return 0;
}

void OutputPointDefault::LoadDefaults() {
    const DefaultSettings ini(Section);
    OutputKeys keys;
    const auto edit = [this](int id) { return control<QLineEdit>(id); };
    // The default is the key string itself, unlike the number and pulse length, which have real
    // values to fall back on.
    const auto selectByKey = [&](int id, const std::string &key) { ini.Select(*form_.List(id), key, key); };
    form_.NameEdit()->setText(QString::fromStdString(ini.Text(keys.point(Point::Index("Name")), "Name")));
    ini.Select(*form_.List(E::NumberId), keys.point(Point::Index("Address")), "1");
    edit(E::OpenMessageId)
        ->setText(QString::fromStdString(ini.Text(keys.output(Output::Index("Open Name")), "Open Name")));
    edit(E::ClosedMessageId)
        ->setText(QString::fromStdString(ini.Text(keys.output(Output::Index("Closed Name")), "Closed Name")));
    // The default is the entry's text and not its index: "5" is the sixth entry, as the list
    // begins with 0.
    ini.Select(*form_.List(E::PulseId), keys.output(Output::Index("Pulse Length")), "5");
    selectByKey(E::ScheduleId, keys.point(Point::Index("Time Schedule")));
    selectByKey(E::ResponseId, keys.output(Output::Index("Command Exception")));
    selectByKey(E::OpenGraphicId, keys.output(Output::Index("Open Graphic")));
    selectByKey(E::ClosedGraphicId, keys.output(Output::Index("Closed Graphic")));
    CheckWhen(*this, E::ShuntedId, ini.Yes(keys.point(Point::Index("Shunted")), "N"));
    CheckWhen(*this, E::DipSwitchId, ini.Yes(keys.point(Point::Index("Interlock Point")), "N"));
    CheckWhen(*this, E::DisabledId, ini.FirstIs(keys.point(Point::Index("Enabled")), "N", 'N'));
    // Scripts need SelectScript, the counterpart of PutScript in WriteRecord; the two have to be
    // changed together.
    for (const auto &[id, field] : ScriptLists) {
        const std::string key = keys.output(field);
        ini.SelectScript(*form_.List(id), key, key);
    }
    // With the whole name selected, typing replaces it at once.
    form_.NameEdit()->selectAll();
}

// Stores every field whether or not the user changed it, and returns the result of the closing
// Write. The mode plays no part. The name is cut to 30 bytes, while the messages are stored at
// full length.
int OutputPointDefault::WriteRecord(int) {
    OutputKeys keys;
    DefaultsWriter out(Section);
    const auto text = [this](int id) { return ControlText(*this, id); };
    out.Put(keys.point(Point::Index("Name")), text(E::NameId).substr(0, 30));
    out.Put(keys.point(Point::Index("Address")), text(E::NumberId));
    out.Put(keys.output(Output::Index("Open Name")), text(E::OpenMessageId));
    out.Put(keys.output(Output::Index("Closed Name")), text(E::ClosedMessageId));
    out.Put(keys.output(Output::Index("Pulse Length")), text(E::PulseId));
    out.Put(keys.point(Point::Index("Time Schedule")), text(E::ScheduleId));
    out.Put(keys.output(Output::Index("Open Graphic")), text(E::OpenGraphicId));
    out.Put(keys.output(Output::Index("Closed Graphic")), text(E::ClosedGraphicId));
    out.Put(keys.output(Output::Index("Command Exception")), text(E::ResponseId));
    out.PutYesNo(keys.point(Point::Index("Interlock Point")), ControlChecked(*this, E::DipSwitchId));
    out.PutYesNo(keys.point(Point::Index("Shunted")), ControlChecked(*this, E::ShuntedId));
    // The control says disabled but the key says enabled, hence the negation: a checked box is
    // stored as no.
    out.PutYesNo(keys.point(Point::Index("Enabled")), !ControlChecked(*this, E::DisabledId));
    for (const auto &[id, field] : ScriptLists)
        out.PutScript(keys.output(field), text(id));
    return out.Write(this, Caption());
}

// The dialog is the last local and so is destroyed first, while both tables it was given still
// exist.
void RunOutputPointDefaults(QWidget *parent) {
    pxOutputPoint outputs;
    pxPoint points;
    OutputPointDefault dialog(parent, outputs, points);
    dialog.execute();
}

} // namespace orvessa
