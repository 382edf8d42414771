// Edit4420kAPM: the floors of an elevator APM, the card capacity with limited use, timed
// anti-passback and custom Wiegand, the site-code and no-strike rules, and its defaults.
#include "hardware/apm/apm_edit_4420k.h"

#include "dbshell/dialogs/error_dialog.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_tables.h"
#include "hardware/card_formats/wiegand_format.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <cctype>
#include <cstdlib>

namespace orvessa {

namespace {

// Puts a model row on the form, applies the rules between its controls and collects them back.
// HasElevator() reads the loaded row and decides whether the door or the elevator branch of the
// other methods runs. The floor choice drives the output modules: HighestPointAddress() turns it
// into an address, from which the base class's FillModuleLists() works out a module count.
// LoadValues() and SetDefaults() set the boxes first and run the Update methods afterwards,
// because those rules read the boxes and may clear them.
constexpr int CaptionApm = 580;

std::string yesNo(bool on) { return on ? "Y" : "N"; }
// The first letter decides, in either case, while flag() wants exactly "Y" from a row. The cast is
// needed because std::toupper is undefined for a negative char.
bool yes(const std::string &value) { return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == 'Y'; }
bool flag(const pxRecord &row, int field) { return std::string(pxText(row, field)) == "Y"; }

namespace field {
using Row = pxAPM4420kRecord;
inline constexpr int OpenDoorOnEgress = Row::Index("Open Door On Egress"), Floors = Row::Index("Floors"),
                     Sentinel = Row::Index("Sentinel Message"), CustomWiegand = Row::Index("Custom Wiegand"),
                     Timed = Row::Index("Timed Antipassback"), FloorPulse = Row::Index("Floor Pulse Time"),
                     LimitedUse = Row::Index("Limited Use Enabled"), Valid = Row::Index("Valid Access Exception"),
                     Invalid = Row::Index("InValid Access Exception"), Duress = Row::Index("Duress Exception");
} // namespace field

// A text of digits only, as a number; -1 for any other.
int digitsValue(const std::string &text) {
    // Four digits keep atoi well inside int. "12" gives 12; an empty text, "1a" and "12345" give
    // -1.
    if (text.empty() || text.size() > 4)
        return -1;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
    return std::atoi(text.c_str());
}

} // namespace

Edit4420kAPM::Edit4420kAPM(APMDialog *parent, int doorCount, int mode)
    : Edit4420pAPM(parent, doorCount, mode, &parent->Tables().apm4420k) {
    // While the base constructor runs, ModelTitle() still resolves to the 4420p's version, so the
    // caption is set again here.
    SetCaptionTitle(ModelTitle().c_str());
    respond(LimitedUseId, ui::Notify::Clicked, [this] { CmLimitedUse(); });
    respond(NoSiteCodeId, ui::Notify::Clicked, [this] { CmNoSiteCode(); });
    respond(FloorsId, ui::Notify::SelectionChanged, [this] { EvFloors(); });
    respond(TimedId, ui::Notify::SelectionChanged, [this] { EvTimedAntipassback(); });
}

Edit4420kAPM::~Edit4420kAPM() = default;

std::string Edit4420kAPM::ModelTitle() const {
    char title[CaptionSize];
    return ProgramMessages().GetTitleResString(title, sizeof title, dualDoor_ ? 44 : 45);
}

// Fixed by the row the list made: the floors list never offers less than one.
bool Edit4420kAPM::HasElevator() const {
    // Typing in the floor box does not change this answer, since the row is read and not the
    // control. An empty field reads as 0, a door APM.
    return std::atoi(pxText(*referenceModel_, field::Floors)) > 0;
}

int Edit4420kAPM::CardFormatMask() const {
    return CardFormatDialog::AllowWiegand | CardFormatDialog::AllowCustom | CardFormatDialog::AllowMagStripe;
}

// A typed floor count the list does not offer would reach the I/O server as it stands, and "0"
// would make the elevator a door APM there.
bool Edit4420kAPM::Validate() {
    if (HasElevator()) {
        ui::ComboBox &floors = Box(FloorsId);
        // The first entry is the fewest floors the stored outputs allow. With an output at 320 the
        // list starts at 16, so a typed 12 is refused; an empty text gives -1 and fails the same
        // test.
        const int first = floors.GetCount() > 0 ? std::atoi(floors.GetString(0).toUtf8().constData()) : 1;
        const int count = digitsValue(Typed(FloorsId, 2));
        if (count < first || count > kLastFloor) {
            ui::messageBox(this,
                           "Floors Controlled must be from " + std::to_string(first) + " to " +
                               std::to_string(kLastFloor) + ".",
                           res::loadString(CaptionApm), ui::BoxOk | ui::BoxIconExclamation);
            return false;
        }
        // The modules follow the count typed.
        floors.SetSelIndex(floors.FindExactString(QString::number(count)));
        // Needs the count selected first, as it reads the floor box: 9 floors reach address 313,
        // and (313 - 304 + 3) / 4 is 3 modules.
        FillModuleLists();
    }
    return Edit4420pAPM::Validate();
}

// ---- opening ----

void Edit4420kAPM::LoadControls() {
    ui::ComboBox &timed = Box(TimedId), &pulse = Box(FloorPulseId);
    FillTimedMinutes(timed);
    FillFloorList();
    pulse.ClearList();
    for (int seconds = 1; seconds <= 30; ++seconds)
        pulse.AddString(QString::number(seconds));
    for (int seconds = 35; seconds <= 120; seconds += 5)
        pulse.AddString(QString::number(seconds));
    pulse.SetSelIndex(0);
    // Comes last because the base class fills the module lists, and on an elevator these depend on
    // the floor selected above.
    Edit4420pAPM::LoadControls();
}

void Edit4420kAPM::FillFloorList() {
    ui::ComboBox &floors = Box(FloorsId);
    // EvFloors() leads through RefreshPointCounts() back to this method, so refilling must not
    // signal a change.
    const QSignalBlocker quiet(&floors);
    const QString before = floors.GetSelIndex() >= 0 ? floors.GetSelString() : QString();
    // The base version is named on purpose. The override answers from the floor box itself, so the
    // list would start at the current choice and the count could not be lowered.
    const int highest = Edit4420pAPM::HighestPointAddress(referenceApm_, OutputKind);
    // Floor n sits at address 304 + n. A highest output of 320 gives 16; with no outputs, or none
    // above 304, the list starts at 1.
    const int first = highest - 300 < 5 ? 1 : highest - 304;
    floors.ClearList();
    for (int n = first; n <= kLastFloor; ++n)
        floors.AddString(QString::number(n));
    const int again = before.isEmpty() ? -1 : floors.FindExactString(before);
    floors.SetSelIndex(again >= 0 ? again : 0);
}

// An elevator's outputs are its floors: as many modules as the floors need.
int Edit4420kAPM::HighestPointAddress(const pxAPMRecord &apm, int kind) {
    if (kind == OutputKind && HasElevator())
        return 304 + std::atoi(Text(FloorsId).c_str());
    return Edit4420pAPM::HighestPointAddress(apm, kind);
}

void Edit4420kAPM::LoadValues() {
    Edit4420pAPM::LoadValues();
    const pxRecord &model = *referenceModel_;
    // The custom format counts only when the row names no card format.
    if (*pxText(model, apmfield::CardFormat) == '\0')
        cardFormat_.SetCustom(pxText(model, field::CustomWiegand));
    // The box is the reverse of the field: "N" or an empty field ticks No Strike, until the egress
    // rule below clears it on an APM without egress.
    Check(NoStrikeId, std::string(pxText(model, field::OpenDoorOnEgress)) != "Y");
    Check(LimitedUseId, flag(model, field::LimitedUse));
    Check(SentinelId, flag(model, field::Sentinel));
    {
        // Keeps EvTimedAntipassback() from refreshing the card capacity while the form is half
        // loaded.
        const QSignalBlocker quiet(&Box(TimedId));
        SelectOrFirst(Box(TimedId), pxText(model, field::Timed));
    }
    SelectOrFirst(Box(FloorsId), pxText(model, field::Floors));
    SelectOrFirst(Box(FloorPulseId), pxText(model, field::FloorPulse));
    Check(NoSiteCodeId, std::string(pxText(model, apmfield::SiteCodes)) == "*");
    UpdateAntiPassbackControls();
    UpdateEgressControls();
    UpdateSiteCodeControls();
}

void Edit4420kAPM::DisableModelControls() {
    // The base version is not called, since it would turn off the controls that this model makes
    // live.
    const bool elevator = HasElevator();
    Enable(InputModulesId, !elevator);
    Enable(OutputModulesId, !elevator);
    UpdateSiteCodeControls();
}

// ---- collecting ----

int Edit4420kAPM::ControlsToRecord(pxRecord *modelRow, pxRecord *apmRow) {
    Edit4420pAPM::ControlsToRecord(modelRow, apmRow);
    pxRecord &model = *modelRow;
    const bool elevator = HasElevator();
    pxSetText(model, field::OpenDoorOnEgress, Checked(NoStrikeId) ? "N" : "Y");
    // HasElevator() reads this field back, so a door APM must store "0" here.
    pxSetText(model, field::Floors, elevator ? Typed(FloorsId, 2) : "0");
    pxSetText(model, field::Sentinel, yesNo(Checked(SentinelId)));
    // Stored empty when no custom format is in use, so an earlier one does not linger in the row.
    pxSetText(model, field::CustomWiegand, cardFormat_.customWiegand ? cardFormat_.customFormat : std::string());
    const std::string timed = Box(TimedId).GetText().toStdString();
    pxSetText(model, field::Timed, timed == kNone ? "0" : timed.substr(0, 3));
    pxSetText(model, field::FloorPulse, elevator ? Typed(FloorPulseId, 3) : "0");
    pxSetText(model, field::LimitedUse, yesNo(Checked(LimitedUseId)));
    if (elevator) {
        pxSetText(model, field::Valid, kElevatorValid);
        pxSetText(model, field::Invalid, kElevatorInvalid);
        pxSetText(model, field::Duress, kElevatorDuress);
    }
    return 0;
}

// ---- defaults ----

void Edit4420kAPM::SetDefaults() {
    // The base SetDefaults() is not called: it would refresh counts and capacity before this
    // model's own boxes are set. Its steps are repeated here, with "N" as the battery default.
    if (mode_ != ModeNew)
        return;
    CommonDefaults();
    Check(NoSiteCodeId, Default("Site Codes", "", 21) == "*");
    ModelDefaults("N");
    // The keys the defaults dialog writes for this model; its "Open Door On Egress" is "Y" when
    // "No Strike" is ticked.
    Check(NoStrikeId, yes(Default("Open Door On Egress", "N")));
    Check(SentinelId, yes(Default("Sentinel Message", "N")));
    Check(LimitedUseId, yes(Default("Limited Use Enabled", "N")));
    {
        const QSignalBlocker quiet(&Box(TimedId));
        SelectOrFirst(Box(TimedId), Default("Timed Antipassback", ""));
    }
    UpdateEgressControls();
    UpdateSiteCodeControls();
    RefreshPointCounts();
    RefreshCardCapacity(false);
}

// ---- card capacity ----

int Edit4420kAPM::CardNumberBytes() const {
    if (cardFormat_.customWiegand) {
        TWiegandFormat format;
        // A format that does not parse counts as three bytes.
        return format.Parse(cardFormat_.customFormat.c_str()) ? format.FieldBytes() : 3;
    }
    return Edit4420pAPM::CardNumberBytes();
}

int Edit4420kAPM::ComputeCardCapacity() {
    const int doors = dualDoor_ ? 2 : 1;
    const int antiPassback = Checked(AntiPassbackId) ? (dualDoor_ ? -1 : 1) : 0;
    const int limitedUse = Checked(LimitedUseId) ? 4 : 0;
    const int timed = Box(TimedId).GetText() != kNone ? 2 : 0;
    const int elevator = HasElevator() ? 4 : 0;
    // The sum is the size of one card. A 3-byte number on a single door with anti-passback,
    // limited use and timed anti-passback takes 3 + 2 + 1 + 4 + 2 = 12, and an elevator adds 4.
    return CapacityFor(CardNumberBytes() + 2 * doors + antiPassback + limitedUse + timed + elevator);
}

// ---- rules ----

void Edit4420kAPM::UpdateAntiPassbackControls() {
    Edit4420pAPM::UpdateAntiPassbackControls();
    // Timed anti-passback does not depend on the anti-passback box, unlike the forgiveness hour.
    Enable(TimedId, true);
}

void Edit4420kAPM::UpdateEgressControls() {
    Edit4420pAPM::UpdateEgressControls();
    const bool egress = Checked(EgressId);
    // Clearing the box makes ControlsToRecord() store "Y" in "Open Door On Egress".
    if (!egress)
        Check(NoStrikeId, false);
    Enable(NoStrikeId, egress);
}

void Edit4420kAPM::UpdateSiteCodeControls() { ApplySiteCodeRule(*this); }

void Edit4420kAPM::EvTimedAntipassback() {
    if (!opening_)
        RefreshCardCapacity(true);
}

void Edit4420kAPM::EvFloors() { RefreshPointCounts(); }

void Edit4420kAPM::CmNoSiteCode() { UpdateSiteCodeControls(); }

void Edit4420kAPM::CmLimitedUse() { RefreshCardCapacity(true); }

} // namespace orvessa
