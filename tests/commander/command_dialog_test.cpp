// The commander's command dialogs follow the I/O server's "ChangeOfState" alone: the item is
// served by another process (state_change_server), the dialog reads its point's state only
// when a change names that point's exact path.
#include "client/commands/command_door_dialog.h"
#include "client/commands/command_resources.h"
#include "client/commands/command_point_dialogs.h"
#include "common/dde/dde_application.h"
#include "common/dde/dde_stations.h"
#include "common/dde/dde_window_link.h"
#include "tests/client/commands/command_fixture.h"
#include "tests/support/helper_process.h"

#include <QComboBox>
#include <QProcess>
#include <QTreeWidget>

namespace orvessa::test {
namespace {

using namespace client;

// The I/O server's item in a process of its own.
class StateServer {
public:
    // Waits for the server's first line, so a dialog opened after this constructor finds the item
    // on offer.
    StateServer() {
        EXPECT_TRUE(StartHelper(process_, STATE_CHANGE_SERVER));
        EXPECT_TRUE(waitForLine("ready")) << "the server offers its item";
    }
    ~StateServer() { StopHelper(process_); }
    // Returns once the server has confirmed the publishing. That says nothing about the dialog
    // having received the change, so callers wait for that themselves.
    void publish(const std::string &path) {
        say("publish " + path);
        EXPECT_TRUE(waitForLine("published")) << path;
    }
    // "links <advise links> conversations <conversations>"
    std::string count() {
        say("count");
        std::string answer;
        EXPECT_TRUE(waitForLine("links ", &answer));
        return answer;
    }
    // Asks the server anew until the counts match, because links come and go some time after the
    // dialog opens or closes.
    bool waitForCount(const std::string &wanted) {
        return QTest::qWaitFor([&] { return count() == wanted; }, 3000);
    }

private:
    void say(const std::string &line) { SendLine(process_, line); }
    // The test's event loop runs meanwhile: the dialog answers the server from it.
    bool waitForLine(const std::string &start, std::string *line = nullptr) {
        return QTest::qWaitFor(
            [&] {
                // Compares just the beginning of each line and drops those that do not fit, so
                // answers have to be awaited in the order of the requests. Lines after the match
                // stay buffered for the next call.
                while (process_.canReadLine()) {
                    const std::string read = process_.readLine().trimmed().toStdString();
                    if (read.rfind(start, 0) == 0) {
                        if (line)
                            *line = read;
                        return true;
                    }
                }
                return false;
            },
            5000);
    }
    QProcess process_;
};

// Counts the state-change advises that reached the dialog, read or let go.
template <typename Base> class Counted : public Base {
public:
    using Base::Base;
    int advises = 0;

protected:
    // Counts before handing the event on, so a change that the dialog ignores is counted too. A
    // test can thus tell "arrived and ignored" from "not yet arrived".
    bool event(QEvent *e) override {
        if (e->type() == DDETextMessage::eventType())
            ++advises;
        return Base::event(e);
    }
};
using DoorDialog = Counted<CommandAccessPointDialog>;
using InputDialog = Counted<CommandInputPointDialog>;

class CommanderCommandDialog : public CommandDialogTest {
protected:
    CommanderCommandDialog() {
        // The choice of build outlasts the fixture, so the destructor sets MonitoringClient again
        // for whatever runs next.
        UseStationBuild(StationBuild::Commander);
        EXPECT_EQ(dde.InitializeDDE(), 0u);
        addNetwork("Plant");
        addNetwork("Yard");
        addApm("Plant", "APM1");
        addApm("Plant", "Side Gate");
        addApm("Yard", "Gatehouse");
        addDoor("Plant", "APM1", "Door1", 5);
        // A second door on the same APM gives the exact-path test a neighbour to name, and the
        // tree something else to select.
        addDoor("Plant", "APM1", "Front Door", 3);
        addNamedPoint<pxInputPoint, pxInputPointRecord>("Plant", "Side Gate", "Fence", 0, "Open", "Closed");
        addNamedPoint<pxInputPoint, pxInputPointRecord>("Yard", "Gatehouse", "Barrier", 0, "Open", "Closed");
    }
    // Destroys the dialogs while the Commander build is still set, then changes the build back.
    ~CommanderCommandDialog() override {
        door.reset();
        input.reset();
        UseStationBuild(StationBuild::MonitoringClient);
    }

    DoorDialog &openDoor() {
        door = std::make_unique<DoorDialog>(nullptr, link());
        door->create();
        return *door;
    }
    void choose(const std::string &text) {
        const auto found = door->Tree()->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text;
        door->Tree()->setCurrentItem(found.first());
    }
    std::string doorState() { return text(*door, PointStatusId); }

