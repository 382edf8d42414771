// The network window over a running network: its caption and APM list follow the network,
// the per-APM menu follows the operator's privilege and the APM's model and asks before it
// acts, the view menu switches the list's look and order, and the window closes only once
// the network has shut down.
#include "ioserver/apm_factory.h"
#include "ioserver/network_window.h"
#include "network_fixture.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTreeView>

namespace orvessa::test {
namespace {

// An APM that notes the operator commands it is given.
class CommandedApm : public IOApm {
public:
    using IOApm::IOApm;
    // The overrides only add a word and don't call the base class, so no command reaches the
    // simulated panel. One shared list keeps the order of the calls, which the reload-all check
    // depends on.
    void ReloadCards() override { calls.push_back("cards"); }
    void ReloadTimeSchedules() override { calls.push_back("schedules"); }
    void ReloadHolidays() override { calls.push_back("holidays"); }
    void Reinitialize() override { calls.push_back("initialize"); }
    void ColdRestart() override { calls.push_back("cold"); }
    void WarmRestart() override { calls.push_back("warm"); }
    std::vector<std::string> calls;
};

// A started network with two APMs of different models and a visible window on it. Lobby is a 4420
// at address 5 and Gate a 4420p at address 9, so sorting by number and by name give opposite
// orders.
struct WindowRig {
    WindowRig() {
        // The classes are registered before makeNetwork, so that the network's APMs are built as
        // CommandedApm. Registered later, they would come too late for the cast in apm().
        for (ApmClass type : {ApmClass::Apm4420, ApmClass::Apm4420p})
            RegisterApmClass(type, [](IONetwork &network, const std::string &name) {
                return std::make_unique<CommandedApm>(network, name, false);
            });
        rig.addNetwork({});
        rig.addApm({.name = "Lobby", .address = 5});
        rig.addApm({.name = "Gate", .address = 9, .dualDoor = true, .type = "4420p"});
        rig.panels->addPanel(5);
        rig.panels->addPanel(9, true);
        rig.makeNetwork();
        EXPECT_TRUE(rig.startUp());
        window = std::make_unique<NetworkWindow>(*rig.net);
        window->resize(500, 300);
        window->show();
        // The pixel positions used by the tests rely on a laid-out view, so the rig waits until
        // the window is really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window refers to the network in the rig and goes first. The registrations outlive the
    // rig, so they are taken back to keep other tests from getting CommandedApm.
    ~WindowRig() {
        window.reset();
        RegisterApmClass(ApmClass::Apm4420, nullptr);
        RegisterApmClass(ApmClass::Apm4420p, nullptr);
    }
    // The name must belong to an APM of the network, as the result of FindApm is used unchecked.
    // The cast throws if the APM was not built by the registered factory.
    CommandedApm &apm(const std::string &name) { return dynamic_cast<CommandedApm &>(*rig.net->FindApm(name)); }
    // The centre of the row's first cell, in the coordinates of the view shown at the moment.
    // After a change of look or order the point has to be asked for again.
    QPoint pointOf(int row) const {
        return window->currentView()->visualRect(window->model()->index(row, 0)).center();
    }
    // The row the APM of that name is shown in.
    int rowOf(const std::string &name) const {
        for (int row = 0; row < window->model()->rowCount(); ++row)
            if (window->model()->index(row, 0).data().toString().toStdString() == name)
                return row;
        return -1;
    }
    // Finds an entry by the command number stored in its data, so the tests don't depend on its
    // wording or place. Gives null if the menu has no such entry, which also tells the two kinds
    // of menu apart.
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
    // The tester stays attached for the whole test and aborts on a broken model rule, so it also
    // watches the row removals during the shutdown at the end.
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

    // Disabling must show in two columns, the state and the Y or N, without the window being
    // reopened.
    EXPECT_TRUE(w.rig.net->DispatchCommand("North@Lobby", NMessage(IOApm::CMD_DISABLE, "", 0, 0, 0)));
    EXPECT_EQ(cell(lobby, 2), "OFFLINE");
    EXPECT_EQ(cell(lobby, 4), "N");
    // Shutting down takes a while: the caption first adds BUFFERING to the network's name, and
    // only when the network has stopped is the list empty and the caption down to the port's name.
    ASSERT_TRUE(w.rig.net->Disconnect("North", 0, ""));
    ASSERT_TRUE(w.rig.runUntil([&] { return w.window->windowTitle() == "North - BUFFERING"; }));
    ASSERT_TRUE(w.rig.runUntil([&] { return !w.rig.net->isStopping(); }));
    EXPECT_EQ(w.window->model()->rowCount(), 0);
    EXPECT_EQ(w.window->windowTitle(), "COM3");
}

TEST(NetworkWindowView, TheApmMenuNeedsThePrivilegeFitsTheModelAndAsksFirst) {
    WindowRig w;
    const int lobby = w.rowOf("Lobby"), gate = w.rowOf("Gate");
    {
        // Without the privilege the menu still appears with its eight entries, all of them greyed.
        // The entries get their state when the menu is made, so the menus used below are fetched
        // after the privilege is set.
        auto menu = w.window->MenuAt(w.pointOf(lobby));
        ASSERT_EQ(menu->actions().size(), 8);
        for (QAction *a : menu->actions())
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString() << ": no privilege";
    }
    w.rig.services.privilegeMask = IONetwork::kApmCommandPrivilege;
    auto lobbyMenu = w.window->MenuAt(w.pointOf(lobby));
    // The privilege alone is not enough: a 4420 can be initialized, but reloading cards and both
    // restarts stay off for it. Gate, a 4420p, has every entry on.
    EXPECT_FALSE(WindowRig::action(*lobbyMenu, IONetwork::CM_RELOAD_CARDS)->isEnabled()) << "4420";
    EXPECT_FALSE(WindowRig::action(*lobbyMenu, IONetwork::CM_COLD_RESTART)->isEnabled());
    EXPECT_FALSE(WindowRig::action(*lobbyMenu, IONetwork::CM_WARM_RESTART)->isEnabled());
    EXPECT_TRUE(WindowRig::action(*lobbyMenu, IONetwork::CM_INITIALIZE_APM)->isEnabled());
    auto gateMenu = w.window->MenuAt(w.pointOf(gate));
    for (QAction *a : gateMenu->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString() << ": 4420p";

    CommandedApm &apm = w.apm("Gate");
    // The answer is laid ready before the trigger, because the box is asked and answered within
    // it. A No must leave the APM untouched.
    w.rig.boxes.answers = {ui::AnswerNo};
    WindowRig::action(*gateMenu, IONetwork::CM_INITIALIZE_APM)->trigger();
    EXPECT_TRUE(apm.calls.empty()) << "answered No";
    ASSERT_EQ(w.rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(w.rig.boxes.boxes[0].text, "Are you sure?");
    EXPECT_EQ(w.rig.boxes.boxes[0].caption, "WARNING");
    EXPECT_EQ(w.rig.boxes.boxes[0].style & ui::BoxButtonsMask, ui::BoxYesNo);
    // Three answers serve four commands, since reloading the holidays asks nothing. With the No
    // from before that makes four boxes. Reload all calls holidays, schedules and cards in that
    // order, so "holidays" stands twice in the list.
    w.rig.boxes.answers = {ui::AnswerYes, ui::AnswerYes, ui::AnswerYes};
    WindowRig::action(*gateMenu, IONetwork::CM_INITIALIZE_APM)->trigger();
    WindowRig::action(*gateMenu, IONetwork::CM_RELOAD_HOLIDAYS)->trigger();
    WindowRig::action(*gateMenu, IONetwork::CM_RELOAD_ALL)->trigger();
    WindowRig::action(*gateMenu, IONetwork::CM_COLD_RESTART)->trigger();
    EXPECT_EQ(apm.calls,
              (std::vector<std::string>{"initialize", "holidays", "holidays", "schedules", "cards", "cold"}));
    EXPECT_EQ(w.rig.boxes.boxes.size(), 4u) << "holidays are reloaded without asking";
    // The command goes to the APM the menu was opened on, and Lobby's earlier menu has no part in
    // it.
    EXPECT_TRUE(w.apm("Lobby").calls.empty());

    QWidget *viewport = w.window->currentView()->viewport();
    // A single click comes first; with one dialog counted after both, the single click has opened
    // none.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, w.pointOf(lobby));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, w.pointOf(lobby));
    EXPECT_EQ(w.rig.services.stateDialogs, 1) << "a double click opens the properties";
}

TEST(NetworkWindowView, TheViewMenuSwitchesTheLookAndTheOrder) {
    WindowRig w;
    // A spot near the lower left corner, below the two rows. Only where no APM lies under the
    // point does MenuAt give the view menu.
    const QPoint beside(5, w.window->currentView()->viewport()->height() - 5);
    auto menu = w.window->MenuAt(beside);
    ASSERT_NE(WindowRig::action(*menu, IONetwork::CM_DETAIL), nullptr) << "the view menu beside the APMs";
    EXPECT_TRUE(WindowRig::action(*menu, IONetwork::CM_DETAIL)->isChecked());
    EXPECT_TRUE(WindowRig::action(*menu, IONetwork::CM_SORT_BY_NUMBER)->isChecked());
    EXPECT_EQ(w.rowOf("Lobby"), 0);

    // By number Lobby (5) stands before Gate (9); by name Gate comes first. The APM's own listRow
    // has to move along with the model's row.
    WindowRig::action(*menu, IONetwork::CM_SORT_BY_NAME)->trigger();
    EXPECT_EQ(w.rowOf("Gate"), 0);
    EXPECT_EQ(w.rig.net->FindApm("Gate")->listRow(), 0);
    // Emits the header's signal directly in place of a mouse click on the address column.
    w.window->detailView()->header()->sectionClicked(1);
    EXPECT_EQ(w.rowOf("Lobby"), 0) << "a header click turns the order round";

    WindowRig::action(*w.window->MenuAt(beside), IONetwork::CM_LIST)->trigger();
    EXPECT_EQ(w.rig.net->listType(), 2);
    EXPECT_EQ(w.window->currentView(), w.window->iconView());
    EXPECT_EQ(w.window->iconView()->viewMode(), QListView::ListMode);
    // The icon view lays its items out differently, so a point towards the lower right is used as
    // the free spot. The menu is made anew each time, which is how the check mark of the last
    // choice is seen.
    WindowRig::action(*w.window->MenuAt(QPoint(400, 250)), IONetwork::CM_LARGE_ICONS)->trigger();
    EXPECT_EQ(w.window->iconView()->viewMode(), QListView::IconMode);
    WindowRig::action(*w.window->MenuAt(QPoint(400, 250)), IONetwork::CM_AUTO_ARRANGE)->trigger();
    EXPECT_TRUE(WindowRig::action(*w.window->MenuAt(QPoint(400, 250)), IONetwork::CM_AUTO_ARRANGE)->isChecked());
    EXPECT_EQ(w.window->iconView()->resizeMode(), QListView::Adjust);
}

// The first close is refused but starts the shutdown, so the window stays visible while the
// network stops. Once isStopping is false again, the same call succeeds.
TEST(NetworkWindowView, TheWindowClosesOnlyOnceTheNetworkHasShutDown) {
    WindowRig w;
    EXPECT_FALSE(w.window->close());
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_TRUE(w.rig.net->isStopping());
    ASSERT_TRUE(w.rig.runUntil([&] { return !w.rig.net->isStopping(); }));
    EXPECT_TRUE(w.window->close());
}

} // namespace
} // namespace orvessa::test
