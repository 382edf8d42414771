// InputPointEdit: construction, the controls, the tab pages, the lists and the form's start
// values.
#include "hardware/inputs/input_edit.h"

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
#include "hardware/inputs/input_numbers.h"
#include "hardware/inputs/input_resources.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"

#include <QLineEdit>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

// The schedule shown for the tamper input, and the one LoadDefaults passes along with the Time
// Schedule setting.
constexpr const char *Never = "<Never>";
constexpr const char *DefaultsSection = "Input Point";

// Leaves a definite choice even when the stored name is no longer in the list: the first line then
// stands in for it.
void selectOrFirst(ui::ComboBox &list, const std::string &text) {
    if (!SelectStoredText(list, text))
        list.SetSelIndex(0);
}

} // namespace

InputPointEdit::InputPointEdit(QWidget *parent, int mode, InputTransfer &transfer, const pxPointRecord &point,
                               const pxInputPointRecord &input)
    : PointEdit(parent, (RegisterInputResources(), kInputEditDialog), mode, point, InputInterlocks),
      transfer_(transfer), referenceInput_(input), graphics_(std::make_unique<pxGraphic>()),
      responses_(std::make_unique<pxException>()), scripts_(std::make_unique<pxScript>()), form_(*this) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleId);
    SetCaptionTitle(title);
    // Names, messages and check boxes travel through the bound transfer. The number, schedule,
    // response, graphic and script lists are not bound here; FillLists selects their lines from
    // the stored rows.
    transferBuffer().bind(NameId, transfer_.name);
    transferBuffer().bind(ApmId, transfer_.apm);
    transferBuffer().bind(NetworkId, transfer_.network);
    transferBuffer().bind(OpenMessageId, transfer_.openMessage);
    transferBuffer().bind(ClosedMessageId, transfer_.closedMessage);
    transferBuffer().bind(ShuntedId, transfer_.shunted);
    transferBuffer().bind(DisabledId, transfer_.disabled);
    transferBuffer().bind(DipSwitchId, transfer_.dipInterlocked);
    // Another number may allow or forbid the DIP switch box, so the rule runs again at each change
    // of selection.
    respond(NumberId, ui::Notify::SelectionChanged, [this] { ApplyDipSwitchRule(); });
}

// Resets the help context that SetupWindow set for this window.
InputPointEdit::~InputPointEdit() { SetHelpContext(this, 0); }

// nameEdit_ and tabs_ are taken from the form here. ApplyViewMode, LoadDefaults and ShowSavedName
// use them without a test, so they must run later.
int InputPointEdit::CreateControls() {
    form_.CreateControls();
    nameEdit_ = form_.NameEdit();
    tabs_ = form_.Tabs();
    return 0;
}

void InputPointEdit::SetupWindow() {
    EditDialog::SetupWindow();
    BuildTabs();
    SetHelpContext(this, HelpContext);
}

void InputPointEdit::BuildTabs() { form_.BuildTabs(); }

void InputPointEdit::ShowPage() { form_.ShowPage(); }

std::string InputPointEdit::Text(int id) const { return ControlText(*this, id); }

ui::ComboBox *InputPointEdit::List(int id) const { return control<ui::ComboBox>(id); }

// Goes by the stored address and not by the list, so the answer does not depend on what is
// selected. A new point is never the tamper input.
bool InputPointEdit::IsTamperEdit() const {
    return mode_ != ModeNew && std::strcmp(reference_.Text("Address"), TamperAddress) == 0;
}

// ---- the lists ----

std::vector<int> InputPointEdit::OfferedNumbers() const {
    const std::string network = reference_.Text("Network"), apm = reference_.Text("APM");
    std::vector<int> numbers;
    if (mode_ != ModeNew)
        numbers.push_back(std::atoi(reference_.Text("Address")) - kInputBase);
    const std::vector<int> free = FreeInputNumbers(ReadApmInputFacts(network, apm), ReadApmPoints(network, apm));
    numbers.insert(numbers.end(), free.begin(), free.end());
    return numbers;
}

void InputPointEdit::FillNumbers() {
    ui::ComboBox *list = List(NumberId);
    // The tamper input gets T as its only line, so no ordinary number can be chosen for it.
    if (IsTamperEdit()) {
        list->AddString(QStringLiteral("T"));
    } else {
        for (int n : OfferedNumbers())
            list->AddString(QString::number(n));
    }
    list->SetSelIndex(0);
}

