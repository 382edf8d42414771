// The network window over a running network: its caption and APM list follow the network,
// the per-APM menu follows the operator's privilege and the APM's model and asks before it
// acts, the view menu switches the list's look and order, and the window closes only once
// the network has shut down.
#include "ioserver/panels/apm_factory.h"
#include "ioserver/windows/network_window.h"
#include "tests/ioserver/networks/network_fixture.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTreeView>

namespace orvessa::test {
namespace {

// Every command any CommandedApm was given, as "name: command".
std::vector<std::string> &commandLog() {
    // Shared by all APMs and kept for the whole run, so a command given to an APM that has since
    // been destroyed can still be read here. A test that relies on it must clear it first.
    static std::vector<std::string> log;
    return log;
}

// An APM that notes the operator commands it is given.
class CommandedApm : public IOApm {
public:
    using IOApm::IOApm;
    // The overrides do not call the base class, so a command leaves a note and does none of the
    // real work.
    void ReloadCards() override { note("cards"); }
    void ReloadTimeSchedules() override { note("schedules"); }
    void ReloadHolidays() override { note("holidays"); }
    void Reinitialize() override { note("initialize"); }
    void ColdRestart() override { note("cold"); }
    void WarmRestart() override { note("warm"); }
    // This APM's own calls, without its name. The list goes with the APM, so tests that destroy
    // one read commandLog() instead.
    std::vector<std::string> calls;

private:
    void note(const char *call) {
        calls.push_back(call);
        commandLog().push_back(name() + ": " + call);
    }
};

// A started network "North" with its window on screen. The constructor lays down the rows and
// simulated panels first, then makes and starts the network, and opens the window last, because
// the window needs a living network.
struct WindowRig {
    // withYard: a third APM, "Yard", of the real 4420e class.
    explicit WindowRig(bool withYard = false) {
        // Registered before the network is made, so that Lobby (4420) and Gate (4420p) come out as
        // CommandedApm. The 4420e is left alone, which is why Yard keeps its real behaviour.
        for (ApmClass type : {ApmClass::Apm4420, ApmClass::Apm4420p})
            RegisterApmClass(type, [](IONetwork &network, const std::string &name) {
                return std::make_unique<CommandedApm>(network, name, false);
            });
        rig.addNetwork({});
        rig.addApm({.name = "Lobby", .address = 5});
        rig.addApm({.name = "Gate", .address = 9, .dualDoor = true, .type = "4420p"});
        rig.panels->addPanel(5);
        rig.panels->addPanel(9, true);
        if (withYard) {
            rig.addApm({.name = "Yard", .address = 12, .type = "4420e"});
            rig.panels->addPanel(12);
        }
        rig.makeNetwork();
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which GoogleTest
        // does not allow in a constructor.
        EXPECT_TRUE(rig.startUp());
        window = std::make_unique<NetworkWindow>(*rig.net);
        window->resize(500, 300);
        window->show();
        // Clicks and menus are aimed at points taken from the view's layout, so the window has to
        // be on screen at its size first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window goes first, while the network it was built on still exists. The class
    // registrations outlive the rig, so they are withdrawn here and later tests do not get
    // CommandedApm.
    ~WindowRig() {
        window.reset();
        RegisterApmClass(ApmClass::Apm4420, nullptr);
        RegisterApmClass(ApmClass::Apm4420p, nullptr);
    }
    // The name must belong to an APM of the network, since the result is dereferenced. The cast
    // throws for one that is not a CommandedApm, such as Yard.
    CommandedApm &apm(const std::string &name) { return dynamic_cast<CommandedApm &>(*rig.net->FindApm(name)); }
    // A point in the coordinates of the current view's viewport. It holds only until the order or
    // the look changes, so take it anew after either.
    QPoint pointOf(int row) const {
        return window->currentView()->visualRect(window->model()->index(row, 0)).center();
    }
    // The row the APM of that name is shown in.
    int rowOf(const std::string &name) const {
        for (int row = 0; row < window->model()->rowCount(); ++row)
            if (window->model()->index(row, 0).data().toString().toStdString() == name)
                return row;
        // No row shows the name. Callers compare the result with a row number or check it before
        // use.
        return -1;
    }
    // Gone from table "apm" and destroyed, as a tick that finds its row deleted does.
    void removeApm(const std::string &name) {
        pxAPMRecord row;
        EXPECT_TRUE(FindApmRow(name, "North", row)) << name;
        EXPECT_TRUE(pxAPM().Delete(row)) << name;
        // Called directly instead of waiting for a tick, so the APM is gone when this returns,
        // even from inside the hook of an open question.
        rig.net->RemoveDeletedApms();
    }
    // Finds an item by the command number kept in its data, not by its text. The nullptr for an
    // absent command also lets a test tell the view menu from the APM menu.
    static QAction *action(QMenu &menu, int id) {
        for (QAction *a : menu.actions())
            if (a->data().toInt() == id)
                return a;
        return nullptr;
    }

    NetworkRig rig;
    std::unique_ptr<NetworkWindow> window;
};

TEST(NetworkWindowView, TheCaptionAndTheApmListFollowTheNetwork) {
    WindowRig w;
    // Watches the model through every change this test makes, and ends the run at the first breach
    // of Qt's model rules.
    QAbstractItemModelTester tester(w.window->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(w.window->windowTitle(), "North");
    ASSERT_EQ(w.window->model()->rowCount(), 2);
    EXPECT_EQ(w.window->currentView(), w.window->detailView()) << "a detailed list unless set otherwise";
    const int lobby = w.rowOf("Lobby");
    ASSERT_GE(lobby, 0);
    // Reads the model anew at each call, so the same cell can be compared before and after a
    // command.
    const auto cell = [&](int row, int column) { return w.window->model()->index(row, column).data().toString(); };
    EXPECT_EQ(cell(lobby, 1), "5");
    EXPECT_EQ(cell(lobby, 2), "Running");
    EXPECT_EQ(cell(lobby, 3), "4420");
    EXPECT_EQ(cell(lobby, 4), "Y");
    EXPECT_FALSE(w.window->model()->index(lobby, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(w.window->model()->headerData(6, Qt::Horizontal).toString(), "HOM's");

    // The target is written network@APM. The command changes two cells of the row: the state goes
    // from "Running" to "OFFLINE" and column 4 from "Y" to "N".
    EXPECT_TRUE(w.rig.net->DispatchCommand("North@Lobby", NMessage(IOApm::CMD_DISABLE, "", 0, 0, 0)));
    EXPECT_EQ(cell(lobby, 2), "OFFLINE");
    EXPECT_EQ(cell(lobby, 4), "N");
    ASSERT_TRUE(w.rig.net->Disconnect("North", 0, ""));
    // The caption has to be caught while the shutdown is under way. Once that ends, the list is
    // empty and the caption falls back to the port's name.
    ASSERT_TRUE(w.rig.runUntil([&] { return w.window->windowTitle() == "North - BUFFERING"; }));
    ASSERT_TRUE(w.rig.runUntil([&] { return !w.rig.net->isStopping(); }));
    EXPECT_EQ(w.window->model()->rowCount(), 0);
    EXPECT_EQ(w.window->windowTitle(), "COM3");
}

TEST(NetworkWindowView, TheApmMenuNeedsThePrivilegeFitsTheModelAndAsksFirst) {
    WindowRig w;
    const int lobby = w.rowOf("Lobby"), gate = w.rowOf("Gate");
    {
        auto menu = w.window->MenuAt(w.pointOf(lobby));
        ASSERT_EQ(menu->actions().size(), 8);
        for (QAction *a : menu->actions())
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString() << ": no privilege";
    }
    // The operator gets the privilege only now, and both menus below are asked for afresh, since
    // the first one was made without it.
    w.rig.services.privilegeMask = IONetwork::kApmCommandPrivilege;
    auto lobbyMenu = w.window->MenuAt(w.pointOf(lobby));
    // On a 4420 the privilege alone is not enough: reloading cards and both restarts stay gray
    // while initializing is allowed. On the 4420p every item is enabled.
    EXPECT_FALSE(WindowRig::action(*lobbyMenu, IONetwork::CM_RELOAD_CARDS)->isEnabled()) << "4420";
    EXPECT_FALSE(WindowRig::action(*lobbyMenu, IONetwork::CM_COLD_RESTART)->isEnabled());
    EXPECT_FALSE(WindowRig::action(*lobbyMenu, IONetwork::CM_WARM_RESTART)->isEnabled());
    EXPECT_TRUE(WindowRig::action(*lobbyMenu, IONetwork::CM_INITIALIZE_APM)->isEnabled());
    auto gateMenu = w.window->MenuAt(w.pointOf(gate));
    for (QAction *a : gateMenu->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString() << ": 4420p";

    CommandedApm &apm = w.apm("Gate");
    // One answer is laid in for each box expected, and it has to be there before the trigger,
    // which asks at once.
    w.rig.boxes.answers = {ui::AnswerNo};
    WindowRig::action(*gateMenu, IONetwork::CM_INITIALIZE_APM)->trigger();
    EXPECT_TRUE(apm.calls.empty()) << "answered No";
    ASSERT_EQ(w.rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(w.rig.boxes.boxes[0].text, "Are you sure?");
    EXPECT_EQ(w.rig.boxes.boxes[0].caption, "WARNING");
    EXPECT_EQ(w.rig.boxes.boxes[0].style & ui::BoxButtonsMask, ui::BoxYesNo);
    // Three answers for four commands, because reloading holidays does not ask. With the box
    // answered No before, that makes the four boxes counted below.
    w.rig.boxes.answers = {ui::AnswerYes, ui::AnswerYes, ui::AnswerYes};
    WindowRig::action(*gateMenu, IONetwork::CM_INITIALIZE_APM)->trigger();
    WindowRig::action(*gateMenu, IONetwork::CM_RELOAD_HOLIDAYS)->trigger();
    WindowRig::action(*gateMenu, IONetwork::CM_RELOAD_ALL)->trigger();
    WindowRig::action(*gateMenu, IONetwork::CM_COLD_RESTART)->trigger();
    // The second "holidays" comes from Reload All, which runs holidays, schedules and cards in
    // that order. The initialize that was answered No has left no entry.
    EXPECT_EQ(apm.calls,
              (std::vector<std::string>{"initialize", "holidays", "holidays", "schedules", "cards", "cold"}));
    EXPECT_EQ(w.rig.boxes.boxes.size(), 4u) << "holidays are reloaded without asking";
    EXPECT_TRUE(w.apm("Lobby").calls.empty());

    // The events go to the viewport, not to the view, because pointOf gives viewport coordinates.
    QWidget *viewport = w.window->currentView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, w.pointOf(lobby));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, w.pointOf(lobby));
    EXPECT_EQ(w.rig.services.stateDialogs, 1) << "a double click opens the properties";
}

TEST(NetworkWindowView, TheViewMenuSwitchesTheLookAndTheOrder) {
    WindowRig w;
    // Five pixels above the lower edge. Two rows do not reach that far down in a window 300 high,
    // so the point hits no APM and brings the view menu.
    const QPoint beside(5, w.window->currentView()->viewport()->height() - 5);
    auto menu = w.window->MenuAt(beside);
    ASSERT_NE(WindowRig::action(*menu, IONetwork::CM_DETAIL), nullptr) << "the view menu beside the APMs";
    EXPECT_TRUE(WindowRig::action(*menu, IONetwork::CM_DETAIL)->isChecked());
    EXPECT_TRUE(WindowRig::action(*menu, IONetwork::CM_SORT_BY_NUMBER)->isChecked());
    // Order by number goes by address: Lobby has 5 and Gate 9.
    EXPECT_EQ(w.rowOf("Lobby"), 0);

    WindowRig::action(*menu, IONetwork::CM_SORT_BY_NAME)->trigger();
    EXPECT_EQ(w.rowOf("Gate"), 0);
    // The APM itself holds its row too, and that has to move along with the model's.
    EXPECT_EQ(w.rig.net->FindApm("Gate")->listRow(), 0);
    // Emits the header's own signal in place of a mouse click on column 1.
    w.window->detailView()->header()->sectionClicked(1);
    EXPECT_EQ(w.rowOf("Lobby"), 0) << "a header click turns the order round";

    // The menu is a temporary that lives to the end of the statement, long enough for trigger to
    // run. Each step asks for a new one.
    WindowRig::action(*w.window->MenuAt(beside), IONetwork::CM_LIST)->trigger();
    EXPECT_EQ(w.rig.net->listType(), 2);
    EXPECT_EQ(w.window->currentView(), w.window->iconView());
    EXPECT_EQ(w.window->iconView()->viewMode(), QListView::ListMode);
    // The icon view places its items differently from the detailed list, so the point is now far
    // to the right and low, away from both APMs.
    WindowRig::action(*w.window->MenuAt(QPoint(400, 250)), IONetwork::CM_LARGE_ICONS)->trigger();
    EXPECT_EQ(w.window->iconView()->viewMode(), QListView::IconMode);
    WindowRig::action(*w.window->MenuAt(QPoint(400, 250)), IONetwork::CM_AUTO_ARRANGE)->trigger();
    EXPECT_TRUE(WindowRig::action(*w.window->MenuAt(QPoint(400, 250)), IONetwork::CM_AUTO_ARRANGE)->isChecked());
    EXPECT_EQ(w.window->iconView()->resizeMode(), QListView::Adjust);
}

// Mended: the tick may destroy the APM while a question waits for the operator; Yes then finds
// it gone and does nothing, where it acted on the freed APM.
TEST(NetworkWindowView, AnApmDestroyedWhileItsQuestionIsOpenIsLeftAlone) {
    // Reload Holidays is left out, since a CommandedApm is not asked about it. Each command gets a
    // new rig, as the one before has lost its Gate.
    for (const int command : {IONetwork::CM_RELOAD_CARDS, IONetwork::CM_RELOAD_TIME_SCHEDULES, IONetwork::CM_RELOAD_ALL,
                              IONetwork::CM_INITIALIZE_APM, IONetwork::CM_COLD_RESTART, IONetwork::CM_WARM_RESTART}) {
        WindowRig w;
        w.rig.services.privilegeMask = IONetwork::kApmCommandPrivilege;
        // The log outlasts the rigs, so entries from an earlier round would spoil the comparison
        // at the end.
        commandLog().clear();
        auto menu = w.window->MenuAt(w.pointOf(w.rowOf("Gate")));
        int asked = 0;
        // Takes the place of the current hook, which is kept to be put back. The lambda refers to
        // locals of this round and must not stay installed after them.
        ui::BoxHook before = ui::setMessageBoxHook([&](const ui::BoxRequest &) {
            // The APM is removed during the first question only, and the hook still answers Yes. A
            // second question would show up in the count checked below.
            if (++asked == 1)
                w.removeApm("Gate");
            return ui::AnswerYes;
        });
        WindowRig::action(*menu, command)->trigger();
        ui::setMessageBoxHook(std::move(before));
        EXPECT_EQ(asked, 1) << command;
        EXPECT_EQ(w.rig.net->FindApm("Gate"), nullptr) << command;
        // Read from the shared log, because the APM's own list of calls was destroyed with it.
        EXPECT_EQ(commandLog(), std::vector<std::string>{}) << command;
    }
}

// The same for the 4420e's own question about global holidays, asked inside Reload All and
// Reload Holidays: an APM destroyed meanwhile sends no holiday line.
TEST(NetworkWindowView, AnApmDestroyedWhileItAsksAboutHolidaysSendsNothing) {
    for (const int command : {IONetwork::CM_RELOAD_HOLIDAYS, IONetwork::CM_RELOAD_ALL}) {
        WindowRig w(true);
        w.rig.services.privilegeMask = IONetwork::kApmCommandPrivilege;
        auto menu = w.window->MenuAt(w.pointOf(w.rowOf("Yard")));
        // Start-up has already sent commands to the panels, so only those from this position on
        // are looked at.
        const std::size_t before = w.rig.commands().size();
        std::vector<std::string> questions;
        ui::BoxHook previous = ui::setMessageBoxHook([&](const ui::BoxRequest &box) {
            questions.push_back(box.text);
            // Tied to the text and not to a count: Reload All may ask its general question first,
            // and the APM has to survive that one.
            if (box.text == "Would you like to load Holidays Globally?")
                w.removeApm("Yard");
            return ui::AnswerYes;
        });
        WindowRig::action(*menu, command)->trigger();
        ui::setMessageBoxHook(std::move(previous));
        ASSERT_FALSE(questions.empty()) << command;
        EXPECT_EQ(questions.back(), "Would you like to load Holidays Globally?") << command;
        EXPECT_EQ(w.rig.net->FindApm("Yard"), nullptr) << command;
        // The condition never holds, so the network runs on to the limit given. A holiday line
        // sent late would otherwise be missed.
        w.rig.runUntil([] { return false; }, 4);
        const auto all = w.rig.commands();
        for (std::size_t i = before; i < all.size(); ++i)
            EXPECT_FALSE(all[i].starts_with("H ")) << command << ": " << all[i];
    }
}

TEST(NetworkWindowView, TheWindowClosesOnlyOnceTheNetworkHasShutDown) {
    WindowRig w;
    // The first close is refused but sets the shutdown going. The second, once the network has
    // stopped, is accepted.
    EXPECT_FALSE(w.window->close());
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_TRUE(w.rig.net->isStopping());
    ASSERT_TRUE(w.rig.runUntil([&] { return !w.rig.net->isStopping(); }));
    EXPECT_TRUE(w.window->close());
}

} // namespace
} // namespace orvessa::test
