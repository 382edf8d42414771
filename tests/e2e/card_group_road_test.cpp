// A card group's members, end to end: card 1234 added to CG1 in the card group editor (the card
// program's list and editor, in this process) reaches the door of access group G1 on the panel
// simulator (a process) through the real I/O server (zemtra as a process) with the door's zone,
// and taken out of CG1 again it is removed from the door.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/cards/card_number.h"
#include "tables/door_cards.h"
#include "tests/card/cards/card_group_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"
#include "tests/support/door_card_rows.h"

#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;
constexpr int kDoor = 1;

class CardGroupRoad : public CardGroupDialogTest {
protected:
    // The main job's plant with its APM a 4420e at address 5; its door D1 (hash 1) opened for G1 in
    // zone "C"; G1 grants CG1 (hash 1), which has no members yet; card 1234 is valid and not a master.
    void SetUp() override {
        CardGroupDialogTest::SetUp();
        pxManager manager("Access Control");
        e2e::addPlantRows({.apmType = "4420e"});
        e2e::addDoor("D1", e2e::PlantRows{}, 20, kDoor);
        pxAccessGroupRecord group;
        group.SetText("Name", "G1");
        group.SetText("AGHash", "1");
        EXPECT_TRUE(pxAccessGroup().Insert(group));
        e2e::addGroupAtDoorInZone("G1", "D1", kDoor, "C");
        addCardGroup("CG1", "1");
        linkCardGroup("G1", "CG1", "1");
        pxCardRecord card;
        card.SetText("Number", "1234");
        card.SetText("Name", "Holder");
        card.SetText("Status", "A");
        card.SetText("Master", "N");
        card.SetText("Override AntiPassback", "N");
        EXPECT_TRUE(pxCard().Insert(card));
        EXPECT_TRUE(InsertCardIndexRows("1234", "Holder"));
        EXPECT_TRUE(pxDoorCard(kDoor).Create());
    }

    // The simulator with the 4420e at address 5, then zemtra serving it, the network up.
    void startPlant() {
        plant_ = std::make_unique<e2e::PlantPrograms>(QStringList{"--network", "--apm", "5:4420e", "--trace"});
        plant_->start(
            [&](const std::string &ports) { writeIni(ports + "[Network]\nNetworked=N\n[Database Prefs]\nWhen=Now\n"); },
            "Plant", "Access Control");
    }
    // Card 1234 moved into CG1 (or out of it) in the editor, OK pressed, its door work let run.
    void moveCard(bool in) {
        select("CG1");
        runEditor(ExamDialog::EditId, [in](CardGroupEdit &e) {
            TListBoxWind &from = in ? *e.AvailableList() : *e.MembersList();
            const int row = from.FindString(QStringLiteral("Holder\t1234"), -1);
            ASSERT_GE(row, 0) << (in ? "available" : "member");
            from.SetSel(row, true);
            e.notify(in ? CardGroupEdit::AddId : CardGroupEdit::RemoveId, ui::Notify::Clicked);
            ui::queueDialogDriver([](ui::Dialog &) {}); // the door work's progress dialog
            e.notify(ui::IdOk, ui::Notify::Clicked);
        });
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    }
    bool panelGot(const std::string &line, std::size_t since) {
        return plant_->panels.log().find(line, since) != std::string::npos;
    }
    bool waitForPanel(const std::string &line, std::size_t since) {
        return waitFor([&] { return panelGot(line, since); }, kSentMs);
    }
    std::string logs() { return plant_->server().log() + plant_->panels.log(); }

    std::unique_ptr<e2e::PlantPrograms> plant_;
};

TEST_P(CardGroupRoad, ACardAddedToTheGroupReachesTheDoorAndRemovedLeavesIt) {
    startPlant();
    openGroups();
    EXPECT_FALSE(panelGot("U 05-1234", 0)) << "not a member yet: the network's start sends nothing of it";

    moveCard(true);
    EXPECT_EQ(cardGroupMembers(), "CG1:1234");
    ASSERT_TRUE(waitForPanel("U 05-1234:C", 0)) << logs();
    EXPECT_TRUE(waitFor([] { return DoorCardRowTexts(kDoor) == std::vector<std::string>{"I 1234 4"}; }, kSentMs))
        << "the card ends loaded with zone C";

    const std::size_t mark = plant_->panels.log().size();
    moveCard(false);
    EXPECT_EQ(cardGroupMembers(), "");
    ASSERT_TRUE(waitForPanel("U 05-1234;", mark)) << logs();
    EXPECT_TRUE(waitFor([] { return DoorCardRowTexts(kDoor).empty(); }, kSentMs)) << "its row goes";
    EXPECT_FALSE(panelGot("U 05-1234:", mark)) << "not sent back";
    EXPECT_EQ(plant_->server().stop(), 0) << plant_->server().log();
}

// The panel road runs on table files; the editor's store is tested on both engines elsewhere.
INSTANTIATE_TEST_SUITE_P(Engines, CardGroupRoad, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool> &) { return std::string("TableFiles"); });

} // namespace
} // namespace orvessa::test
