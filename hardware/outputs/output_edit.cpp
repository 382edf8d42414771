// OutputPointEdit: construction, the controls, the tab pages, the lists, the number rules and
// the form's start values.
#include "hardware/outputs/output_edit.h"

#include "common/nstring.h"
#include "common/strlist.h"
#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/queue/related_tables.h"
#include "hardware/doors/door_points.h"
#include "hardware/defaults/default_settings.h"
#include "hardware/shell/editor_controls.h"
#include "hardware/outputs/output_numbers.h"
#include "hardware/outputs/output_resources.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"

#include <QLineEdit>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

constexpr const char *Never = "<Never>";
constexpr const char *DefaultsSection = "Output Point";
constexpr int ShortPulses = 10, LongPulses = 128;

// For lists where some entry has to be chosen: a stored text that the list does not have falls
// back to the first entry.
void selectOrFirst(ui::ComboBox &list, const std::string &text) {
    if (!SelectStoredText(list, text))
        list.SetSelIndex(0);
}

} // namespace

// Only the fields of the transfer are bound to controls here. The number, pulse, schedule,
// response, graphics and scripts are chosen by FillLists from the two stored rows, so a new
// control of that kind needs its line there. As in the list dialog, the resources are registered
// before the base class asks for the dialog id.
OutputPointEdit::OutputPointEdit(QWidget *parent, int mode, OutputTransfer &transfer, const pxPointRecord &point,
                                 const pxOutputPointRecord &output)
    : PointEdit(parent, (RegisterOutputResources(), kOutputEditDialog), mode, point, OutputInterlocks),
      transfer_(transfer), referenceOutput_(output), graphics_(std::make_unique<pxGraphic>()),
      responses_(std::make_unique<pxException>()), scripts_(std::make_unique<pxScript>()), form_(*this) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleId);
    SetCaptionTitle(title);
    transferBuffer().bind(NameId, transfer_.name);
    transferBuffer().bind(ApmId, transfer_.apm);
    transferBuffer().bind(NetworkId, transfer_.network);
    transferBuffer().bind(OpenMessageId, transfer_.openMessage);
    transferBuffer().bind(ClosedMessageId, transfer_.closedMessage);
    transferBuffer().bind(ShuntedId, transfer_.shunted);
    transferBuffer().bind(DisabledId, transfer_.disabled);
    transferBuffer().bind(DipSwitchId, transfer_.dipInterlocked);
    respond(NumberId, ui::Notify::SelectionChanged, [this] { ApplyNumberRules(); });
}

// Takes back the help context that SetupWindow set.
OutputPointEdit::~OutputPointEdit() { SetHelpContext(this, 0); }

int OutputPointEdit::CreateControls() {
    // The form makes the controls; the two pointers are kept for the methods below, which use them
    // without a check and so must not run earlier.
    form_.CreateControls();
    nameEdit_ = form_.NameEdit();
    tabs_ = form_.Tabs();
    return 0;
}

void OutputPointEdit::SetupWindow() {
    // Read before anything else, as the tab pages, the free numbers and the schedule limit are all
    // worked out from apm_.
    apm_ = ReadApmOutputFacts(reference_.Text("Network"), reference_.Text("APM"));
    EditDialog::SetupWindow();
    BuildTabs();
    SetHelpContext(this, HelpContext);
}

void OutputPointEdit::BuildTabs() { form_.BuildTabs(apm_.elevator); }

void OutputPointEdit::ShowPage() { form_.ShowPage(); }

std::string OutputPointEdit::Text(int id) const { return ControlText(*this, id); }

ui::ComboBox *OutputPointEdit::List(int id) const { return control<ui::ComboBox>(id); }

int OutputPointEdit::Number() const {
    const std::string text = Text(NumberId);
    // Text that does not begin with a digit counts as 0, so an empty choice and "-3" both give 0,
    // while "12" gives 12. ApplyNumberRules treats 0 like a number above 4.
    return text.empty() || text[0] < '0' || text[0] > '9' ? 0 : std::atoi(text.c_str());
}

// ---- the lists ----

std::vector<int> OutputPointEdit::OfferedNumbers() const {
    const std::string network = reference_.Text("Network"), apm = reference_.Text("APM");
    std::vector<int> numbers;
    // An existing point occupies its own number, so it is put in front of the free ones to remain
    // selectable: a point on 3 with 5 and 6 free is offered 3, 5, 6.
    if (mode_ != ModeNew)
        numbers.push_back(std::atoi(reference_.Text("Address")) - kOutputBase);
    const std::vector<int> free = FreeOutputNumbers(apm_, ReadApmPoints(network, apm));
    numbers.insert(numbers.end(), free.begin(), free.end());
    return numbers;
}

