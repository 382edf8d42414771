// Edit4420FamilyAPM: opening, the values shown, the card capacity, the event-buffer warning,
// the card format, occupancy, egress and tamper rules.
#include "hardware/apm/apm_family.h"

#include "custlib/filtered_edits.h"
#include "custlib/pxbox.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/cards/mag_stripe.h"
#include "dbshell/queue/related_tables.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_resources.h"
#include "hardware/apm/apm_rows.h"
#include "hardware/apm/apm_tables.h"
#include "hardware/shell/editor_controls.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <cctype>

namespace orvessa {

namespace {

constexpr int NameEditSize = 31;
constexpr const char *DefaultsSection = "APM Defaults";
constexpr const char *CapacityCaption = "Card Capacity";
constexpr int CaptionApm = 580;

QString qs(const std::string &text) { return QString::fromStdString(text); }

// The cast keeps toupper defined for characters above 127, which are negative where char is
// signed. An empty value counts as no.
bool yes(const std::string &value) { return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == 'Y'; }

// Qt stacks override cursors, so each one set needs its own restore; the destructor gives it on
// every way out, including CmTamper's early return.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Both rows are copied at opening and kept apart in openedApm_ and openedModel_, and openedAsNew_
// keeps the mode the editor began in. The handlers are bound here, before CreateControls has made
// the widgets, so they may use address_ or buffered_ only when they run.
Edit4420FamilyAPM::Edit4420FamilyAPM(APMDialog *parent, int doorCount, int mode, pxClass *modelTable)
    : EditAPMDialog(parent, kApmFamilyDialog, mode, modelTable, &parent->Tables().apms, doorCount),
      openedApm_(referenceApm_), openedModel_(CopyModelRow(model_, *referenceModel_)) {
    openedAsNew_ = mode == ModeNew;
    BindTransfer(NameId, EgressId, ExitKeypadId, AntiPassbackId, DisabledId);
    egressMessage_ = data_.GetFlag(APMData::EgressMessage);
    siteCodes_ = data_.SiteCodes();
    transferBuffer().bind(EgressMessageId, egressMessage_);
    transferBuffer().bind(SiteCodesId, siteCodes_);

    respond(CardFormatId, ui::Notify::Clicked, [this] { CmCardFormat(); });
    respond(AddressId, ui::Notify::SelectionChanged, [this] { EvReaderAddress(); });
    respond(AntiPassbackId, ui::Notify::Clicked, [this] { UpdateOccupancyButton(); });
    respond(BufferedId, ui::Notify::SelectionChanged, [this] { EvBufferedEvents(); });
    respond(EgressId, ui::Notify::Clicked, [this] { CmEnableEgress(); });
    respond(TamperId, ui::Notify::Clicked, [this] { CmTamper(); });
    respond(OccupancyId, ui::Notify::Clicked, [this] { CmOccupancy(); });
    respond(TabsId, ui::Notify::SelectionChanged, [this] { ShowSelectedPage(); });
    struct PointControls {
        int kind, list, add, edit, remove;
    };
    // The three kinds of point get the same four controls wired alike, so a new kind needs one
    // more row here and a branch in PointList.
    for (const PointControls &p : {PointControls{DoorKind, DoorListId, NewDoorId, EditDoorId, DeleteDoorId},
                                   PointControls{InputKind, InputListId, NewInputId, EditInputId, DeleteInputId},
                                   PointControls{OutputKind, OutputListId, NewOutputId, EditOutputId, DeleteOutputId}}) {
        const int kind = p.kind;
        // The button and a double click share this handler. It asks Editable() at the click, so a
        // form that cannot be changed opens the point for viewing. kind is captured by value
        // because the table it comes from is gone once the constructor ends.
        const auto edit = [this, kind] { EditPoint(kind, Editable() ? EditExisting : ViewPoint); };
        respond(p.add, ui::Notify::Clicked, [this, kind] { EditPoint(kind, NewPoint); });
        respond(p.edit, ui::Notify::Clicked, edit);
        respond(p.list, ui::Notify::DoubleClicked, edit);
        respond(p.remove, ui::Notify::Clicked, [this, kind] { DeletePoint(kind); });
    }
}

Edit4420FamilyAPM::~Edit4420FamilyAPM() = default;

int Edit4420FamilyAPM::CreateControls() {
    nameEdit_ = new TNameEdit(this, NameId, NameEditSize);
    address_ = ResourceComboBox(*this, AddressId);
    buffered_ = ResourceComboBox(*this, BufferedId);
    timeout_ = ResourceComboBox(*this, TimeoutId);
    // The three lists are kept as ui::ListBox pointers but must be TpxBox objects, because
    // FillPointLists and RefillInputList cast them back to reach their table.
    doors_ = new TpxBox<ui::ListBox, StringList>(this, DoorListId, tables_.doors);
    inputs_ = new TpxBox<ui::ListBox, StringList>(this, InputListId, tables_.inputs);
    outputs_ = new TpxBox<ui::ListBox, StringList>(this, OutputListId, tables_.outputs);
    tabs_ = new TTabSheet(this, TabsId);
    return 0;
}

void Edit4420FamilyAPM::EvInitDialog() {
    opening_ = true;
    EditAPMDialog::EvInitDialog();
    opening_ = false;
}

void Edit4420FamilyAPM::SetupWindow() {
    EditAPMDialog::SetupWindow();
    BuildTabPages();
}

// ---- helpers ----

std::string Edit4420FamilyAPM::Text(int id) const { return ControlText(*this, id); }

bool Edit4420FamilyAPM::Checked(int id) const { return ControlChecked(*this, id); }

void Edit4420FamilyAPM::Check(int id, bool on) { CheckControl(*this, id, on); }

void Edit4420FamilyAPM::Enable(int id, bool on) {
    if (QWidget *w = control(id))
        w->setEnabled(on);
}

void Edit4420FamilyAPM::SetStatic(int id, const std::string &text) {
    if (auto *label = control<QLabel>(id))
        label->setText(qs(text));
}

// A stored event buffer size that is not offered, such as 200, opens as 100, and the capacity is
// then worked out for 100.
void Edit4420FamilyAPM::SelectOrFirst(ui::ComboBox &box, const std::string &text) {
    if (box.SetSelString(qs(text)) < 0)
        box.SetSelIndex(0);
}

void Edit4420FamilyAPM::ShowSecondAddress() {
    if (dualDoor_ && address_->GetSelIndex() >= 0)
        SetStatic(SecondAddressId, std::to_string(LeadingNumber(Text(AddressId)) + 1));
}

std::string Edit4420FamilyAPM::Default(const char *key, const char *fallback, std::size_t size) const {
    return ini::profileString(DefaultsSection, key, fallback, size);
}

// The stored name is used rather than the typed one, because the existing point rows carry it.
pxConditions Edit4420FamilyAPM::PointsOfThisApm() const {
    return {{pxPointRecord::Index("APM"), pxText(*referenceModel_, apmfield::Name)},
            {pxPointRecord::Index("Network"), pxText(*referenceModel_, apmfield::Network)}};
}

ui::ListBox *Edit4420FamilyAPM::PointList(int kind) const {
    return kind == DoorKind ? doors_ : kind == InputKind ? inputs_ : outputs_;
}

// ---- opening ----

void Edit4420FamilyAPM::LoadControls() {
    StringList free;
    FillFreeAddresses(free, referenceApm_.Text("Network"), referenceApm_.Text("Name"));
    address_->ClearList();
    QStringList addresses;
    for (const nstring &address : free)
        addresses << QString::fromUtf8(address.Text());
    address_->AddStrings(addresses);
    if (!dualDoor_)
        for (int id : {SecondAddressId, SecondAddressLabelId}) {
            Enable(id, false);
            showControl(id, false);
        }
    buffered_->ClearList();
    // The sizes run 100, 300, 500 and so on, evenly spaced. CapacityFor takes the selected index
    // as the number of memory steps, so size 500 at index 2 costs two steps; the entries must keep
    // this order and spacing.
    buffered_->AddStrings(NumberTexts(100, 100 + 200 * (kEventSteps - 1), 200));
    timeout_->ClearList();
    timeout_->AddStrings(NumberTexts(0, 45, 5));
    LoadValues();
    // Comes last because the capacity depends on the buffer size selected and the card format read
    // by LoadValues; false keeps the first figure from being reported as a change.
    RefreshCardCapacity(false);
}

void Edit4420FamilyAPM::LoadValues() {
    const pxRecord &model = *referenceModel_;
    if (address_->SetSelString(qs(referenceApm_.Text("Address"))) < 0)
        address_->SetSelIndex(0);
    ShowSecondAddress();
    SelectOrFirst(*buffered_, pxText(model, apmfield::EventBufferSize));
    SelectOrFirst(*timeout_, pxText(model, apmfield::DuplicateTimeout));
    FillPointLists();
    UpdateOccupancyButton();
    UpdateEgressControls();
    UpdateTamperCheck();
    occupancy_.maximum = LeadingNumber(pxText(model, apmfield::MaxOccupancy));
    occupancy_.starting = LeadingNumber(pxText(model, apmfield::CurrentOccupancy));
    // Just an exact Y counts in the stored row, while the defaults accept anything beginning with
    // y in either case.
    occupancy_.disableEntry = std::string(pxText(model, apmfield::DisableEntryHead)) == "Y";
    occupancy_.outputRelay = LeadingNumber(pxText(model, apmfield::MaxOccupancyOutput));
    cardFormat_.SetMagStripe(pxText(model, apmfield::CardFormat));
}

void Edit4420FamilyAPM::FillPointLists() {
    const std::string name = referenceApm_.Text("Name"), network = referenceApm_.Text("Network");
    using Box = TpxBox<ui::ListBox, StringList>;
    for (ui::ListBox *list : {doors_, inputs_, outputs_}) {
        auto *box = static_cast<Box *>(list);
        box->ClearList();
        StringList names;
        ReadApmNames(box->Table(), network, name, names);
        box->Fill(names);
    }
}

void Edit4420FamilyAPM::RefillInputList() {
    using Box = TpxBox<ui::ListBox, StringList>;
    auto *box = static_cast<Box *>(inputs_);
    box->ClearList();
    StringList names;
    ReadApmNames(box->Table(), referenceApm_.Text("Network"), referenceApm_.Text("Name"), names);
    box->Fill(names);
}

int Edit4420FamilyAPM::ApplyViewMode() {
    if (!Editable())
        for (int id : {EditDoorId, EditInputId, EditOutputId})
            if (auto *button = control<QAbstractButton>(id))
                button->setText(QStringLiteral("&View..."));
    DisableModelControls();
    RefreshPointCounts();
    if (mode_ == ModeView)
        Enable(CardFormatId, false);
    // While the APM's network is in use, an edit may not change its name or address; this block
    // leaves the other controls alone.
    if (mode_ == ModeEdit &&
        RelatedTables().IsNetworkInUse(pxText(*referenceModel_, apmfield::Network), kNetworkKind)) {
        Enable(NameId, false);
        Enable(AddressId, false);
    }
    EditDialog::ApplyViewMode();
    // The View buttons and the lists stay usable when nothing else is.
    if (mode_ == ModeView)
        RefreshPointCounts();
    tabs_->RefreshPages();
    tabs_->setCurrentIndex(0);
    // Selecting page 0 when it is already current changes nothing in Qt and sends no notice, so
    // the page is shown by a direct call.
    ShowSelectedPage();
    return 0;
}

void Edit4420FamilyAPM::ShowSelectedPage() { tabs_->ShowPage(tabs_->currentIndex()); }

// The settings every model of the family reads alike; then the model's own.
void Edit4420FamilyAPM::CommonDefaults() {
    nameEdit_->setText(qs(Default("Name", "Name")));
    Check(EgressId, yes(Default("Egress", "N")));
    Check(EgressMessageId, yes(Default("Egress Message", "N")));
    UpdateEgressControls();
    Check(ExitKeypadId, yes(Default("Exit Keypad", "N")));
    Check(AntiPassbackId, yes(Default("Anti Passback", "N")));
    UpdateOccupancyButton();
    const std::string enabled = Default("Enabled", "Y");
    Check(DisabledId, !enabled.empty() && std::toupper(static_cast<unsigned char>(enabled[0])) == 'N');
    Check(TamperId, yes(Default("Tamper", "N")));
    // Matched exactly, because a search by beginning could select 12 for a default of 1; an
    // address already taken falls back to the first free one.
    const int entry = address_->FindExactString(qs(Default("Address", "1")));
    address_->SetSelIndex(entry >= 0 ? entry : 0);
    ShowSecondAddress();
    SelectOrFirst(*buffered_, Default("Event Buffer Size", "100"));
    SelectOrFirst(*timeout_, Default("Duplicate Timeout", "0"));
    if (auto *codes = control<QLineEdit>(SiteCodesId))
        codes->setText(qs(Default("Site Codes", "")));
    cardFormat_.SetMagStripe(Default("Card Format", "", CardFormatChoice::kMagStripeSize));
    occupancy_.maximum = LeadingNumber(Default("Max Occupancy", "", 4));
    occupancy_.starting = LeadingNumber(Default("Current Occupancy", "", 4));
    occupancy_.outputRelay = LeadingNumber(Default("Max Occupancy Output", "2", 2));
    occupancy_.disableEntry = yes(Default("Disable Entry Head", "N", 2));
}

// ---- card capacity ----

int Edit4420FamilyAPM::ComputeCardCapacity() {
    // A card takes its number, two bytes for each door and two more with an elevator: three number
    // bytes on a two-door APM without an elevator make 3 + 4 = 7.
    const int dual = dualDoor_ ? 2 : 1;
    const int extra = HasElevator() ? 2 : 0;
    return CapacityFor(CardNumberBytes() + 2 * dual + extra);
}

int Edit4420FamilyAPM::CardNumberBytes() const {
    // The stripe format counts only when standard Wiegand is off and the text parses; otherwise
    // the number takes 3 bytes. Two digits share a byte and an odd one is rounded up, so 9 digits
    // need (9 + 1) / 2 = 5 bytes.
    if (!cardFormat_.standardWiegand && cardFormat_.magStripe) {
        MagStripeFormat format;
        if (format.Parse(cardFormat_.magStripeFormat.c_str()))
            return (format.CardNumberDigits() + 1) / 2;
    }
    return 3;
}

int Edit4420FamilyAPM::CapacityFor(int bytesPerCard) const {
    // With nothing selected the index is negative and counts as step 0. Larger buffers take card
    // memory in whole steps, the division drops a remainder that would not hold a full card, and
    // the lower bound of 1 rules out dividing by zero.
    const int step = std::max(0, buffered_->GetSelIndex());
    return (kMemoryBytes - kBytesPerEventStep * step) / std::max(1, bytesPerCard);
}

void Edit4420FamilyAPM::RefreshCardCapacity(bool report) {
    // The old figure is read back from the label, so this must come before SetStatic replaces it.
    const int before = LeadingNumber(Text(CapacityId).substr(0, 16));
    const int now = ComputeCardCapacity();
    SetStatic(CapacityId, std::to_string(now));
    if (report && before != now)
        ui::messageBox(this,
                       "Your card capacity has gone from\r\n" + std::to_string(before) + " to " + std::to_string(now) +
                           ".",
                       CapacityCaption, ui::BoxOk);
}

// The dialog edits a copy: Cancel leaves the choice as it was.
void Edit4420FamilyAPM::CmCardFormat() {
    CardFormatChoice choice = cardFormat_;
    CardFormatDialog dialog(this, &choice, CardFormatMask());
    if (dialog.execute() == ui::IdOk)
        cardFormat_ = choice;
    RefreshCardCapacity(true);
}

// Programmatic selections while the editor opens (the lists filled, the defaults) are no
// operator's change: only an open editor warns and reports.
void Edit4420FamilyAPM::EvBufferedEvents() {
    if (opening_)
        return;
    // In an edit, each change asks first. Refusing goes back to the stored size, not the last one
    // chosen: stored 300, accepted 500, then 700 refused ends at 300.
    if (mode_ == ModeEdit &&
        ui::messageBox(this, kEventBufferWarning, res::loadString(CaptionApm),
                       ui::BoxOkCancel | ui::BoxIconExclamation) != ui::AnswerOk) {
        // Without the block this reselection could call the handler again and ask a second time.
        const QSignalBlocker quiet(buffered_);
        SelectOrFirst(*buffered_, pxText(*referenceModel_, apmfield::EventBufferSize));
    }
    RefreshCardCapacity(true);
}

void Edit4420FamilyAPM::EvReaderAddress() { ShowSecondAddress(); }

void Edit4420FamilyAPM::CmOccupancy() {
    // Worked on as a copy, so Cancel keeps the old settings; the limit is set anew at each opening
    // instead of being relied on from before.
    OccupancySettings settings = occupancy_;
    settings.capacityLimit = kOccupancyLimit;
    MaxOccupancyDialog dialog(this, &settings);
    if (dialog.execute() == ui::IdOk)
        occupancy_ = settings;
}

void Edit4420FamilyAPM::UpdateOccupancyButton() {
    const bool on = Checked(AntiPassbackId);
    if (QWidget *button = control(OccupancyId); button && button->isEnabled() != on)
        button->setEnabled(on);
}

void Edit4420FamilyAPM::UpdateEgressControls() {
    // The order matters: losing the inputs first unticks egress, and the test further down then
    // sees it off and can clear the egress message in the same pass.
    const bool available = EgressInputsFree(referenceApm_);
    if (Checked(EgressId) && !available)
        Check(EgressId, false);
    Enable(EgressId, available);
    QWidget *message = control(EgressMessageId);
    if (!message)
        return;
    if (Checked(EgressId)) {
        if (!message->isEnabled())
            message->setEnabled(true);
    } else if (message->isEnabled()) {
        message->setEnabled(false);
        Check(EgressMessageId, false);
    }
}

void Edit4420FamilyAPM::CmEnableEgress() {
    UpdateEgressControls();
    RefreshPointCounts();
}

// The tick shows the state of the point rows, not a field of the model row; any state other than 1
// leaves it off.
void Edit4420FamilyAPM::UpdateTamperCheck() { Check(TamperId, TamperPointState(referenceApm_) == 1); }

// The box has toggled; the save first writes (or removes) the tamper point it now asks for.
void Edit4420FamilyAPM::CmTamper() {
    WaitCursor wait;
    // Read before the save so that a refused save can put the box back to its former state.
    const bool now = Checked(TamperId);
    if (!SaveFirst(Editable() ? ModeEdit : ModeView)) {
        Check(TamperId, !now);
        return;
    }
    // Only a save that touched the tamper point needs the input list read again; the flag is
    // cleared so that a later click does not repeat it.
    if (tamperChanged_) {
        RefillInputList();
        tamperChanged_ = false;
        RefreshPointCounts();
    }
}

} // namespace orvessa
