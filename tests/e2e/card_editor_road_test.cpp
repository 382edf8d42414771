// A card stored in the card editor, end to end: the editor (the card program's windows in this
// process) writes the card and its card group and queues the doors; the real I/O server (zemtra
// as a process) loads it into both doors of a two-door 4420 on the panel simulator (a process),
// and the doors' card rows end loaded. Lost, the card leaves both doors again.
#include "card/cards/add_dialogs.h"
#include "card/cards/token_edit.h"
#include "card/schedules/schedule_rows.h"
#include "tests/card/cards/card_list_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"
#include "tests/support/door_card_rows.h"

#include <QLineEdit>
#include <QRadioButton>

#include <functional>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 30000;
const e2e::PlantRows kPlant{.network = "N", .apm = "A", .apmType = "4420", .address = "7", .dualDoor = "Y"};
constexpr struct {
    const char *name;
    int address, hash;
    const char *panelDoor; // the door's address in the panel's lines
} kDoors[] = {{"D1", 20, 1, "07"}, {"D2", 21, 2, "08"}};

// Access group G gives card group CG both doors on "<Always>", in zone A.
class CardEditorRoad : public CardListTest {
protected:
    void SetUp() override {
        CardListTest::SetUp();
        pxManager manager("Access Control");
        e2e::addPlantRows(kPlant);
        pxAccessGroupRecord group;
        group.SetText("Name", "G");
        group.SetText("AGHash", "3");
        ASSERT_TRUE(pxAccessGroup().Insert(group));
        pxTimeInterval intervals;
        const std::vector<std::string> always = ScheduleIntervalNames(intervals, "<Always>");
        ASSERT_EQ(always.size(), 1u);
        for (const auto &door : kDoors) {
            e2e::addDoor(door.name, kPlant, door.address, door.hash);
            ASSERT_TRUE(e2e::insertAccessSchedule("G", door.name, door.hash, "<Always>")) << door.name;
            ASSERT_TRUE(e2e::insertAccessInterval(door.name, door.hash, always[0], "A")) << door.name;
            ASSERT_TRUE(pxDoorCard(door.hash).Create());
        }
        pxCardGroupNameRecord cardGroup;
        cardGroup.SetText("Name", "CG");
        cardGroup.SetText("CGHash", "1");
        ASSERT_TRUE(pxCardGroupName().Insert(cardGroup));
        pxAGCGRecord link;
        link.SetText("AGName", "G");
        link.SetText("CGName", "CG");
        ASSERT_TRUE(pxAGCG().Insert(link));
    }
    // Both doors' card rows: "D1[I 1234 1] D2[I 1234 1]".
    static std::string doorRows() {
        pxManager manager("Access Control");
        std::string all;
        for (const auto &door : kDoors) {
            all += std::string(all.empty() ? "" : " ") + door.name;
            for (const std::string &row : DoorCardRowTexts(door.hash))
                all += "[" + row + "]";
        }
        return all;
    }
    // The list's New (mode 1) or Edit (2) of its selected card, the editor driven by `fill` and
    // closed with OK; the list commits what the store queued.
    void edit(int mode, const std::function<void(ui::Dialog &)> &fill) {
        bool stored = false;
        ui::queueDialogDriver([&](ui::Dialog &d) {
            fill(d);
            d.notify(ui::IdOk, ui::Notify::Clicked);
            stored = !d.isVisible();
        });
        list_->EditRecord(mode);
        EXPECT_TRUE(stored) << "the editor stored and closed";
    }
};

TEST_P(CardEditorRoad, ANewCardInCGReachesBothDoorsAndLostLeavesThem) {
    e2e::PlantPrograms plant({"--network", "--apm", "7d:4420", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start(
        [&](const std::string &ports) { writeIni(ports + "[Network]\nNetworked=N\n[Database Prefs]\nWhen=Now\n"); },
        "N", "Access Control"));
    Program &panels = plant.panels, &server = plant.server();
    openList();

    // Card 1234 with group CG, picked on the Card Groups page.
    edit(1, [](ui::Dialog &d) {
        d.control<QLineEdit>(TokenEdit::NumberId)->setText(QStringLiteral("1234"));
        d.control<QLineEdit>(TokenEdit::NameId)->setText(QStringLiteral("Road"));
        ui::queueDialogDriver([](ui::Dialog &picker) {
            auto *available = picker.control<ui::ListBox>(AddDialog::AvailableId);
            available->SetSelIndex(available->FindString(QStringLiteral("CG"), -1));
            picker.notify(AddDialog::AddId, ui::Notify::Clicked);
            picker.notify(ui::IdOk, ui::Notify::Clicked);
        });
        d.notify(TokenEdit::ChangeGroupsId, ui::Notify::Clicked);
    });
    for (const auto &door : kDoors)
        ASSERT_TRUE(waitFor([&] { return count(panels.log(), std::string("U ") + door.panelDoor + "-1234;A<CR>") > 0; },
                            kSentMs))
            << door.name << "\n" << doorRows() << server.log() << panels.log();
    ASSERT_TRUE(waitFor([] { return doorRows() == "D1[I 1234 1] D2[I 1234 1]"; }, kSentMs)) << doorRows();

    // Lost: the card leaves both doors, and their rows go.
    std::vector<std::size_t> removedBefore;
    for (const auto &door : kDoors)
        removedBefore.push_back(count(panels.log(), std::string("U ") + door.panelDoor + "-1234;<CR>"));
    ASSERT_EQ(rows().size(), 1u) << "the list shows the new card, selected";
    edit(2, [](ui::Dialog &d) {
        EXPECT_EQ(d.control<QLineEdit>(TokenEdit::NumberId)->text().toStdString(), "1234");
        d.control<QRadioButton>(TokenEdit::LostId)->setChecked(true);
    });
    for (std::size_t i = 0; i < std::size(kDoors); ++i)
        ASSERT_TRUE(waitFor(
            [&] {
                return count(panels.log(), std::string("U ") + kDoors[i].panelDoor + "-1234;<CR>") > removedBefore[i];
            },
            kSentMs))
            << kDoors[i].name << "\n" << doorRows() << server.log() << panels.log();
    EXPECT_TRUE(waitFor([] { return doorRows() == "D1 D2"; }, kSentMs)) << doorRows();
    EXPECT_EQ(count(panels.log(), "-1234;A<CR>"), std::size(kDoors)) << "sent once to each door\n" << panels.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

// The real server reads the site's table files.
INSTANTIATE_TEST_SUITE_P(TableFiles, CardEditorRoad, ::testing::Values(false));

} // namespace
} // namespace orvessa::test
