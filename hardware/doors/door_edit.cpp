// AccessPointEdit: construction, the controls, the tab pages, the lists and the form's
// start values.
#include "hardware/doors/door_edit.h"

#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/doors/door_resources.h"
#include "hardware/defaults/default_settings.h"
#include "hardware/shell/editor_controls.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "common/nstring.h"
#include "common/strlist.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

constexpr const char *Never = "<Never>";
constexpr const char *DefaultsSection = "Door";

// Falls back to the first entry when the stored text is not in the list, for example because the
// row it named has since been deleted.
void selectOrFirst(ui::ComboBox &list, const std::string &text) {
    if (!SelectStoredText(list, text))
        list.SetSelIndex(0);
}

// Only the first character counts, in either case, and an empty text means no.
bool yes(const std::string &text) { return !text.empty() && (text[0] == 'Y' || text[0] == 'y'); }

} // namespace

// The base gets no table and no record: the plain fields travel through the transfer buffer bound
// to the caller's transfer object, which must outlive the editor. The rows are copied into
// reference_, from which the lists and the remaining boxes are filled.
AccessPointEdit::AccessPointEdit(QWidget *parent, int mode, DoorTransfer &transfer, const pxPointRecord &point,
                                 const pxAccessPointRecord &door)
    : EditDialog(parent, (RegisterDoorResources(), kDoorEditDialog), mode, nullptr, nullptr), transfer_(transfer),
      responses_(std::make_unique<pxException>()), graphics_(std::make_unique<pxGraphic>()),
      scripts_(std::make_unique<pxScript>()), form_(*this) {
    reference_.point = point;
    reference_.door = door;
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleId);
    SetCaptionTitle(title);
    transferBuffer().bind(NameId, transfer_.name);
    transferBuffer().bind(NetworkId, transfer_.network);
    transferBuffer().bind(ApmId, transfer_.apm);
    transferBuffer().bind(StrikeId, transfer_.strike);
    transferBuffer().bind(ContactId, transfer_.contact);
    transferBuffer().bind(ExitId, transfer_.exit);
    transferBuffer().bind(StrikeTimeId, transfer_.strikeTime);
    transferBuffer().bind(AjarTimeId, transfer_.ajarTime);
    transferBuffer().bind(DeniedAccessId, transfer_.deniedAccess);
    transferBuffer().bind(LockedId, transfer_.readerLocked);
    transferBuffer().bind(ShuntedId, transfer_.shunted);
    transferBuffer().bind(DisabledId, transfer_.disabled);
    // Picking another door number updates the point numbers and the reader address that depend on
    // it.
    respond(NumberId, ui::Notify::SelectionChanged, [this] { SetPointNumbers(Text(NumberId)); });
}

// Takes back the help context that SetupWindow set for this window.
AccessPointEdit::~AccessPointEdit() { SetHelpContext(this, 0); }

// nameEdit_ and tabs_ are fetched once the form has created its controls. ApplyViewMode and
// LoadDefaults use both or one of them without a null check, so this has to run first.
int AccessPointEdit::CreateControls() {
    form_.CreateControls();
    nameEdit_ = form_.NameEdit();
    tabs_ = form_.Tabs();
    return 0;
}

void AccessPointEdit::SetupWindow() {
    EditDialog::SetupWindow();
    BuildTabs();
    SetHelpContext(this, HelpContext);
}

void AccessPointEdit::BuildTabs() { form_.BuildTabs(); }

void AccessPointEdit::ShowPage() { form_.ShowPage(); }

// ---- helpers ----

std::string AccessPointEdit::Text(int id) const { return ControlText(*this, id); }

bool AccessPointEdit::Checked(int id) const { return ControlChecked(*this, id); }

void AccessPointEdit::Check(int id, bool on) { CheckControl(*this, id, on); }

ui::ComboBox *AccessPointEdit::List(int id) const { return control<ui::ComboBox>(id); }

// When the form does not accept the number, the reader label keeps its former text.
void AccessPointEdit::SetPointNumbers(const std::string &number) {
    if (!form_.ShowPointNumbers(number, apm_.doorCount))
        return;
    const int door = DoorForm::DoorNumber(number);
    control<QLabel>(ReaderId)->setText(QString::fromStdString(ReaderAddressText(apm_.address, door)));
}

// ---- the lists ----

