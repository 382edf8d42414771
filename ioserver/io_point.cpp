/*
 * Ties a point to its APM's address table for as long as the point exists, writes what the panel
 * reports into the point's row, and makes points by type. Construction enters the table and
 * destruction leaves it, so the APM has to outlive its points. MakeIOPoint asks one replaceable
 * maker shared by the whole program and turns to the built-in classes while that maker is empty.
 */
#include "ioserver/io_point.h"

#include "ioserver/io_apm.h"
#include "ioserver/io_network.h"
#include "ioserver/io_services.h"
#include "ioserver/panel_rows.h"
#include "ioserver/schedule_rows.h"

#include <cstdio>

namespace orvessa {

namespace {

constexpr int kPointFailed = 12;

// Built on first use, so a maker can be installed even from another file's static initializer.
IOPointMaker &installedMaker() {
    static IOPointMaker maker;
    return maker;
}

} // namespace

IOPoint::IOPoint(IOApm &apm, std::string name, int address) : apm_(apm), name_(std::move(name)), address_(address) {
    // The derived part does not exist yet here, so a virtual call through the entered pointer
    // would reach IOPoint's own version.
    apm_.EnterPoint(address_, this);
}

IOPoint::~IOPoint() { apm_.LeavePoint(address_, this); }

std::string IOPoint::networkName() const { return apm_.network() ? apm_.network()->networkName() : std::string(); }

void IOPoint::Reload() {
    ChangePointField(name_, apm_.name(), networkName(), "Initialized", "Y", "N");
    ChangePointField(name_, apm_.name(), networkName(), "Modified", "N", "Y");
}

void IOPoint::SetState(int address, int state, timedate::Seconds) {
    if (address != address_)
        return;
    ChangePointField(name_, apm_.name(), networkName(), "Current State", std::to_string(state));
    // Comes after the row is written, and also when the state equals the old one, since nothing
    // here compares them.
    PostStateChange(networkName(), apm_.name(), name_);
}

void IOPoint::ReportFailure() {
    NMessage message(kPointFailed, 0, 0, 0);
    PostException("<Default>", message, networkName(), apm_.name(), name_);
}

IOInputPoint::IOInputPoint(IOApm &apm, const std::string &name, int address, bool)
    : IOPoint(apm, name, address) {
    setReady(true);
}

IOOutputPoint::IOOutputPoint(IOApm &apm, const std::string &name, int address, bool)
    : IOPoint(apm, name, address) {
    setReady(true);
}

IOAccessPoint::IOAccessPoint(IOApm &apm, const std::string &name, int address, bool)
    : IOPoint(apm, name, address) {
    setReady(true);
}

void IOAccessPoint::CardEvent(int address, int code, const std::string &card, const std::string &text,
                              timedate::Seconds time) {
    if (address != this->address())
        return;
    // Reads are kept oldest first; a 65th pushes out the first and leaves 64.
    cardReads_.push_back({code, card, text, time});
    if (cardReads_.size() > kKeptReads)
        cardReads_.pop_front();
}

void IOAccessPoint::ResetCardFlags() {
    // The door's card table is named after the "Hash Number" of its point row.
    pxPointRecord row;
    // Without a row or a hash number there is no card table to name, so the call ends quietly;
    // only a failed reset is logged.
    if (!FindPointRow(name(), apm().name(), networkName(), row) || !*row.Text("Hash Number"))
        return;
    if (!ResetDoorCardFlags(static_cast<int>(FieldNumber(row.Text("Hash Number")))))
        std::fprintf(stderr, "%s@%s@%s: the door's cards are not marked to load again\n", networkName().c_str(),
                     apm().name().c_str(), name().c_str());
}

void SetIOPointMaker(IOPointMaker maker) { installedMaker() = std::move(maker); }

std::unique_ptr<IOPoint> MakeIOPoint(PointType type, IOApm &apm, const std::string &name, int address, bool flag) {
    // An installed maker answers for every type, and a null from it is returned as it is, with no
    // fallback to the classes below.
    if (installedMaker())
        return installedMaker()(type, apm, name, address, flag);
    switch (type) {
    case PointType::Input: return std::make_unique<IOInputPoint>(apm, name, address, flag);
    case PointType::Output: return std::make_unique<IOOutputPoint>(apm, name, address, flag);
    case PointType::Access: return std::make_unique<IOAccessPoint>(apm, name, address, flag);
    }
    return nullptr;
}

} // namespace orvessa
