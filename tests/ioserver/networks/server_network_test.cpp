// The server's window with a real network against the simulated panels on a pseudo-terminal:
// the port's setting connects its network at start, and a close waits, asking again every
// fourth tick, until the network has shut down.
#include "ioserver/windows/apm_state_dialog.h"
#include "ioserver/commands/command_queue.h"
#include "ioserver/networks/network.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/app/messages.h"
#include "tests/ioserver/lines/port_fixture.h"
#include "tests/ioserver/app/server_fixture.h"
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"

namespace orvessa::test {
namespace {

// The panels of network "Plant" on COM1, one APM at address 5.
struct PlantPanels {
    PlantPanels() {
        auto model = std::make_unique<panelsim::NetworkPanels>();
        panels = model.get();
        panels->addPanel(5);
        auto pty = std::make_unique<panelsim::PtyFarEnd>();
        ports = "[Ports]\nCOM1=" + pty->devicePath() + "\n";
        far = std::move(pty);
        sim = std::make_unique<panelsim::PanelSimulator>(*far, std::move(model), 11);
    }
    panelsim::NetworkPanels *panels = nullptr;
    std::string ports;
    std::unique_ptr<panelsim::FarEnd> far;
    std::unique_ptr<panelsim::PanelSimulator> sim;
};

class ServerWithPlant : public ::testing::Test {
protected:
    ServerWithPlant() : rig("COM1=Plant", plant.ports) {
        ServerRig::addComPort("COM1", "Serial");
        ServerRig::addNetwork("Plant", "COM1", "N", "<Always>");
        pxAPMRecord apm;
        apm.SetText("Name", "Gate");
        apm.SetText("Network", "Plant");
        apm.SetText("Address", "5");
        apm.SetText("Type", "4420");
        apm.SetText("Dual Door", "N");
        apm.SetText("Anti Passback", "N");
        apm.SetText("Enabled", "Y");
        apm.SetText("Reserved", "N");
        apm.SetText("Initialized", "Y");
        apm.SetText("Modified", "N");
        EXPECT_TRUE(pxAPM().Insert(apm));
    }
    // One tick of the clock, then the line and the simulator get their turn.
    void step() {
        ticks.advance(IOServerWindow::kTickMs);
        rig.tick();
        panelsim::PumpFor(2);
    }
    bool stepUntil(const std::function<bool()> &done, int maxTicks = 400) {
        for (int i = 0; i < maxTicks && !done(); ++i)
            step();
        return done();
    }

    PlantPanels plant;
    ServerRig rig;
    ManualTicks ticks;
};

TEST_F(ServerWithPlant, ThePortsSettingConnectsItsNetworkAtStart) {
    IOServerWindow &w = rig.start();
    PortWindow *port = w.FindPortWindow("COM1");
    ASSERT_NE(port, nullptr);
    IONetwork *net = port->network();
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->networkName(), "Plant") << "selected by [IOServer] COM1=Plant";
    ASSERT_TRUE(stepUntil([&] { return net->isRunning() && !net->isStarting(); }));
    EXPECT_EQ(ServerRig::networkInUse("Plant"), "Y");
    EXPECT_NE(net->ApmAt(5), nullptr) << "its APM made";
    EXPECT_GT(plant.panels->checksSeen() + static_cast<int>(plant.panels->commands().size()), 0)
        << "the panels heard from the server";
    EXPECT_EQ(port->windowTitle().toStdString(), net->caption()) << "the port window carries the caption";
}

TEST_F(ServerWithPlant, ACloseWaitsForTheNetworkAndIsAskedAgainEveryFourthTick) {
    IOServerWindow &w = rig.start();
    // Only the test's steps tick: the window's own clock would add ticks on a slow machine.
    w.killTimer(IOServerWindow::kTimerId);
    IONetwork *net = w.FindPortWindow("COM1")->network();
    ASSERT_TRUE(stepUntil([&] { return net->isRunning() && !net->isStarting(); }));
    while (w.TickCounter() != 0)
        step();

    int closesRun = 0;
    struct CloseCounter : QObject {
        int *count;
        explicit CloseCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == ServerMessage::eventType() &&
                static_cast<ServerMessage *>(event)->number() == WM_CLOSE_MESSAGE)
                ++*count;
            return false;
        }
    } counter(&closesRun);
    w.installEventFilter(&counter);

    w.PostMessage(WM_CLOSE_MESSAGE); // as the commander station posts it
    QCoreApplication::processEvents();
    EXPECT_EQ(closesRun, 1);
    EXPECT_TRUE(w.QuitFlag());
    EXPECT_TRUE(w.isVisible()) << "the running network refused";
    EXPECT_TRUE(net->isStopping()) << "and began its shut-down";
    EXPECT_FALSE(net->SelectNetwork("Plant", 0, "")) << "nothing is selected while the server closes";

    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(closesRun, 1) << "nothing on the first three ticks";
    step();
    EXPECT_EQ(closesRun, 2) << "asked again on the fourth";
    ASSERT_TRUE(stepUntil([&] { return !w.isVisible(); })) << "closed once the network was down";
    EXPECT_GE(closesRun, 2);
    EXPECT_EQ(ServerRig::networkInUse("Plant"), "N");
    w.removeEventFilter(&counter);
}

// The APM menu's "Properties" opens the state dialog for the operator, and the server's clock,
// its port and its queue go on while it is open; the APM's destruction closes it.
TEST_F(ServerWithPlant, AStateDialogOpenFromTheApmMenuStopsNothing) {
    IOServerWindow &w = rig.start();
    IONetwork *net = w.FindPortWindow("COM1")->network();
    ASSERT_TRUE(stepUntil([&] { return net->isRunning() && !net->isStarting() && net->ApmAt(5); }));
    w.SetOperator(std::string("8"));
    net->apmList().Select(net->ApmAt(5)->listRow());
    QPointer<ui::Dialog> open;
    ui::queueDialogDriver([&](ui::Dialog &d) { open = &d; }); // the operator looks at it, and waits
    net->RunCommand(IONetwork::CM_PROPERTIES);
    ASSERT_TRUE(open && open->isRunning()) << "the menu command returned with the dialog open";
    EXPECT_EQ(open->resourceId(), ApmStateDialog::kResourceId);
    EXPECT_TRUE(open->isModal()) << "modal for the operator";

    const int checks = plant.panels->checksSeen();
    const std::size_t commands = plant.panels->commands().size();
    ASSERT_TRUE(stepUntil([&] {
        return plant.panels->checksSeen() > checks || plant.panels->commands().size() > commands;
    })) << "the network goes on talking to its panels";
    const std::size_t queued = w.Queue().Size();
    EXPECT_TRUE(open->isRunning());

    // "destroyapm" after the APM's row went.
    pxAPMRecord row;
    row.SetText("Name", "Gate");
    row.SetText("Network", "Plant");
    ASSERT_TRUE(pxAPM().Delete(row));
    EXPECT_TRUE(net->DispatchCommand("Plant", NMessage(IONetwork::CMD_DESTROYAPM, "Plant", 0, 0, 0)));
    ASSERT_EQ(net->ApmAt(5), nullptr);
    EXPECT_FALSE(open && open->isRunning()) << "the dialog of the destroyed APM closes";
    step();
    EXPECT_EQ(w.Queue().Size(), queued);
}

} // namespace
} // namespace orvessa::test