void AccessPointEdit::FillLists() {
    // Has to come first: FillNumbers needs the door count, SetPointNumbers the APM address and
    // ApplyViewMode the type found here.
    apm_ = ReadApmDoorFacts(reference_.point.Text("Network"), reference_.point.Text("APM"));
    FillNumbers();
    FillScheduleLists();
    // The seven responses and their scripts are parallel arrays, so index i must mean the same
    // event in each of them. An unknown response falls back to the first entry, an unknown script
    // to the kNoScript entry.
    for (int i = 0; i < 7; ++i) {
        ui::ComboBox *list = List(ResponseIds[i]);
        FillTableNames(*list, *responses_);
        selectOrFirst(*list, pxText(reference_.door, ResponseFieldIndexes[i]));
        ui::ComboBox *scripts = List(ScriptIds[i]);
        FillScriptNames(*scripts, *scripts_);
        if (!SelectStoredText(*scripts, pxText(reference_.door, ScriptFieldIndexes[i])))
            SelectStoredText(*scripts, kNoScript);
    }
    FillTableNames(*List(GraphicId), *graphics_);
    selectOrFirst(*List(GraphicId), reference_.door.Text("Graphic"));
    ui::ComboBox *strike = List(StrikeTypeId);
    form_.FillStrikeTypes();
    const std::string memory = reference_.door.Text("Memory Strike");
    // The row stores one letter while the list shows words, so F, M and N are translated before
    // the search.
    selectOrFirst(*strike, memory == "F" ? "Fixed" : memory == "M" ? "Memory" : memory == "N" ? "Non-Memory" : "");
    Check(RedGreenId, yes(reference_.door.Text("RedGreen LED")));
    // Each bit of the number stands for one box, the lowest for the first. A stored 5 is 1 + 4, so
    // the first and third boxes are checked and the second is not.
    const int badge = std::atoi(reference_.door.Text("Show Badge"));
    for (int bit = 0; bit < 3; ++bit)
        Check(CardBoxIds[bit], (badge & (1 << bit)) != 0);
}

void AccessPointEdit::FillNumbers() {
    const int own = DoorNumberOfAddress(reference_.point.Text("Address"));
    const TakenDoors taken =
        DoorsTakenBy(ApmPointAddresses(reference_.point.Text("Network"), reference_.point.Text("APM")), apm_);
    std::vector<int> numbers = FreeDoorNumbers(taken, apm_.doorCount);
    // An existing door occupies its own number, which therefore is not among the free ones and has
    // to be put back. On an APM with two doors in use, editing door 2 starts from an empty list
    // and offers just 2.
    if (mode_ != ModeNew && std::find(numbers.begin(), numbers.end(), own) == numbers.end())
        numbers.push_back(own);
    ui::ComboBox *list = List(NumberId);
    for (int n : numbers)
        list->AddString(QString::number(n));
    const int at = list->FindExactString(QString::number(own));
    // If the door's own number is not offered, the first free one is selected.
    list->SetSelIndex(at >= 0 ? at : 0);
    // Called directly, so the dependent labels are filled from the start without relying on a
    // selection notification.
    SetPointNumbers(Text(NumberId));
}

void AccessPointEdit::FillScheduleLists() {
    pxTimeSchedule schedules;
    ui::ComboBox *open = List(OpenScheduleId);
    FillTableNames(*open, schedules);
    // Tries the stored schedule first, then "<Never>", and takes the first entry when neither is
    // in the list.
    if (!SelectStoredText(*open, reference_.point.Text("Time Schedule")))
        selectOrFirst(*open, Never);
    ui::ComboBox *shunt = List(ShuntScheduleId);
    // Only schedules numbered 0 to 4 are offered for the shunt, added in that order. A number
    // without a schedule adds no line.
    for (const char *number : {"0", "1", "2", "3", "4"}) {
        StringList names;
        schedules.GetFieldValuesWhere(names, 0, {{pxTimeScheduleRecord::Index("Number"), number}});
        for (const nstring &name : names)
            shunt->AddString(QString::fromUtf8(name.Text()));
    }
    if (!SelectStoredText(*shunt, reference_.door.Text("Contact Schedule")))
        selectOrFirst(*shunt, Never);
}

// ---- modes ----

