/*
 * Edits the starting values of a dial-up or direct network, with the kind deciding the INI
 * section, the title, the ports offered and which controls are in use. FillLists prepares the
 * lists, then LoadDefaults selects the stored values in them and lets the form adapt to the
 * protocol. WriteRecord reads the controls back and uses the same field keys. The phone number and
 * time area take part only for the dial-up kind, in loading and in writing alike.
 */
#include "hardware/defaults/network_default.h"

#include "custlib/filtered_edits.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/queue/related_tables.h"
#include "hardware/defaults/default_settings.h"
#include "hardware/networks/network_edit.h"
#include "hardware/networks/network_resources.h"
#include "hardware/defaults/profile_text.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"

#include <QGroupBox>
#include <set>

namespace orvessa {

namespace {

using E = NetworkEdit;
using Row = pxNetworkRecord;
// Each number selects both the dialog title and, through Section, the name of the INI section.
constexpr int TitleDirect = 15, TitleDialup = 16;
// Only the start of a time zone entry is stored: " 0 Same Time" becomes " 0 " and "-4 hours
// (behind)" becomes "-4 ".
constexpr std::size_t TimeAreaLength = 3;
// From " 0 Same Time" to "-4 hours (behind)": a default never lies further away.
constexpr int DefaultTimeZones = 9;

QString qs(const std::string &text) { return QString::fromStdString(text); }

} // namespace

// form_ is given schedules_ and ports_, so those two must stay declared before it in the class:
// members are built in declaration order and destroyed in reverse. networks is kept by reference
// for the key names and has to outlive the dialog.
NetworkDefault::NetworkDefault(QWidget *parent, pxNetwork &networks, int kind)
    : EditDialog(parent, (RegisterNetworkResources(), kNetworkEditDialog), ModeDefaults, &networks, nullptr),
      kind_(kind), networks_(networks), form_(*this, schedules_, ports_) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, kind_ == Dialup ? TitleDialup : TitleDirect);
    SetCaptionTitle(title);
    respond(E::ProtocolId, ui::Notify::SelectionChanged, [this] { ProtocolChanged(); });
    respond(E::NoSiteCodeId, ui::Notify::Clicked, [this] { form_.SiteCodeState(); });
}

NetworkDefault::~NetworkDefault() { SetHelpContext(this, 0); }

// The section name is a string resource, so editing or translating that string would also move the
// place where the defaults are kept.
std::string NetworkDefault::Section() const {
    return res::loadString(ErrorDialog::kTitleOffset + (kind_ == Dialup ? TitleDialup : TitleDirect));
}

int NetworkDefault::CreateControls() {
    form_.CreateControls();
    return 0;
}

void NetworkDefault::SetupWindow() {
    EditDialog::SetupWindow();
    SetHelpContext(this, HelpContext);
}

void NetworkDefault::FillLists() {
    form_.FillProtocols();
    form_.TimeZone()->ClearList();
    // The list is cleared for both kinds but filled only for dial-up; a direct network keeps it
    // empty and hidden.
    if (kind_ == Dialup)
        form_.FillTimeZones(DefaultTimeZones);
    form_.Schedule()->FillAll();
    FillComPorts();
    form_.FillBaudRates(NetworkForm::TopBaudRate);
    if (kind_ == Direct) {
        for (int id : {E::TimeZoneLabelId, E::TimeZoneId, E::DialOutId, E::DialOutLabelId}) {
            form_.Enable(id, false);
            showControl(id, false);
        }
        // With its controls hidden the group would be left with a title over nothing, so the title
        // is blanked too.
        control<QGroupBox>(E::DialupGroupId)->setTitle(QString());
    }
}

