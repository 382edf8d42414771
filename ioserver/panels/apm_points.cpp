// The points of an APM: made from the rows of table "point", reloaded, refreshed and ticked.
#include "ioserver/panels/apm.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_rows.h"

#include <algorithm>

namespace orvessa {

namespace {

constexpr const char *kInitializationError = "APM Initialization Error";

// Ties a row's "Type" text to the label used in notices, the type handed to MakePoint and the
// check that the matching detail row exists.
struct PointKind {
    const char *type;
    const char *label;
    PointType pointType;
    bool (*detailExists)(const std::string &, const std::string &, const std::string &);
};

constexpr PointKind kPointKinds[] = {
    {"Input", "Input Point ", PointType::Input, InputPointRowExists},
    {"Output", "Output Point ", PointType::Output, OutputPointRowExists},
    {"Access", "Access Point ", PointType::Access, AccessPointRowExists},
};

// The match is exact, case included; null means the type is unknown.
const PointKind *kindOf(const std::string &type) {
    for (const PointKind &kind : kPointKinds)
        if (type == kind.type)
            return &kind;
    return nullptr;
}

} // namespace

// A point is held twice: owned_ owns it in the slot of its address, and ownedInOrder_ lists the
// bare pointers by rising address. Both must change together. The address has to be a valid slot,
// which buildPoints checks first.
void IOApm::storeOwned(int address, std::unique_ptr<IOPoint> point) {
    deleteOwned(address);
    IOPoint *raw = point.get();
    owned_[static_cast<std::size_t>(address)] = std::move(point);
    // Finds the first point whose address is not lower: with 3, 8 and 20 held, 12 goes in before
    // 20.
    const auto at = std::lower_bound(ownedInOrder_.begin(), ownedInOrder_.end(), address,
                                     [](const IOPoint *p, int a) { return p->address() < a; });
    ownedInOrder_.insert(at, raw);
}

void IOApm::deleteOwned(int address) {
    std::unique_ptr<IOPoint> &slot = owned_[static_cast<std::size_t>(address)];
    if (!slot)
        return;
    // The list entry goes first, while the slot still has the pointer to search for; otherwise the
    // list would keep a pointer to a deleted point.
    ownedInOrder_.erase(std::find(ownedInOrder_.begin(), ownedInOrder_.end(), slot.get()));
    slot.reset();
}

// Makes anew each point that has a usable row. A point whose row is gone stays until
// RemoveStalePoints.
void IOApm::CreatePoints(bool flag) { buildPoints(flag, false, true); }

std::unique_ptr<IOPoint> IOApm::MakePoint(PointType type, const std::string &name, int address, bool flag) {
    return MakeIOPoint(type, *this, name, address, flag);
}

// Fills empty slots without notices, then reloads the points that were already there as well as
// the new ones.
void IOApm::ReloadPoints(bool flag) {
    buildPoints(flag, true, false);
    RefreshPoints(true);
}

void IOApm::buildPoints(bool flag, bool onlyNew, bool notices) {
    // A box shown while the points are made must not let a nested round make them again.
    if (creatingPoints_)
        return;
    // A return between here and the reset at the end would leave the flag set and turn later
    // rounds into no-ops, so bad rows are skipped with continue.
    creatingPoints_ = true;
    const bool debug = IODebugMode();
    if (debug && notices)
        ServerServices().DebugOutput("Create Points Start\r\n");
    for (const pxPointRecord &row : PointRowsOf(name_, networkName())) {
        const std::string pointName = row.Text("Name");
        const long address = FieldNumber(row.Text("Address"));
        if (address < 0 || address >= kPointSlots) {
            // No slot to put it in: the point is left out, and said so.
            if (notices)
                ServerServices().ShowNotice("Point " + pointName + " @" + name_ + " Address " + row.Text("Address") +
                                                " Out Of Range (0-399).",
                                            kInitializationError);
            continue;
        }
        const int index = static_cast<int>(address);
        // A taken slot keeps its point, even if the row now gives another name or type.
        if (onlyNew && owned_[static_cast<std::size_t>(index)])
            continue;
        // The old point goes before the type and detail checks, so a row that fails them leaves
        // its slot empty.
        deleteOwned(index);
        const PointKind *kind = kindOf(row.Text("Type"));
        if (!kind) {
            if (notices)
                ServerServices().ShowNotice("Unknown Point Type", kInitializationError);
            continue;
        }
        if (!kind->detailExists(pointName, name_, networkName())) {
            if (notices)
                ServerServices().ShowNotice(kind->label + pointName + " @" + name_ + " Not Found. Run Convert.",
                                            kInitializationError);
            continue;
        }
        if (std::unique_ptr<IOPoint> point = MakePoint(kind->pointType, pointName, index, flag))
            storeOwned(index, std::move(point));
    }
    if (debug && notices)
        ServerServices().DebugOutput("Create Points End\r\n");
    creatingPoints_ = false;
}

// Walks the slots and not ownedInOrder_, because deleteOwned erases from that list. Only the name
// is compared with the table, so a point whose row has moved to another address is kept.
void IOApm::RemoveStalePoints() {
    for (int address = 0; address < kPointSlots; ++address) {
        IOPoint *point = owned_[static_cast<std::size_t>(address)].get();
        if (point && !PointRowExists(point->name(), name_, networkName()))
            deleteOwned(address);
    }
}

void IOApm::RefreshPoints(bool reload) {
    // A copy: a point's reload may make or delete points.
    const std::vector<IOPoint *> points = ownedInOrder_;
    for (IOPoint *point : points) {
        if (reload)
            point->Reload();
        else
            point->Release();
    }
}

// Should two points share a name, the one with the lower address is found.
IOPoint *IOApm::FindPoint(const std::string &pointName) const {
    for (IOPoint *point : ownedInOrder_)
        if (point->name() == pointName)
            return point;
    return nullptr;
}

void IOApm::TickPoints() {
    for (IOPoint *point : ownedInOrder_)
        point->CheckSchedule();
}

} // namespace orvessa
