// The "General" page (network names, auto-logoff, dial-up retries, the loops connected at
// start) and the "Daylight Savings" page, which shows the next time change.
#include "common/names.h"
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "common/timedate.h"
#include "custlib/prefs/common_prefs_dialog.h"
#include "platform/ini/ini.h"

#include "platform/ui/list_controls.h"

namespace orvessa {

using namespace prefs_ids;

namespace {

const char *prefsSection() { return IniVocabulary[IV_CommanderPrefs]; }
const char *networkSection() { return IniVocabulary[IV_Network]; }
const char *timeChangeSection() { return IniVocabulary[IV_TimeChange]; }
// Also bounds the saved text: SaveGeneralPage keeps LogoffBuffer - 1, that is 9 characters.
constexpr std::size_t LogoffBuffer = 10;
constexpr int NameLimit = 128;

QString profileText(const char *section, const char *key, const char *def, std::size_t buffer = 0) {
    return QString::fromStdString(ini::profileString(section, key, def, buffer));
}

// The networks named under the port ids in the I/O server's section: those it connects at start.
QStringList connectedNetworks() {
    // Field 0 of the ports table supplies the keys. A port id with no entry reads back empty and
    // is skipped, so the result can be shorter than the table.
    pxComport ports;
    StringList ids;
    ports.GetFieldValues(ids, 0);
    QStringList connected;
    for (const nstring &id : ids) {
        const std::string network = ini::profileString(ProgramTable[PT_TitleIOServer], id.Text(), "");
        if (!network.empty())
            connected << QString::fromStdString(network);
    }
    return connected;
}

} // namespace

// Lists the names in the networks table and selects those that connectedNetworks() also found,
// ignoring case. A network named in the profile but absent from the table does not appear.
void CommonPrefsDialog::LoadConnectedLoops() {
    auto *list = control<ui::ListBox>(ConnectedLoopsList);
    list->ClearList();
    pxNetwork networks;
    StringList names;
    networks.GetFieldValues(names, 0);
    const QStringList connected = connectedNetworks();
    for (const nstring &name : names) {
        const QString text = QString::fromUtf8(name.Text());
        // The list is created sorted, so the index is used at once: a later name may be inserted
        // above this row and shift it.
        const int index = list->AddString(text);
        if (connected.contains(text, Qt::CaseInsensitive))
            list->SetSel(index, true);
    }
}

// Without networking both name fields are still filled but disabled, and SaveGeneralPage then
// leaves their entries alone.
void CommonPrefsDialog::LoadGeneralPage() {
    LoadConnectedLoops();
    SetText(DialupRetryEdit, profileText(prefsSection(), IniVocabulary[IV_DialupRetry], "8"));
    SetText(ClientNameEdit, profileText(networkSection(), IniVocabulary[IV_ClientName], "CLIENT"));
    SetText(HostNameEdit, profileText(networkSection(), IniVocabulary[IV_ServerName], "SERVER"));
    SetText(LogoffEdit, profileText(prefsSection(), IniVocabulary[IV_LogoffTimeout], "5", LogoffBuffer));
    SetText(HostNote, {});
    SetText(ThisComputerNote, QStringLiteral("(This Computer)"));
    tabSheet_->EnableControl(HostNameEdit, networked_);
    tabSheet_->EnableControl(ClientNameEdit, networked_);
}

// Answers true only if each write it attempted succeeded; one failure does not stop the writes
// after it.
bool CommonPrefsDialog::SaveGeneralPage() {
    bool written = true;
    if (networked_) {
        written = ini::writeProfileString(networkSection(), IniVocabulary[IV_ServerName],
                                          Text(HostNameEdit).left(NameLimit).toStdString());
        // The call stands to the left of && so that the client name is written even when the host
        // name failed.
        written = ini::writeProfileString(networkSection(), IniVocabulary[IV_ClientName],
                                          Text(ClientNameEdit).left(NameLimit).toStdString()) &&
                  written;
    }
    // An emptied field is passed on as nullopt, not as an empty string.
    const QString logoff = Text(LogoffEdit).left(static_cast<int>(LogoffBuffer) - 1);
    return ini::writeProfileString(prefsSection(), IniVocabulary[IV_LogoffTimeout],
                                   logoff.isEmpty() ? std::nullopt : std::optional(logoff.toStdString())) &&
           written;
}

// The default "x" marks a missing entry. Date and time are tested separately, so a stored date can
// be shown with the default time.
void CommonPrefsDialog::LoadDaylightPage() {
    QString date = profileText(timeChangeSection(), IniVocabulary[IV_Date], "x", 10);
    QString time = profileText(timeChangeSection(), IniVocabulary[IV_Time], "x", 10);
    if (date == QLatin1String("x")) {
        timedate tomorrow;
        tomorrow.AddSeconds(timedate::kSecondsPerDay);
        char buffer[16] = "";
        date = QString::fromLatin1(tomorrow.FormatDate(buffer));
    }
    if (time == QLatin1String("x"))
        time = QStringLiteral("02:00");
    SetText(DstDateEdit, date);
    SetText(DstTimeEdit, time);
    // Only 1 and -1 select a direction; 0, which a missing entry gives, and other numbers select
    // "None".
    const int adjust = ini::profileInt(timeChangeSection(), IniVocabulary[IV_Adjust], 0);
    SetChecked(adjust == 1 ? DstAheadRadio : adjust == -1 ? DstBackRadio : DstNoneRadio, true);
}

} // namespace orvessa
