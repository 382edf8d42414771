#pragma once
// RelatedTables: questions that span the network and COM-port tables, asked by the download
// queue and the configuration editors: is any network in use, is a given object's network in
// use, which networks are in use, may another COM port of a type be added, how many networks
// use a port.
#include <memory>

class StringList;
class TLongName;
class pxComport;
class pxNetwork;

// Object kinds of the download queue whose name is a network's name, an object path, or a
// door's hash number.
inline constexpr int kNetworkKind = 1;
inline constexpr int kFirstPathKind = 6, kLastPathKind = 10;
inline constexpr int kFirstHashKind = 13, kLastHashKind = 16;

// The port type ComPortAvailable asks about as "Serial"; every other type asks about "Modem".
inline constexpr int kSerialPortType = 2;

class RelatedTables {
public:
    RelatedTables();
    ~RelatedTables();
    RelatedTables(const RelatedTables &) = delete;
    RelatedTables &operator=(const RelatedTables &) = delete;

    // Some "network" row has "In Use" = "Y".
    bool IsAnyNetworkInUse();
    // Empties the list, then puts the Name of every network in use into it.
    void ListNetworksInUse(StringList &list);
    // The network that name means for an object of that kind is in use: kind 1 a network's
    // name, kinds 6-10 an object path, kinds 13-16 a door's hash number; any other kind false.
    bool IsNetworkInUse(const char *name, int kind);
    // A port of the type may be used: one of that type exists, or there is room beside the
    // ports of the other type (fewer than GetMaxComPorts of them).
    bool ComPortAvailable(int type);
    // The networks whose "Comm Port" is port.
    long CountNetworksOnPort(const char *port);

private:
    std::unique_ptr<pxNetwork> networks_;
    std::unique_ptr<pxComport> ports_;
    std::unique_ptr<TLongName> name_;
};

// [IOServer] "Max COM Ports" as a number; 4 when missing or below 1.
int GetMaxComPorts();
