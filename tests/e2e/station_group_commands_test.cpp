// The station's door-group dialog and the real I/O server: a group command sent now and a
// scheduled pair reach zemtra's mailslot, zemtra gives each to every member of the group and,
// with the network not up yet, keeps them in its queue ("schduler"); the station's preview then
// lists those rows and removes exactly the one the operator chose.
#include "client/commands/command_group_dialogs.h"
#include "client/commands/command_resources.h"
#include "client/commands/preview_dialog.h"
#include "common/pxtables/pxtables.h"
#include "platform/ui/list_controls.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_rows.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>

namespace orvessa::test {
namespace {

using namespace client;

// Stores one operator, the plant and the access group "Front Doors" with the members "Door1" and
// "Door2". The doors exist here only as members of the group, with no access-point or point rows
// of their own.
class StationGroupCommandsToTheServer : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        site.addOperators({{"OP1", "pw", 0x1FFFF}});
        pxManager manager("Commander");
        e2e::PlantRows plant;
        plant.apm = "APM1";
        e2e::addPlantRows(plant);
        pxPointGroupTypeRecord group;
        group.SetText("Name", "Front Doors");
        group.SetText("Type", "Access");
        group.SetText("Hash Number", "00001");
        EXPECT_TRUE(pxPointGroupType().Insert(group));
        // Network, APM and Point of a member are what its queue row later shows as the target:
        // "Plant", "APM1" and "Door2" become "Plant@APM1@Door2".
        for (const char *door : {"Door1", "Door2"}) {
            pxPointGroupRecord member;
            member.SetText("Name", "Front Doors");
            member.SetText("Point", door);
            member.SetText("APM", "APM1");
            member.SetText("Network", "Plant");
            member.SetText("Type", "Access");
            member.SetText("Hash Number", "000010");
            EXPECT_TRUE(pxPointGroup().Insert(member));
        }
    }

