// The door command dialog against tables written as the I/O server keeps them; every command
// is read off the I/O server's mailslot as the server would take it.
#include "client/commands/command_door_dialog.h"
#include "client/commands/command_resources.h"
#include "common/dde/dde_server.h"
#include "common/dde/dde_system_topic.h"
#include "platform/ini/ini.h"
#include "tests/client/commands/command_fixture.h"

#include <QTreeWidget>

namespace orvessa::test {
namespace {

using namespace client;
using Commands = std::vector<std::string>;

// The door dialog with its timers' ticks held back on request, so a test decides when the
// debounce frees the buttons and whether the state poll may read the tables.
class HeldDoorDialog : public CommandAccessPointDialog {
public:
    using CommandAccessPointDialog::CommandAccessPointDialog;
    // While set, presses after the first stay refused for the same door, however long the test
    // takes.
    bool holdDebounce = false;
    // While set, the periodic reading of the state stops, so a changed status must have come
    // another way.
    bool holdPoll = false;

protected:
    // Qt's timer id is first mapped to the dialog's own id, as the constants compared here are the
    // dialog's. A held tick is dropped, not kept for later: after the release it is the next tick
    // that does the work. Other timers pass through untouched.
    void timerEvent(QTimerEvent *event) override {
        const int id = timers_.idFor(event->timerId());
        if ((id == ActionDebounce::TimerId && holdDebounce) || (id == StateTimerId && holdPoll))
            return;
        CommandAccessPointDialog::timerEvent(event);
    }
};

// Fixture with two networks, of which Plant has two APMs with three doors and Yard has none. The
// helpers work on the dialog member, so a test calls open() before any of them.
class DoorDialog : public CommandDialogTest {
protected:
    // The last argument is the door's state: Door1 starts at 5, shown as "Access", and the other
    // two at 3, shown as "Secure". "Side Gate" and the door names with blanks are there to test
    // that paths survive them.
    DoorDialog() {
        addNetwork("Plant");
        addNetwork("Yard");
        addApm("Plant", "APM1");
        addApm("Plant", "Side Gate");
        addDoor("Plant", "APM1", "Door1", 5);
        addDoor("Plant", "APM1", "Front Door", 3);
        addDoor("Plant", "Side Gate", "Loading Bay", 3);
    }

