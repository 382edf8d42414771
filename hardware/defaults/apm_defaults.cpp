// APM4420eDefault, APM4420pDefault: the forms' controls and lists, the keys read into them, the
// rules between them and the keys written back.
#include "hardware/defaults/apm_defaults.h"

#include "common/pxtables/pxtables.h"
#include "custlib/filtered_edits.h"
#include "custlib/pxbox.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/apm/apm_edit_4420p.h"
#include "hardware/apm/apm_resources.h"
#include "hardware/shell/editor_controls.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <QLineEdit>
#include <cctype>
#include <cstdio>

namespace orvessa {

namespace {

// String resource whose text is the caption of the message box SaveRecord shows when saving fails.
constexpr int CaptionApm = 580;
// One more than the 30 characters WriteKeys keeps of the name.
constexpr int NameEditSize = 31;

QString qs(const std::string &text) { return QString::fromStdString(text); }
std::string yesNo(bool on) { return on ? "Y" : "N"; }
// Only the value's first character is raised to upper case, so the letter must be passed as a
// capital: "yes" matches 'Y'. An empty value matches no letter. The cast keeps toupper within its
// allowed range for bytes above 127.
bool firstIs(const std::string &value, char letter) {
    return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == letter;
}
// The table's display name of the field (the SQL server's column names differ).
std::string fieldName(pxClass &table, const char *field) {
    // The fields are searched in table order with an exact, case-sensitive comparison, and the
    // buffer of the matching call is the result.
    char name[64] = {};
    for (int i = 0; i < table.FieldCount; ++i)
        if (std::string(table.GetFieldName(i, name)) == field)
            return name;
    // An empty result means the table lacks the field; Key relies on it to try its next table.
    return {};
}

// Ids of controls that have no place in a form: the lists' buttons and what the form never reads.
constexpr int PointButtons[] = {200, 201, 210, 212, 213, 219, 221, 222, 227};
// The 4420e form disables these and the 4420p form enables them again. 202 is ExitKeypadId, so the
// 4420e form shows that setting, and still loads and saves it, but the user cannot change it
// there.
constexpr int LaterModels[] = {214, 223, 211, 220, 228, 230, 203, 202, 204, 205, 206, 207, 243};
constexpr int NeverRead4420e[] = {242, 278, 279, 281, 283, 285};

} // namespace

// The comma expression registers the dialog resources before the base class is given the dialog,
// an order the base initializer needs. The base gets null for both tables because no row is
// edited; the two references serve only to look up key names. A door count other than 2 gives the
// single-door form.
APM4420eDefault::APM4420eDefault(QWidget *parent, pxClass &apmTable, pxClass &modelTable, int doorCount)
    : EditDialog(parent, (RegisterApmResources(), kApmFamilyDialog), ModeDefaults, nullptr, nullptr),
      apmTable_(apmTable), modelTable_(modelTable), dualDoor_(doorCount == 2) {
    char title[CaptionSize];
    SetCaptionTitle(ProgramMessages().GetTitleResString(title, sizeof title, dualDoor_ ? 5 : 6));
    respond(CardFormatId, ui::Notify::Clicked, [this] { CmCardFormat(); });
    respond(AddressId, ui::Notify::SelectionChanged, [this] { EvReaderAddress(); });
    respond(AntiPassbackId, ui::Notify::Clicked, [this] { CmAntiPassback(); });
    respond(EgressId, ui::Notify::Clicked, [this] { CmEnableEgress(); });
    respond(OccupancyId, ui::Notify::Clicked, [this] { CmOccupancy(); });
    respond(NoSiteCodeId, ui::Notify::Clicked, [this] { CmNoSiteCode(); });
    respond(TabsId, ui::Notify::SelectionChanged, [this] { ShowSelectedPage(); });
}

APM4420eDefault::~APM4420eDefault() { SetHelpContext(this, 0); }

// Most of the wrappers are not kept, since later code finds them by id through Box and control.
// Only the tab sheet is held in a member.
int APM4420eDefault::CreateControls() {
    new TNameEdit(this, NameId, NameEditSize);
    for (int id : {AddressId, BufferedId, TimeoutId})
        new ui::ComboBox(this, id);
    tabs_ = new TTabSheet(this, TabsId);
    return 0;
}

// Needs the tab sheet made by CreateControls. The help context set here is taken back by the
// destructor.
void APM4420eDefault::SetupWindow() {
    EditDialog::SetupWindow();
    AddFamilyTabPages(*tabs_, false);
    SetHelpContext(this, kApmHelpContext);
}

// ---- helpers ----

ui::ComboBox &APM4420eDefault::Box(int id) const { return *control<ui::ComboBox>(id); }
bool APM4420eDefault::Checked(int id) const { return ControlChecked(*this, id); }
void APM4420eDefault::Check(int id, bool on) { CheckControl(*this, id, on); }
// An id without a control is passed over, so the id tables can be walked freely. Box, by contrast,
// dereferences its result and needs the control to exist.
void APM4420eDefault::Enable(int id, bool on) {
    if (QWidget *w = control(id))
        w->setEnabled(on);
}

void APM4420eDefault::SelectOrFirst(ui::ComboBox &box, const std::string &text) {
    if (box.SetSelString(qs(text)) < 0)
        box.SetSelIndex(0);
}

// The second door's address is the one after the first: with 7 selected, the label shows 8.
// Nothing changes in the single-door form or while no address is selected.
void APM4420eDefault::ShowSecondAddress() {
    if (!dualDoor_ || Box(AddressId).GetSelIndex() < 0)
        return;
    if (auto *label = control<QLabel>(SecondAddressId))
        label->setText(QString::number(Box(AddressId).GetSelString().toInt() + 1));
}

// The APM table is asked first, then the model's table, then the 4420k's, so a field found in
// several takes its key from the earliest. If none has the field, the key is empty.
std::string APM4420eDefault::Key(const char *field) const {
    if (std::string name = fieldName(apmTable_, field); !name.empty())
        return name;
    if (std::string name = fieldName(modelTable_, field); !name.empty())
        return name;
    // Reached only when both tables lack the field, so the extra table object is not built for the
    // common keys.
    pxAPM4420k elevator; // the 4420k's own keys
    return fieldName(elevator, field);
}

std::string APM4420eDefault::Read(const char *field, const char *fallback, std::size_t size) const {
    return ini::profileString(kSection, Key(field), fallback, size);
}

// ---- opening ----

void APM4420eDefault::LoadControls() {
    // The lists must be filled before LoadKeys runs, because it selects stored values among their
    // entries.
    ui::ComboBox &address = Box(AddressId), &buffered = Box(BufferedId), &timeout = Box(TimeoutId);
    address.ClearList();
    // The dual-door list stops at 98 because the second door takes the next number, at most 99.
    for (int n = 1; n <= (dualDoor_ ? 98 : 99); ++n)
        address.AddString(QString::number(n));
    if (!dualDoor_)
        for (int id : {SecondAddressId, SecondAddressLabelId}) {
            Enable(id, false);
            showControl(id, false);
        }
    buffered.ClearList();
    // Nine entries: 100, 300, 500 and so on up to 1700.
    for (int events = 100; events <= 1700; events += 200)
        buffered.AddString(QString::number(events));
    timeout.ClearList();
    for (int seconds = 0; seconds <= 45; seconds += 5)
        timeout.AddString(QString::number(seconds));
    // A default has no capacity: that follows from the APM's doors.
    for (int id : {CapacityId, CapacityLabelId}) {
        Enable(id, false);
        showControl(id, false);
    }
    for (int id : PointButtons)
        Enable(id, false);
    // The 4420p form calls this method first and then enables this group and the next one again.
    for (int id : LaterModels)
        Enable(id, false);
    for (int id : NeverRead4420e)
        Enable(id, false);
    // In the 4420p form this call already reaches the override, while the forgiveness list is
    // still unfilled. That form therefore calls it again after filling the list.
    UpdateAntiPassbackControls();
}

// The page is shown by a direct call, because setting index 0 when it is already current need not
// raise a selection change.
int APM4420eDefault::ApplyViewMode() {
    tabs_->RefreshPages();
    tabs_->setCurrentIndex(0);
    ShowSelectedPage();
    return 0;
}

void APM4420eDefault::ShowSelectedPage() { tabs_->ShowPage(tabs_->currentIndex()); }

// The starting values are the stored keys, not fixed ones. LoadKeys is virtual, so the 4420p
// form's own keys are loaded by the same call.
void APM4420eDefault::SetDefaults() { LoadKeys(); }

void APM4420eDefault::LoadKeys() {
    if (auto *name = control<QLineEdit>(NameId))
        name->setText(qs(Read("Name", "Name")));
    Check(AntiPassbackId, firstIs(Read("Anti Passback", "N"), 'Y'));
    // Called outright so that the dependent controls follow the loaded state without waiting for a
    // click.
    UpdateAntiPassbackControls();
    // The box is the reverse of the key: "N" in "Enabled" checks it, and an absent key leaves it
    // unchecked. WriteKeys reverses it back.
    Check(DisabledId, firstIs(Read("Enabled", "Y"), 'N'));
    // "Tamper" is used as a literal key instead of going through Key; WriteKeys uses the same
    // literal, and the two must stay alike.
    Check(TamperId, firstIs(ini::profileString(kSection, "Tamper", "N", 30), 'Y'));
    ui::ComboBox &address = Box(AddressId);
    const int at = address.FindExactString(qs(Read("Address", "1")));
    // Only a whole match is accepted. The single-door and dual-door forms share this key, so a
    // stored 99 is missing from the dual-door list, which ends at 98, and selects the first entry,
    // 1.
    address.SetSelIndex(at >= 0 && address.GetString(at) == qs(Read("Address", "1")) ? at : 0);
    ShowSecondAddress();
    Check(EgressId, firstIs(Read("Egress", "N"), 'Y'));
    Check(ExitKeypadId, firstIs(Read("Exit Keypad", "N"), 'Y'));
    Box(BufferedId).SetSelString(qs(Read("Event Buffer Size", "100")));
    Box(TimeoutId).SetSelString(qs(Read("Duplicate Timeout", "0")));
    const std::string codes = Read("Site Codes", "");
    if (auto *edit = control<QLineEdit>(SiteCodesId))
        edit->setText(qs(codes));
    // A lone asterisk in the site codes is the stored form of the checked box; there is no
    // separate key for it.
    Check(NoSiteCodeId, codes == "*");
    Check(EgressMessageId, firstIs(Read("Egress Message", "N"), 'Y'));
    magStripe_ = Read("Card Format", "", CardFormatChoice::kMagStripeSize + 1);
    // Five is enough for four digits, as many as kOccupancyLimit has.
    occupancy_.maximum = LeadingNumber(Read("Max Occupancy", "", 5));
    occupancy_.starting = LeadingNumber(Read("Current Occupancy", "", 5));
    occupancy_.outputRelay = LeadingNumber(Read("Max Occupancy Output", "2", 3));
    occupancy_.disableEntry = firstIs(Read("Disable Entry Head", "N"), 'Y');
    // Must follow the loading of both egress boxes. A stored "Y" for the message is cleared here
    // when egress is off, and the next save then writes "N".
    UpdateEgressControls();
}

// ---- rules ----

void APM4420eDefault::UpdateAntiPassbackControls() { Enable(OccupancyId, Checked(AntiPassbackId)); }

// Turning egress off also clears the message box, so the disabled box cannot carry a "Y" into the
// file. Turning it on again does not restore the earlier check.
void APM4420eDefault::UpdateEgressControls() {
    const bool egress = Checked(EgressId);
    if (!egress)
        Check(EgressMessageId, false);
    Enable(EgressMessageId, egress);
}

void APM4420eDefault::UpdateSiteCodeControls() { ApplySiteCodeRule(*this); }

// The update is virtual, so the response registered in the base constructor also serves the 4420p
// form's forgiveness list.
void APM4420eDefault::CmAntiPassback() { UpdateAntiPassbackControls(); }
void APM4420eDefault::CmEnableEgress() { UpdateEgressControls(); }
void APM4420eDefault::CmNoSiteCode() { UpdateSiteCodeControls(); }
void APM4420eDefault::EvReaderAddress() { ShowSecondAddress(); }

// The dialog works on a local choice, so a cancel leaves the stored format alone. An empty string
// stands for no magnetic stripe format, which is also what WriteKeys stores when that kind is not
// chosen.
void APM4420eDefault::CmCardFormat() {
    CardFormatChoice choice;
    choice.SetMagStripe(magStripe_);
    CardFormatDialog dialog(this, &choice, CardFormatDialog::AllowWiegand | CardFormatDialog::AllowMagStripe);
    if (dialog.execute() == ui::IdOk)
        magStripe_ = choice.magStripe ? choice.magStripeFormat : std::string();
}

// The dialog edits a copy that replaces the settings only on OK. With no APM behind the form, the
// limit comes from the fixed kOccupancyLimit; it is not among the keys written.
void APM4420eDefault::CmOccupancy() {
    OccupancySettings settings = occupancy_;
    settings.capacityLimit = kOccupancyLimit;
    MaxOccupancyDialog dialog(this, &settings);
    if (dialog.execute() == ui::IdOk)
        occupancy_ = settings;
}

// ---- saving ----

bool APM4420eDefault::WriteKeys(ini::IniFile &file) {
    // Takes a finished key, not a field name, so that the literal "Tamper" can pass through it
    // too.
    const auto put = [&](const std::string &key, const std::string &value) {
        return file.writeString(kSection, key, value);
    };
    const auto text = [this](int id) { return ControlText(*this, id); };
    // The chain runs from left to right and stops at the first refused write, so no later key is
    // tried. The name is cut to 30 bytes and the site codes to 20.
    return put(Key("Name"), text(NameId).substr(0, 30)) && put(Key("Egress"), yesNo(Checked(EgressId))) &&
           put(Key("Egress Message"), yesNo(Checked(EgressMessageId))) &&
           put(Key("Exit Keypad"), yesNo(Checked(ExitKeypadId))) &&
           put(Key("Anti Passback"), yesNo(Checked(AntiPassbackId))) &&
           put(Key("Enabled"), Checked(DisabledId) ? "N" : "Y") && put("Tamper", yesNo(Checked(TamperId))) &&
           put(Key("Address"), text(AddressId)) && put(Key("Event Buffer Size"), text(BufferedId)) &&
           put(Key("Duplicate Timeout"), text(TimeoutId)) && put(Key("Site Codes"), text(SiteCodesId).substr(0, 20)) &&
           put(Key("Card Format"), magStripe_) && put(Key("Max Occupancy"), std::to_string(occupancy_.maximum)) &&
           put(Key("Current Occupancy"), std::to_string(occupancy_.starting)) &&
           put(Key("Max Occupancy Output"), std::to_string(occupancy_.outputRelay)) &&
           put(Key("Disable Entry Head"), yesNo(occupancy_.disableEntry));
}

// The mode is ignored, since there is no row to insert or replace. SaveRecord takes 0 as failure.
int APM4420eDefault::WriteRecord(int) {
    ini::IniFile file(ini::mainIniPath());
    return WriteKeys(file) ? 1 : 0;
}

bool APM4420eDefault::SaveRecord() {
    if (WriteRecord(mode_))
        return true;
    // One text serves both the error stream and the message box.
    const std::string text =
        "The APM defaults could not be saved: \"" + ini::mainIniPath().string() + "\" cannot be written.";
    std::fprintf(stderr, "orvessa: %s\n", text.c_str());
    ui::messageBox(this, text, res::loadString(CaptionApm), ui::BoxOk | ui::BoxIconStop);
    return false;
}

// ---- the 4420p form ----

APM4420pDefault::APM4420pDefault(QWidget *parent, pxClass &apmTable, pxClass &modelTable, int doorCount)
    : APM4420eDefault(parent, apmTable, modelTable, doorCount), schedules_(std::make_unique<pxTimeSchedule>()) {
    // Replaces the title the base constructor has just set from the resources.
    SetCaptionTitle("APM");
    respond(KeypadId, ui::Notify::Clicked, [this] { UpdateKeypadControls(); });
}

// Defined here because the header only declares pxTimeSchedule, and destroying the unique_ptr
// needs the complete type.
APM4420pDefault::~APM4420pDefault() = default;

int APM4420pDefault::CreateControls() {
    APM4420eDefault::CreateControls();
    keypadIndex_ = new TNumEdit(this, KeypadIndexId, 4);
    // This exact type matters: LoadControls casts the control back to it without a check.
    new TpxBox<ui::ComboBox, StringList>(this, KeypadScheduleId, *schedules_);
    for (int id : {InputModulesId, OutputModulesId, ForgiveId, PanicOnId, PanicTimeoutId, TimedId})
        new ui::ComboBox(this, id);
    return 0;
}

void APM4420pDefault::LoadControls() {
    // The base must go first, because it disables the controls that the two loops below enable.
    APM4420eDefault::LoadControls();
    for (int id : LaterModels)
        Enable(id, true);
    for (int id : NeverRead4420e)
        Enable(id, true);
    // The last value is included when the step lands on it: 0 to 120 by 5 gives 25 entries.
    const auto fill = [this](int id, int first, int last, int step) {
        ui::ComboBox &box = Box(id);
        box.ClearList();
        for (int n = first; n <= last; n += step)
            box.AddString(QString::number(n));
    };
    fill(InputModulesId, 0, 8, 1);
    fill(OutputModulesId, 0, 8, 1);
    // The cast holds because CreateControls made this control as a TpxBox of the same type.
    auto &schedules = *static_cast<TpxBox<ui::ComboBox, StringList> *>(&Box(KeypadScheduleId));
    schedules.ClearList();
    // Five separate passes offer only the schedules numbered 0 to 4, in that order whatever the
    // order of the table.
    for (const char *number : {"0", "1", "2", "3", "4"})
        schedules.FillFieldWhere(0, pxTimeScheduleRecord::Index("Number"), number);
    fill(PanicOnId, 0, 120, 5);
    Box(PanicOnId).SetSelIndex(0);
    fill(PanicTimeoutId, 0, 600, 10);
    Box(PanicTimeoutId).SetSelIndex(0);
    FillForgiveHours(Box(ForgiveId));
    FillTimedMinutes(Box(TimedId));
    // Repeats the base's call now that the forgiveness list has its entries, so the "none" index
    // can be selected.
    UpdateAntiPassbackControls();
    UpdateKeypadControls();
}

// With anti-passback off, forgiveness is set to its "none" entry and locked, and WriteKeys then
// stores an empty value for it.
void APM4420pDefault::UpdateAntiPassbackControls() {
    APM4420eDefault::UpdateAntiPassbackControls();
    const bool on = Checked(AntiPassbackId);
    if (!on)
        Box(ForgiveId).SetSelIndex(Edit4420pAPM::kForgiveNone);
    Enable(ForgiveId, on);
}

void APM4420pDefault::UpdateKeypadControls() { ApplyKeypadRule(*this); }

void APM4420pDefault::LoadKeys() {
    APM4420eDefault::LoadKeys();
    Check(BatteryId, firstIs(Read("Has Battery", "Y"), 'Y'));
    // One number holds both boxes as bits: 1 for the module box and 2 for the APM box, so 3 checks
    // both and 0 neither.
    const int supervised = ini::profileInt(kSection, Key("Supervised"), 0);
    Check(SupervisedModuleId, supervised & 1);
    Check(SupervisedApmId, supervised & 2);
    Check(OutputLogId, firstIs(Read("Output Messages", "N"), 'Y'));
    Check(KeypadId, firstIs(Read("Keypad Enabled", "N"), 'Y'));
    keypadIndex_->setText(qs(Read("Keypad Index Number", "0")));
    SelectOrFirst(Box(InputModulesId), Read("Input Modules", "0"));
    SelectOrFirst(Box(OutputModulesId), Read("Output Modules", "0"));
    // A stored schedule that is no longer in the list gives way to the kNever entry, and to the
    // first entry if that is missing too.
    if (Box(KeypadScheduleId).SetSelString(qs(Read("Keypad Time Schedule", Edit4420pAPM::kNever))) < 0)
        SelectOrFirst(Box(KeypadScheduleId), Edit4420pAPM::kNever);
    const std::string forgive = Read("Passback Forgiveness", "");
    const int hour = LeadingNumber(forgive);
    // The hour is the list index itself. The test for an empty text keeps "none" apart from hour
    // 0, and a number outside the hours also ends at "none".
    Box(ForgiveId).SetSelIndex(!forgive.empty() && hour >= 0 && hour < Edit4420pAPM::kForgiveNone
                                   ? hour
                                   : Edit4420pAPM::kForgiveNone);
    SelectOrFirst(Box(PanicOnId), Read("Panic On Time", ""));
    // Matching is by beginning, but the list runs upward, so a stored 10 meets the entry 10 before
    // 100.
    SelectOrFirst(Box(PanicTimeoutId), Read("Panic Timeout", ""));
    Check(LimitedUseId, firstIs(Read("Limited Use Enabled", "N"), 'Y'));
    Check(SentinelId, firstIs(Read("Sentinel Message", "N"), 'Y'));
    Check(NoStrikeId, firstIs(Read("Open Door On Egress", "N"), 'Y'));
    SelectOrFirst(Box(TimedId), Read("Timed Antipassback", ""));
    // The base's LoadKeys applied these rules before this form's keys were read. Without a second
    // pass, a stored forgiveness hour would stay selected while anti-passback is off.
    UpdateAntiPassbackControls();
    UpdateEgressControls();
    UpdateKeypadControls();
    UpdateSiteCodeControls();
}

// The shared keys go first, and if one is refused none of this form's keys is tried.
bool APM4420pDefault::WriteKeys(ini::IniFile &file) {
    if (!APM4420eDefault::WriteKeys(file))
        return false;
    const auto put = [&](const char *field, const std::string &value) {
        return file.writeString(kSection, Key(field), value);
    };
    const auto text = [this](int id) { return ControlText(*this, id); };
    ui::ComboBox &forgive = Box(ForgiveId);
    // The index is negative when nothing is selected; that case and the "none" entry are both
    // stored as an empty value.
    const int hour = forgive.GetSelIndex();
    return put("Has Battery", yesNo(Checked(BatteryId))) &&
           put("Supervised",
               std::to_string((Checked(SupervisedModuleId) ? 1 : 0) + (Checked(SupervisedApmId) ? 2 : 0))) &&
           put("Output Messages", yesNo(Checked(OutputLogId))) && put("Keypad Enabled", yesNo(Checked(KeypadId))) &&
           put("Keypad Index Number", keypadIndex_->text().toStdString()) &&
           put("Input Modules", text(InputModulesId)) && put("Output Modules", text(OutputModulesId)) &&
           put("Keypad Time Schedule", text(KeypadScheduleId)) &&
           put("Passback Forgiveness",
               hour >= 0 && hour < Edit4420pAPM::kForgiveNone ? std::to_string(hour) : std::string()) &&
           put("Panic On Time", text(PanicOnId)) && put("Panic Timeout", text(PanicTimeoutId)) &&
           put("Limited Use Enabled", yesNo(Checked(LimitedUseId))) &&
           put("Sentinel Message", yesNo(Checked(SentinelId))) &&
           put("Open Door On Egress", yesNo(Checked(NoStrikeId))) && put("Timed Antipassback", text(TimedId));
}

// ---- the commands ----

void RunApm4420eDefaultsDialog(QWidget *window, int doorCount) {
    // The tables are declared before the dialog because it keeps references to them, and locals
    // are destroyed in reverse order.
    pxAPM apms;
    pxAPM4420e models;
    APM4420eDefault dialog(window, apms, models, doorCount);
    dialog.execute();
}

// The 4420k's extra keys need no table here, since Key builds one when it has to.
void RunApm4420pDefaultsDialog(QWidget *window, int doorCount) {
    pxAPM apms;
    pxAPM4420p models;
    APM4420pDefault dialog(window, apms, models, doorCount);
    dialog.execute();
}

} // namespace orvessa
