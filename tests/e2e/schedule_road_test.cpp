// A time schedule made in the card program's windows, end to end: the interval (08:00-17:00,
// Monday to Friday) and the schedule "Office" are made through the schedule list, its editor and
// the interval editor; an access group then gives the schedule to door 20 of a 4420e at address
// 5, and the zone of the door reaches the panel simulator (a process) through the real I/O
// server (zemtra as a process) with the interval's times and days.
#include "card/access/access_group_save.h"
#include "tables/door_cards.h"
#include "tests/card/schedules/schedule_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_rows.h"

#include <regex>
#include <string>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;
constexpr int kDoorHash = 1;
const e2e::PlantRows kPlant{.network = "N", .apm = "A", .apmType = "4420e", .address = "5"};

class ScheduleRoad : public ScheduleTest {
protected:
    void SetUp() override {
        ScheduleTest::SetUp();
        pxManager manager("Access Control");
        e2e::addPlantRows(kPlant);
        e2e::addDoor("D20", kPlant, 20, kDoorHash);
        ASSERT_TRUE(pxDoorCard(kDoorHash).Create());
    }
    static std::string networkUp() {
        pxManager manager("Access Control");
        return e2e::networkInUse("N");
    }
    // The access group's save as its editor runs it: a new group with the schedule at the door.
    static void giveScheduleToDoor(const std::string &group, const std::string &schedule) {
        AccessGroupEditData data;
        data.Load(group.c_str());
        pxPointRecord door;
        ASSERT_TRUE(pxPoint().FindWhere(door, {{pxPointRecord::Index("Name"), "D20"}}));
        const AccessScheduleData access(AccessData(door), schedule.c_str());
        std::string error;
        ASSERT_TRUE(data.ValidateSchedule(access, error)) << error;
        data.AddSchedule(access);
        AccessGroupMembers members;
        AccessGroupSaveHost host;
        AccessGroupSave saver(data, members, host);
        ASSERT_EQ(saver.SaveChanges(AccessGroupSave::kNewGroup, group, group), 0) << group;
    }
};

TEST_F(ScheduleRoad, AnOfficeScheduleMadeInTheDialogsReachesTheDoorsZone) {
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "5:4420e", "--trace"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    writeIni("[Ports]\nCOM1=" + line.substr(4) +
             "\n[IOServer]\nCOM1=N\n[Network]\nNetworked=N\n[Database Prefs]\nWhen=Now\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([] { return networkUp() == "Y"; }, kNetworkUpMs)) << server.log();
    openList();

    const std::string office = "08:00-17:00 MTWHF  00:00-00:00  00:00-00:00";
    nextEditor(EditDialog::ModeNew, [&office](Edit &e) {
        nextIntervalEditor([](IntervalEdit &i) {
            i.control<QLineEdit>(IntervalEdit::StartId)->setText("8:00");
            i.control<QLineEdit>(IntervalEdit::StopId)->setText("17:00");
            for (int day = 0; day < 5; ++day)
                i.control<QAbstractButton>(IntervalEdit::MondayId + day)->setChecked(true);
            EXPECT_TRUE(pressOk(i)) << "the interval is stored";
        });
        click(e, Edit::NewIntervalId);
        moveIn(e, office);
        typeName(e, "Office");
        EXPECT_TRUE(pressOk(e)) << "the schedule is stored";
    });
    press(ExamDialog::NewId);
    ASSERT_EQ(ui::pendingDialogDrivers(), 0u) << "both editors ran";
    ASSERT_EQ(counts("Office"), "1/4410");
    ASSERT_EQ(copies("Office"), std::vector<std::string>({office}));

    const std::regex zone("Z 05-[A-Z];08:00-17:00,1,2,3,4,5<CR>");
    QTest::qWait(1000);
    ASSERT_FALSE(std::regex_search(panels.log(), zone)) << "no door uses the schedule yet\n" << panels.log();
    giveScheduleToDoor("G1", "Office");
    ASSERT_TRUE(waitFor([&] { return std::regex_search(panels.log(), zone); }, kSentMs))
        << server.log() << panels.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
