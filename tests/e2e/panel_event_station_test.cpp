// A panel's event on its way to an operator: a card read at the door of a 4420p at address 7 on
// the panel simulator (a process) reaches the real I/O server (zemtra, a process), whose door
// posts it under its "Valid Access Exception"; the event-manager stand-in (a process) takes it
// by its hot link on the server's "Exception" item and hands it to the station, whose event
// list shows it with the door and the card.
#include "client/events/ev_list_box.h"
#include "common/pxtables/pxtables.h"
#include "tests/client/events/event_rows.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"
#include "tests/tools/eventmgr/eventmgr_run.h"

namespace orvessa::test {
namespace {

constexpr int kEventMs = 30000;

class PanelEventToTheStation : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        pxManager manager("Commander");
        e2e::addPlantRows({.network = "Net", .apm = "APM", .apmType = "4420p", .address = "7"});
        pxPointRecord point;
        point.SetText("Name", "Door1");
        point.SetText("Network", "Net");
        point.SetText("APM", "APM");
        point.SetText("Address", "20");
        point.SetText("Type", "Access");
        point.SetText("Hash Number", "1");
        point.SetText("Enabled", "Y");
        point.SetText("Initialized", "Y");
        point.SetText("Modified", "N");
        EXPECT_TRUE(pxPoint().Insert(point));
        pxAccessPointRecord door;
        door.SetText("Name", "Door1");
        door.SetText("Network", "Net");
        door.SetText("APM", "APM");
        door.SetText("Locked", "N");
        door.SetText("Valid Access Exception", "Valid");
        EXPECT_TRUE(pxAccessPoint().Insert(door));
        addResponse("Valid", "2", "2");
    }
};

TEST_F(PanelEventToTheStation, ACardReadAtTheDoorIsListedAtTheStation) {
    e2e::PlantPrograms plant({"--network", "--apm", "7:4420p", "--trace", "--control"});
    ASSERT_NO_FATAL_FAILURE(plant.start(
        [&](const std::string &ports) { site.writeIni("[Network]\nServerName=.\n" + ports); },
        "Net", "Commander"));
    Program &panels = plant.panels, &server = plant.server();
    EventManagerRun manager(EVENTMGR_PROGRAM);
    ASSERT_TRUE(manager.serving());
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    ASSERT_EQ(manager.waitFor("station start pipe0 "), "CLIENT");
    auto *list = dynamic_cast<client::EvClientListBox *>(w.EventList());
    ASSERT_NE(list, nullptr);

    panels.write("card 7 000123 OK LOBBY\n");
    ASSERT_TRUE(waitFor([&] { return list->Count() >= 1; }, kEventMs)) << server.log() << panels.log();
    ASSERT_EQ(list->Count(), 1);
    const client::EvTrigger *trigger = list->EventAt(0).Trigger();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->network, "Net");
    EXPECT_EQ(trigger->apm, "APM");
    EXPECT_EQ(trigger->point, "Door1");
    EXPECT_EQ(trigger->cardNumber, "123");
    EXPECT_EQ(trigger->responseName, "Valid");
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
