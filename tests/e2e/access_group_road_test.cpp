// An access group's save, end to end: the door-card rows the save writes and the "readdcard"
// it queues reach the panel simulator (a process) through the real I/O server (zemtra as a
// process). Saving a new group with a card group at a door sends the group's cards to the
// door; taking the card group out of the group while another group still gives it that door
// sends no removal.
#include "card/access/access_group_save.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "tables/door_cards.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;
constexpr int kDoor = 1;

class AccessGroupRoad : public E2eSiteTest {
protected:
    AccessGroupRoad() {
        openSite("[Network]\nServerName=.\n");
        e2e::addPlantRows({.network = "N", .apm = "A", .apmType = "4420e", .address = "7"});
        e2e::addDoor("D1", {.network = "N", .apm = "A"}, 20, kDoor);
        pxTimeScheduleRecord schedule;
        schedule.SetText("Name", "Office");
        EXPECT_TRUE(pxTimeSchedule().Insert(schedule));
        EXPECT_TRUE(e2e::insertTimeInterval("Day", "Office", "08:00", "17:00"));
        pxCardGroupNameRecord cardGroup;
        cardGroup.SetText("Name", "CG1");
        cardGroup.SetText("CGHash", "1");
        EXPECT_TRUE(pxCardGroupName().Insert(cardGroup));
        for (const char *number : {"1", "2"}) {
            pxCardRecord card;
            card.SetText("Number", number);
            card.SetText("Status", "A");
            card.SetText("Master", "N");
            card.SetText("Override AntiPassback", "N");
            EXPECT_TRUE(pxCard().Insert(card));
            pxCardGroupsRecord member;
            member.SetText("Name", "CG1");
            member.SetText("Number", number);
            EXPECT_TRUE(pxCardGroups().Insert(member));
        }
        EXPECT_TRUE(pxDoorCard(kDoor).Create());
        sender = std::make_unique<ConfigDispatch>();
        queue = std::make_unique<TDispatchQueue>(*sender);
        SetProgramCommandSender(sender.get());
        SetProgramDispatchQueue(queue.get());
    }
    ~AccessGroupRoad() override {
        SetProgramDispatchQueue(nullptr);
        SetProgramCommandSender(nullptr);
    }

    // The editor's save: the group with its card group changed, at D1 when it is new.
    void save(const std::string &group, int mode, bool addCardGroup) {
        AccessGroupEditData data;
        data.Load(group.c_str());
        AccessGroupMembers members;
        if (addCardGroup) {
            members.memberCardGroups.Add(nstring("CG1"));
            members.addedCardGroups.Add(nstring("CG1"));
        } else {
            members.removedCardGroups.Add(nstring("CG1"));
        }
        if (mode == AccessGroupSave::kNewGroup) {
            pxPointRecord door;
            ASSERT_TRUE(pxPoint().FindWhere(door, {{pxPointRecord::Index("Name"), "D1"}}));
            const AccessScheduleData schedule(AccessData(door), "Office");
            std::string error;
            ASSERT_TRUE(data.ValidateSchedule(schedule, error)) << error;
            data.AddSchedule(schedule);
        }
        AccessGroupSaveHost host;
        AccessGroupSave saver(data, members, host);
        ASSERT_EQ(saver.SaveChanges(mode, group, group), 0) << group;
        queue->Send(10, true);
    }
    static std::string rows() {
        pxDoorCard table(kDoor);
        pxDoorCardRecord row;
        std::vector<std::string> texts;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            texts.push_back(std::string(row.Text("Flags")) + " " + row.Text("Card"));
        table.SelectEnd();
        std::sort(texts.begin(), texts.end());
        std::string all;
        for (const std::string &t : texts)
            all += "[" + t + "]";
        return all;
    }

    std::unique_ptr<ConfigDispatch> sender;
    std::unique_ptr<TDispatchQueue> queue;
};

TEST_F(AccessGroupRoad, ANewGroupSendsItsCardsAndAKeptCardGroupIsNotRemoved) {
    e2e::PlantPrograms plant({"--network", "--apm", "7:4420e", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start([&](const std::string &ports) { site.writeIni(baseIni_ + ports); }, "N"));
    Program &panels = plant.panels, &server = plant.server();

    save("G1", AccessGroupSave::kNewGroup, true);
    ASSERT_TRUE(waitFor([&] { return count(panels.log(), "U 07-1:") > 0 && count(panels.log(), "U 07-2:") > 0; },
                        kSentMs))
        << rows() << server.log() << panels.log();
    ASSERT_TRUE(waitFor([] { return rows() == "[I 1][I 2]"; }, kSentMs)) << rows();

    // G2 gives CG1 the same door; then CG1 leaves G1: its cards are worked out again, not removed.
    save("G2", AccessGroupSave::kNewGroup, true);
    ASSERT_TRUE(waitFor([] { return rows() == "[I 1][I 2]"; }, kSentMs)) << rows();
    const std::size_t sentBefore = count(panels.log(), "U 07-1:");
    save("G1", AccessGroupSave::kEditGroup, false);
    ASSERT_TRUE(waitFor([&] { return count(panels.log(), "U 07-1:") > sentBefore; }, kSentMs))
        << rows() << server.log() << panels.log();
    ASSERT_TRUE(waitFor([] { return rows() == "[I 1][I 2]"; }, kSentMs)) << rows();
    EXPECT_EQ(panels.log().find("U 07-1;"), std::string::npos) << panels.log();
    EXPECT_EQ(panels.log().find("U 07-2;"), std::string::npos) << panels.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