void InputPointEdit::FillLists() {
    FillNumbers();
    ui::ComboBox *schedules = List(ScheduleId);
    pxTimeSchedule timesch;
    // One query for each number lists the schedules in the order 0 to 4; a schedule with any other
    // number is not offered.
    for (const char *number : {"0", "1", "2", "3", "4"}) {
        StringList names;
        timesch.GetFieldValuesWhere(names, 0, {{pxTimeScheduleRecord::Index("Number"), number}});
        for (const nstring &name : names)
            schedules->AddString(QString::fromUtf8(name.Text()));
    }
    selectOrFirst(*schedules, reference_.Text("Time Schedule"));
    // These lists must be filled before the selections below, since a stored name can only be
    // chosen from lines already there.
    form_.FillNameLists(*responses_, *graphics_, *scripts_);
    using R = pxInputPointRecord;
    for (const auto &[id, field] : {std::pair{OpenResponseId, R::Index("Open Exception")},
                                    std::pair{ClosedResponseId, R::Index("Closed Exception")},
                                    std::pair{OpenGraphicId, R::Index("Open Graphic")},
                                    std::pair{ClosedGraphicId, R::Index("Closed Graphic")}})
        selectOrFirst(*List(id), pxText(referenceInput_, field));
    // A script that is not found falls back to kNoScript instead of the first line, so the point
    // does not pick up some other script.
    for (const auto &[id, field] :
         {std::pair{OpenScriptId, R::Index("Open String")}, std::pair{ClosedScriptId, R::Index("Closed String")}})
        if (!SelectStoredText(*List(id), pxText(referenceInput_, field)))
            SelectStoredText(*List(id), kNoScript);
}

// ---- modes ----

int InputPointEdit::ApplyViewMode() {
    EditDialog::ApplyViewMode();
    // In edit mode a network in use locks the name and the number, while the remaining fields stay
    // as the base class left them.
    if (mode_ == ModeEdit && RelatedTables().IsNetworkInUse(reference_.Text("Network"), kNetworkKind)) {
        nameEdit_->setEnabled(false);
        control(NumberId)->setEnabled(false);
    }
    // Must come before the tamper block, which switches the same button off; the other way round
    // this call could enable it again.
    EnableInterlockButton();
    if (IsTamperEdit() && mode_ == ModeEdit) {
        nameEdit_->setEnabled(false);
        control(NumberId)->setEnabled(false);
        control(InterlockButtonId)->setEnabled(false);
        // The tamper input shows Never whatever schedule is stored. If the list lacks that line,
        // it is added and then selected by the second call.
        if (!SelectStoredText(*List(ScheduleId), Never)) {
            List(ScheduleId)->AddString(Never);
            SelectStoredText(*List(ScheduleId), Never);
        }
        control(ScheduleId)->setEnabled(false);
    }
    form_.LabelStateGroups();
    ApplyDipSwitchRule();
    tabs_->RefreshPages();
    tabs_->setCurrentIndex(0);
    tabs_->ShowPage(0);
    return 0;
}

// Allows the box only for numbers below 9: 8 passes, 12 does not. The first character must be a
// digit because atoi turns text such as T into 0, which would pass the comparison. A forbidden box
// is also unchecked, so no leftover check is carried on; in view mode an allowed box is disabled
// but keeps its check.
void InputPointEdit::ApplyDipSwitchRule() {
    const std::string number = Text(NumberId);
    const bool allowed = !IsTamperEdit() && !number.empty() && std::atoi(number.c_str()) < 9 &&
                         number[0] >= '0' && number[0] <= '9';
    QWidget *box = control(DipSwitchId);
    box->setEnabled(allowed && mode_ != ModeView);
    if (!allowed)
        CheckControl(*this, DipSwitchId, false);
}

void InputPointEdit::LoadDefaults() {
    const DefaultSettings defaults(DefaultsSection);
    nameEdit_->setText(QString::fromStdString(defaults.Text("Name", "Name")));
    SelectStoredText(*List(NumberId), defaults.Text("Address", "1"));
    control<QLineEdit>(OpenMessageId)->setText(QString::fromStdString(defaults.Text("Open Name", "Open Name")));
    control<QLineEdit>(ClosedMessageId)->setText(QString::fromStdString(defaults.Text("Closed Name", "Closed Name")));
    SelectStoredText(*List(ScheduleId), defaults.Text("Time Schedule", Never));
    for (const auto &[id, key] : {std::pair{OpenResponseId, "Open Exception"}, std::pair{ClosedResponseId, "Closed Exception"},
                                  std::pair{OpenGraphicId, "Open Graphic"}, std::pair{ClosedGraphicId, "Closed Graphic"}})
        SelectStoredText(*List(id), defaults.Text(key, key));
    for (const auto &[id, key] : {std::pair{ClosedScriptId, "Closed String"}, std::pair{OpenScriptId, "Open String"}})
        defaults.SelectScript(*List(id), key, key);
    // The three boxes are only switched on here, so a default that does not ask for a check leaves
    // the box as it was.
    if (defaults.FirstIs("Shunted", "N", 'Y'))
        CheckControl(*this, ShuntedId, true);
    if (defaults.FirstIs("Interlock Point", "N", 'Y'))
        CheckControl(*this, DipSwitchId, true);
    // The setting has the opposite sense of the box: N checks Disabled.
    if (defaults.FirstIs("Enabled", "N", 'N'))
        CheckControl(*this, DisabledId, true);
    nameEdit_->selectAll();
    // Runs after number and box have their defaults: with a default number of 12, a check just set
    // from Interlock Point is cleared again.
    ApplyDipSwitchRule();
}

// Takes the name from reference_, so whatever was typed in the edit is replaced.
void InputPointEdit::ShowSavedName() { nameEdit_->setText(QString::fromUtf8(reference_.Text("Name"))); }

} // namespace orvessa