    // Tests write their extra rows, rights and remembered preferences before this call. The
    // reference returned lets a test set a hold flag in the same statement, before any timer event
    // is handled.
    HeldDoorDialog &open() {
        dialog = std::make_unique<HeldDoorDialog>(nullptr, link());
        dialog->create();
        return *dialog;
    }
    // Finds a node at any depth by its whole text, prefix included, as in "[DOOR] Door1". Gives
    // null when there is none, and the first when several match.
    QTreeWidgetItem *node(const std::string &text) {
        const auto found = dialog->Tree()->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A failed assertion here leaves only this helper; the calling test records the failure and
    // runs on.
    void choose(const std::string &text) {
        QTreeWidgetItem *item = node(text);
        ASSERT_TRUE(item) << text;
        dialog->Tree()->setCurrentItem(item);
    }
    // Lists the direct children's texts in tree order; a null parent stands for the top level.
    std::vector<std::string> nodes(QTreeWidgetItem *parent) {
        std::vector<std::string> texts;
        const int count = parent ? parent->childCount() : dialog->Tree()->topLevelItemCount();
        for (int i = 0; i < count; ++i)
            texts.push_back((parent ? parent->child(i) : dialog->Tree()->topLevelItem(i))->text(0).toStdString());
        return texts;
    }
    void closeDialog(int code) {
        dialog->closeWindow(code);
        dialog.reset();
    }

    std::unique_ptr<HeldDoorDialog> dialog;
};

TEST_F(DoorDialog, GrantAccessSendsTheOperatorsCommandForTheDoorNow) {
    open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Command Door");
    EXPECT_FALSE(enabled(*dialog, PrimaryButtonId)) << "no door chosen yet";
    choose("[DOOR] Door1");
    press(*dialog, PrimaryButtonId);
    // The path joins network, APM and door with "@", taken from the chosen node and the network
    // selected above the tree.
    EXPECT_EQ(takeSent(1), Commands{"[grant(Plant@APM1@Door1`1`<now>`0`0`OP1`)]"});
}

// Each door in its state: what the status line says, what the toggle offers and sends.
TEST_F(DoorDialog, TheToggleOffersAndSendsWhatTheDoorsStateCallsFor) {
    struct Row {
        int state;
        const char *status, *caption, *verb;
    };
    // The toggle is not a plain opposite of "Access": a door in an unknown state is offered
    // Se&cure as well. State 7 therefore sends "secure", while 19, a door ajar, sends "access".
    const Row rows[] = {{3, "Secure", "&Access", "access"},          {11, "Secure", "&Access", "access"},
                        {4, "ALARM!", "&Access", "access"},          {5, "Access", "Se&cure", "secure"},
                        {10, "Access", "Se&cure", "secure"},         {6, "Granting Access", "&Access", "access"},
                        {19, "AJAR!", "&Access", "access"},          {0, "Unknown", "Se&cure", "secure"},
                        {7, "Unknown", "Se&cure", "secure"},         {12, "Unknown", "Se&cure", "secure"}};
    // Each state gets a door of its own, such as D19 for state 19, so every press in the loop
    // below falls on a newly chosen door and isn't held up by the press before.
    for (const Row &r : rows)
        addDoor("Plant", "APM1", "D" + std::to_string(r.state), r.state);
    open();
    for (const Row &r : rows) {
        const std::string door = "D" + std::to_string(r.state);
        choose("[DOOR] " + door);
        EXPECT_EQ(text(*dialog, PointStatusId), r.status) << "state " << r.state;
        EXPECT_EQ(text(*dialog, ToggleButtonId), r.caption) << "state " << r.state;
        EXPECT_EQ(text(*dialog, NetworkStatusId), "Direct") << "state " << r.state;
        press(*dialog, ToggleButtonId);
        EXPECT_EQ(takeSent(1, 0), Commands{std::string("[") + r.verb + "(Plant@APM1@" + door + "`1`<now>`0`0`OP1`)]"})
            << "state " << r.state;
    }
    EXPECT_EQ(beeps, 0) << "each newly chosen door may act at once";
}

TEST_F(DoorDialog, TheTreeHoldsTheNetworksApmsWithTheirDoorsAndNamesWithBlanksReadBackWhole) {
    open();
    // Only the selected network's APMs are at the top level, so nothing of Yard appears here.
    EXPECT_EQ(nodes(nullptr), (std::vector<std::string>{"[APM] APM1", "[APM] Side Gate"}));
    EXPECT_EQ(nodes(node("[APM] APM1")), (std::vector<std::string>{"[DOOR] Door1", "[DOOR] Front Door"}));
    EXPECT_EQ(nodes(node("[APM] Side Gate")), (std::vector<std::string>{"[DOOR] Loading Bay"}));

    choose("[DOOR] Loading Bay");
    EXPECT_EQ(dialog->TargetPath(), "Plant@Side Gate@Loading Bay");
    press(*dialog, ShuntButtonId);
    EXPECT_EQ(takeSent(1), Commands{"[disarm(Plant@Side Gate@Loading Bay`1`<now>`0`0`OP1`)]"});

    // Moving from a door to its APM must also clear what the door had shown: the status goes blank
    // and the toggle returns to its default caption.
    choose("[APM] APM1");
    EXPECT_EQ(dialog->TargetPath(), "Plant") << "an APM node clears the door";
    for (int id : {PrimaryButtonId, ToggleButtonId, ReaderLockButtonId, ShuntButtonId, ScheduleButtonId})
        EXPECT_FALSE(enabled(*dialog, id)) << id;
    EXPECT_EQ(text(*dialog, PointStatusId), "");
    EXPECT_EQ(text(*dialog, ToggleButtonId), "Se&cure");

    choose("[DOOR] Front Door");
    auto *networks = dialog->control<ui::ComboBox>(NetworkListId);
    networks->setCurrentIndex(networks->FindExactString("Yard")); // as the operator picks it
    EXPECT_EQ(dialog->Tree()->topLevelItemCount(), 0) << "a network without APMs";
    EXPECT_EQ(dialog->TargetPath(), "Yard");
    EXPECT_FALSE(enabled(*dialog, PrimaryButtonId)) << "another network's tree has no door chosen";
    press(*dialog, PrimaryButtonId);
    EXPECT_EQ(takeSent(0), Commands{}) << "nothing goes to a network's path";
}

TEST_F(DoorDialog, ADoublePressSendsOneCommandAndBeepsOnceUntilTheDebounceTicks) {
    // With the tick held from the start, a slow run can't free the buttons between the two
    // presses.
    open().holdDebounce = true;
    choose("[DOOR] Door1");
    press(*dialog, PrimaryButtonId);
    press(*dialog, PrimaryButtonId);
    EXPECT_EQ(takeSent(1), Commands{"[grant(Plant@APM1@Door1`1`<now>`0`0`OP1`)]"});
    EXPECT_EQ(beeps, 1);

    choose("[DOOR] Front Door");
    press(*dialog, PrimaryButtonId);
    EXPECT_EQ(takeSent(1), Commands{"[grant(Plant@APM1@Front Door`1`<now>`0`0`OP1`)]"})
        << "another door is free at once";
    // The debounce covers the buttons together: the grant just sent for this door makes the toggle
    // refuse too, which is the second beep.
    press(*dialog, ToggleButtonId);
    EXPECT_EQ(beeps, 2);

    dialog->holdDebounce = false;
    // Presses over and over until one is taken. A refused press beeps and raises the count, so an
    // unchanged count means the command went out. The loop ends at that first success, which is
    // why exactly one command is expected afterwards.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int before = beeps;
            press(*dialog, ToggleButtonId);
            return beeps == before; // taken
        },
        ActionDebounce::IntervalMs + 1000));
    EXPECT_EQ(takeSent(1), Commands{"[access(Plant@APM1@Front Door`1`<now>`0`0`OP1`)]"})
        << "the debounce's tick frees the buttons";
}