// The ports of the kind that have rows, then "COM1:" and on for every plain port without one.
void NetworkDefault::FillComPorts() {
    auto *ports = form_.ComPort();
    ports->ClearList();
    ports->FillFieldWhere(pxComportRecord::Index("Id"), pxComportRecord::Index("Type"),
                          kind_ == Dialup ? "Modem" : "Serial");
    // This set takes in ports of every type, not just those of the kind. Suppose COM1: is a Serial
    // row, COM2: a Modem row and the maximum is 4: the dial-up dialog lists COM2:, COM3: and
    // COM4:, and leaves out COM1: because the other kind has it.
    StringList ids;
    ports_.GetFieldValues(ids, pxComportRecord::Index("Id"));
    std::set<std::string> taken;
    for (const nstring &id : ids)
        taken.insert(id.Text());
    for (int n = 1; n <= GetMaxComPorts(); ++n) {
        const std::string name = "COM" + std::to_string(n) + ":";
        if (!taken.count(name))
            ports->AddString(qs(name));
    }
}

// Runs when the user picks a protocol and once at the end of LoadDefaults, so both paths leave the
// form in the same state.
void NetworkDefault::ProtocolChanged() { form_.ProtocolChanged(NetworkForm::TopBaudRate, std::string()); }

void NetworkDefault::LoadDefaults() {
    const DefaultSettings ini(Section());
    const auto key = [this](int field) { return FieldKey(networks_, field); };
    // A stored value may no longer be in its list, for instance a schedule since deleted; the
    // first entry is then taken.
    const auto selectOrFirst = [&](ui::ComboBox &list, int field, const char *def) {
        if (!ini.Select(list, key(field), def))
            list.SetSelIndex(0);
    };
    form_.NameEdit()->setText(qs(ini.Text(key(Row::Index("Name")), "Name")));
    // The description goes through ReadProfileText because WriteRecord stores it escaped; a plain
    // read would show the escapes as text.
    form_.Description()->setPlainText(qs(ReadProfileText(ini.Section(), key(Row::Index("Description")),
                                                         "Description", DefaultSettings::LongValueSize)));
    // A site code of "*" stands for none: it checks the box and is not put into the edit field.
    const std::string siteCode = ini.Text(key(Row::Index("Site Code")), "", DefaultSettings::LongValueSize);
    form_.Check(E::NoSiteCodeId, siteCode == "*");
    if (siteCode != "*")
        form_.SiteCode()->setText(qs(siteCode));
    selectOrFirst(*form_.Protocol(), Row::Index("Protocol"), "4420e");
    selectOrFirst(*form_.Schedule(), Row::Index("Connect Schedule"), "<Never>");
    selectOrFirst(*form_.ComPort(), Row::Index("Comm Port"), "COM 1:");
    selectOrFirst(*form_.BaudRate(), Row::Index("Baud Rate"), "300");
    if (kind_ == Dialup) {
        form_.DialOut()->setText(qs(ini.Text(key(Row::Index("Phone Number")), "", DefaultSettings::LongValueSize)));
        selectOrFirst(*form_.TimeZone(), Row::Index("Time Area"), " 0 Same Time");
    }
    // Comes after the protocol has been selected, since the form adapts to the current choice.
    ProtocolChanged();
}

int NetworkDefault::WriteRecord(int) {
    const auto key = [this](int field) { return FieldKey(networks_, field); };
    DefaultsWriter out(Section());
    out.Put(key(Row::Index("Name")), form_.Text(E::NameId).substr(0, 30));
    out.Put(key(Row::Index("Description")), EscapeProfileText(form_.Text(E::DescriptionId)));
    out.Put(key(Row::Index("Site Code")), form_.Text(E::SiteCodeId));
    out.Put(key(Row::Index("Protocol")), form_.Text(E::ProtocolId));
    out.Put(key(Row::Index("Comm Port")), form_.Text(E::ComPortId));
    out.Put(key(Row::Index("Baud Rate")), form_.Text(E::BaudRateId));
    out.Put(key(Row::Index("Connect Schedule")), form_.Text(E::ScheduleId));
    // A direct network's section never receives these two keys, just as LoadDefaults does not read
    // them there.
    if (kind_ == Dialup) {
        out.Put(key(Row::Index("Phone Number")), form_.Text(E::DialOutId));
        out.Put(key(Row::Index("Time Area")), form_.Text(E::TimeZoneId).substr(0, TimeAreaLength));
    }
    return out.Write(this, Caption());
}

void RunNetworkDefaults(QWidget *parent, int kind) {
    pxNetwork networks;
    NetworkDefault dialog(parent, networks, kind);
    dialog.execute();
}

} // namespace orvessa
