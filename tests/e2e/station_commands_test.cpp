// The station's door dialog and the real I/O server: a command sent now and a scheduled pair
// leave the station's command sender, reach zemtra's mailslot and, with the door's network
// not up yet, wait as rows of zemtra's queue ("schduler") with the times, codes and operator
// the dialog gave them. (The door itself takes them once the server's points run them.)
#include "client/commands/command_door_dialog.h"
#include "client/commands/command_resources.h"
#include "client/commands/command_schedule_dialog.h"
#include "common/dde/dde_application.h"
#include "common/pxtables/pxtables.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>

namespace orvessa::test {
namespace {

using namespace client;

// Stores the rows both tests start from: one operator, a plant with the panel "APM1", and the door
// "Door1" kept twice, as an access point and as a point. Both door rows carry the same Name,
// Network and APM, and the second test uses those three fields to find them again and change them.
class StationCommandsToTheServer : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        site.addOperators({{"OP1", "pw", 0x1FFFF}});
        pxManager manager("Commander");
        e2e::PlantRows plant;
        plant.apm = "APM1";
        e2e::addPlantRows(plant);
        pxAccessPointRecord door;
        door.SetText("Name", "Door1");
        door.SetText("Network", "Plant");
        door.SetText("APM", "APM1");
        door.SetText("Locked", "N");
        EXPECT_TRUE(pxAccessPoint().Insert(door));
        // The point row carries the state of the door. The second test waits for the dialog to
        // read "Secure" before it sends its grant, so a different state here would change where
        // that test starts.
        pxPointRecord point;
        point.SetText("Name", "Door1");
        point.SetText("Network", "Plant");
        point.SetText("APM", "APM1");
        point.SetText("Current State", "3");
        point.SetText("Enabled", "Y");
        EXPECT_TRUE(pxPoint().Insert(point));
    }

