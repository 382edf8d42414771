// NetworkEdit: construction, the controls, the lists and what the form does as the operator
// changes the protocol, the type, the site code and the TCP/IP box.
#include "hardware/networks/network_edit.h"

#include "custlib/filtered_edits.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/list_items.h"
#include "hardware/defaults/default_settings.h"
#include "hardware/networks/network_resources.h"
#include "hardware/defaults/profile_text.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstring>
#include <set>

namespace orvessa {

namespace {

constexpr int TitleDirect = 15, TitleDialup = 16;
constexpr int MessageComPortChange = 549;
// The top rate for NetworkForm::OldPanelsProtocol; every other protocol gets
// NetworkForm::TopBaudRate.
constexpr int OldPanelsTopBaudRate = 1200;

// Shows the wait cursor for the length of a scope. Qt stacks override cursors, so each object
// takes back just its own, on early returns too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString qs(const std::string &text) { return QString::fromStdString(text); }

bool selectText(ui::ComboBox &box, const std::string &text) { return SelectNetworkText(box, text); }

void selectTextOrFirst(ui::ComboBox &box, const std::string &text) { SelectNetworkTextOrFirst(box, text); }

// The ids of all port rows whatever their type, so FillComPorts can tell a port without a row from
// one that has a row of the other kind.
std::set<std::string> portIds(pxComport &ports) {
    StringList ids;
    ports.GetFieldValues(ids, pxComportRecord::Index("Id"));
    std::set<std::string> out;
    for (const nstring &id : ids)
        out.insert(id.Text());
    return out;
}

} // namespace

// kind_ is 2 for a direct network and 1 for a dial-up one. The item must come with its buffer
// allocated and filled, or the four texts start blank, and it must outlive the editor, because
// cleanupWindow writes into it.
NetworkEdit::NetworkEdit(QWidget *parent, NetworkData &item, int mode, NetworkTables &tables)
    : EditDialog(parent, (RegisterNetworkResources(), kNetworkEditDialog), mode, &tables.networks, nullptr),
      item_(item), tables_(tables), kind_(item.TypeCode() == NetworkData::kDirect ? 2 : 1),
      form_(*this, tables.schedules, tables.ports) {
    // A copy of the stored row: the lists fall back on these values while the form changes.
    if (const pxNetworkRecord *row = item.Row())
        loaded_ = *row;
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, kind_ == 1 ? TitleDialup : TitleDirect);
    SetCaptionTitle(title);
    if (const NetworkData::TransferBuffer *buffer = item.Buffer()) {
        name_ = buffer->data() + NetworkData::kNameAt;
        description_ = buffer->data() + NetworkData::kDescriptionAt;
        siteCode_ = buffer->data() + NetworkData::kSiteCodeAt;
        phoneNumber_ = buffer->data() + NetworkData::kPhoneNumberAt;
    }
    // The members bound here are the ones cleanupWindow copies back into the item.
    transferBuffer().bind(NameId, name_);
    transferBuffer().bind(DescriptionId, description_);
    transferBuffer().bind(SiteCodeId, siteCode_);
    transferBuffer().bind(DialOutId, phoneNumber_);
    respond(TypeId, ui::Notify::SelectionChanged, [this] { TypeChanged(); });
    respond(ProtocolId, ui::Notify::SelectionChanged, [this] { ProtocolChanged(); });
    respond(NoSiteCodeId, ui::Notify::Clicked, [this] { SiteCodeState(); });
    respond(UseTcpId, ui::Notify::Clicked, [this] { UseTcpChanged(); });
}

NetworkEdit::~NetworkEdit() { SetHelpContext(this, 0); }

void NetworkEdit::SetupWindow() {
    SetHelpContext(this, HelpContext);
    EditDialog::SetupWindow();
}

int NetworkEdit::CreateControls() {
    form_.CreateControls();
    return 0;
}

// ---- helpers ----

std::string NetworkEdit::Text(int id) const { return form_.Text(id); }

std::string NetworkEdit::ProtocolText() const { return Text(ProtocolId); }

bool NetworkEdit::Checked(int id) const { return form_.Checked(id); }

void NetworkEdit::Check(int id, bool on) { form_.Check(id, on); }