void OutputPointEdit::FillNumbers() {
    ui::ComboBox *list = List(NumberId);
    QStringList numbers;
    for (int n : OfferedNumbers())
        numbers << QString::number(n);
    list->AddStrings(numbers);
    const std::string own = std::to_string(std::atoi(reference_.Text("Address")) - kOutputBase);
    // A new point has no address. atoi would read that as 0 and give a number of minus
    // kOutputBase, so the search is skipped and the first number offered is taken.
    const int index = reference_.Text("Address")[0] ? list->FindExactString(QString::fromStdString(own)) : -1;
    list->SetSelIndex(index >= 0 ? index : 0);
}

// The schedules the selected number can hold; the one wanted stays chosen while offered.
void OutputPointEdit::FillSchedules(const std::string &wanted) {
    ui::ComboBox *schedules = List(ScheduleId);
    schedules->ClearList();
    // The limit depends on the selected number, so the number list has to be filled and selected
    // before this runs.
    const int intervals = ScheduleIntervalsFor(apm_, Number());
    // Remembered so that ApplyNumberRules and LoadDefaults refill the list only when another
    // number brings another limit.
    scheduleIntervals_ = intervals;
    pxTimeSchedule timesch;
    QStringList names;
    // One query for each interval count, the limit included: a limit of 2 reads the schedules with
    // 0, 1 and 2 intervals.
    for (int count = 0; count <= intervals; ++count) {
        StringList rows;
        timesch.GetFieldValuesWhere(rows, 0, {{pxTimeScheduleRecord::Index("Number"), std::to_string(count)}});
        for (const nstring &name : rows)
            names << QString::fromUtf8(name.Text());
    }
    schedules->AddStrings(names);
    // A schedule with more intervals than the number can hold is no longer in the list, and the
    // first entry takes its place.
    selectOrFirst(*schedules, wanted);
}

void OutputPointEdit::FillPulses() {
    ui::ComboBox *pulses = List(PulseId);
    // Read before the list is cleared, or there would be nothing left to choose again.
    const std::string shown = Text(PulseId).substr(0, 16);
    pulses->ClearList();
    const int n = Number();
    // Outputs 1 to 4 offer pulses up to 10, the others up to 128. A pulse of 8 survives a change
    // from output 6 to output 2; one of 50 does not and becomes the first entry.
    const int longest = n >= 1 && n <= 4 ? ShortPulses : LongPulses;
    pulses->AddStrings(NumberTexts(1, longest));
    selectOrFirst(*pulses, shown);
}

void OutputPointEdit::FillLists() {
    // Comes first because FillSchedules below asks for the selected number.
    FillNumbers();
    form_.FillNameLists(*responses_, *graphics_, *scripts_);
    using R = pxOutputPointRecord;
    for (const auto &[id, field] :
         {std::pair{OpenGraphicId, R::Index("Open Graphic")}, std::pair{ClosedGraphicId, R::Index("Closed Graphic")}})
        selectOrFirst(*List(id), pxText(referenceOutput_, field));
    // A script missing from the list becomes kNoScript rather than the first entry, so the output
    // does not end up with a script nobody chose.
    for (const auto &[id, field] :
         {std::pair{OpenScriptId, R::Index("Open String")}, std::pair{ClosedScriptId, R::Index("Closed String")}})
        if (!SelectStoredText(*List(id), pxText(referenceOutput_, field)))
            SelectStoredText(*List(id), kNoScript);
    FillSchedules(reference_.Text("Time Schedule"));
    selectOrFirst(*List(ResponseId), referenceOutput_.Text("Command Exception"));
    // The full range goes in at first so that a stored length up to 128 can be selected;
    // FillPulses later cuts the list to what the number allows and keeps the choice if it still
    // fits.
    List(PulseId)->AddStrings(NumberTexts(1, LongPulses));
    selectOrFirst(*List(PulseId), referenceOutput_.Text("Pulse Length"));
}

// ---- modes and rules ----

