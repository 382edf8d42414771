/*
 * Builds an APM from its database row, switches it on and off for the network, and translates
 * between door points and panel addresses. The constructor reads the row, claims the panel's
 * addresses in the network's door table and takes the poll intervals from the settings. Enable
 * reads the row again, creates the points and starts polling; Disable leaves the points in place.
 * The APM owns its points, which also enter themselves in a by-address table, so they have to go
 * while that table still exists. Status changes are kept in the object and copied to the list once
 * it has a row.
 */
#include "ioserver/panels/apm.h"

#include "ioserver/windows/apm_state_dialog.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_rows.h"
#include "platform/ini/ini.h"

#include <cstdio>

namespace orvessa {

namespace {

constexpr const char *kSection = "IOServer";

} // namespace

const char *ApmModelText(int model) {
    switch (model) {
    case APM_4410: return "4410";
    case APM_4420: return "4420";
    case APM_4420E: return "4420e";
    case APM_4420P: return "4420p";
    case APM_4420K: return "4420k";
    case APM_ELEVATOR: return "Elevator";
    default: return "";
    }
}

// The texts must match exactly, lower-case letter included. "Elevator" is not among them, so
// ApmModelText cannot be reversed for that model.
int ApmModelOfType(const std::string &type) {
    if (type == "4410")
        return APM_4410;
    if (type == "4420")
        return APM_4420;
    if (type == "4420e")
        return APM_4420E;
    if (type == "4420p")
        return APM_4420P;
    if (type == "4420k")
        return APM_4420K;
    return 0;
}

// The handle holds this object's address but does not own the APM. SetStatus, called from readRow,
// runs IOApm's own version, as the model class is not built yet.
IOApm::IOApm(IONetwork &network, const std::string &name, bool)
    : network_(&network), name_(name), self_(std::make_shared<IOApm *>(this)) {
    readRow();
    readSettings();
}

// The handle is emptied first, so callbacks and dialogs that still hold it find the APM gone
// before anything is taken down.
IOApm::~IOApm() {
    *self_ = nullptr;
    ApmPropertiesDialog::CloseDialogsOf(*this);
    unregisterDoors();
    // Points leave the by-address table as they go.
    ownedInOrder_.clear();
    // Reset by hand because members are destroyed in reverse order: byAddress_ would go before
    // owned_, and points leaving it would touch a table that no longer exists.
    for (auto &point : owned_)
        point.reset();
}

void IOApm::readRow() {
    pxAPMRecord row;
    if (!FindApmRow(name_, networkName(), row))
        return; // the APM stays without address, doors or points and is never enabled
    hasRow_ = true;
    address_ = static_cast<int>(FieldNumber(row.Text("Address")));
    // Anything but "N", an empty field too, counts as two doors; anti-passback is read the same
    // way.
    doors_ = std::string(row.Text("Dual Door")) == "N" ? 1 : 2;
    antiPassback_ = std::string(row.Text("Anti Passback")) != "N";
    const std::string type = row.Text("Type");
    // An unknown type is reported and the model keeps its earlier value, but the APM still takes
    // its addresses.
    if (const int model = ApmModelOfType(type))
        model_ = model;
    else
        postApmException(kApmGeneralError, "<System>", "APM Type does not exist");
    registerDoors();
    // A two-door 4420p gives "APM4420pD", a one-door one "APM4420pS". Disable adds a further "D".
    iconBase_ = "APM" + type + (doors_ == 1 ? "S" : "D");
    setIcon(iconBase_);
    SetStatus(name_, "OFFLINE");
}

void IOApm::readSettings() {
    const int check = ini::profileInt(kSection, "Apm Check", kDefaultCheckSeconds);
    const int recheck = ini::profileInt(kSection, "Apm Recheck", kDefaultRecheckSeconds);
    // Seconds to milliseconds, so the default of 300 becomes 300000. Zero or a negative setting
    // falls back to the default, which keeps the conversion to unsigned from producing a huge
    // interval.
    checkInterval_ = static_cast<std::uint32_t>(check > 0 ? check : kDefaultCheckSeconds) * 1000;
    recheckInterval_ = static_cast<std::uint32_t>(recheck > 0 ? recheck : kDefaultRecheckSeconds) * 1000;
    syncCommunications_ = ini::profileInt(kSection, "Sync Communications", 0) != 0;
}

void IOApm::registerDoors() {
    // A panel takes one address per door: at address 5 with two doors it answers for 5 and 6.
    for (int door = 0; door < doors_; ++door)
        network_->EnterDoor(address_ + door, this);
}

void IOApm::unregisterDoors() {
    if (!network_)
        return;
    for (int door = 0; door < doors_; ++door)
        network_->LeaveDoor(address_ + door, this);
}

std::string IOApm::networkName() const { return network_ ? network_->networkName() : std::string(); }

void IOApm::postApmException(int code, const std::string &response, const std::string &text, long number,
                             timedate::Seconds time) {
    // This constructor leaves a time of 0 as it is, which means "now" to the publisher; the one
    // that takes a text would fill in the current time.
    NMessage message(code, number, time, 0);
    message.text = text;
    PostException(response, message, networkName(), name_);
}

void IOApm::EnterPoint(int address, IOPoint *point) {
    if (address >= 0 && address < kPointSlots)
        byAddress_[static_cast<std::size_t>(address)] = point;
}

void IOApm::LeavePoint(int address, IOPoint *point) {
    // The slot is cleared only if it still holds this point, so an old point leaving late does not
    // remove the one that has replaced it.
    if (address >= 0 && address < kPointSlots && byAddress_[static_cast<std::size_t>(address)] == point)
        byAddress_[static_cast<std::size_t>(address)] = nullptr;
}

IOPoint *IOApm::PointAt(int address) const {
    return address >= 0 && address < kPointSlots ? byAddress_[static_cast<std::size_t>(address)] : nullptr;
}

IOPoint *IOApm::OwnedPoint(int address) const {
    return address >= 0 && address < kPointSlots ? owned_[static_cast<std::size_t>(address)].get() : nullptr;
}

// Goes by the row as it is now: no row changes nothing, and an "Enabled" other than "Y" switches
// the APM off.
void IOApm::Enable() {
    pxAPMRecord row;
    if (!FindApmRow(name_, networkName(), row))
        return;
    if (std::string(row.Text("Enabled")) != "Y") {
        Disable();
        return;
    }
    // The flag first, so the list's "Enabled" column shows it.
    enabled_ = true;
    SetStatus(name_, "ONLINE");
    settled_ = false;
    CreatePoints(true);
    Poll();
}

void IOApm::Disable() {
    enabled_ = false;
    SetStatus(name_, "OFFLINE");
    // A disabled APM counts as settled, since no first poll is coming that could settle it.
    settled_ = true;
    commState_ = COMM_UNKNOWN;
    setIcon(iconBase_ + "D");
}

void IOApm::EnableIfDisabled() {
    if (!enabled_)
        Enable();
}

void IOApm::DisableIfEnabled() {
    if (enabled_)
        Disable();
}

void IOApm::SetStatus(const std::string &name, const std::string &status) {
    statusText_ = name;
    status_ = status.empty() ? "Running" : status;
    // The texts above are stored even without a list row, so they can still be read through
    // statusText() and status().
    if (listRow_ == -1 || !network_)
        return;
    // Stays -1 while it is unknown whether the panel answers.
    int image = -1;
    if (commState_ == COMM_FAILED)
        image = doors_ == 1 ? IMAGE_SINGLE_FAILED : IMAGE_DUAL_FAILED;
    else if (commState_ == COMM_ANSWERING)
        image = doors_ == 1 ? IMAGE_SINGLE : IMAGE_DUAL;
    const bool modules = model_ == APM_4420P || model_ == APM_4420K || model_ == APM_ELEVATOR;
    network_->apmList().SetRow(
        listRow_, image,
        {name, std::to_string(address_), status_, ApmModelText(model_), enabled_ ? "Y" : "N",
         modules ? ApmModulesField(model_, name_, networkName(), true) : std::string(),
         modules ? ApmModulesField(model_, name_, networkName(), false) : std::string()});
}

// For address 5 with two doors, point 20 gives 5 and 21 gives 6; point 22 is out of range (22 - 19
// = 3, more than 2) and gives the APM's own address 5.
int IOApm::DoorAddress(int doorPoint) const {
    // Unsigned, so a point below 19 counts as far beyond the doors.
    return static_cast<unsigned>(doorPoint - 19) <= static_cast<unsigned>(doors_) ? address_ + (doorPoint - kFirstDoor)
                                                                                  : address_;
}

// The way back from DoorAddress: at address 5 with two doors, 5 gives point 20 and 6 gives 21,
// while 7 is out of range and falls back to 20.
int IOApm::DoorIndex(int panelAddress) const {
    return static_cast<unsigned>(panelAddress - address_ + 1) <= static_cast<unsigned>(doors_)
               ? kFirstDoor + (panelAddress - address_)
               : kFirstDoor;
}

void IOApm::OpenStateDialog() { ServerServices().OpenApmStateDialog(*this); }

void IOApm::NetworkLogin() {
    pxNetworkRecord row;
    if (!FindNetworkRow(networkName(), row) || std::string(row.Text("Password")).empty())
        return;
    char text[64];
    // The address is padded to two digits, so APM 5 sends "G 05-L:" and the password. The text is
    // cut at 63 characters if the password is too long for the buffer.
    std::snprintf(text, sizeof text, "G %02d-L:%s", address_, row.Text("Password"));
    QueueCommand(text);
}

} // namespace orvessa
