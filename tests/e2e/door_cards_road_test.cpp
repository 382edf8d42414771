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
#include "tests/e2e/plant_programs.h"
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
        e2e::addGroupAtDoorInZone("Staff", "Door1", kHash, "C");
        for (const char *number : {"1234", "5678", "9012"})
            e2e::addCardInGroup(number, "Staff");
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
    e2e::PlantPrograms plant({"--network", "--apm", "7:4420e", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start([&](const std::string &ports) { site.writeIni(baseIni_ + ports); }, "Net"));
    Program &panels = plant.panels, &server = plant.server();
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
