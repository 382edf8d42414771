/*
 * Fills, checks and saves the form of the older panel models, and holds the 4410's own part of it.
 * EditOldAPM does the shared work and leaves the capacities, extra defaults and the follow-up to a
 * save to virtual hooks. CreateControls has to run first, because the filling, checking and
 * reading methods use the widgets it makes. Lists are filled before a value is selected in them.
 * On a save the controls go into copies of the reference rows, and commands are queued only once
 * the rows are written.
 */
#include "hardware/apm/apm_edit_old.h"

#include "custlib/filtered_edits.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_resources.h"
#include "hardware/apm/apm_tables.h"
#include "hardware/shell/editor_controls.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"
#include "platform/resources/resources.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <cctype>

namespace orvessa {

namespace {

constexpr int CreateApmCode = 73, NetworkKind = 1;
constexpr int NameEditSize = 31;

QString qs(const std::string &text) { return QString::fromStdString(text); }

} // namespace

EditOldAPM::EditOldAPM(APMDialog *parent, int doorCount, int mode, pxClass *modelTable)
    : EditAPMDialog(parent, kOldApmDialog, mode, modelTable, &parent->Tables().apms, doorCount) {
    BindTransfer(NameId, EgressId, ExitKeypadId, AntiPassbackId, DisabledId);
    respond(AddressId, ui::Notify::SelectionChanged, [this] { EvAddressChange(); });
}

int EditOldAPM::CreateControls() {
    nameEdit_ = new TNameEdit(this, NameId, NameEditSize);
    address_ = new ui::ComboBox(this, AddressId);
    capacity_ = new ui::ComboBox(this, CapacityId);
    buffered_ = new ui::ComboBox(this, BufferedId);
    timeout_ = new ui::ComboBox(this, TimeoutId);
    return 0;
}

// ---- helpers ----

std::string EditOldAPM::Text(int id) const { return ControlText(*this, id); }

bool EditOldAPM::Checked(int id) const { return ControlChecked(*this, id); }

void EditOldAPM::Check(int id, bool on) { CheckControl(*this, id, on); }

// The control is disabled as well as hidden; an id the form has no control for is skipped.
void EditOldAPM::Hide(int id) {
    if (QWidget *w = control(id)) {
        w->setEnabled(false);
        showControl(id, false);
    }
}

// A value the list does not offer falls back to the first entry, and a save then stores that
// entry: a 4410 row with capacity 3000 opens showing 1000.
void EditOldAPM::SelectOrFirst(ui::ComboBox &box, const std::string &text) {
    if (box.SetSelString(qs(text)) < 0)
        box.SetSelIndex(0);
}

std::string EditOldAPM::DefaultValue(const std::string &section, const char *key, const char *def,
                                     std::size_t size) const {
    return ini::profileString(section, key, def, size);
}

// ---- the lists ----

void EditOldAPM::FillAddressAndCapacity() {
    capacity_->ClearList();
    for (const char *capacity : Capacities())
        capacity_->AddString(capacity);
    StringList free;
    FillFreeAddresses(free, referenceApm_.Text("Network"), referenceApm_.Text("Name"));
    if (!dualDoor_) {
        Hide(SecondAddressId);
        Hide(SecondAddressLabelId);
    }
    address_->ClearList();
    for (const nstring &address : free)
        address_->AddString(QString::fromUtf8(address.Text()));
}

// The second reader takes the next address, so a first address of 5 shows 6. With nothing selected
// the label keeps its old text.
void EditOldAPM::ShowSecondAddress() {
    if (!dualDoor_ || address_->GetSelIndex() < 0)
        return;
    const int address = LeadingNumber(Text(AddressId));
    control<QLabel>(SecondAddressId)->setText(QString::number(address + 1));
}

void EditOldAPM::EvAddressChange() { ShowSecondAddress(); }

// A tick is removed when the inputs are taken, because ControlsToRecord reads the box even while
// it is disabled and would store Y.
void EditOldAPM::CheckEgress() {
    const bool free = EgressInputsFree(referenceApm_);
    control(EgressId)->setEnabled(free);
    if (!free && Checked(EgressId))
        Check(EgressId, false);
}

// ---- checks and rows ----

bool EditOldAPM::Validate() {
    ErrorDialog &messages = ProgramMessages();
    // Cut to the same 30 characters that ControlsToRecord stores, so the name checked here is the
    // one saved.
    const std::string name = Text(NameId).substr(0, 30);
    const std::string oldName = pxText(*referenceModel_, apmfield::Name);
    const std::string network = referenceApm_.Text("Network");
    const auto refuse = [&](int message) {
        messages.MessageBoxFromResource(this, message, ui::BoxOk, ErrorDialog::kObjectGroup);
        return false;
    };
    if (name.empty())
        return refuse(kMessageNoName);
    const bool renamed = name != oldName;
    pxPointRecord point;
    // Points refer to their APM by name and network, so an existing APM cannot be renamed while a
    // point row still carries the old name.
    if (mode_ == ModeEdit && renamed &&
        tables_.points.FindWhere(point, {{pxPointRecord::Index("APM"), oldName}, {pxPointRecord::Index("Network"), network}}))
        return refuse(kMessageRenameWithPoints);
    pxAPMRecord other;
    // An edit that keeps its name skips this lookup, since the APM's own row would be found and
    // reported as a duplicate.
    if ((mode_ == ModeNew || (mode_ == ModeEdit && renamed)) &&
        tables_.apms.FindWhere(other, {{pxAPMRecord::Index("Name"), name}, {pxAPMRecord::Index("Network"), network}}))
        return refuse(kMessageNameUsed);
    // A panel without a reader address could never be reached.
    if (address_->GetSelIndex() < 0 || Text(AddressId).empty()) {
        ui::messageBox(this, kNoFreeAddress, res::loadString(580), ui::BoxOk | ui::BoxIconExclamation);
        return false;
    }
    return true;
}

int EditOldAPM::ControlsToRecord(pxRecord *model, pxRecord *apmRow) {
    auto &apm = static_cast<pxAPMRecord &>(*apmRow);
    const std::string name = Text(NameId).substr(0, 30);
    apm.SetText("Name", name);
    apm.SetText("Address", Text(AddressId).substr(0, 3));
    apm.SetText("Card Capacity", Text(CapacityId).substr(0, 6));
    apm.SetText("Anti Passback", Checked(AntiPassbackId) ? "Y" : "N");
    // The box means disabled and the field means enabled, so a tick is stored as N.
    apm.SetText("Enabled", Checked(DisabledId) ? "N" : "Y");
    pxSetText(*model, apmfield::Name, name);
    pxSetText(*model, apmfield::Egress, Checked(EgressId) ? "Y" : "N");
    pxSetText(*model, apmfield::ExitKeypad, Checked(ExitKeypadId) ? "Y" : "N");
    return 0;
}

int EditOldAPM::WriteRecord(int mode) {
    // Fields without a control keep their stored values, because the new rows start as copies and
    // ControlsToRecord overwrites only its own fields. The old rows stay unchanged for WriteRows
    // to work from.
    pxAPMRecord oldApm = referenceApm_, newApm = referenceApm_;
    auto oldModel = CopyModelRow(model_, *referenceModel_);
    auto newModel = CopyModelRow(model_, *referenceModel_);
    ControlsToRecord(newModel.get(), &newApm);
    if (!WriteRows(oldApm, newApm, *oldModel, *newModel))
        return 0;
    // A new APM gets the create command alone; UpdateApmState and QueueCommands run only in the
    // other modes.
    if (mode == ModeNew) {
        AfterRowsWritten(newApm);
        // The I/O server must learn of the panel whether or not sending is allowed now.
        if (TDispatchQueue *queue = ProgramDispatchQueue())
            queue->Add(pxText(*newModel, apmfield::Network), NetworkKind, CreateApmCode);
        return 1;
    }
    AfterRowsWritten(newApm);
    UpdateApmState(*newModel, newApm);
    QueueCommands(newApm);
    return 1;
}

// ---- a new APM's start values ----

void EditOldAPM::SetDefaults() {
    if (mode_ != ModeNew)
        return;
    // The editor's title doubles as the name of the settings section, so rewording a title changes
    // which defaults are read.
    const std::string section = ModelTitle();
    const auto yes = [](const std::string &value) { return !value.empty() && std::toupper(value[0]) == 'Y'; };
    nameEdit_->setText(qs(DefaultValue(section, "Name", "Name")));
    Check(EgressId, yes(DefaultValue(section, "Egress", "N")));
    Check(ExitKeypadId, yes(DefaultValue(section, "Exit Keypad", "N")));
    Check(AntiPassbackId, yes(DefaultValue(section, "Anti Passback", "N")));
    const std::string enabled = DefaultValue(section, "Enabled", "Y");
    // Only a value starting with N or n disables the APM; an empty or odd value leaves it enabled.
    Check(DisabledId, !enabled.empty() && std::toupper(enabled[0]) == 'N');
    // An exact match is needed here: a search by beginning could take 10 for a default of 1 when 1
    // is in use.
    const int entry = address_->FindExactString(qs(DefaultValue(section, "Address", "1")));
    address_->SetSelIndex(entry >= 0 ? entry : 0);
    ShowSecondAddress();
    SelectOrFirst(*capacity_, DefaultValue(section, "Card Capacity", DefaultCapacity()));
    ModelDefaults(section);
}

// ---- the 4410 ----

Edit4410APM::Edit4410APM(APMDialog *parent, int doorCount, int mode)
    : EditOldAPM(parent, doorCount, mode, &parent->Tables().apm4410) {
    SetCaptionTitle(ModelTitle().c_str());
}

// String 1 is the title for two doors and string 2 the one for a single door.
std::string Edit4410APM::ModelTitle() const {
    char title[CaptionSize];
    return ProgramMessages().GetTitleResString(title, sizeof title, dualDoor_ ? 1 : 2);
}

void Edit4410APM::LoadControls() {
    FillAddressAndCapacity();
    SelectOrFirst(*capacity_, referenceApm_.Text("Card Capacity"));
    SelectOrFirst(*address_, referenceApm_.Text("Address"));
    ShowSecondAddress();
    CheckEgress();
    // The 4410 has no tamper input of its own to report.
    for (int id : {OccupancyId, CardFormatId, BufferedId, BufferedLabelId, TimeoutId, TimeoutLabelId, TamperId})
        Hide(id);
}

} // namespace orvessa
