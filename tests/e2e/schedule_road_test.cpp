// A time schedule made in the card program's windows, end to end: the interval (08:00-17:00,
// Monday to Friday) and the schedule "Office" are made through the schedule list, its editor and
// the interval editor; a new access group, made in its editor, then gives the schedule to door 20
// of a 4420e at address 5, and the zone of the door reaches the panel simulator (a process)
// through the real I/O server (zemtra as a process) with the interval's times and days.
#include "card/access/access_group_dialogs.h"
#include "card/access/access_schedule_dialog.h"
#include "tables/door_cards.h"
#include "tests/card/schedules/schedule_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_programs.h"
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
    // A new access group "G1" made in its list and editor, the schedule given to the door in the
    // Add Access Schedule dialog.
    void giveScheduleToDoor(const std::string &schedule) {
        AccessGroupTables tables;
        AccessGroupDialog groups(&window(), tables);
        groups.create();
        ui::queueDialogDriver([&schedule](ui::Dialog &d) {
            auto *editor = dynamic_cast<AccessGroupEdit *>(&d);
            ASSERT_NE(editor, nullptr) << "the access-group editor opened";
            editor->control<QLineEdit>(AccessGroupEdit::NameId)->setText("G1");
            ui::queueDialogDriver([&schedule](ui::Dialog &add) {
                auto *dialog = dynamic_cast<AccessScheduleDialog *>(&add);
                ASSERT_NE(dialog, nullptr) << "the Add Access Schedule dialog opened";
                dialog->Schedules()->SetSelIndex(dialog->Schedules()->findText(QString::fromStdString(schedule)));
                dialog->notify(AccessScheduleDialog::ScheduleComboId, ui::Notify::SelectionChanged);
                TListBoxWind &points = *dialog->Points();
                for (int row = 0; row < points.GetCount(); ++row)
                    if (points.GetString(row).startsWith(QStringLiteral("D20\t")))
                        points.SetSel(row, true);
                dialog->CmAdd();
            });
            editor->CmAddSchedules();
            EXPECT_EQ(editor->ScheduleList()->GetCount(), 1) << "the door's schedule is in the group";
            EXPECT_TRUE(pressOk(*editor)) << "the group is stored";
        });
        QTest::mouseClick(groups.control<QAbstractButton>(ExamDialog::NewId), Qt::LeftButton);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the access-group dialogs ran";
    }
};

TEST_F(ScheduleRoad, AnOfficeScheduleMadeInTheDialogsReachesTheDoorsZone) {
    e2e::PlantPrograms plant({"--network", "--apm", "5:4420e", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start(
        [&](const std::string &ports) { writeIni(ports + "[Network]\nNetworked=N\n[Database Prefs]\nWhen=Now\n"); },
        "N", "Access Control"));
    Program &panels = plant.panels, &server = plant.server();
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
    giveScheduleToDoor("Office");
    ASSERT_TRUE(waitFor([&] { return std::regex_search(panels.log(), zone); }, kSentMs))
        << server.log() << panels.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