TEST_F(DoorDialog, TheReaderLockAsksFirstAndANoSendsNothingButSpendsThePress) {
    // The "Y" marks this door's reader as locked, so its button offers to unlock.
    addDoor("Plant", "APM1", "Vault", 3, "Y");
    open().holdDebounce = true;
    ui::BoxRecorder boxes;
    choose("[DOOR] Door1");
    EXPECT_EQ(text(*dialog, ReaderLockButtonId), "&Lock Reader");
    boxes.answers = {ui::AnswerNo};
    press(*dialog, ReaderLockButtonId);
    // This press is refused before the question is asked, so only one box is recorded for the two
    // presses.
    press(*dialog, ReaderLockButtonId);
    EXPECT_EQ(takeSent(0), Commands{});
    EXPECT_EQ(beeps, 1) << "the press after a No is refused";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Locking Reader");
    EXPECT_EQ(boxes.boxes[0].text, "Are you sure you want to Lock the reader and only have Master Cards valid?");

    // The debounce is still held; choosing another door is what lets the next press through.
    choose("[DOOR] Vault");
    EXPECT_EQ(text(*dialog, ReaderLockButtonId), "&Unlock Reader");
    boxes.answers = {ui::AnswerYes};
    press(*dialog, ReaderLockButtonId);
    EXPECT_EQ(takeSent(1), Commands{"[unlock(Plant@APM1@Vault`1`<now>`0`0`OP1`)]"});
    EXPECT_EQ(boxes.boxes.back().caption, "Unlocking Reader");
    EXPECT_EQ(boxes.boxes.back().text, "Are you sure you want to let all valid cards in?");
}

TEST_F(DoorDialog, ANetworkNotExactlyInUseShowsDisconnectedAndAShuntedDoorOffersToCancel) {
    open();
    choose("[DOOR] Door1");
    // In this call the "Y" makes the door shunted. The door is already chosen, so UpdateState() is
    // called to read the changed row without waiting for the poll.
    setPoint("Plant", "APM1", "Door1", 5, "Y");
    dialog->UpdateState();
    EXPECT_EQ(text(*dialog, ShuntButtonId), "Canc&el Shunt");
    press(*dialog, ShuntButtonId);
    EXPECT_EQ(takeSent(1), Commands{"[arm(Plant@APM1@Door1`1`<now>`0`0`OP1`)]"});

    pxNetworkRecord row;
    row.SetText("Name", "Plant");
    ASSERT_TRUE(pxNetwork().Modify(row, [](pxRecord &r) {
        // A lower-case "y" does not count as in use: the comparison is case-sensitive.
        static_cast<pxNetworkRecord &>(r).SetText("In Use", "y");
        return true;
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(*dialog, NetworkStatusId) == "Disconnected"; }, 2500))
        << "the poll reads it within a second";
    // The door's row still says 5, but on a disconnected network its state isn't shown. The status
    // proves this; the caption would be Se&cure for state 5 as well.
    EXPECT_EQ(text(*dialog, PointStatusId), "Unknown");
    EXPECT_EQ(text(*dialog, ToggleButtonId), "Se&cure");
}

