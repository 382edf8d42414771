/*
 * Answers questions about networks and COM ports by searching their tables anew on every call,
 * keeping no results. For an object, the kind decides how its name yields a network name, and that
 * network's row is then looked up with "In Use" = "Y". Object paths and door hash numbers go
 * through one shared name parser, so a call overwrites the name left by the previous one.
 */
#include "dbshell/queue/related_tables.h"

#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "dbshell/shell/long_name.h"
#include "platform/ini/ini.h"

namespace {

constexpr int kDefaultMaxComPorts = 4;
constexpr const char *kInUse = "Y";

const int kNetworkName = pxNetworkRecord::Index("Name");
const int kNetworkInUse = pxNetworkRecord::Index("In Use");
const int kNetworkPort = pxNetworkRecord::Index("Comm Port");
const int kPortType = pxComportRecord::Index("Type");

} // namespace

RelatedTables::RelatedTables()
    : networks_(std::make_unique<pxNetwork>()), ports_(std::make_unique<pxComport>()),
      name_(std::make_unique<TLongName>()) {}

RelatedTables::~RelatedTables() = default;

bool RelatedTables::IsAnyNetworkInUse() {
    pxNetworkRecord row;
    return networks_->FindWhere(row, {{kNetworkInUse, kInUse}});
}

void RelatedTables::ListNetworksInUse(StringList &list) {
    list.Flush();
    networks_->GetFieldValuesWhere(list, kNetworkName, {{kNetworkInUse, kInUse}});
}

// A kind outside the ranges, such as 11, or a null name for kind 1 leaves network empty and gives
// false without a search.
bool RelatedTables::IsNetworkInUse(const char *name, int kind) {
    std::string network;
    if (kind == kNetworkKind) {
        network = name ? name : "";
    } else if (kind >= kFirstPathKind && kind <= kLastPathKind) {
        name_->SetLongName(name);
        network = name_->Network();
    } else if (kind >= kFirstHashKind && kind <= kLastHashKind) {
        nstring door;
        // The parser's network is taken only after a door was found; otherwise a name left from an
        // earlier call could be answered for.
        if (name_->FindDoorPath(door, name, TLongName::kDoorByHash)[0] != '\0')
            network = name_->Network();
    }
    if (network.empty())
        return false;
    pxNetworkRecord row;
    return networks_->FindWhere(row, {{kNetworkName, network}, {kNetworkInUse, kInUse}});
}

bool RelatedTables::ComPortAvailable(int type) {
    const bool serial = type == kSerialPortType;
    pxComportRecord row;
    if (ports_->FindWhere(row, {{kPortType, serial ? "Serial" : "Modem"}}))
        return true;
    // With a limit of 4 and no port of the wanted type, 3 ports of the other type give true and 4
    // give false.
    StringList others;
    ports_->GetFieldValuesWhere(others, pxComportRecord::Index("Id"), {{kPortType, serial ? "Modem" : "Serial"}});
    // At or over the limit (it may have been lowered since), no further port fits.
    return static_cast<int>(others.GetItemsInContainer()) < GetMaxComPorts();
}

long RelatedTables::CountNetworksOnPort(const char *port) {
    StringList names;
    networks_->GetFieldValuesWhere(names, kNetworkName, {{kNetworkPort, port ? port : ""}});
    return static_cast<long>(names.GetItemsInContainer());
}

int GetMaxComPorts() {
    const int configured = orvessa::ini::profileInt("IOServer", "Max COM Ports", kDefaultMaxComPorts);
    return configured < 1 ? kDefaultMaxComPorts : configured;
}