    // Declared before the dialogs, so it is destroyed after them and their links can still be
    // closed through it.
    DDEApplication dde{"CommanderCommandDialog"};
    std::unique_ptr<DoorDialog> door;
    std::unique_ptr<InputDialog> input;
};

TEST_F(CommanderCommandDialog, TheDoorsStateFollowsOnlyAChangeOfItsExactPath) {
    StateServer server;
    openDoor();
    ASSERT_TRUE(server.waitForCount("links 1 conversations 1")) << "the dialog's hot link";
    choose("[DOOR] Door1");
    ASSERT_EQ(doorState(), "Access");

    // From here on the database holds the new state, so any reading of the point, whatever
    // triggered it, would turn the text into "AJAR!".
    setPoint("Plant", "APM1", "Door1", 19);
    // Two full state intervals pass, so a timer that polled the point would have shown itself.
    QTest::qWait(CommandDialog::StateIntervalMs * 2);
    EXPECT_EQ(doorState(), "Access") << "no poll: without a change the state line stays";

    // Near misses of "Plant@APM1@Door1": its APM, its network, a word that is no path, a
    // neighbouring door and a name that is just its beginning. A comparison by prefix would let
    // some of them through.
    const char *ignored[] = {"Plant@APM1", "Plant", "eclmodule", "Plant@APM1@Front Door", "Plant@APM1@Door"};
    for (const char *path : ignored) {
        const int before = door->advises;
        server.publish(path);
        // The unchanged text proves something only once the change has reached the dialog, so its
        // arrival is awaited first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return door->advises > before; }, 3000)) << path << " arrives";
        EXPECT_EQ(doorState(), "Access") << path << " is not the door";
    }
    server.publish("Plant@APM1@Door1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return doorState() == "AJAR!"; }, 3000)) << "the door's own change";
}

TEST_F(CommanderCommandDialog, WithoutTheServerAtOpeningTheStateIsReadAtSelectionOnlyAndNoLinkComesLater) {
    openDoor();
    choose("[DOOR] Door1");
    ASSERT_EQ(doorState(), "Access");
    // Changed after the selection has read "Access", so the text goes stale until something makes
    // the dialog read again.
    setPoint("Plant", "APM1", "Door1", 19);

    StateServer server; // started after the dialog
    QTest::qWait(CommandDialog::StateIntervalMs * 2);
    EXPECT_EQ(server.count(), "links 0 conversations 0") << "an unlinked dialog is not retried";
    server.publish("Plant@APM1@Door1");
    QTest::qWait(300);
    EXPECT_EQ(door->advises, 0);
    EXPECT_EQ(doorState(), "Access");

    // Setting the item that is already current would not count as a new selection, so the test
    // goes by way of the other door.
    choose("[DOOR] Front Door");
    choose("[DOOR] Door1");
    EXPECT_EQ(doorState(), "AJAR!") << "a new selection reads the state";
}

TEST_F(CommanderCommandDialog, CloseLeavesTheServerAndRemembersNetworkAndApmForTheNextOpening) {
    StateServer server;
    input = std::make_unique<InputDialog>(nullptr, link());
    input->create();
    ASSERT_TRUE(server.waitForCount("links 1 conversations 1"));
    auto *networks = input->control<QComboBox>(NetworkListId);
    // Choosing the network refills the APM list, and Yard has a single APM, so Gatehouse is
    // expected without being chosen.
    networks->setCurrentIndex(networks->findText("Yard"));
    EXPECT_EQ(input->control<QComboBox>(ApmListId)->currentText(), "Gatehouse");
    input->closeWindow(ui::IdCancel);
    EXPECT_EQ(ini::profileString("Commander Prefs", "EvCommand Network", ""), "Yard");
    EXPECT_EQ(ini::profileString("Commander Prefs", "EvCommand APM", ""), "Gatehouse");
    // Checked while the dialog object still exists: closing has to end the link, not the
    // destructor.
    EXPECT_TRUE(server.waitForCount("links 0 conversations 0")) << "the server holds no link of a closed dialog";
    input.reset();

    // A new object knows nothing of the earlier choice, so Yard and Gatehouse can only come from
    // the stored preferences.
    input = std::make_unique<InputDialog>(nullptr, link());
    input->create();
    EXPECT_EQ(input->control<QComboBox>(NetworkListId)->currentText(), "Yard");
    EXPECT_EQ(input->control<QComboBox>(ApmListId)->currentText(), "Gatehouse");
    EXPECT_TRUE(server.waitForCount("links 1 conversations 1"));
}

} // namespace
} // namespace orvessa::test
