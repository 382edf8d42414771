// An elevator end to end: a 4420k with floors on the panel simulator (a process) and the real
// I/O server (zemtra as a process). The floor group's pending card reaches the panel as a floor
// card line; the panel's numbered reports of a floor, an input and the car's door, the first two
// lost on the line, are asked for again ("B 07-R;#...") and replayed, and set the points; a card
// the reader refuses for its time schedule is sent to the panel again. And a floor schedule the
// access-group editor's bookkeeping saves reaches a new elevator as its floor-schedule line, the
// server's first card load storing it (ModState "3" to "2"). A floor group taken out of one of
// a card's access groups is taken off the panel, and the card is sent again with the floors its
// other group still gives.
#include "card/access/access_group_save.h"
#include "card/access/floor_schedule_check.h"
#include "common/iodispatch.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "ioserver/panels/panel_rows.h"
#include "tables/door_cards.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"
#include "tests/support/door_card_rows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;
constexpr int kHash = 41;
constexpr int kAddIntervals = 63;

class ElevatorRoad : public E2eSiteTest {
protected:
    ElevatorRoad() {
        openSite("[Network]\nServerName=.\n");
        e2e::addPlantRows({.network = "Net", .apm = "Car", .apmType = "4420k", .address = "7"});
        pxAPM4420kRecord model;
        model.SetText("Name", "Car");
        model.SetText("Network", "Net");
        model.SetText("Floors", "16");
        model.SetText("Last Message", "99");
        EXPECT_TRUE(pxAPM4420k().Insert(model));
        addPoint("Contact", "101", "Input");
        addPoint("Hatch", "105", "Input");
        addPoint("Floor 1", "305", "Output");
        pxPointGroupTypeRecord group;
        group.SetText("Name", "Lower");
        group.SetText("Type", "Floor");
        group.SetText("Hash Number", std::to_string(kHash));
        group.SetText("Network", "Net");
        group.SetText("APM", "Car");
        EXPECT_TRUE(pxPointGroupType().Insert(group));
        pxPointGroupRecord member;
        member.SetText("Name", "Lower");
        member.SetText("Point", "Floor 1");
        member.SetText("APM", "Car");
        member.SetText("Network", "Net");
        member.SetText("Type", "Output");
        EXPECT_TRUE(pxPointGroup().Insert(member));
        addFloorSchedule("Office", "0");
        addAccessSchedule("Staff", "Office");
        for (const char *number : {"1234", "123"})
            e2e::addCardInGroup(number, "Staff");
        pxDoorCard table(kHash);
        EXPECT_TRUE(table.Create());
        pxDoorCardRecord row;
        row.SetText("Flags", "F");
        row.SetText("Card", "1234");
        row.SetNumber("Intervals", 0);
        EXPECT_TRUE(table.Insert(row));
    }

