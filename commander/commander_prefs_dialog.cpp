#include "commander/commander_prefs_dialog.h"

#include "common/event_prefs.h"
#include "common/names.h"
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "common/timedate.h"
#include "custlib/badging_settings.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>
#include <algorithm>
#include <map>
#include <set>

namespace orvessa::commander {

using namespace prefs_ids;

namespace {

const char *prefsSection() { return IniVocabulary[IV_CommanderPrefs]; }
const char *timeChangeSection() { return IniVocabulary[IV_TimeChange]; }
const char *loopsSection() { return ProgramTable[PT_TitleIOServer]; }

// What the commander's pages leave out: the client's name and the displayed priorities.
bool hiddenHere(int id) {
    static const std::set<int> hidden{ClientNameEdit, DisplayGroup, DisplayUrgent, DisplayHigh, DisplayMedium, DisplayLow};
    return hidden.contains(id);
}

// The commander's edits take fewer characters than the client's.
constexpr std::pair<int, int> EditLimits[] = {
    {AutoAckEdit, 4},        {LogoffEdit, 4},        {DialupRetryEdit, 9}, {HostNameEdit, 39},
    {ClientNameEdit, 39},    {DesignerPathEdit, 127}, {BadgePathEdit, 127}, {TemplateEdit, 259},
};
constexpr int DialupRetryChars = 9;

// The I/O server's port of a network, "" without its row.
std::string portOf(pxNetwork &networks, const std::string &name) {
    pxNetworkRecord row;
    row.SetText("Name", name);
    return networks.Find(row) ? row.Text("Comm Port") : "";
}

} // namespace

CommanderPrefsDialog::CommanderPrefsDialog(QWidget *parent) : CommonPrefsDialog(parent) {
    for (const auto &[id, limit] : EditLimits)
        if (auto *edit = control<QLineEdit>(id))
            edit->setMaxLength(limit);
}

void CommanderPrefsDialog::BuildTabs() {
    for (int i = 0; i < PageCount; ++i) {
        const int page = i + 1;
        TabSheet().AddPage(QString::fromLatin1(PageTitle(i)), page, page != PageDaylight);
        for (int id : PageControls(i))
            TabSheet().AddControl(page, id, !hiddenHere(id), true);
    }
}

// The commander is the host: "(This Computer)" stands by the host name.
void CommanderPrefsDialog::setupWindow() {
    CommonPrefsDialog::setupWindow();
    SetText(HostNote, QStringLiteral("(This Computer)"));
    SetText(ThisComputerNote, {});
    loaded_ = ShownClockChange();
}

CommanderPrefsDialog::ClockChange CommanderPrefsDialog::ShownClockChange() const {
    return {Text(DstDateEdit), Text(DstTimeEdit), Checked(DstAheadRadio) ? 1 : Checked(DstBackRadio) ? -1 : 0};
}

bool CommanderPrefsDialog::SaveSettings() {
    bool written = true;
    if (!SaveDefaultLoops(written))
        return false;
    written = SaveDialupRetry() && written;
    if (!SaveClockChange(written))
        return false;
    written = SaveGeneralPage() && written;
    ReadAutoArchiveControls();
    ReadEventControls();
    ReadBadgingControls();
    written = SaveAutoArchiveSchedule() && written;
    written = SaveEventPrefs() && written;
    written = Badging().Save() && written;
    if (!ToldWhenRefused(written))
        return false;
    SetHelpProperty(0);
    return true;
}

// Each port connects one loop at the I/O server's start: the first selected network on it.
// Decided before anything is written, so a Cancel leaves every port as it was.
bool CommanderPrefsDialog::SaveDefaultLoops(bool &written) {
    StringList ids;
    pxComport().GetFieldValues(ids, 0);
    std::map<std::string, std::string> loops; // port -> network; "" deletes its key
    for (const nstring &id : ids)
        loops[id.Text()];
    pxNetwork networks;
    auto *list = control<ui::ListBox>(ConnectedLoopsList);
    for (int index : list->GetSelIndexes()) {
        const std::string network = list->GetString(index).toStdString();
        const auto port = loops.find(portOf(networks, network));
        if (port != loops.end() && port->second.empty()) {
            port->second = network;
            continue;
        }
        if (ui::messageBox(this, SharedPortWarning, LoopsCaption, ui::BoxOkCancel | ui::BoxIconExclamation) ==
            ui::AnswerCancel)
            return false;
    }
    for (const auto &[port, network] : loops)
        written = ini::writeProfileString(loopsSection(), port, network.empty() ? std::nullopt : std::optional(network)) &&
                  written;
    return true;
}

bool CommanderPrefsDialog::SaveDialupRetry() {
    const QString retry = Text(DialupRetryEdit).left(DialupRetryChars);
    return ini::writeProfileString(prefsSection(), IniVocabulary[IV_DialupRetry],
                                   retry.isEmpty() ? std::nullopt : std::optional(retry.toStdString()));
}

// The clock change lies on a page without a tab: the operator cannot see it, so an entry that
// was stored is checked and rewritten only when its controls were changed (a bad stored entry
// would otherwise fail every OK).
bool CommanderPrefsDialog::SaveClockChange(bool &written) {
    const ClockChange shown = ShownClockChange();
    if (shown == loaded_)
        return true;
    timedate when;
    if (!when.Parse(shown.time.toStdString().c_str())) {
        ui::messageBox(this, "Invalid time entered", TimeChangeCaption, ui::BoxOk | ui::BoxIconInformation);
        return false;
    }
    if (!when.Parse(shown.date.toStdString().c_str())) {
        ui::messageBox(this, "Invalid date entered", TimeChangeCaption, ui::BoxOk | ui::BoxIconInformation);
        return false;
    }
    if ((shown.adjust == 1 && when.Hour() == 23) || (shown.adjust == -1 && when.Hour() == 0)) {
        ui::messageBox(this, "Time change would change date also.", TimeChangeCaption, ui::BoxOk | ui::BoxIconInformation);
        return false;
    }
    if (shown.adjust == 0) {
        written = ini::IniFile(ini::mainIniPath()).deleteSection(timeChangeSection()) && written;
        return true;
    }
    for (const auto &[key, value] : {std::pair{IV_Date, shown.date.toStdString()}, std::pair{IV_Time, shown.time.toStdString()},
                                     std::pair{IV_Adjust, std::string(shown.adjust == 1 ? "1" : "-1")}})
        written = ini::writeProfileString(timeChangeSection(), IniVocabulary[key], value) && written;
    return true;
}

} // namespace orvessa::commander
