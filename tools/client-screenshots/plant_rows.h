#pragma once
// The small plant the stations' screenshots show: network "Plant" (direct, in use) with the
// APMs "Main Building" (doors "Front Door", "Lobby", "Server Room", outputs "Siren" and
// "Yard Lights") and "Warehouse" (door "Loading Dock"), in several states.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"

#include <string>
#include <utility>

namespace orvessa::shots {

// The rows the I/O server would keep for a small plant.
inline void AddPlantRows() {
    pxManager manager("Commander");
    pxNetworkRecord network;
    network.SetText("Name", "Plant");
    network.SetText("Type", "Direct");
    network.SetText("In Use", "Y");
    pxNetwork().Insert(network);
    const auto point = [](const char *apm, const char *name, const char *state) {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Plant");
        row.SetText("APM", apm);
        row.SetText("Current State", state);
        row.SetText("Shunted", "N");
        pxPoint().Insert(row);
    };
    for (const char *apmName : {"Main Building", "Warehouse"}) {
        pxAPMRecord apm;
        apm.SetText("Name", apmName);
        apm.SetText("Network", "Plant");
        pxAPM().Insert(apm);
    }
    const std::pair<const char *, const char *> doors[] = {
        {"Front Door", "5"}, {"Lobby", "3"}, {"Server Room", "19"}};
    for (const auto &[name, state] : doors) {
        pxAccessPointRecord door;
        door.SetText("Name", name);
        door.SetText("Network", "Plant");
        door.SetText("APM", "Main Building");
        door.SetText("Locked", "N");
        pxAccessPoint().Insert(door);
        point("Main Building", name, state);
    }
    pxAccessPointRecord dock;
    dock.SetText("Name", "Loading Dock");
    dock.SetText("Network", "Plant");
    dock.SetText("APM", "Warehouse");
    pxAccessPoint().Insert(dock);
    point("Warehouse", "Loading Dock", "3");
    for (const char *name : {"Siren", "Yard Lights"}) {
        pxOutputPointRecord output;
        output.SetText("Name", name);
        output.SetText("Network", "Plant");
        output.SetText("APM", "Main Building");
        output.SetText("Open Name", std::string(name) == "Siren" ? "Sounding" : "On");
        output.SetText("Closed Name", std::string(name) == "Siren" ? "Quiet" : "Off");
        pxOutputPoint().Insert(output);
        point("Main Building", name, "2");
    }
}

} // namespace orvessa::shots
