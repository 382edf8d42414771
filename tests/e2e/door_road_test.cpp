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
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"
#include "tests/ioserver/publishing/subscriber_process.h"

#include <string>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;

class DoorRoad : public E2eSiteTest {
protected:
    DoorRoad() {
        openSite("[Network]\nServerName=.\n");
        e2e::addPlantRows({.network = "Net", .apm = "APM", .apmType = "4420p", .address = "7"});
        e2e::addDoor("Door1", {.network = "Net", .apm = "APM"}, 20, 1, [](pxAccessPointRecord &door) {
            door.SetText("Strike Point", "301");
            door.SetText("Switch Point", "101");
            door.SetText("Strike Time", "15");
            door.SetText("Locked", "N");
            door.SetText("Command Exception", "Cmd");
            door.SetText("Forced Open Exception", "Forced");
        });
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
    e2e::PlantPrograms plant({"--network", "--apm", "7:4420p", "--trace", "--control"});
    ASSERT_NO_FATAL_FAILURE(plant.start([&](const std::string &ports) { site.writeIni(baseIni_ + ports); }, "Net"));
    Program &panels = plant.panels, &server = plant.server();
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
