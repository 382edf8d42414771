// A door of a 4420p at address 7, end to end: a "grant" sent through the command mailslot as
// the stations send it reaches the real I/O server (zemtra as a process), whose door pulses its
// strike on the panel simulator (a process too) and publishes its state and the command event
// on its DDE items, as a station's hot link sees them; then the panel's own report of the door
// forced open becomes the door's alarm state and its "Forced" event.
#include "common/iodispatch.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_rows.h"
#include "tests/ioserver/subscriber_process.h"

#include <string>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;

class DoorRoad : public E2eSiteTest {
protected:
    DoorRoad() {
        openSite("[Network]\nServerName=.\n");
        e2e::addPlantRows({.network = "Net", .apm = "APM", .apmType = "4420p", .address = "7"});
        pxPointRecord point;
        point.SetText("Name", "Door1");
        point.SetText("Network", "Net");
        point.SetText("APM", "APM");
        point.SetText("Address", "20");
        point.SetText("Type", "Access");
        point.SetText("Hash Number", "1");
        point.SetText("Current State", "3");
        point.SetText("Enabled", "Y");
        point.SetText("Shunted", "N");
        point.SetText("Initialized", "Y");
        point.SetText("Modified", "N");
        EXPECT_TRUE(pxPoint().Insert(point));
        pxAccessPointRecord door;
        door.SetText("Name", "Door1");
        door.SetText("Network", "Net");
        door.SetText("APM", "APM");
        door.SetText("Strike Point", "301");
        door.SetText("Switch Point", "101");
        door.SetText("Strike Time", "15");
        door.SetText("Locked", "N");
        door.SetText("Command Exception", "Cmd");
        door.SetText("Forced Open Exception", "Forced");
        EXPECT_TRUE(pxAccessPoint().Insert(door));
    }

    static std::string doorState() {
        pxPointRecord row;
        row.SetText("Name", "Door1");
        row.SetText("Network", "Net");
        row.SetText("APM", "APM");
        return pxPoint().Find(row) ? row.Text("Current State") : "<missing>";
    }
    static bool holds(const std::vector<std::string> &texts, const std::string &start, const std::string &end = {}) {
        for (const std::string &t : texts)
            if (t.starts_with(start) && t.ends_with(end))
                return true;
        return false;
    }
};

TEST_F(DoorRoad, AGrantPulsesTheStrikeAndAForcedDoorBecomesItsAlarm) {
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "7:4420p", "--trace", "--control"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    site.writeIni(baseIni_ + "[Ports]\nCOM1=" + line.substr(4) + "\n[IOServer]\nCOM1=Net\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([] { return e2e::networkInUse("Net") == "Y"; }, kNetworkUpMs)) << server.log();
    SubscriberProcess station({"ChangeOfState", "Exception"});
    ASSERT_TRUE(station.ready());
    // The door's start-up query has been answered once the panel's traffic settles.
    ASSERT_TRUE(waitFor([&] { return panels.log().find("O 07-Q;001:S") != std::string::npos; }, kSentMs))
        << panels.log();

    ASSERT_TRUE(IODispatch().SendCommandText(6, "Net@APM@Door1", "ADMIN", 1, 0, 0));
    ASSERT_TRUE(waitFor([&] { return panels.log().find("O 07-P;1:009") != std::string::npos; }, kSentMs))
        << server.log() << panels.log();
    ASSERT_TRUE(waitFor(
        [&] {
            return holds(station.data("Exception"), "Cmd\\rNet@APM@Door1\\r6\\r", "\\r0\\r\\rADMIN") &&
                   holds(station.data("ChangeOfState"), "Net@APM@Door1");
        },
        kSentMs))
        << server.log();
    // The panel took the pulse: the strike's report puts the door in access mode.
    EXPECT_TRUE(waitFor([] { return doorState() == "5"; }, kSentMs)) << doorState();

    // The door is forced: the contact's report is the door's alarm and its event.
    panels.write("door 7 open\n");
    ASSERT_TRUE(waitFor([&] { return holds(station.data("Exception"), "Forced\\rNet@APM@Door1\\r4\\r"); }, kSentMs))
        << server.log() << panels.log();
    EXPECT_EQ(doorState(), "4");
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
