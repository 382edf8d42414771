// Edit4420APM: the 4420's own part of dialog 1701 - buffered events, duplicate timeout, the
// tamper alarm, the occupancy settings and the card format.
#include "hardware/apm/apm_edit_old.h"

#include "dbshell/dialogs/error_dialog.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_tables.h"
#include "hardware/card_formats/card_format_dialog.h"
#include "platform/ui/list_controls.h"

#include <QCheckBox>
#include <cctype>

namespace orvessa {

namespace {

// The number of characters of the capacity text that CmOccupancy reads.
constexpr int CapacityLimitSize = 5;

std::string yesNo(bool on) { return on ? "Y" : "N"; }

} // namespace

// The base class is given the 4420 table as its model table, so the model fields read and written
// below belong to that table's rows.
Edit4420APM::Edit4420APM(APMDialog *parent, int doorCount, int mode)
    : EditOldAPM(parent, doorCount, mode, &parent->Tables().apm4420) {
    SetCaptionTitle(ModelTitle().c_str());
    respond(CardFormatId, ui::Notify::Clicked, [this] { CmCardFormat(); });
    respond(AntiPassbackId, ui::Notify::Clicked, [this] { EvAntiPassback(); });
    respond(OccupancyId, ui::Notify::Clicked, [this] { CmOccupancy(); });
}

std::string Edit4420APM::ModelTitle() const {
    char title[CaptionSize];
    return ProgramMessages().GetTitleResString(title, sizeof title, dualDoor_ ? 3 : 4);
}

// The lists must be filled before LoadValues, which selects the stored values in them. Buffered
// events run 100, 300, 500 and so on up to 1700, the timeout from 0 to 45 in steps of 5.
void Edit4420APM::LoadControls() {
    FillAddressAndCapacity();
    buffered_->ClearList();
    for (int events = 100; events <= 1700; events += 200)
        buffered_->AddString(QString::number(events));
    timeout_->ClearList();
    for (int seconds = 0; seconds <= 45; seconds += 5)
        timeout_->AddString(QString::number(seconds));
    LoadValues();
}

// Resets the form from the reference rows. The address is selected before ShowSecondAddress is
// called, and the occupancy settings are held in occupancy_ because they have a dialog of their
// own and no controls here.
void Edit4420APM::LoadValues() {
    const pxRecord &model = *referenceModel_;
    SelectOrFirst(*address_, referenceApm_.Text("Address"));
    ShowSecondAddress();
    SelectOrFirst(*capacity_, referenceApm_.Text("Card Capacity"));
    SelectOrFirst(*buffered_, pxText(model, apmfield::EventBufferSize));
    SelectOrFirst(*timeout_, pxText(model, apmfield::DuplicateTimeout));
    UpdateOccupancyButton();
    CheckEgress();
    ShowTamper();
    occupancy_.maximum = LeadingNumber(pxText(model, apmfield::MaxOccupancy));
    occupancy_.starting = LeadingNumber(pxText(model, apmfield::CurrentOccupancy));
    occupancy_.disableEntry = std::string(pxText(model, apmfield::DisableEntryHead)) == "Y";
    occupancy_.outputRelay = LeadingNumber(pxText(model, apmfield::MaxOccupancyOutput));
}

// The occupancy settings can be opened only while anti-passback is checked. The button is touched
// only when its state has to change.
void Edit4420APM::UpdateOccupancyButton() {
    QWidget *button = control(OccupancyId);
    const bool on = Checked(AntiPassbackId);
    if (button->isEnabled() != on)
        button->setEnabled(on);
}

void Edit4420APM::EvAntiPassback() { UpdateOccupancyButton(); }

// A tamper point that is stored but disabled gives -1 and shows as unchecked, just like a missing
// one.
void Edit4420APM::ShowTamper() { Check(TamperId, TamperPointState(referenceApm_) == 1); }

// The base class fills in the shared fields first. The cuts fit the longest list entries: four
// characters for 1700 and two for 45. Occupancy comes from occupancy_, so changes accepted in its
// dialog reach the row here.
int Edit4420APM::ControlsToRecord(pxRecord *model, pxRecord *apm) {
    EditOldAPM::ControlsToRecord(model, apm);
    pxSetText(*model, apmfield::EventBufferSize, Text(BufferedId).substr(0, 4));
    pxSetText(*model, apmfield::DuplicateTimeout, Text(TimeoutId).substr(0, 2));
    pxSetText(*model, apmfield::MaxOccupancy, std::to_string(occupancy_.maximum));
    pxSetText(*model, apmfield::CurrentOccupancy, std::to_string(occupancy_.starting));
    pxSetText(*model, apmfield::DisableEntryHead, yesNo(occupancy_.disableEntry));
    pxSetText(*model, apmfield::MaxOccupancyOutput, std::to_string(occupancy_.outputRelay));
    return 0;
}

// The tamper rows are looked up by the name and network in the row passed in, so it must carry the
// APM's final name.
void Edit4420APM::AfterRowsWritten(const pxAPMRecord &apm) { SetTamperPoint(apm, Checked(TamperId)); }

// Fills the form from the defaults in the given section; the literals are the fallbacks passed
// along, such as 100 buffered events and output 2. A yes/no value counts as yes when it starts
// with Y in either case, and an empty one as no.
void Edit4420APM::ModelDefaults(const std::string &section) {
    const auto yes = [](const std::string &value) { return !value.empty() && std::toupper(value[0]) == 'Y'; };
    UpdateOccupancyButton();
    Check(TamperId, yes(DefaultValue(section, "Tamper", "N")));
    SelectOrFirst(*buffered_, DefaultValue(section, "Event Buffer Size", "100"));
    SelectOrFirst(*timeout_, DefaultValue(section, "Duplicate Timeout", "0"));
    occupancy_.maximum = LeadingNumber(DefaultValue(section, "Max Occupancy", "", 4));
    occupancy_.starting = LeadingNumber(DefaultValue(section, "Current Occupancy", "", 4));
    occupancy_.outputRelay = LeadingNumber(DefaultValue(section, "Max Occupancy Output", "2", 2));
    occupancy_.disableEntry = yes(DefaultValue(section, "Disable Entry Head", "N", 2));
}

// The dialog works on a copy: Cancel leaves the settings as they were.
void Edit4420APM::CmOccupancy() {
    OccupancySettings settings = occupancy_;
    // The limit follows the capacity now selected on the form, not the stored one, so a capacity
    // changed a moment ago already applies.
    settings.capacityLimit = LeadingNumber(Text(CapacityId).substr(0, CapacityLimitSize));
    MaxOccupancyDialog dialog(this, &settings);
    if (dialog.execute() == ui::IdOk)
        occupancy_ = settings;
}

// The format goes into the reference row: the save writes it, though it is no change the APM
// is told of by itself.
void Edit4420APM::CmCardFormat() {
    CardFormatChoice choice;
    choice.SetMagStripe(pxText(*referenceModel_, apmfield::CardFormat));
    CardFormatDialog dialog(this, &choice, CardFormatDialog::AllowWiegand | CardFormatDialog::AllowMagStripe);
    if (dialog.execute() != ui::IdOk)
        return;
    // An empty format is stored when magnetic stripe is not chosen, which clears an earlier one.
    pxSetText(*referenceModel_, apmfield::CardFormat, choice.magStripe ? choice.magStripeFormat : std::string());
}

} // namespace orvessa