void NetworkEdit::Enable(int id, bool on) { form_.Enable(id, on); }

std::string NetworkEdit::DefaultsSection() const {
    // The title's string serves a second time as the name of the settings section, so direct and
    // dial-up networks have separate start values.
    return res::loadString(ErrorDialog::kTitleOffset + (kind_ == 1 ? TitleDialup : TitleDirect));
}

// The table's own field names are the keys in that section.
std::string NetworkEdit::FieldName(int field) {
    char name[32] = {};
    tables_.networks.GetFieldName(field, name);
    return name;
}

// After OK the form's texts go back to the item's buffer, where the list dialog reads the name.
// Any other close leaves the buffer untouched.
void NetworkEdit::cleanupWindow() {
    if (closeCode() == ui::IdOk)
        if (NetworkData::TransferBuffer *buffer = item_.Buffer()) {
            // Zeroing first gives every text its terminator, as put copies at most size - 1 bytes:
            // a field of 10 bytes takes 9 and keeps the last one zero.
            buffer->fill('\0');
            const auto put = [buffer](std::size_t at, std::size_t size, const std::string &text) {
                std::memcpy(buffer->data() + at, text.data(), std::min(text.size(), size - 1));
            };
            put(NetworkData::kNameAt, NetworkData::kNameSize, name_);
            put(NetworkData::kDescriptionAt, NetworkData::kDescriptionSize, description_);
            put(NetworkData::kSiteCodeAt, NetworkData::kSiteCodeSize, siteCode_);
            put(NetworkData::kPhoneNumberAt, NetworkData::kPhoneNumberSize, phoneNumber_);
        }
    EditDialog::cleanupWindow();
}

// ---- the lists ----

void NetworkEdit::FillLists() {
    // The protocol comes first because the baud rates depend on it, and each list is filled before
    // its stored value is selected.
    form_.Protocol()->ClearList();
    pxAPMRecord apm;
    const bool hasApms =
        mode_ != ModeNew && tables_.apms.FindWhere(apm, {{pxAPMRecord::Index("Network"), loaded_.Text("Name")}});
    if (hasApms) {
        // Its APMs speak the stored protocol: it cannot change.
        form_.Protocol()->AddString(QString::fromUtf8(loaded_.Text("Protocol")));
    } else {
        form_.FillProtocols();
    }
    selectTextOrFirst(*form_.Protocol(), loaded_.Text("Protocol"));
    ProtocolChanged();

    form_.FillTimeZones(kTimeZoneCount);
    selectTextOrFirst(*form_.TimeZone(), loaded_.Text("Time Area"));

    form_.Schedule()->ClearList();
    form_.Schedule()->FillAll();
    selectTextOrFirst(*form_.Schedule(), loaded_.Text("Connect Schedule"));

    FillTypes();
    FillComPorts();
    selectTextOrFirst(*form_.ComPort(), loaded_.Text("Comm Port"));
    FillBaudRates();
    selectTextOrFirst(*form_.BaudRate(), loaded_.Text("Baud Rate"));
    // A stored site code of "*" means the network has none; LoadDefaults reads the start value the
    // same way.
    Check(NoSiteCodeId, std::strcmp(loaded_.Text("Site Code"), "*") == 0);
    // Repeated now that the baud rate and the site code box hold their loaded state.
    ProtocolChanged();

    pxComportRecord port;
    port.SetText("Id", loaded_.Text("Comm Port"));
    if (tables_.ports.Find(port)) {
        // A port row of type "Remote" stands for a TCP/IP connection. Its "Max Baud Rate" field
        // then holds the TCP port number, not a speed.
        if (std::strcmp(port.Text("Type"), "Remote") == 0) {
            Check(UseTcpId, true);
            control<QLineEdit>(IpAddressId)->setText(port.Text("IPAddress"));
            form_.PortNumber()->setText(port.Text("Max Baud Rate"));
        }
        Check(DigiBoardId, std::strcmp(port.Text("UseDefaults"), "N") == 0);
    }
    // This reads the TCP/IP box, so it has to follow the port lookup that may tick it.
    EnableForType();
}