int OutputPointEdit::ApplyViewMode() {
    ApplyNumberRules();
    EditDialog::ApplyViewMode();
    // While the network is in use, an existing point keeps its name and number; a new one may
    // still be given both. The check follows the base class call, so its disabling has the last
    // word over what that call sets.
    if (mode_ == ModeEdit && RelatedTables().IsNetworkInUse(reference_.Text("Network"), kNetworkKind)) {
        nameEdit_->setEnabled(false);
        control(NumberId)->setEnabled(false);
    }
    tabs_->RefreshPages();
    tabs_->setCurrentIndex(0);
    tabs_->ShowPage(0);
    return 0;
}

// Brings the controls in line with the selected number. Output 4 alone has the DIP switch box; 1
// to 4 have neither the interlock button nor the scripts; any other number, 0 included, has both.
// So for 2 all of them are off, and for 6 only the box is. It runs on each change of the number
// and at the end of LoadDefaults.
void OutputPointEdit::ApplyNumberRules() {
    FillPulses();
    const int n = Number();
    const bool editable = mode_ != ModeView;
    control(DipSwitchId)->setEnabled(n == 4 && editable);
    // A tick made while 4 was selected would otherwise stay behind in a box that can no longer be
    // reached.
    if (n != 4)
        CheckControl(*this, DipSwitchId, false);
    const bool beyondBoard = n < 1 || n > 4;
    // Does not depend on the mode, unlike the scripts: the interlocks can be opened while only
    // viewing.
    control(InterlockButtonId)->setEnabled(beyondBoard);
    control(OpenScriptId)->setEnabled(beyondBoard && editable);
    control(ClosedScriptId)->setEnabled(beyondBoard && editable);
    // Output 3 cannot hold what output 1 can: the schedules follow the number.
    if (ScheduleIntervalsFor(apm_, n) != scheduleIntervals_)
        FillSchedules(Text(ScheduleId));
}

void OutputPointEdit::LoadDefaults() {
    const DefaultSettings defaults(DefaultsSection);
    nameEdit_->setText(QString::fromStdString(defaults.Text("Name", "Name")));
    {
        // The number is set before the pulse and schedule, because it decides what their lists
        // hold. Both lists are refilled here directly, and the defaults further down are then
        // looked up in lists that fit the number. A default number that is not offered gives way
        // to the first one that is.
        ui::ComboBox *numbers = List(NumberId);
        const int index = numbers->FindExactString(QString::fromStdString(defaults.Text("Address", "1")));
        numbers->SetSelIndex(index >= 0 ? index : 0);
        if (ScheduleIntervalsFor(apm_, Number()) != scheduleIntervals_)
            FillSchedules(Text(ScheduleId));
        FillPulses();
    }
    control<QLineEdit>(OpenMessageId)->setText(QString::fromStdString(defaults.Text("Open Name", "Open Name")));
    control<QLineEdit>(ClosedMessageId)->setText(QString::fromStdString(defaults.Text("Closed Name", "Closed Name")));
    SelectStoredText(*List(PulseId), defaults.Text("Pulse Length", "5"));
    SelectStoredText(*List(ScheduleId), defaults.Text("Time Schedule", Never));
    for (const auto &[id, key] : {std::pair{ResponseId, "Command Exception"}, std::pair{OpenGraphicId, "Open Graphic"},
                                  std::pair{ClosedGraphicId, "Closed Graphic"}})
        SelectStoredText(*List(id), defaults.Text(key, key));
    // This and the two checks below only set a tick; none of them takes one away.
    if (defaults.FirstIs("Shunted", "N", 'Y'))
        CheckControl(*this, ShuntedId, true);
    if (defaults.FirstIs("Interlock Point", "N", 'Y'))
        CheckControl(*this, DipSwitchId, true);
    if (defaults.FirstIs("Enabled", "N", 'N'))
        CheckControl(*this, DisabledId, true);
    for (const auto &[id, key] : {std::pair{ClosedScriptId, "Closed String"}, std::pair{OpenScriptId, "Open String"}})
        defaults.SelectScript(*List(id), key, key);
    // The whole name is selected, so typing replaces the default.
    nameEdit_->selectAll();
    // Has to come after the ticks and selections above: a default DIP switch tick is taken away
    // again unless the number is 4.
    ApplyNumberRules();
}

// Overwrites whatever the name box holds with the name in the reference row.
void OutputPointEdit::ShowSavedName() { nameEdit_->setText(QString::fromUtf8(reference_.Text("Name"))); }

} // namespace orvessa
