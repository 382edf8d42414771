// A door's cards, end to end: the card rows a configuration program leaves in the door's card
// table (one to load, one to remove) reach the panel simulator (a process) through the real I/O
// server (zemtra as a process) as "U" lines with the card's zones, and the rows end loaded or gone;
// a card given to the door by "addcard" through the command mailslot follows.
#include "common/iodispatch.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "tables/door_cards.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_rows.h"
#include "tests/support/door_card_rows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;
constexpr int kAddcard = 65;
constexpr int kHash = 1;

class DoorCardsRoad : public E2eSiteTest {
protected:
    DoorCardsRoad() {
        openSite("[Network]\nServerName=.\n");
        e2e::addPlantRows({.network = "Net", .apm = "APM", .apmType = "4420e", .address = "7"});
        e2e::addDoor("Door1", {.network = "Net", .apm = "APM"}, 20, kHash);
        pxTimeIntervalRecord interval;
        interval.SetText("Name", "Day");
        interval.SetText("Time Schedule Name", "Office");
        interval.SetText("Start Time", "08:00");
        interval.SetText("Stop Time", "17:00");
        EXPECT_TRUE(pxTimeInterval().Insert(interval));
        pxAccessScheduleRecord schedule;
        schedule.SetText("Access Group", "Staff");
        schedule.SetText("Door", "Door1");
        schedule.SetText("Hash Number", std::to_string(kHash));
        schedule.SetText("Time Schedule", "Office");
        schedule.SetText("Type", "Door");
        EXPECT_TRUE(pxAccessSchedule().Insert(schedule));
        pxAccessIntervalRecord zone;
        zone.SetText("Door", "Door1");
        zone.SetText("Hash Number", std::to_string(kHash));
        zone.SetText("Time Interval", "Day");
        zone.SetText("APM Zone", "C");
        zone.SetText("Times Used", "1");
        EXPECT_TRUE(pxAccessInterval().Insert(zone));
        for (const char *number : {"1234", "5678", "9012"}) {
            pxCardRecord card;
            card.SetText("Number", number);
            card.SetText("Master", "N");
            card.SetText("Override AntiPassback", "N");
            EXPECT_TRUE(pxCard().Insert(card));
            pxCardAGRecord granted;
            granted.SetText("Card", number);
            granted.SetText("Access Group", "Staff");
            EXPECT_TRUE(pxCardAG().Insert(granted));
        }
        // 5678 lost its group since it was loaded: its row asks for its removal.
        pxCardAGRecord lost;
        lost.SetText("Card", "5678");
        lost.SetText("Access Group", "Staff");
        EXPECT_TRUE(pxCardAG().Delete(lost));
        pxDoorCard table(kHash);
        EXPECT_TRUE(table.Create());
        addRow(table, "F", "1234");
        addRow(table, "D", "5678");
        addRow(table, "I", "9012", 4);
    }

    static void addRow(pxDoorCard &table, const char *flag, const char *card, double intervals = 0) {
        pxDoorCardRecord row;
        row.SetText("Flags", flag);
        row.SetText("Card", card);
        row.SetNumber("Intervals", intervals);
        EXPECT_TRUE(table.Insert(row)) << flag << card;
    }
    static std::vector<std::string> rows() { return DoorCardRowTexts(kHash); }
    static std::string joined(const std::vector<std::string> &texts) {
        std::string all;
        for (const std::string &t : texts)
            all += "[" + t + "]";
        return all;
    }
};

TEST_F(DoorCardsRoad, PendingRowsReachThePanelAndEndLoadedOrGone) {
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "7:4420e", "--trace"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    site.writeIni(baseIni_ + "[Ports]\nCOM1=" + line.substr(4) + "\n[IOServer]\nCOM1=Net\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([] { return e2e::networkInUse("Net") == "Y"; }, kNetworkUpMs)) << server.log();
    ASSERT_TRUE(waitFor([] { return rows() == std::vector<std::string>{"I 1234 4", "I 9012 4"}; }, kSentMs))
        << joined(rows()) << server.log() << panels.log();
    ASSERT_TRUE(waitFor([&] { return panels.log().find("U 07-5678;") != std::string::npos; }, kSentMs))
        << panels.log();
    EXPECT_NE(panels.log().find("U 07-1234:C"), std::string::npos) << panels.log();
    EXPECT_EQ(panels.log().find("U 07-9012"), std::string::npos) << "a loaded card is not sent again";

    ASSERT_TRUE(IODispatch().SendCommandText(kAddcard, "Net@APM@Door1", "9012", 1, 0, 0));
    ASSERT_TRUE(waitFor([&] { return panels.log().find("U 07-9012:C") != std::string::npos; }, kSentMs))
        << server.log() << panels.log();
    EXPECT_TRUE(waitFor([] { return rows() == std::vector<std::string>{"I 1234 4", "I 9012 4"}; }, kSentMs))
        << joined(rows());
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
