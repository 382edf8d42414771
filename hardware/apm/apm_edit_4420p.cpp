// Edit4420pAPM: its tab pages, the module lists and the point totals that follow from them, the
// keypad, panic, forgiveness and supervision settings, its new-APM defaults and the keypad
// schedule's use recorded for the APM's zones.
#include "hardware/apm/apm_edit_4420p.h"

#include "custlib/filtered_edits.h"
#include "custlib/pxbox.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/zones/related_update.h"
#include "dbshell/shell/write_group.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_rows.h"
#include "hardware/apm/apm_tables.h"
#include "hardware/doors/door_save.h"
#include "hardware/shell/editor_controls.h"
#include "hardware/point_groups/point_group_dialog.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace orvessa {

namespace {

// Runs the 4420p editor and holds the page layout and control rules that the 4420k's editor builds
// on. LoadControls() fills the lists, LoadValues() or ModelDefaults() selects in them, and
// ControlsToRecord() writes the choices back. Point checks share one reading of the APM's points,
// held in held_ while a HoldPoints object lives. RefreshPointCounts() uses it to refill the module
// lists, set the buttons and show the totals. On a save, WriteWithRows() prepares the keypad
// schedule's zones within the write group, and AfterRowsReplaced() must follow to queue the update
// and report a schedule left without a zone.
struct Page {
    const char *title;
    std::vector<int> shown, hidden;
};

std::string yesNo(bool on) { return on ? "Y" : "N"; }
bool yes(const std::string &value) { return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == 'Y'; }
QString qs(const std::string &text) { return QString::fromStdString(text); }

// The lowest module count that keeps a point at the highest address.
int lowestModules(int highest, int lastOnBoard, int perModule) {
    // Rounds up to whole modules. With inputs on board up to 108 and 8 per module, a highest input
    // of 120 gives (120 - 108 + 7) / 8 = 2, as the first module ends at 116. No points, a highest
    // of 0, gives 0.
    return highest <= lastOnBoard ? 0 : (highest - lastOnBoard + perModule - 1) / perModule;
}

constexpr int CaptionApm = 580;
// These are the last addresses on board, passed as lastOnBoard: the modules' own points start one
// higher, at 109 and 305.
constexpr int FirstModuleInput = 108, FirstModuleOutput = 304;
constexpr int InputsPerModule = 8, OutputsPerModule = 4;

// The model's fields past the 4420e's.
namespace field {
using Row = pxAPM4420kRecord;
// The positions come from the 4420k's record but are used on 4420p rows too, so these fields must
// stand at the same places in both.
inline constexpr int InputModules = Row::Index("Input Modules"), OutputModules = Row::Index("Output Modules"),
                     HasBattery = Row::Index("Has Battery"), Supervised = Row::Index("Supervised"),
                     KeypadIndex = Row::Index("Keypad Index Number"), KeypadEnabled = Row::Index("Keypad Enabled"),
                     PanicOn = Row::Index("Panic On Time"), PanicTimeout = Row::Index("Panic Timeout"),
                     OutputMessages = Row::Index("Output Messages"),
                     KeypadSchedule = Row::Index("Keypad Time Schedule"),
                     Forgiveness = Row::Index("Passback Forgiveness");
} // namespace field

} // namespace

Edit4420pAPM::Edit4420pAPM(APMDialog *parent, int doorCount, int mode)
    : Edit4420pAPM(parent, doorCount, mode, &parent->Tables().apm4420p) {}

// Takes the model table as an argument so that a derived editor can work on its own table.
Edit4420pAPM::Edit4420pAPM(APMDialog *parent, int doorCount, int mode, pxClass *modelTable)
    : Edit4420FamilyAPM(parent, doorCount, mode, modelTable) {
    SetCaptionTitle(ModelTitle().c_str());
    respond(AntiPassbackId, ui::Notify::Clicked, [this] { CmAntiPassback(); });
    respond(KeypadId, ui::Notify::Clicked, [this] { CmKeypad(); });
    respond(InputModulesId, ui::Notify::SelectionChanged, [this] { EvModules(); });
    respond(OutputModulesId, ui::Notify::SelectionChanged, [this] { EvModules(); });
    respond(FloorGroupsId, ui::Notify::Clicked, [this] { CmFloorGroups(); });
}