    // A stored floor schedule of the car's floor group, and a group's schedule there.
    static void addFloorSchedule(const std::string &schedule, const std::string &id) {
        pxFloorScheduleRecord floorSchedule;
        floorSchedule.SetText("APName", "Lower");
        floorSchedule.SetText("Hash Number", std::to_string(kHash));
        floorSchedule.SetText("Schedule", schedule);
        floorSchedule.SetText("ID", id);
        floorSchedule.SetText("Times Used", "1");
        floorSchedule.SetText("ModState", "2");
        EXPECT_TRUE(pxFloorSchedule().Insert(floorSchedule)) << schedule;
    }
    static void addAccessSchedule(const std::string &group, const std::string &schedule) {
        EXPECT_TRUE(e2e::insertAccessSchedule(group, "Lower", kHash, schedule, "Floor")) << group;
    }
    static void addPoint(const std::string &name, const std::string &address, const std::string &type) {
        pxPointRecord point = e2e::pointRow(name, "Net", "Car", address, type, "0");
        EXPECT_TRUE(pxPoint().Insert(point)) << name;
        if (type == "Input") {
            pxInputPointRecord input;
            input.SetText("Name", name);
            input.SetText("Network", "Net");
            input.SetText("APM", "Car");
            input.SetText("Normal State", "C");
            EXPECT_TRUE(pxInputPoint().Insert(input)) << name;
        } else {
            pxOutputPointRecord output;
            output.SetText("Name", name);
            output.SetText("Network", "Net");
            output.SetText("APM", "Car");
            EXPECT_TRUE(pxOutputPoint().Insert(output)) << name;
        }
    }
    static std::string state(const std::string &name) {
        pxPointRecord point;
        point.SetText("Name", name);
        point.SetText("Network", "Net");
        point.SetText("APM", "Car");
        return pxPoint().Find(point) ? point.Text("Current State") : "<missing>";
    }
    static std::vector<std::string> floorSchedules() {
        pxFloorSchedule table;
        pxFloorScheduleRecord row;
        std::vector<std::string> texts;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            texts.push_back(std::string(row.Text("Schedule")) + " " + row.Text("ID") + " " + row.Text("ModState"));
        table.SelectEnd();
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    static std::vector<std::string> rows() { return DoorCardRowTexts(kHash); }
};

TEST_F(ElevatorRoad, CardsReachTheCarAndLostReportsAreReplayed) {
    e2e::PlantPrograms plant(
        {"--network", "--apm", "7:4420k", "--first-event", "7=100", "--lose-events", "7=2", "--trace", "--control"});
    ASSERT_NO_FATAL_FAILURE(plant.start([&](const std::string &ports) { site.writeIni(baseIni_ + ports); }, "Net"));
    Program &panels = plant.panels, &server = plant.server();
    ASSERT_TRUE(waitFor([] { return rows() == std::vector<std::string>{"I 1234 1"}; }, kSentMs))
        << server.log() << panels.log();
    EXPECT_TRUE(waitFor([&] { return panels.log().find("U 07-1234:;O;A") != std::string::npos; }, kSentMs))
        << panels.log();

    // 100 and 101 are lost; 102 shows the gap.
    panels.write("output 7 5 on\ninput 7 5 alarm\ndoor 7 open\n");
    ASSERT_TRUE(waitFor([&] { return panels.log().find("B 07-R;#00100-00101") != std::string::npos; }, kSentMs))
        << server.log() << panels.log();
    EXPECT_TRUE(waitFor([] { return state("Floor 1") == "1" && state("Hatch") == "2" && state("Contact") == "2"; },
                        kSentMs))
        << state("Floor 1") << " " << state("Hatch") << " " << state("Contact") << server.log() << panels.log();

    // Refused for its time schedule: the card is evaluated again and sent once more.
    panels.write("card 7 000123 TZ\n");
    EXPECT_TRUE(waitFor([&] { return panels.log().find("U 07-123:;O;A") != std::string::npos; }, kSentMs))
        << server.log() << panels.log();
    EXPECT_TRUE(waitFor([] { return rows() == std::vector<std::string>({"I 123 1", "I 1234 1"}); }, kSentMs));
    EXPECT_EQ(server.stop(), 0) << server.log();
}

TEST_F(ElevatorRoad, ASavedFloorScheduleReachesANewElevatorAndIsStoredByTheFirstLoad) {
    EXPECT_TRUE(e2e::insertTimeInterval("Late", "Evening", "17:00", "22:00"));
    EXPECT_TRUE(e2e::insertAccessInterval("Lower", kHash, "Late", "D"));
    pxAccessScheduleRecord schedule = e2e::accessScheduleRow("Staff", "Lower", kHash, "Evening", "Floor");
    {
        // The editor's bookkeeping, as the card program saves the access group.
        FloorScheduleCheck check("Staff");
        ASSERT_TRUE(check.AddAccessSchedule(AccessScheduleData(schedule))) << check.GetError();
        ASSERT_TRUE(check.Save());
    }
    EXPECT_TRUE(pxAccessSchedule().Insert(schedule));
    ASSERT_EQ(floorSchedules(), std::vector<std::string>({"Evening 1 3", "Office 0 2"}));
    ASSERT_TRUE(ChangeApmField("Car", "Net", "Initialized", "N"));
    // A new elevator: no card loaded yet. (On table files a first load that ends at a loaded
    // card's row stores nothing.)
    pxDoorCardRecord pending;
    pending.SetText("Flags", "F");
    pending.SetText("Card", "1234");
    ASSERT_TRUE(pxDoorCard(kHash).Delete(pending));

    e2e::PlantPrograms plant({"--network", "--apm", "7:4420k", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start([&](const std::string &ports) { site.writeIni(baseIni_ + ports); }, "Net"));
    Program &panels = plant.panels, &server = plant.server();
    // Schedule B of floor 1 (mask byte 0 = 128) in zone D.
    EXPECT_TRUE(waitFor([&] { return panels.log().find("E 07-B;B:D:128,000,000,000,000,000,000,000") !=
                                     std::string::npos; },
                        kSentMs))
        << server.log() << panels.log();
    EXPECT_TRUE(waitFor([] { return floorSchedules() == std::vector<std::string>({"Evening 1 2", "Office 0 2"}); },
                        kSentMs))
        << server.log();
    // The "addintervals" the card program queues for the panel sends the floor schedules again.
    const std::string eLine = "E 07-B;B:D:128,000,000,000,000,000,000,000";
    auto eLines = [&] {
        const std::string &log = panels.log();
        int count = 0;
        for (std::size_t at = log.find(eLine); at != std::string::npos; at = log.find(eLine, at + 1))
            ++count;
        return count;
    };
    const int before = eLines();
    ASSERT_TRUE(IODispatch().SendCommandText(kAddIntervals, "Net@Car", "", 1, 0, 0));
    EXPECT_TRUE(waitFor([&] { return eLines() > before; }, kSentMs)) << server.log() << panels.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

// Card 1234 reaches the car through Staff (floor schedule Office, letter A) and Night (Evening,
// letter B). The editor's save of Staff without the car's floor group marks the card's row "D"
// unchecked; the server takes both letters off the panel and sends the card again with Night's.
TEST_F(ElevatorRoad, AFloorGroupLeavingOneGroupLeavesTheCardItsOtherGroupsFloors) {
    for (const auto &[group, hash] : {std::pair{"Staff", "1"}, std::pair{"Night", "2"}}) {
        pxAccessGroupRecord row;
        row.SetText("Name", group);
        row.SetText("AGHash", hash);
        EXPECT_TRUE(pxAccessGroup().Insert(row));
        pxAGCardRecord single;
        single.SetText("Card", "1234");
        EXPECT_TRUE(pxAGCard(std::atoi(hash)).Insert(single));
    }
    pxCardAGRecord granted;
    granted.SetText("Card", "1234");
    granted.SetText("Access Group", "Night");
    EXPECT_TRUE(pxCardAG().Insert(granted));
    addFloorSchedule("Evening", "1");
    addAccessSchedule("Night", "Evening");

    e2e::PlantPrograms plant({"--network", "--apm", "7:4420k", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start([&](const std::string &ports) { site.writeIni(baseIni_ + ports); }, "Net"));
    Program &panels = plant.panels, &server = plant.server();
    ASSERT_TRUE(waitFor([] { return rows() == std::vector<std::string>{"I 1234 3"}; }, kSentMs))
        << server.log() << panels.log();
    // Both letters, in the order the groups' schedules are met.
    ASSERT_TRUE(waitFor([&] { return panels.log().find("U 07-1234:;O;AB") != std::string::npos ||
                                     panels.log().find("U 07-1234:;O;BA") != std::string::npos; },
                        kSentMs))
        << panels.log();

    ConfigDispatch sender;
    TDispatchQueue queue(sender);
    SetProgramCommandSender(&sender);
    SetProgramDispatchQueue(&queue);
    {
        AccessGroupEditData data;
        data.Load("Staff");
        pxAccessScheduleRecord office;
        ASSERT_TRUE(pxAccessSchedule().FindWhere(office, {{pxAccessScheduleRecord::Index("Access Group"), "Staff"}}));
        ASSERT_TRUE(data.RemoveSchedule(AccessScheduleData(office)));
        AccessGroupMembers members; // as the editor loads them
        members.memberCards.Add(nstring("1234"));
        AccessGroupSaveHost host;
        AccessGroupSave saver(data, members, host);
        EXPECT_EQ(saver.SaveChanges(AccessGroupSave::kEditGroup, "Staff", "Staff"), 0);
        queue.Send(10, true);
    }
    SetProgramDispatchQueue(nullptr);
    SetProgramCommandSender(nullptr);

    const auto removal = [&] { return panels.log().find("U 07-1234:;OD;AB"); };
    EXPECT_TRUE(waitFor([&] { return removal() != std::string::npos; }, kSentMs)) << server.log() << panels.log();
    EXPECT_TRUE(waitFor([&] { return panels.log().find("U 07-1234:;O;B", removal()) != std::string::npos; }, kSentMs))
        << server.log() << panels.log();
    EXPECT_TRUE(waitFor([] { return rows() == std::vector<std::string>{"I 1234 2"}; }, kSentMs)) << server.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
