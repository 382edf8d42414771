#pragma once
// The rows of a panel network as the hardware-setup program leaves them: serial port COM1, a
// network on it and one APM, written to the open site; and what a scenario reads back of them.
#include "common/pxtables/pxtables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvessa::test::e2e {

struct PlantRows {
    std::string port = "COM1";
    std::string network = "Plant";
    std::string protocol = "4420";
    std::string siteCode = "0";
    std::string connectSchedule = "<Always>"; // "" connects only by the [IOServer] port setting
    std::string apm = "Gate";
    std::string apmType = "4420";
    std::string address = "5";
    std::string initialized = "Y";            // "N": the server initializes it as it starts the network
    std::string dualDoor = "N";               // "Y": its doors are points 20 and 21
};

inline void addPlantRows(const PlantRows &rows = {}) {
    pxComportRecord port;
    port.SetText("Id", rows.port);
    port.SetText("Type", "Serial");
    port.SetText("Max Baud Rate", "9600");
    port.SetText("UseDefaults", "Y");
    EXPECT_TRUE(pxComport().Insert(port));
    pxNetworkRecord network;
    network.SetText("Name", rows.network);
    network.SetText("Type", "Direct");
    network.SetText("Protocol", rows.protocol);
    network.SetText("Time Area", "0");
    network.SetText("Site Code", rows.siteCode);
    network.SetText("Baud Rate", "9600");
    network.SetText("Comm Port", rows.port);
    network.SetText("In Use", "N");
    network.SetText("Connect Schedule", rows.connectSchedule);
    EXPECT_TRUE(pxNetwork().Insert(network));
    pxAPMRecord apm;
    apm.SetText("Name", rows.apm);
    apm.SetText("Network", rows.network);
    apm.SetText("Address", rows.address);
    apm.SetText("Type", rows.apmType);
    apm.SetText("Dual Door", rows.dualDoor);
    apm.SetText("Anti Passback", "N");
    apm.SetText("Enabled", "Y");
    apm.SetText("Reserved", "N");
    apm.SetText("Initialized", rows.initialized);
    apm.SetText("Modified", "N");
    EXPECT_TRUE(pxAPM().Insert(apm));
}

// A point of the APM as an earlier save left it: enabled, not shunted, set up on the panel.
inline pxPointRecord pointRow(const std::string &name, const std::string &network, const std::string &apm,
                              const std::string &address, const std::string &type, const std::string &currentState) {
    pxPointRecord point;
    point.SetText("Name", name);
    point.SetText("Network", network);
    point.SetText("APM", apm);
    point.SetText("Address", address);
    point.SetText("Type", type);
    point.SetText("Current State", currentState);
    point.SetText("Enabled", "Y");
    point.SetText("Shunted", "N");
    point.SetText("Initialized", "Y");
    point.SetText("Modified", "N");
    return point;
}

// A door of the APM, as the door editor leaves it: its point row (at `address`, 20 the first door)
// and its access-point row, which `setDoor` may fill further.
inline void addDoor(const std::string &name, const PlantRows &at, int address, int hash,
                    const std::function<void(pxAccessPointRecord &)> &setDoor = {}) {
    pxPointRecord point = pointRow(name, at.network, at.apm, std::to_string(address), "Access", "3");
    point.SetText("Hash Number", std::to_string(hash));
    EXPECT_TRUE(pxPoint().Insert(point)) << name;
    pxAccessPointRecord door;
    door.SetText("Name", name);
    door.SetText("Network", at.network);
    door.SetText("APM", at.apm);
    if (setDoor)
        setDoor(door);
    EXPECT_TRUE(pxAccessPoint().Insert(door)) << name;
}

// "In Use" of the network, "<missing>" without its row.
inline std::string networkInUse(const std::string &network = "Plant") {
    pxNetworkRecord row;
    row.SetText("Name", network);
    return pxNetwork().Find(row) ? row.Text("In Use") : "<missing>";
}

inline bool findApm(pxAPMRecord &row, const std::string &apm, const std::string &network) {
    row.SetText("Name", apm);
    row.SetText("Network", network);
    return pxAPM().Find(row);
}

// "Modified" and "Initialized" of the APM's row, "<missing>" without the row.
inline std::string apmModified(const std::string &apm = "Gate", const std::string &network = "Plant") {
    pxAPMRecord row;
    return findApm(row, apm, network) ? row.Text("Modified") : "<missing>";
}
inline std::string apmInitialized(const std::string &apm = "Gate", const std::string &network = "Plant") {
    pxAPMRecord row;
    return findApm(row, apm, network) ? row.Text("Initialized") : "<missing>";
}

// A card with no master right and no anti-passback override, in the access group.
inline void addCardInGroup(const std::string &number, const std::string &group) {
    pxCardRecord card;
    card.SetText("Number", number);
    card.SetText("Master", "N");
    card.SetText("Override AntiPassback", "N");
    EXPECT_TRUE(pxCard().Insert(card)) << number;
    pxCardAGRecord granted;
    granted.SetText("Card", number);
    granted.SetText("Access Group", group);
    EXPECT_TRUE(pxCardAG().Insert(granted)) << number;
}

inline bool insertTimeInterval(const std::string &name, const std::string &schedule, const std::string &start,
                               const std::string &stop) {
    pxTimeIntervalRecord interval;
    interval.SetText("Name", name);
    interval.SetText("Time Schedule Name", schedule);
    interval.SetText("Start Time", start);
    interval.SetText("Stop Time", stop);
    return pxTimeInterval().Insert(interval);
}

// The group's time schedule at a door ("Door") or floor group ("Floor") of that hash number.
inline pxAccessScheduleRecord accessScheduleRow(const std::string &group, const std::string &door, int hash,
                                                const std::string &schedule, const std::string &type = "Door") {
    pxAccessScheduleRecord row;
    row.SetText("Access Group", group);
    row.SetText("Door", door);
    row.SetText("Hash Number", std::to_string(hash));
    row.SetText("Time Schedule", schedule);
    row.SetText("Type", type);
    return row;
}
inline bool insertAccessSchedule(const std::string &group, const std::string &door, int hash,
                                 const std::string &schedule, const std::string &type = "Door") {
    pxAccessScheduleRecord row = accessScheduleRow(group, door, hash, schedule, type);
    return pxAccessSchedule().Insert(row);
}

// The time interval used at the door (of that hash number) as the APM zone.
inline bool insertAccessInterval(const std::string &door, int hash, const std::string &interval,
                                 const std::string &zone) {
    pxAccessIntervalRecord row;
    row.SetText("Door", door);
    row.SetText("Hash Number", std::to_string(hash));
    row.SetText("Time Interval", interval);
    row.SetText("APM Zone", zone);
    row.SetText("Times Used", "1");
    return pxAccessInterval().Insert(row);
}

// The access group opens the door (of that hash number) on schedule "Office", whose one interval
// "Day" (08:00-17:00) is the door's APM zone.
inline void addGroupAtDoorInZone(const std::string &group, const std::string &door, int hash, const std::string &zone) {
    EXPECT_TRUE(insertTimeInterval("Day", "Office", "08:00", "17:00"));
    EXPECT_TRUE(insertAccessSchedule(group, door, hash, "Office"));
    EXPECT_TRUE(insertAccessInterval(door, hash, "Day", zone));
}

} // namespace orvessa::test::e2e
