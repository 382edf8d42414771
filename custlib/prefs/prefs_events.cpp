// The "Events" page: colours per priority, beeps, displayed priorities, the double-click
// action, auto-acknowledge, and the event-log printer.
#include "common/event_prefs.h"
#include "common/names.h"
#include "custlib/prefs/common_prefs_dialog.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

namespace orvessa {

using namespace prefs_ids;

namespace {

struct ColorRadio {
    int id;
    StoredColor color;
};
// Windows RGB values, 0x00BBGGRR.
constexpr ColorRadio ColorRadios[] = {
    {RedRadio, 0x0000FF}, {BlueRadio, 0xE10000}, {GreenRadio, 0x008000}, {YellowRadio, 0x00FFFF}, {BlackRadio, 0},
};

// Beep boxes of priorities 1-4; display boxes of priorities 0-4 (Low's box stands for 0 too).
constexpr int BeepBoxes[4] = {BeepUrgent, BeepHigh, BeepMedium, BeepLow};
constexpr int DisplayBoxes[5] = {DisplayLow, DisplayUrgent, DisplayHigh, DisplayMedium, DisplayLow};
// The radios whose action code is their id; any other code is "Instructions".
constexpr int ClickRadios[] = {DcNoAction, DcAckClear, DcComment, DcGraphic, DcCardGraphic};

constexpr const char *PrinterKey = "EvLogDevice";
constexpr std::size_t PrinterBuffer = 80;
// The print set-up failure our print dialog can end in: no printer at all (no default printer).
constexpr int NoDefaultPrinterString = 2009;

const char *prefsSection() { return IniVocabulary[IV_CommanderPrefs]; }

} // namespace

void CommonPrefsDialog::SetupEventResponses() {
    for (const auto &radio : ColorRadios)
        respond(radio.id, ui::Notify::Clicked, [this, color = radio.color] { EvColorChosen(color); });
    respond(ColorCombo, ui::Notify::SelectionChanged, [this] { EvColorPriorityChange(); });
    for (int box : {BeepHigh, BeepMedium, BeepLow})
        respond(box, ui::Notify::Clicked, [this, box] { EvBeepClicked(box); });
    respond(PrintSetupButton, ui::Notify::Clicked, [this] { CmPrintSetup(); });
}

void CommonPrefsDialog::LoadEventPage() {
    const EventPrefs &prefs = ClientEventPrefs();
    auto *combo = control<ui::ComboBox>(ColorCombo);
    combo->ClearList();
    for (int id = PriorityUrgentString; id <= PriorityLowString; ++id) {
        combo->AddString(QString::fromStdString(res::loadString(id)));
        colors_[static_cast<std::size_t>(id - PriorityUrgentString)] = prefs.GetColor(id);
    }
    combo->SetSelIndex(0);
    CheckColorRadio(colors_[0], true);

    for (int p = 1; p <= 4; ++p)
        SetChecked(BeepBoxes[p - 1], prefs.GetBeep(p));
    for (int p = 0; p <= 4; ++p)
        SetChecked(DisplayBoxes[p], prefs.GetDisplay(p));
    int click = DcInstructions;
    for (int id : ClickRadios)
        if (prefs.GetDoubleClick() == id)
            click = id;
    SetChecked(click, true);
    SetChecked(MinimizeCheck, prefs.GetMinimize());
    SetChecked(AutoCardGraphicCheck, prefs.GetAutoCardGraphic());
    SetText(AutoAckEdit, QString::number(prefs.GetAutoAckMinutes()));
}

int CommonPrefsDialog::SelectedPriorityString() const {
    const int index = control<ui::ComboBox>(ColorCombo)->GetSelIndex();
    return index < 0 ? -1 : PriorityUrgentString + index;
}

void CommonPrefsDialog::EvColorChosen(StoredColor color) {
    const int priority = SelectedPriorityString();
    if (priority >= 0)
        colors_[static_cast<std::size_t>(priority - PriorityUrgentString)] = color;
}

void CommonPrefsDialog::EvColorPriorityChange() {
    const int priority = SelectedPriorityString();
    if (priority >= 0)
        CheckColorRadio(colors_[static_cast<std::size_t>(priority - PriorityUrgentString)], false);
}

// The radio of that colour; for a colour none of them has, black when loading, else none.
void CommonPrefsDialog::CheckColorRadio(StoredColor color, bool blackForOthers) {
    int match = blackForOthers ? BlackRadio : ui::IdNone;
    for (const auto &radio : ColorRadios)
        if (radio.color == color) {
            match = radio.id;
            break;
        }
    for (const auto &radio : ColorRadios) {
        auto *b = control<QAbstractButton>(radio.id);
        b->setAutoExclusive(false); // so that no radio at all may be checked
        b->setChecked(radio.id == match);
        b->setAutoExclusive(true);
    }
}

// A lower priority's beep brings the higher priorities' beeps with it.
void CommonPrefsDialog::EvBeepClicked(int box) {
    if (!Checked(box))
        return;
    for (int higher : BeepBoxes) {
        if (higher == box)
            break;
        SetChecked(higher, true);
    }
}

void CommonPrefsDialog::ReadEventControls() {
    EventPrefs &prefs = ClientEventPrefs();
    for (int p = 1; p <= 4; ++p)
        prefs.SetBeep(p, Checked(BeepBoxes[p - 1]));
    for (int p = 0; p <= 4; ++p)
        prefs.SetDisplay(p, Checked(DisplayBoxes[p]));
    int click = DcInstructions;
    for (int id : ClickRadios)
        if (Checked(id)) {
            click = id;
            break;
        }
    prefs.SetDoubleClick(click);
    prefs.SetAutoCardGraphic(Checked(AutoCardGraphicCheck));
    prefs.SetMinimize(Checked(MinimizeCheck));
    prefs.SetAutoAckSeconds(Text(AutoAckEdit).toInt() * 60);
    for (int i = 0; i < 4; ++i)
        prefs.SetColor(PriorityUrgentString + i, colors_[static_cast<std::size_t>(i)]);
}

// The event-log printer is stored as its device, driver and output names joined by commas.
void CommonPrefsDialog::CmPrintSetup() {
    QPrinter printer;
    const QStringList stored =
        QString::fromStdString(ini::profileString(prefsSection(), PrinterKey, "", PrinterBuffer)).split(QLatin1Char(','));
    if (!stored.value(0).isEmpty())
        printer.setPrinterName(stored.value(0));
    if (!stored.value(2).isEmpty())
        printer.setOutputFileName(stored.value(2));
    if (!ui::printSetup(this, printer))
        return;

    const QString device = printer.printerName();
    const QString output = printer.outputFileName();
    if (device.isEmpty() && output.isEmpty()) {
        ui::messageBox(this, res::loadString(NoDefaultPrinterString), ProgramTable[PT_TitleClient],
                       ui::BoxOk | ui::BoxIconExclamation);
        return;
    }
    // A comma in the driver's description would split it.
    const QString driver =
        device.isEmpty() ? QString() : QPrinterInfo::printerInfo(device).makeAndModel().replace(QLatin1Char(','), QLatin1Char(' '));
    ini::writeProfileString(prefsSection(), PrinterKey, QStringList{device, driver, output}.join(QLatin1Char(',')).toStdString());
}

} // namespace orvessa