void NetworkEdit::FillTypes() {
    form_.Type()->ClearList();
    if (related_.ComPortAvailable(kSerialPortType))
        form_.Type()->AddString("Direct");
    if (related_.ComPortAvailable(1))
        form_.Type()->AddString("Dialup");
    // kind_ decides here, not the stored row, so a new network shows the type picked before the
    // editor opened.
    selectTextOrFirst(*form_.Type(), kind_ == 2 ? "Direct" : "Dialup");
}

// The ports of the kind that have rows, then the plain COM ports up to [IOServer] "Max COM
// Ports" that have none; the network's own port stays offered while only it uses the row.
void NetworkEdit::FillComPorts() {
    const int count = GetMaxComPorts();
    form_.ComPort()->ClearList();
    form_.ComPort()->FillFieldWhere(pxComportRecord::Index("Id"), pxComportRecord::Index("Type"),
                             kind_ == 1 ? "Modem" : "Serial");
    // Ids of both kinds count as taken: a port with a modem row is not offered to a direct network
    // as if it were free.
    const std::set<std::string> taken = portIds(tables_.ports);
    for (int n = 1; n <= count; ++n) {
        // COM9 is written "COM9:" and COM10 "\\.\COM10", the device path Windows needs above 9.
        // The text must match the stored id exactly, or a port with a row would be offered again.
        const std::string name = n <= 9 ? "COM" + std::to_string(n) + ":" : "\\\\.\\COM" + std::to_string(n);
        if (!taken.count(name))
            form_.ComPort()->AddString(qs(name));
    }
    const std::string stored = loaded_.Text("Comm Port");
    pxComportRecord port;
    port.SetText("Id", stored);
    // This matters when the type is switched: the port's row is still of the old kind, so both
    // passes above left it out. It is added if this network is its single user and it is not
    // listed yet. A "Remote" row is no COM port and stays out.
    if (!stored.empty() && tables_.ports.Find(port) && std::strcmp(port.Text("Type"), "Remote") != 0 &&
        related_.CountNetworksOnPort(stored.c_str()) == 1 && form_.ComPort()->FindExactString(qs(stored)) < 0) {
        form_.ComPort()->AddString(qs(stored));
        Check(DigiBoardId, std::strcmp(port.Text("UseDefaults"), "N") == 0);
    }
}

void NetworkEdit::FillBaudRates() {
    // The limit follows the protocol now selected in the form, not the stored one.
    form_.FillBaudRates(ProtocolText() == NetworkForm::OldPanelsProtocol ? OldPanelsTopBaudRate
                                                                          : NetworkForm::TopBaudRate);
}

void NetworkEdit::ProtocolChanged() {
    form_.ProtocolChanged(ProtocolText() == NetworkForm::OldPanelsProtocol ? OldPanelsTopBaudRate
                                                                            : NetworkForm::TopBaudRate,
                          loaded_.Text("Baud Rate"));
}

void NetworkEdit::SiteCodeState() { form_.SiteCodeState(); }

// ---- the type's controls ----

void NetworkEdit::EnableForType() {
    if (kind_ == 2) {
        // A direct network uses either an address and port number or a COM port, so one pair of
        // controls is on while the other is off.
        const bool tcp = Checked(UseTcpId);
        Enable(IpAddressId, tcp);
        Enable(PortNumberId, tcp);
        Enable(ComPortId, !tcp);
        Enable(DigiBoardId, !tcp);
        // Without TCP/IP the time zone is turned off. With it the control is left as it is, and
        // UseTcpChanged turns it on when the box is ticked.
        if (!tcp) {
            Enable(TimeZoneLabelId, false);
            Enable(TimeZoneId, false);
        }
        Enable(DialOutId, false);
        Enable(DialOutLabelId, false);
        return;
    }
    for (int id : {TimeZoneLabelId, TimeZoneId, DialOutId, DialOutLabelId})
        Enable(id, true);
}

void NetworkEdit::UseTcpChanged() {
    const bool tcp = Checked(UseTcpId);
    Enable(ComPortId, !tcp);
    Enable(DigiBoardId, !tcp);
    for (int id : {TimeZoneId, IpAddressId, PortNumberId})
        Enable(id, tcp);
}