    // The queue's rows: execute time, code, target and the operator who sent them.
    std::vector<std::string> queued() {
        // Runs again on each poll of the wait below, so the manager, the table and the row are
        // made fresh for every reading.
        pxManager manager("Commander");
        pxScheduler table;
        pxSchedulerRecord row;
        std::vector<std::string> rows;
        // The record is left blank, so no field narrows the selection and rows nobody expected are
        // returned too. The exact count in the test relies on this.
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            rows.push_back(std::string(row.Text("Execute Time")) + " " + row.Text("Command Code") + " " +
                           row.Text("Address") + " " + row.Text("String Param"));
        table.SelectEnd();
        // The rows are sorted as text, and the execute time comes first in each. Times in seconds
        // with the same number of digits therefore sort in time order; equal times fall back to
        // the code and then the target.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

// Three rows are expected: the grant from the primary button, then the access and the secure that
// one scheduled entry produces.
TEST_F(StationCommandsToTheServer, TheDoorDialogsCommandsWaitInTheServersQueueAsSent) {
    Program panels(PANELSIM_PROGRAM, {"--pty"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    // substr(4) drops "pty ", so a first line of "pty /dev/pts/3" gives "COM1=/dev/pts/3". The
    // same port is then tied to the network "Plant" of the fixture's rows. This has to be written
    // before the server is started.
    site.writeIni("[Network]\nServerName=.\n[Ports]\nCOM1=" + line.substr(4) + "\n[IOServer]\nCOM1=Plant\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    // The station may send only once the server logs that it runs; before that, the test could not
    // tell a lost command from a late one.
    ASSERT_TRUE(waitFor([&] { return server.log().find("IOServer: running") != std::string::npos; }, kStartMs))
        << server.log();

    ZandrelWindow &w = startLoggedOn("OP1", "pw");
    w.command(CmDoorId);
    CommandAccessPointDialog *door = nullptr;
    // The command returns no pointer to the dialog, so it is looked up among the visible top-level
    // windows by its type.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<CommandAccessPointDialog *>(top); d && d->isVisible())
            door = d;
    ASSERT_TRUE(door);
    // The door sits below other items in the tree, so the search has to be recursive. first()
    // needs a match: the text must be exactly "[DOOR] Door1".
    door->Tree()->setCurrentItem(door->Tree()->findItems("[DOOR] Door1", Qt::MatchExactly | Qt::MatchRecursive).first());

    // The clock is read on both sides of the click because the grant takes its time somewhere in
    // between. The checks below include both ends, since all three readings may fall in the same
    // second.
    const std::int64_t before = timedate().GetSeconds();
    QTest::mouseClick(door->control<QPushButton>(PrimaryButtonId), Qt::LeftButton);
    const std::int64_t after = timedate().GetSeconds();

    // A new timedate holds the present time, so the pair is set 600 and 1200 seconds ahead. That
    // keeps both rows later than the grant, and the access before the secure.
    timedate start, stop;
    start.AddSeconds(600);
    stop.AddSeconds(1200);
    char startTime[8], startDate[16], stopTime[8], stopDate[16];
    start.FormatTime(startTime);
    start.FormatDate(startDate);
    stop.FormatTime(stopTime);
    stop.FormatDate(stopDate);
    // The driver is queued before the click that opens the schedule dialog, and fills the dialog
    // in while that click is still being handled.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        QTest::mouseClick(d.control<QAbstractButton>(FirstActionId), Qt::LeftButton);
        d.control<QLineEdit>(StartTimeEditId)->setText(startTime);
        d.control<QLineEdit>(StartDateEditId)->setText(startDate);
        d.control<QLineEdit>(StopTimeEditId)->setText(stopTime);
        d.control<QLineEdit>(StopDateEditId)->setText(stopDate);
        QTest::mouseClick(d.control<QAbstractButton>(ui::IdOk), Qt::LeftButton);
    });
    QTest::mouseClick(door->control<QPushButton>(ScheduleButtonId), Qt::LeftButton);
    // The expected times are read back from the very text typed into the dialog. Whatever the text
    // leaves out, such as seconds, is then missing from the expected values as well.
    start.Parse((std::string(startTime) + " " + startDate).c_str());
    stop.Parse((std::string(stopTime) + " " + stopDate).c_str());

    const std::string access = std::to_string(start.GetSeconds()) + " 5 Plant@APM1@Door1 OP1";
    const std::string secure = std::to_string(stop.GetSeconds()) + " 3 Plant@APM1@Door1 OP1";
    std::vector<std::string> rows;
    // Waits for three rows or more, so a surplus row ends the wait and then fails the exact count
    // below instead of running into the timeout.
    ASSERT_TRUE(waitFor(
        [&] {
            rows = queued();
            return rows.size() >= 3;
        },
        20000))
        << server.log();
    ASSERT_EQ(rows.size(), 3u) << server.log();
    // The grant is the earliest row, so it sorts first. Its time is the text before the first
    // space: "1000 6 Plant@APM1@Door1 OP1" gives 1000. The rest is compared from that space on,
    // which is why the expected text begins with one.
    const std::int64_t grantTime = std::stoll(rows[0].substr(0, rows[0].find(' ')));
    EXPECT_GE(grantTime, before);
    EXPECT_LE(grantTime, after);
    EXPECT_EQ(rows[0].substr(rows[0].find(' ')), " 6 Plant@APM1@Door1 OP1") << "grant, now";
    EXPECT_EQ(rows[1], access);
    EXPECT_EQ(rows[2], secure);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

// Takes the dialog's timer events, so its once-a-second state poll never runs.
class NoTimers : public QObject {
protected:
    // Returning true makes Qt drop the event; for other events false lets them through to the
    // dialog as usual.
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Timer; }
};

TEST_F(StationCommandsToTheServer, TheDoorDialogsGrantReachesThePanelAndTheServersStateChangeReachesTheDialog) {
    {
        // The rows are changed in a block of their own, so this manager is gone before the server
        // and the station start.
        pxManager manager("Commander");
        pxAccessPointRecord door;
        door.SetText("Name", "Door1");
        door.SetText("Network", "Plant");
        door.SetText("APM", "APM1");
        // Modify finds the fixture's row by the fields set above and changes it in place. The
        // strike time 4 matches the 4 that ends the awaited "O 05-1P4".
        ASSERT_TRUE(pxAccessPoint().Modify(door, [](pxRecord &row) {
            pxSetText(row, pxAccessPointRecord::Index("Strike Point"), "301");
            pxSetText(row, pxAccessPointRecord::Index("Strike Time"), "4");
            return true;
        }));
        pxPointRecord point;
        point.SetText("Name", "Door1");
        point.SetText("Network", "Plant");
        point.SetText("APM", "APM1");
        ASSERT_TRUE(pxPoint().Modify(point, [](pxRecord &row) {
            pxSetText(row, pxPointRecord::Index("Address"), "20");
            pxSetText(row, pxPointRecord::Index("Type"), "Access");
            pxSetText(row, pxPointRecord::Index("Initialized"), "Y");
            pxSetText(row, pxPointRecord::Index("Modified"), "N");
            return true;
        }));
    }
    e2e::PlantPrograms plant({"--network", "--apm", "5:4420", "--trace"});
    // A fatal assertion inside start() would return only from start(); the macro makes it end this
    // test too.
    ASSERT_NO_FATAL_FAILURE(plant.start(
        [&](const std::string &ports) { site.writeIni("[Network]\nServerName=.\n" + ports); },
        "Plant", "Commander"));
    Program &panels = plant.panels, &server = plant.server();

    DDEApplication dde{"StationCommandsTest"};
    ZandrelWindow &w = startLoggedOn("OP1", "pw");
    w.command(CmDoorId);
    CommandAccessPointDialog *door = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<CommandAccessPointDialog *>(top); d && d->isVisible())
            door = d;
    ASSERT_TRUE(door);
    door->Tree()->setCurrentItem(door->Tree()->findItems("[DOOR] Door1", Qt::MatchExactly | Qt::MatchRecursive).first());
    const auto status = [&] { return door->control<QLabel>(PointStatusId)->text().toStdString(); };
    // The dialog must show "Secure" first, so that "Access" further down is a change and not the
    // text it opened with.
    ASSERT_TRUE(waitFor([&] { return status() == "Secure"; }, 5000)) << status();
    QTest::qWait(300); // the advise link is made asynchronously
    // From here on the dialog cannot poll, so a new state has to arrive over the advise link.
    NoTimers noPoll;
    door->installEventFilter(&noPoll);

    QTest::mouseClick(door->control<QPushButton>(PrimaryButtonId), Qt::LeftButton);
    // The trace proves that the grant went through the server to the panel; 05 is the address the
    // simulator was given.
    ASSERT_TRUE(waitFor([&] { return panels.log().find("O 05-1P4") != std::string::npos; }, 20000))
        << server.log() << panels.log();
    // The panel took the pulse; only the server's "ChangeOfState" can tell the dialog so.
    EXPECT_TRUE(waitFor([&] { return status() == "Access"; }, 20000)) << status();
    door->removeEventFilter(&noPoll);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