int AccessPointEdit::ApplyViewMode() {
    // The controls hidden depend on the APM type. A 4410 loses the open schedule, and types other
    // than 4420p and 4420k lose the strike type and the red/green box, so a 4410 loses both
    // groups. Without an APM row nothing is hidden.
    std::vector<int> hidden;
    if (apm_.found && apm_.type == "4410")
        hidden.insert(hidden.end(), {OpenScheduleLabelId, OpenScheduleId});
    if (apm_.found && apm_.type != "4420p" && apm_.type != "4420k")
        hidden.insert(hidden.end(), {StrikeTypeLabelId, StrikeTypeId, RedGreenId});
    for (int id : hidden) {
        tabs_->ShowControl(id, false);
        tabs_->EnableControl(id, false);
        if (QWidget *w = control(id))
            w->setEnabled(false);
    }
    EditDialog::ApplyViewMode();
    if (mode_ == ModeEdit) {
        pxNetworkRecord network;
        network.SetText("Name", reference_.point.Text("Network"));
        // While the network is in use, an existing door keeps its name and number; its other
        // fields are not locked here. A network row that is not found locks nothing.
        if (pxNetwork().Find(network) && std::strcmp(network.Text("In Use"), "Y") == 0) {
            nameEdit_->setEnabled(false);
            control(NumberId)->setEnabled(false);
        }
    }
    // The pages are refreshed after the controls have been hidden, so that they take the changes
    // up.
    tabs_->RefreshPages();
    tabs_->setCurrentIndex(0);
    // ShowPage is called as well, so the first page is shown even if index 0 was already current.
    tabs_->ShowPage(0);
    return 0;
}

// Selects among entries already in the lists, so FillLists has to run before it.
void AccessPointEdit::LoadDefaults() {
    const DefaultSettings defaults(DefaultsSection);
    nameEdit_->setText(QString::fromStdString(defaults.Text("Name", "Name")));
    // The default number may belong to a door that exists already and so be absent from the list.
    // The labels set by FillNumbers then stay.
    if (SelectStoredText(*List(NumberId), defaults.Text("Address", "1")))
        SetPointNumbers(Text(NumberId));
    control<QLineEdit>(StrikeTimeId)->setText(QString::fromStdString(defaults.Text("Strike Time", "10")));
    control<QLineEdit>(AjarTimeId)->setText(QString::fromStdString(defaults.Text("Ajar Time", "10")));
    for (int i = 0; i < 7; ++i) {
        SelectStoredText(*List(ResponseIds[i]), defaults.Text(ResponseFields[i], ResponseFields[i]));
        defaults.SelectScript(*List(ScriptIds[i]), ScriptFields[i], ScriptFields[i]);
    }
    if (!SelectStoredText(*List(OpenScheduleId), defaults.Text("Time Schedule", Never)))
        List(OpenScheduleId)->SetSelIndex(0);
    if (!SelectStoredText(*List(ShuntScheduleId), defaults.Text("Contact Schedule", Never)))
        List(ShuntScheduleId)->SetSelIndex(0);
    SelectStoredText(*List(GraphicId), defaults.Text("Graphic", "Graphic"));
    // The defaults only ever check a box here; one that says no leaves the box as it was.
    if (defaults.Yes("Shunted", "N"))
        Check(ShuntedId, true);
    if (defaults.Yes("Locked", "N"))
        Check(LockedId, true);
    if (defaults.Yes("Denied Access", "N"))
        Check(DeniedAccessId, true);
    // The setting is stored as Enabled but the box says disabled, so an N is what checks it.
    if (defaults.FirstIs("Enabled", "N", 'N'))
        Check(DisabledId, true);
    if (defaults.Yes("RedGreen LED", "Y"))
        Check(RedGreenId, true);
    if (!SelectStoredText(*List(StrikeTypeId), defaults.Text("Memory Strike", "Memory Strike")))
        List(StrikeTypeId)->SetSelIndex(0);
    // Uses the same bits as FillLists: a default of 6 is 2 + 4 and checks the second and third
    // boxes.
    const int badge = ini::profileInt(DefaultsSection, "Show Badge", 0);
    for (int bit = 0; bit < 3; ++bit)
        if (badge & (1 << bit))
            Check(CardBoxIds[bit], true);
    // With the whole default name selected, the first key typed replaces it.
    nameEdit_->selectAll();
}

void AccessPointEdit::cleanupWindow() { EditDialog::cleanupWindow(); }

} // namespace orvessa