TEST_F(DoorDialog, EscapeAndDoneBothRememberTheNetworkAndApmAndTheNetworkIsFoundByItsBeginning) {
    const auto remembered = [](const char *key) { return ini::profileString("Commander Prefs", key, "<none>"); };
    open();
    choose("[DOOR] Loading Bay");
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(remembered("EvCommand Network"), "Plant");
    EXPECT_EQ(remembered("EvCommand APM"), "Side Gate");
    dialog.reset();

    // "ya" must find "Yard", so the match is on the beginning of the name and ignores case.
    ini::writeProfileString("Commander Prefs", "EvCommand Network", "ya");
    open();
    EXPECT_EQ(dialog->control<ui::ComboBox>(NetworkListId)->GetSelString().toStdString(), "Yard");
    press(*dialog, DoneButtonId);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(remembered("EvCommand Network"), "Yard");
    // The empty APM replaces the "Side Gate" remembered by the first closing.
    EXPECT_EQ(remembered("EvCommand APM"), "") << "no door was chosen";
    dialog.reset();

    ini::writeProfileString("Commander Prefs", "EvCommand Network", "Nowhere");
    open();
    EXPECT_EQ(dialog->control<ui::ComboBox>(NetworkListId)->GetSelString().toStdString(), "Plant")
        << "no match: the first network";
}

TEST_F(DoorDialog, WithoutTheActionRightTheStatesShowButNoButtonWorks) {
    // Set before the dialog opens. This mask lets the states be seen but lacks the right to act.
    mask = 0x4;
    open();
    choose("[DOOR] Door1");
    EXPECT_EQ(text(*dialog, PointStatusId), "Access");
    for (int id : {PrimaryButtonId, ToggleButtonId, ReaderLockButtonId, ShuntButtonId, ScheduleButtonId})
        EXPECT_FALSE(enabled(*dialog, id)) << id;
    EXPECT_TRUE(enabled(*dialog, DoneButtonId));
    EXPECT_EQ(ui::windowProperty(dialog.get(), CommandHelpProperty), CommandHelpContext);
    press(*dialog, DoneButtonId);
    // Done hides the dialog without destroying it, so the property can still be read from the
    // window.
    EXPECT_EQ(ui::windowProperty(dialog.get(), CommandHelpProperty), 0u) << "the help context goes with it";
}

// The I/O server's "ChangeOfState" item, as a service of this program.
class StateService : public DDEService {
public:
    // The topics and the item are in place before Register() makes the service known, so a client
    // that connects finds them.
    StateService() : DDEService("IOServer") {
        new TSystemTopic(this);
        event = new DDETopic(this, "Event");
        new DDEItem(event, "ChangeOfState");
        Register();
    }
    // Kept so that the test can set the item and thereby announce a change to the linked dialog.
    DDETopic *event;
};

TEST_F(DoorDialog, AChangeOfStateForTheDoorIsShownAtOnceAndAnotherPathIsOnlyLetGo) {
    DDEApplication app{"DoorDialogTest"};
    ASSERT_EQ(app.InitializeDDE(), 0u);
    // The service is there before the dialog opens, so that the dialog's link finds a server to
    // connect to.
    auto *service = new StateService;
    open().holdPoll = true; // only the advise can make it read the state
    QTest::qWait(200); // the advise link is made asynchronously
    choose("[DOOR] Door1");
    EXPECT_EQ(text(*dialog, PointStatusId), "Access");

    // The table is changed before anything is announced, because the announcement carries only a
    // path and the state itself is read from the row.
    setPoint("Plant", "APM1", "Door1", 19);
    // Door1's row already says 19, so a dialog that read again on any announcement would show
    // "AJAR!" here. A status still at "Access" shows that the path was compared.
    service->event->SetItem("ChangeOfState", "Plant@APM1@Front Door");
    QTest::qWait(300);
    EXPECT_EQ(text(*dialog, PointStatusId), "Access") << "another door's change";
    service->event->SetItem("ChangeOfState", "Plant@APM1@Door1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(*dialog, PointStatusId) == "AJAR!"; }, 2000));
    // Taken down in reverse: the dialog with its link first, then the service, and the DDE
    // application last, at the end of the scope.
    dialog.reset();
    delete service;
}

} // namespace
} // namespace orvessa::test