void NetworkEdit::TypeChanged() {
    WaitCursor wait;
    // Read before FillComPorts empties the list, since the port is needed to select it again.
    const std::string port = Text(ComPortId);
    const std::string type = Text(TypeId);
    const std::string previous = type == "Direct" ? "Dialup" : "Direct";
    const int previousKind = kind_;
    // Set before the refill, because FillComPorts picks modem or serial rows by kind_.
    kind_ = type == "Direct" ? 2 : 1;
    FillComPorts();
    // The port shown is tried first, then the stored one; the operator is asked only when the new
    // list has neither. A dial-up network whose modem port has a second user meets this on a
    // switch to "Direct": the port counts 2 users and is not offered.
    if (!selectText(*form_.ComPort(), port) && !selectText(*form_.ComPort(), loaded_.Text("Comm Port"))) {
        const int answer = ProgramMessages().MessageBoxFromResource(
            this, MessageComPortChange, ui::BoxOkCancel | ui::BoxIconExclamation, ErrorDialog::kObjectGroup);
        if (answer == ui::AnswerOk) {
            form_.ComPort()->SetSelIndex(0);
        } else {
            // Cancel undoes the switch: the kind goes back first, so the refilled list holds the
            // old kind's ports again before the earlier port is selected.
            kind_ = previousKind;
            FillComPorts();
            selectText(*form_.Type(), previous);
            selectText(*form_.ComPort(), port);
        }
    }
    // Comes last because kind_ is settled only after the answer.
    EnableForType();
}

int NetworkEdit::ApplyViewMode() {
    if (mode_ == ModeNew) {
        Enable(TypeId, false); // chosen before the editor opened
    } else if (mode_ == ModeEdit && related_.IsAnyNetworkInUse()) {
        // The I/O server runs networks: what it holds open stays as it is.
        for (int id : {NameId, ProtocolId, TypeId, ComPortId, BaudRateId, DialOutId, TimeZoneId})
            Enable(id, false);
    }
    return EditDialog::ApplyViewMode();
}

// ---- a new network's start values ----

void NetworkEdit::LoadDefaults() {
    // Only a new network takes start values. The selections below need filled lists, so FillLists
    // has to run before this.
    if (mode_ != ModeNew)
        return;
    const std::string section = DefaultsSection();
    const DefaultSettings defaults(section);
    using Row = pxNetworkRecord;
    // The second argument is the value used when the section has no entry for the field.
    const auto read = [&](int field, const char *def, std::size_t size) {
        return defaults.Text(FieldName(field), def, size);
    };
    form_.NameEdit()->setText(qs(read(Row::Index("Name"), "Name", DefaultSettings::ValueSize)));
    form_.Description()->setPlainText(
        qs(ReadProfileText(section, FieldName(Row::Index("Description")), "Description", DefaultSettings::LongValueSize)));
    const std::string siteCode = read(Row::Index("Site Code"), "0", DefaultSettings::LongValueSize);
    // "*" ticks the box for no site code instead of appearing as text.
    if (siteCode == "*") {
        Check(NoSiteCodeId, true);
    } else {
        form_.SiteCode()->setText(qs(siteCode));
        Check(NoSiteCodeId, false);
    }
    selectTextOrFirst(*form_.Protocol(), read(Row::Index("Protocol"), "4420k", DefaultSettings::ValueSize));
    // The top baud rate depends on the protocol, so this comes before the rate is selected.
    ProtocolChanged();
    selectTextOrFirst(*form_.BaudRate(), read(Row::Index("Baud Rate"), "2400", DefaultSettings::ValueSize));
    // Unlike the other lists, a schedule that is not found is not replaced by the first entry.
    selectText(*form_.Schedule(), read(Row::Index("Connect Schedule"), "<Never>", DefaultSettings::ValueSize));
    // The phone number and time area get start values for dial-up networks alone.
    if (kind_ == 1) {
        form_.DialOut()->setText(qs(read(Row::Index("Phone Number"), "", DefaultSettings::LongValueSize)));
        selectTextOrFirst(*form_.TimeZone(), read(Row::Index("Time Area"), " 0", DefaultSettings::ValueSize));
    }
    // Run again after the rate and the site code have been set.
    ProtocolChanged();
}

} // namespace orvessa