Edit4420pAPM::~Edit4420pAPM() = default;

std::string Edit4420pAPM::ModelTitle() const {
    char title[CaptionSize];
    return ProgramMessages().GetTitleResString(title, sizeof title, dualDoor_ ? 42 : 43);
}

int Edit4420pAPM::CreateControls() {
    Edit4420FamilyAPM::CreateControls();
    keypadIndex_ = new TNumEdit(this, KeypadIndexId, 4);
    keypadSchedule_ = new TpxBox<ui::ComboBox, StringList>(this, KeypadScheduleId, tables_.schedules);
    for (int id : {InputModulesId, OutputModulesId, ForgiveId})
        ResourceComboBox(*this, id);
    // The typed parts reach the panel as they are stored.
    DigitsOnly(TimedId, 3);
    DigitsOnly(PanicOnId, 3);
    DigitsOnly(PanicTimeoutId, 3);
    DigitsOnly(FloorsId, 2);
    DigitsOnly(FloorPulseId, 3);
    return 0;
}

void Edit4420pAPM::DigitsOnly(int id, int width) {
    ui::ComboBox *box = ResourceComboBox(*this, id);
    // Applies to a box without an edit line too, where lineEdit() is null and no validator is set.
    // The pattern also lets an empty text through, so whoever reads the box must expect one.
    box->LimitText(width);
    if (QLineEdit *edit = box->lineEdit())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void Edit4420pAPM::SetupWindow() {
    Edit4420FamilyAPM::SetupWindow();
    // The virtual call now reaches the derived editor's title, which a call from this class's
    // constructor cannot.
    SetCaptionTitle(ModelTitle().c_str());
}

ui::ComboBox &Edit4420pAPM::Box(int id) const { return *control<ui::ComboBox>(id); }

std::string Edit4420pAPM::Typed(int id, std::size_t width) const {
    return Box(id).GetText().toStdString().substr(0, width);
}

QString Edit4420pAPM::ForgiveHour(int index) {
    // Index 0 gives "12:00 am", 12 gives "12:00 pm" and 15 gives "3:00 pm".
    const int hour = index % 12 == 0 ? 12 : index % 12;
    return QString::number(hour) + (index < 12 ? ":00 am" : ":00 pm");
}

// ---- tab pages ----

void AddFamilyTabPages(TTabSheet &tabs, bool elevator) {
    tabs.SetManageEnabling(false);
    std::vector<int> options = {255, 240, 241, 242, 279, 280, 259, 282, 283, 284, 285, 286, 202, 203, 204, 205, 206, 207};
    const std::vector<int> antiPassback = {256, 229, 230, 231, 244};
    if (!elevator)
        options.insert(options.end(), antiPassback.begin(), antiPassback.end());
    std::vector<int> outputs = {225, 226, 227, 222, 221, 258, 276, 223, 224, 271, 270, 274, 273};
    const std::vector<int> onBoardColumn = {275, 269, 272, 277, 228};
    const std::vector<int> floors = {288, 289, 290, 291, 292, 293};
    if (!elevator)
        outputs.insert(outputs.end(), onBoardColumn.begin(), onBoardColumn.end());
    else
        outputs.insert(outputs.end(), floors.begin(), floors.end());
    // Each kind of APM lists the other kind's controls as hidden on the page they would share, so
    // they are still registered with the tab sheet.
    const Page pages[] = {
        {"Settings", {232, 233, 234, 235, 236, 287, 278, 237, 238, 239, 243, 252, 253, 294, 254, 281}, {}},
        {"Options", options, elevator ? antiPassback : std::vector<int>{}},
        {"Doors", {208, 209, 210, 201, 200}, {}},
        {"Inputs", {217, 218, 219, 213, 212, 257, 267, 268, 214, 215, 263, 261, 262, 266, 264, 265, 216, 220, 211}, {}},
        {elevator ? "Elevator" : "Outputs", outputs, elevator ? onBoardColumn : floors},
    };
    int number = 0;
    for (const Page &page : pages) {
        // An elevator has no doors or inputs of its own to edit.
        const bool withTab = !elevator || (number != 2 && number != 3);
        // Doors and Inputs are added even without a tab, so the last page is number 4 on both
        // kinds of APM.
        tabs.AddPage(page.title, number, withTab);
        for (int id : page.shown)
            tabs.AddControl(number, id, true, true);
        for (int id : page.hidden)
            tabs.AddControl(number, id, false, true);
        ++number;
    }
}

void ApplySiteCodeRule(ui::Dialog &dialog) {
    if (QWidget *box = dialog.control(Edit4420pAPM::NoSiteCodeId))
        box->setEnabled(true);
    auto *codes = dialog.control<QLineEdit>(Edit4420pAPM::SiteCodesId);
    if (!codes)
        return;
    // The text "*" in the site codes stands for no site code, and is what gets stored. Ticking the
    // box replaces any typed codes; unticking clears the text only if it is "*", so real codes
    // loaded from a row stay.
    const bool none = ControlChecked(dialog, Edit4420pAPM::NoSiteCodeId);
    if (none)
        codes->setText(QStringLiteral("*"));
    else if (codes->text() == QLatin1String("*"))
        codes->clear();
    codes->setEnabled(!none);
}

void ApplyKeypadRule(ui::Dialog &dialog) {
    const bool on = ControlChecked(dialog, Edit4420pAPM::KeypadId);
    // Exit keypad is cleared when the keypad goes off. The schedule and index are just disabled:
    // they keep their values, and ControlsToRecord() still stores them.
    if (!on)
        CheckControl(dialog, Edit4420pAPM::ExitKeypadId, false);
    for (int id : {static_cast<int>(Edit4420pAPM::ExitKeypadId), static_cast<int>(Edit4420pAPM::KeypadScheduleId),
                   static_cast<int>(Edit4420pAPM::KeypadIndexId)})
        if (QWidget *w = dialog.control(id))
            w->setEnabled(on);
}

void FillForgiveHours(ui::ComboBox &box) {
    box.ClearList();
    QStringList hours;
    // The position in the list is the stored hour, and kNone lands at index kForgiveNone.
    // LoadValues() and ControlsToRecord() rely on this, so the order must not change.
    for (int i = 0; i < Edit4420pAPM::kForgiveNone; ++i)
        hours << Edit4420pAPM::ForgiveHour(i);
    hours << Edit4420pAPM::kNone;
    box.AddStrings(hours);
}

void FillTimedMinutes(ui::ComboBox &box) {
    box.ClearList();
    box.AddStrings(QStringList{Edit4420pAPM::kNone} + NumberTexts(5, 250, 5));
    // kNone stands first, so a fresh list starts without timed anti-passback.
    box.SetSelIndex(0);
}

void Edit4420pAPM::BuildTabPages() {
    // HasElevator() may read the model row, as the 4420k's does, so the row must be loaded before
    // the pages are built.
    AddFamilyTabPages(*tabs_, HasElevator());
    SetStatic(OutputListLabelId, HasElevator() ? "Floors" : "Output Points");
    SetStatic(ModuleColumnLabelId, HasElevator() ? "Floors" : "Module");
}

void Edit4420pAPM::DisableModelControls() {
    // These controls sit on the shared pages but have no use on a 4420p. The 4420k's editor
    // replaces this method to keep them live.
    for (int id : {NoStrikeId, LimitedUseId, TimedId, SentinelId, NoSiteCodeId})
        Enable(id, false);
}

// ---- opening ----

void Edit4420pAPM::LoadControls() {
    // The two address lookups in FillModuleLists() then share one reading of the points.
    HoldPoints held(*this);
    ui::ComboBox &panicOn = Box(PanicOnId), &panicTimeout = Box(PanicTimeoutId), &forgive = Box(ForgiveId);
    panicOn.ClearList();
    panicOn.AddStrings(NumberTexts(0, 120, 5));
    panicOn.SetSelIndex(0);
    panicTimeout.ClearList();
    panicTimeout.AddStrings(NumberTexts(0, 600, 10));
    panicTimeout.SetSelIndex(0);
    FillForgiveHours(forgive);
    keypadSchedule_->ClearList();
    // CreateControls() makes this box as exactly this type, which is what makes the cast valid.
    auto *schedules = static_cast<TpxBox<ui::ComboBox, StringList> *>(keypadSchedule_);
    // The list takes the schedules numbered 0 to 4, in that order.
    for (const char *number : {"0", "1", "2", "3", "4"})
        schedules->FillFieldWhere(0, pxTimeScheduleRecord::Index("Number"), number);
    FillModuleLists();
    Edit4420FamilyAPM::LoadControls();
}

void Edit4420pAPM::FillModuleLists() {
    struct Modules {
        ui::ComboBox &box;
        int lowest, highest;
        bool remember;
    };
    // Each list starts at the fewest modules that still hold the highest point in use, so a module
    // with points cannot be chosen away. On an elevator the output choice is not remembered: the
    // first entry, which is what the floors need, is taken each time.
    const Modules lists[] = {
        {Box(InputModulesId),
         lowestModules(HighestPointAddress(referenceApm_, InputKind), FirstModuleInput, InputsPerModule),
         MaxInputModules, true},
        {Box(OutputModulesId),
         lowestModules(HighestPointAddress(referenceApm_, OutputKind), FirstModuleOutput, OutputsPerModule),
         MaxOutputModules, !HasElevator()},
    };
    for (const Modules &m : lists) {
        // EvModules() calls RefreshPointCounts(), which comes back here, so the refill must stay
        // silent.
        const QSignalBlocker quiet(&m.box);
        const QString before = m.remember && m.box.GetSelIndex() >= 0 ? m.box.GetSelString() : QString();
        m.box.ClearList();
        m.box.AddStrings(NumberTexts(m.lowest, m.highest));
        // An earlier choice that is now below the lowest count is not found, and the lowest one
        // takes its place.
        const int again = before.isEmpty() ? -1 : m.box.FindExactString(before);
        m.box.SetSelIndex(again >= 0 ? again : 0);
    }
}

void Edit4420pAPM::LoadValues() {
    Edit4420FamilyAPM::LoadValues();
    const pxRecord &model = *referenceModel_;
    const int forgive = LeadingNumber(std::string(pxText(model, field::Forgiveness)));
    // The empty field is tested by itself, so that it cannot pass for hour 0, which is 12:00 am.
    // Empty or out of range selects kForgiveNone.
    const bool hour = *pxText(model, field::Forgiveness) != '\0' && forgive >= 0 && forgive <= kForgiveNone;
    Box(ForgiveId).SetSelIndex(hour ? forgive : kForgiveNone);
    SelectOrFirst(Box(PanicOnId), pxText(model, field::PanicOn));
    SelectOrFirst(Box(PanicTimeoutId), pxText(model, field::PanicTimeout));
    Check(BatteryId, std::string(pxText(model, field::HasBattery)) == "Y");
    const int supervised = std::atoi(pxText(model, field::Supervised));
    // Two bits in one number: 1 for the modules, 2 for the APM, so 3 ticks both boxes.
    Check(SupervisedModuleId, supervised & 1);
    Check(SupervisedApmId, supervised & 2);
    Check(OutputLogId, std::string(pxText(model, field::OutputMessages)) == "Y");
    Check(KeypadId, std::string(pxText(model, field::KeypadEnabled)) == "Y");
    // A stored schedule that the list does not offer falls back to kNever.
    if (keypadSchedule_->SetSelString(qs(pxText(model, field::KeypadSchedule))) < 0)
        SelectOrFirst(*keypadSchedule_, kNever);
    keypadIndex_->setText(qs(pxText(model, field::KeypadIndex)));
    SelectOrFirst(Box(OutputModulesId), pxText(model, field::OutputModules));
    SelectOrFirst(Box(InputModulesId), pxText(model, field::InputModules));
    // Runs after the boxes are set, since it resets the forgiveness hour when anti-passback is
    // off.
    UpdateAntiPassbackControls();
    UpdateKeypadControls();
}

// ---- collecting ----

int Edit4420pAPM::ControlsToRecord(pxRecord *modelRow, pxRecord *apmRow) {
    Edit4420FamilyAPM::ControlsToRecord(modelRow, apmRow);
    pxRecord &model = *modelRow;
    pxSetText(model, field::InputModules, Text(InputModulesId).substr(0, 2));
    pxSetText(model, field::OutputModules, Text(OutputModulesId).substr(0, 2));
    pxSetText(model, field::HasBattery, yesNo(Checked(BatteryId)));
    pxSetText(model, field::Supervised,
              std::to_string((Checked(SupervisedModuleId) ? 1 : 0) + (Checked(SupervisedApmId) ? 2 : 0)));
    pxSetText(model, field::KeypadIndex, keypadIndex_->text().toStdString().substr(0, 3));
    pxSetText(model, field::KeypadEnabled, yesNo(Checked(KeypadId)));
    pxSetText(model, field::PanicOn, Typed(PanicOnId, 3));
    pxSetText(model, field::PanicTimeout, Typed(PanicTimeoutId, 3));
    pxSetText(model, field::OutputMessages, yesNo(Checked(OutputLogId)));
    pxSetText(model, field::KeypadSchedule, Text(KeypadScheduleId).substr(0, 30));
    // A typed text is no hour.
    ui::ComboBox &forgive = Box(ForgiveId);
    // The index may still point at an entry after the text has been edited, so the text is
    // compared as well. Anything but a real hour is stored empty, which LoadValues() shows as
    // kNone.
    const int hour = forgive.GetSelIndex();
    const bool chosen = hour >= 0 && hour < kForgiveNone && forgive.GetText() == forgive.GetString(hour);
    pxSetText(model, field::Forgiveness, chosen ? std::to_string(hour) : std::string());
    return 0;
}

// ---- saving ----

// The old schedule's zones are given back and the new one's taken as the door's are. On a
// rename the zone rows still carry the old name here: the rename that follows the save carries
// them on, and the renamed APM is marked by its own state update.
bool Edit4420pAPM::WriteWithRows(WriteGroup &group, const pxRecord &oldModel, const pxRecord &newModel) {
    // Drops what an earlier save may have left, for instance one that failed before
    // AfterRowsReplaced() ran.
    keypadZones_.reset();
    keypadUnzoned_.reset();
    const std::string before = pxText(oldModel, field::KeypadSchedule), now = pxText(newModel, field::KeypadSchedule);
    // A new APM goes on even without a change of schedule, an edited one only when the schedule
    // differs. Other modes leave the zones alone.
    if (mode_ != ModeNew && (mode_ != ModeEdit || before == now))
        return true;
    const pxRecord &named = mode_ == ModeEdit ? oldModel : newModel;
    keypadZones_ = std::make_unique<RelatedUpdate>(pxText(named, apmfield::Network), pxText(named, apmfield::Name));
    JoinScheduleUse(group, *keypadZones_);
    std::vector<UnzonedSchedule> unzoned;
    // The old schedule is released before the new one is taken; a new APM has nothing to release.
    // If either step fails, false goes back to the caller.
    if (mode_ == ModeEdit &&
        !ApplyScheduleUse(group, *keypadZones_, before.c_str(), kKeypadScheduleAddress, false, false, unzoned))
        return false;
    if (!ApplyScheduleUse(group, *keypadZones_, now.c_str(), kKeypadScheduleAddress, true, false, unzoned))
        return false;
    // Kept for AfterRowsReplaced(), because the rows are not written yet and the message says that
    // the schedule is saved.
    if (!unzoned.empty())
        keypadUnzoned_ = now;
    return true;
}

void Edit4420pAPM::AfterRowsReplaced(const pxRecord &oldModel, const pxRecord &newModel) {
    Edit4420FamilyAPM::AfterRowsReplaced(oldModel, newModel);
    const bool renamed = std::string(pxText(oldModel, apmfield::Name)) != pxText(newModel, apmfield::Name);
    // An edit that also renames the APM queues nothing from here. The held update is dropped below
    // in either case.
    if (keypadZones_ && (mode_ != ModeEdit || !renamed))
        keypadZones_->QueueHeld();
    keypadZones_.reset();
    // Comes after the queueing, so the open message box does not hold up the update.
    if (keypadUnzoned_)
        ReportKeypadScheduleWithoutZone(*keypadUnzoned_);
    // Cleared so that the next save does not repeat the message.
    keypadUnzoned_.reset();
}

// The rows are written by now: the operator must learn that the panel gets no zone for it.
void Edit4420pAPM::ReportKeypadScheduleWithoutZone(const std::string &schedule) {
    const std::string text = "The keypad schedule \"" + schedule +
                             "\" is saved without a zone: no zone is free on this APM. The panel does not keep it "
                             "until the APM is saved with a zone for it.";
    std::fprintf(stderr, "orvessa: %s\n", text.c_str());
    ui::messageBox(this, text, res::loadString(CaptionApm), ui::BoxOk | ui::BoxIconExclamation);
}

// ---- defaults ----

void Edit4420pAPM::SetDefaults() {
    if (mode_ != ModeNew)
        return;
    CommonDefaults();
    Check(NoSiteCodeId, Default("Site Codes", "", 21) == "*");
    // Must come before the two refreshes, which read the boxes it sets. The battery default is "Y"
    // here, where the 4420k passes "N".
    ModelDefaults("Y");
    // The empty form shows what its defaults give.
    RefreshPointCounts();
    RefreshCardCapacity(false);
}

void Edit4420pAPM::ModelDefaults(const char *batteryDefault) {
    SelectOrFirst(Box(InputModulesId), Default("Input Modules", "0"));
    SelectOrFirst(Box(OutputModulesId), Default("Output Modules", "0"));
    // The argument is the fallback for when no default is stored for the battery.
    Check(BatteryId, yes(Default("Has Battery", batteryDefault)));
    const int supervised = ini::profileInt("APM Defaults", "Supervised", 0);
    Check(SupervisedModuleId, supervised & 1);
    Check(SupervisedApmId, supervised & 2);
    keypadIndex_->setText(qs(Default("Keypad Index Number", "0")));
    keypadIndex_->setText(qs(ini::profileString("Database Prefs", "KPIndex", "0", 4)));
    Check(KeypadId, yes(Default("Keypad Enabled", "N")));
    SelectOrFirst(Box(PanicOnId), Default("Panic On Time", ""));
    SelectOrFirst(Box(PanicTimeoutId), Default("Panic Timeout", ""));
    Check(OutputLogId, yes(Default("Output Messages", "N")));
    if (keypadSchedule_->SetSelString(qs(Default("Keypad Time Schedule", kNever))) < 0)
        SelectOrFirst(*keypadSchedule_, kNever);
    const std::string forgive = Default("Passback Forgiveness", "");
    const int hour = LeadingNumber(forgive);
    // The same test as in LoadValues(): an empty default means no forgiveness, not midnight.
    Box(ForgiveId).SetSelIndex(!forgive.empty() && hour >= 0 && hour <= kForgiveNone ? hour : kForgiveNone);
    UpdateAntiPassbackControls();
    UpdateKeypadControls();
}

// ---- rules ----

void Edit4420pAPM::UpdateOccupancyButton() { UpdateAntiPassbackControls(); }

void Edit4420pAPM::UpdateAntiPassbackControls() {
    // The family's version is named because this class's own UpdateOccupancyButton() calls back
    // into this method, and an unqualified call would never end.
    Edit4420FamilyAPM::UpdateOccupancyButton();
    const bool on = Checked(AntiPassbackId);
    if (!on)
        Box(ForgiveId).SetSelIndex(kForgiveNone);
    Enable(ForgiveId, on);
}

void Edit4420pAPM::UpdateKeypadControls() { ApplyKeypadRule(*this); }

void Edit4420pAPM::CmAntiPassback() {
    // The rule runs first, then the capacity, which on a 4420k counts the anti-passback box in the
    // size of a card.
    UpdateAntiPassbackControls();
    RefreshCardCapacity(true);
}

void Edit4420pAPM::CmKeypad() { UpdateKeypadControls(); }

void Edit4420pAPM::EvModules() { RefreshPointCounts(); }

// ---- points ----

Edit4420pAPM::HoldPoints::HoldPoints(Edit4420pAPM &editor) : editor_(editor), outer_(!editor.held_) {
    // With points already held, an inner object neither reads nor releases them, so these objects
    // can be nested freely.
    if (!outer_)
        return;
    // Collected locally and moved into held_ at the end, so held_ is not set until the reading is
    // complete.
    std::vector<HeldPoint> rows;
    using R = pxPointRecord;
    const pxRecord &apm = *editor.referenceModel_;
    ReadApmRows(editor.tables_.points, pxText(apm, apmfield::Network), pxText(apm, apmfield::Name),
                {R::Index("Address"), R::Index("Type"), R::Index("Enabled")}, {},
                [&rows](const std::vector<std::string> &f) {
                    // The address is kept both as a number, for finding the highest, and as text,
                    // for comparing with TamperAddress.
                    rows.push_back({static_cast<int>(LeadingNumber(f[0])), f[0], f[1], f[2] == "Y"});
                });
    editor.held_ = std::move(rows);
}

Edit4420pAPM::HoldPoints::~HoldPoints() {
    // The object that read the points also releases them, so the next operation reads them afresh.
    if (outer_)
        editor_.held_.reset();
}

const std::vector<Edit4420pAPM::HeldPoint> *Edit4420pAPM::HeldFor(const pxAPMRecord &apm) const {
    // The held points belong to the APM of the model row, so both name and network must match. For
    // another APM, or with nothing held, the callers get null and use the family's own lookup.
    const bool ours = held_ && std::string(apm.Text("Name")) == pxText(*referenceModel_, apmfield::Name) &&
                      std::string(apm.Text("Network")) == pxText(*referenceModel_, apmfield::Network);
    return ours ? &*held_ : nullptr;
}

int Edit4420pAPM::HighestPointAddress(const pxAPMRecord &apm, int kind) {
    const std::vector<HeldPoint> *points = HeldFor(apm);
    if (!points || (kind != InputKind && kind != OutputKind))
        return Edit4420FamilyAPM::HighestPointAddress(apm, kind);
    const std::string type = kind == InputKind ? "Input" : "Output";
    // Stays 0 when the APM has no point of this kind, which the module lists read as no modules
    // needed.
    int highest = 0;
    for (const HeldPoint &p : *points)
        if (p.type == type)
            highest = std::max(highest, p.address);
    return highest;
}

bool Edit4420pAPM::EgressInputsFree(const pxAPMRecord &apm) {
    const std::vector<HeldPoint> *points = HeldFor(apm);
    if (!points)
        return Edit4420FamilyAPM::EgressInputsFree(apm);
    // Egress uses input 108 on a single door, and 107 and 108 on a dual one. One input already
    // there is enough to refuse.
    for (const HeldPoint &p : *points)
        if (p.type == "Input" && (p.address == 108 || (dualDoor_ && p.address == 107)))
            return false;
    return true;
}

int Edit4420pAPM::TamperPointState(const pxAPMRecord &apm) {
    const std::vector<HeldPoint> *points = HeldFor(apm);
    if (!points)
        return Edit4420FamilyAPM::TamperPointState(apm);
    // Gives 1 for an enabled tamper point, -1 for a disabled one and 0 when there is none.
    for (const HeldPoint &p : *points)
        if (p.addressText == TamperAddress)
            return p.enabled ? 1 : -1;
    return 0;
}

// The opening reads the APM's points once for all its checks.
void Edit4420pAPM::EvInitDialog() {
    // LoadControls() and RefreshPointCounts() make their own HoldPoints; inside this one, those do
    // nothing.
    HoldPoints held(*this);
    Edit4420FamilyAPM::EvInitDialog();
}

int Edit4420pAPM::ApplyViewMode() {
    HoldPoints held(*this);
    return Edit4420FamilyAPM::ApplyViewMode();
}

void Edit4420pAPM::RefreshPointCounts() {
    // Also guarantees that held_ is filled for the loop below, which reads it without a test.
    HoldPoints held(*this);
    // Comes before the module lists, because an elevator's output modules are worked out from the
    // selected floor.
    FillFloorList();
    FillModuleLists();
    const bool editable = Editable();
    const bool egress = Checked(EgressId);
    bool tamper = false, door1 = false, door2 = false;
    int inputsOnBoard = 0, inputsModule = 0, outputsOnBoard = 0, outputsModule = 0;
    for (const HeldPoint &point : *held_) {
        tamper = tamper || point.addressText == TamperAddress;
        const int a = std::atoi(point.addressText.c_str());
        // A door place counts as taken when any point sits on an address that door would use. With
        // egress, 107 belongs to door 1 and 108 to door 2 on a dual APM, while 108 belongs to door
        // 1 on a single one.
        door1 = door1 || a == 20 || a == 101 || a == 301 || (egress && dualDoor_ && a == 107) ||
                (egress && !dualDoor_ && a == 108);
        door2 = door2 || a == 21 || a == 102 || a == 303 || (egress && dualDoor_ && a == 108);
        if (a >= 101 && a <= 199)
            ++(a - 100 <= OnBoardInputs ? inputsOnBoard : inputsModule);
        if (a >= 301 && a <= 368)
            ++(a - 300 <= OnBoardOutputs ? outputsOnBoard : outputsModule);
        // The points at 20 and 21 stand for the doors. Each uses one output on board and one
        // input, or two inputs with egress.
        if (a == 20 || a == 21) {
            ++outputsOnBoard;
            inputsOnBoard += egress ? 2 : 1;
        }
    }
    const int d = doors_->GetCount();
    // A dual APM takes a new door until both places are taken.
    Enable(NewDoorId, editable && (dualDoor_ ? !(door1 && door2) : !door1));
    const bool someDoor = d == 1 || d == 2;
    Enable(DeleteDoorId, someDoor && editable);
    // Stays live when the form is not editable, so that a door can still be opened.
    Enable(EditDoorId, someDoor);

    // The max keeps a negative reading of the text from lowering the total. Two modules add 16
    // inputs.
    const int inputTotal = OnBoardInputs + InputsPerModule * std::max(0, LeadingNumber(Text(InputModulesId)));
    // The tamper point is in the input list but does not use up an input.
    const int inputs = inputs_->GetCount() - (tamper ? 1 : 0);
    // The doors' inputs are taken off the total: two doors with egress use 4.
    Enable(NewInputId, editable && inputs < inputTotal - d * (egress ? 2 : 1));
    const bool someInput = inputs_->GetCount() >= 1;
    Enable(DeleteInputId, someInput && editable);
    Enable(EditInputId, someInput);

    const int outputTotal = OnBoardOutputs + OutputsPerModule * std::max(0, LeadingNumber(Text(OutputModulesId)));
    // An elevator's floors use the module outputs alone, so 3 modules allow 12. On a door APM the
    // outputs on board count too, less one for each door.
    const int outputLimit = HasElevator() ? outputTotal - OnBoardOutputs : outputTotal - d;
    const bool someOutput = outputs_->GetCount() >= 1;
    Enable(NewOutputId, editable && outputs_->GetCount() < outputLimit);
    Enable(DeleteOutputId, someOutput && editable);
    Enable(EditOutputId, someOutput);

    SetStatic(InputsOnBoardId, std::to_string(OnBoardInputs));
    SetStatic(InputsModuleId, std::to_string(inputTotal - OnBoardInputs));
    SetStatic(InputsDefinedId, std::to_string(inputsOnBoard));
    SetStatic(InputsModuleDefinedId, std::to_string(inputsModule));
    SetStatic(OutputsOnBoardId, std::to_string(OnBoardOutputs));
    SetStatic(OutputsModuleId, std::to_string(outputTotal - OnBoardOutputs));
    SetStatic(OutputsDefinedId, std::to_string(outputsOnBoard));
    SetStatic(OutputsModuleDefinedId, std::to_string(outputsModule));
}

// The floor groups belong to the saved APM: a new one is saved first.
void Edit4420pAPM::CmFloorGroups() {
    if (!SaveFirst(Editable() ? ModeEdit : ModeView))
        return;
    PointGroupData groups = PointGroupData::FloorGroup();
    groups.network = referenceApm_.Text("Network");
    groups.apm = Text(NameId);
    // The first address past the outputs on board, where floor 1 sits.
    groups.lowestAddress = 305;
    groups.highestAddress = -1;
    groups.listHelp = 1078;
    groups.editorHelp = 1097;
    groups.availableCaption = 3515;
    EditFloorGroups(this, groups, tables_.points);
}

} // namespace orvessa