    // The queue's rows: execute time, code, target and the operator who sent them.
    std::vector<std::string> queued() {
        pxManager manager("Commander");
        pxScheduler table;
        pxSchedulerRecord row;
        std::vector<std::string> rows;
        // A blank record selects without a filter, so the test's count covers the whole queue.
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            rows.push_back(std::string(row.Text("Execute Time")) + " " + row.Text("Command Code") + " " +
                           row.Text("Address") + " " + row.Text("String Param"));
        table.SelectEnd();
        // Sorting gives the rows a fixed order, by time, then code, then target, whichever member
        // the server handled first. The test addresses rows by index and depends on it.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

// Three commands for two members make six rows: two grants, two accesses and two secures. The
// preview then takes one away and five must remain.
TEST_F(StationGroupCommandsToTheServer, GroupCommandsWaitForEachMemberAndThePreviewRemovesTheChosenRow) {
    Program panels(PANELSIM_PROGRAM, {"--pty"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    // The part after "pty " is the device the simulator opened; the server finds it as COM1 when
    // it starts, so the file comes first.
    site.writeIni("[Network]\nServerName=.\n[Ports]\nCOM1=" + line.substr(4) + "\n[IOServer]\nCOM1=Plant\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([&] { return server.log().find("IOServer: running") != std::string::npos; }, kStartMs))
        << server.log();

    ZandrelWindow &w = startLoggedOn("OP1", "pw");
    w.command(CmDoorGroupsId);
    CommandAccessPointGroupDialog *doors = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<CommandAccessPointGroupDialog *>(top); d && d->isVisible())
            doors = d;
    ASSERT_TRUE(doors);
    // The dialog opens with the group already chosen, so the test can press the button without
    // selecting anything.
    ASSERT_EQ(doors->GroupName(), "Front Doors");
    QTest::mouseClick(doors->control<QPushButton>(PrimaryButtonId), Qt::LeftButton);

    timedate start, stop;
    start.AddSeconds(600);
    stop.AddSeconds(1200);
    char startTime[8], startDate[16], stopTime[8], stopDate[16];
    start.FormatTime(startTime);
    start.FormatDate(startDate);
    stop.FormatTime(stopTime);
    stop.FormatDate(stopDate);
    // Queued ahead of the click on the schedule button, because the dialog is filled in before
    // that click returns.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        QTest::mouseClick(d.control<QAbstractButton>(FirstActionId), Qt::LeftButton);
        d.control<QLineEdit>(StartTimeEditId)->setText(startTime);
        d.control<QLineEdit>(StartDateEditId)->setText(startDate);
        d.control<QLineEdit>(StopTimeEditId)->setText(stopTime);
        d.control<QLineEdit>(StopDateEditId)->setText(stopDate);
        QTest::mouseClick(d.control<QAbstractButton>(ui::IdOk), Qt::LeftButton);
    });
    QTest::mouseClick(doors->control<QPushButton>(ScheduleButtonId), Qt::LeftButton);
    // Both times are parsed again from the typed text, so they equal what the dialog could read.
    // The preview line further down is built from this stop as well.
    start.Parse((std::string(startTime) + " " + startDate).c_str());
    stop.Parse((std::string(stopTime) + " " + stopDate).c_str());

    std::vector<std::string> rows;
    // Each poll overwrites rows, so the checks below work on the reading that ended the wait.
    ASSERT_TRUE(waitFor(
        [&] {
            rows = queued();
            return rows.size() >= 6;
        },
        20000))
        << server.log();
    ASSERT_EQ(rows.size(), 6u) << server.log();
    const std::string at = std::to_string(start.GetSeconds()), until = std::to_string(stop.GetSeconds());
    // The two grants may carry different seconds if the server stamps them apart, but here only
    // the text after the time is compared.
    EXPECT_EQ(rows[0].substr(rows[0].find(' ')), " 6 Plant@APM1@Door1 OP1") << "grant, now, for each door";
    EXPECT_EQ(rows[1].substr(rows[1].find(' ')), " 6 Plant@APM1@Door2 OP1");
    EXPECT_EQ(rows[2], at + " 5 Plant@APM1@Door1 OP1");
    EXPECT_EQ(rows[3], at + " 5 Plant@APM1@Door2 OP1");
    EXPECT_EQ(rows[4], until + " 3 Plant@APM1@Door1 OP1");
    EXPECT_EQ(rows[5], until + " 3 Plant@APM1@Door2 OP1");
    doors->closeWindow(ui::IdOk);

    // The operator removes Door2's secure at the stop from the queue.
    char when[32];
    // The format ends in a space and the text added to it starts with one, so the line has two
    // spaces before the bracket, as in "10:35 03/04/25  [Secure] To->Plant@APM1@Door2". The search
    // is for the exact string, so both must stay.
    stop.Format(when, sizeof when, "%H:%M %m/%d/%y ");
    const QString chosen = QString(when) + " [Secure] To->Plant@APM1@Door2";
    std::vector<std::string> shown;
    // The lines are copied before anything is removed, which is why six are expected afterwards
    // although one row goes.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto *list = d.control<ui::ListBox>(QueuedListId);
        for (int i = 0; i < list->GetCount(); ++i)
            shown.push_back(list->GetString(i).toStdString());
        const int index = list->FindExactString(chosen);
        ASSERT_GE(index, 0) << chosen.toStdString();
        // The row is selected through the list's selection model; Remove then acts on that
        // selection, so this has to come before the click.
        list->selectionModel()->select(list->Lines().index(index), QItemSelectionModel::Select);
        QTest::mouseClick(d.control<QPushButton>(RemoveQueuedId), Qt::LeftButton);
        d.closeWindow(ui::IdOk);
    });
    w.command(CmPreviewId);
    EXPECT_EQ(shown.size(), 6u);
    // Index 5 is Door2's secure: the latest time, and the second of the two targets. Without it,
    // the earlier reading is the queue that must be left.
    rows.erase(rows.begin() + 5);
    // The queue is read once, without waiting, so the row has to be gone by the time the preview
    // has closed.
    EXPECT_EQ(queued(), rows) << "exactly the chosen row went";
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
