// Command dispatch against a real network on the simulated panels: a network that is up takes
// its commands, one that is not (or whose port is busy) gets them queued, unknown networks and
// ports have their boxes, a command dated too far ahead waits, a disconnect reaches a link that
// failed, a command that matters connects its network, and a group reaches its members.
#include "ioserver/networks/network.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/app/messages.h"
#include "tests/ioserver/lines/port_fixture.h"
#include "tests/ioserver/windows/recording_window.h"
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"

namespace orvessa::test {
namespace {

// Network "Plant" on COM1: the simulated panels, one APM "Gate" at address 5. "Annex" shares
// COM1; "Yard" is on COM2 and "Dial" (dial-up) on COM3, ports whose devices are missing;
// "Ghost" names COM9, which has no port.
class ServerDispatch : public ::testing::Test {
protected:
    ServerDispatch() {
        auto model = std::make_unique<panelsim::NetworkPanels>();
        // Kept for the tests, which steer the model and read its commands after the simulator has
        // taken it over.
        panels = model.get();
        panels->addPanel(5);
        auto pty = std::make_unique<panelsim::PtyFarEnd>();
        // COM1 leads to the simulator's pseudo terminal. The path is read now because pty is empty
        // after the move.
        const std::string ports = "[Ports]\nCOM1=" + pty->devicePath() + "\nCOM2=/nonexistent/yard\nCOM3=/nonexistent/dial\n";
        far = std::move(pty);
        sim = std::make_unique<panelsim::PanelSimulator>(*far, std::move(model), 11);
        // The first entry has the server bring up Plant on COM1 by itself at the start. The window
        // is not made here, so each test can catch that start from its first moment.
        rig = std::make_unique<ServerRig>("COM1=Plant\nLoop Check=1", ports);
        ServerRig::addComPort("COM1", "Serial");
        ServerRig::addComPort("COM2", "Serial");
        ServerRig::addComPort("COM3", "Modem");
        ServerRig::addNetwork("Plant", "COM1", "N", "<Always>");
        ServerRig::addNetwork("Annex", "COM1");
        ServerRig::addNetwork("Yard", "COM2");
        ServerRig::addNetwork("Ghost", "COM9");
        ServerRig::addNetwork("Dial", "COM3");
        pxNetworkRecord dial;
        dial.SetText("Name", "Dial");
        // Fetched before it is changed, so that the Update writes back the rest of the row as it
        // was.
        EXPECT_TRUE(pxNetwork().Find(dial));
        dial.SetText("Type", "Dialup");
        EXPECT_TRUE(pxNetwork().Update(dial));
        addApm();
        // Each differs in one respect: Door1 is in Lobby with an empty status, Door2 has a status,
        // Door3 is in another group. A command to Lobby may reach only Door1 of these. The first
        // entry spells out its type so that the type of the list can be deduced.
        for (const auto &[group, point, status] : {std::tuple{"Lobby", "Door1", ""}, {"Lobby", "Door2", "D"},
                                                   {"Other", "Door3", ""}})
            addMember(group, "Plant", "Gate", point, status);
        // A member on a second network, so that one group command meets both a network that is up
        // and one that is not.
        addMember("Lobby", "Yard", "Y", "P9", "");
    }

    static void addApm() {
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
    static void addMember(const char *group, const char *network, const char *apm, const char *point,
                          const char *status) {
        pxPointGroupRecord row;
        row.SetText("Name", group);
        row.SetText("Network", network);
        row.SetText("APM", apm);
        row.SetText("Point", point);
        row.SetText("Point Status", status);
        EXPECT_TRUE(pxPointGroup().Insert(row)) << group << " " << point;
    }
    static std::string apmModified() {
        pxAPMRecord row;
        // Read from the table at each call. A missing row gives a text that equals neither "Y" nor
        // "N", so it cannot pass for an answer.
        return FindApmRow("Gate", "Plant", row) ? row.Text("Modified") : "<missing>";
    }

    void step() {
        // Time is moved first and the tick follows; the short pump then lets the port and the
        // simulator exchange their bytes.
        ticks.advance(IOServerWindow::kTickMs);
        rig->tick();
        panelsim::PumpFor(2);
    }
    bool stepUntil(const std::function<bool()> &done, int maxTicks = 600) {
        // Stops as soon as the condition holds. After maxTicks steps it is asked a last time, so a
        // change made by the final tick still counts.
        for (int i = 0; i < maxTicks && !done(); ++i)
            step();
        return done();
    }
    void execute(const std::string &text) {
        // Posted like a command from outside and delivered by the processEvents() call, so its
        // effects can be checked on return.
        w->PostMessage(WM_COMMAND_TEXT, 0, text);
        QCoreApplication::processEvents();
    }
    IONetwork *port(const char *id) const { return w->FindPortWindow(id)->network(); }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto &box : rig->boxes.boxes)
            out.push_back(box.text);
        return out;
    }

    // Declared before the rig, so the tick count outlasts the server that reads it.
    ManualTicks ticks;
    panelsim::NetworkPanels *panels = nullptr;
    // The simulator works on this far end by reference, so it stands before sim and is destroyed
    // after it.
    std::unique_ptr<panelsim::FarEnd> far;
    std::unique_ptr<panelsim::PanelSimulator> sim;
    std::unique_ptr<ServerRig> rig;
    RecordingServerWindow *w = nullptr;
};

TEST_F(ServerDispatch, EachCommandGoesWhereItsNetworkCanTakeIt) {
    w = &startRecording(*rig);
    IONetwork *com1 = port("COM1");
    // The next three commands mean something only while the start is still under way.
    ASSERT_TRUE(com1->isStarting());

    // While COM1 is starting Plant.
    execute("[modified(Plant@Gate`1`0`0`0`OP`)]");
    execute("[disconnect(Plant`0`0`0`0`OP`)]");
    // Annex is a network of its own but shares COM1, which Plant holds at this moment.
    execute("[open(Annex@A@P`1`0`0`0`OP`)]");
    EXPECT_EQ(w->queuedTargets(), (std::vector<std::string>{"Plant@Gate", "Plant", "Annex@A@P"}))
        << "a network not up yet, and a busy port, have their commands queued";
    EXPECT_EQ(com1->networkName(), "Plant") << "the busy port was not taken from its network";

    // A running network is not enough: the APM must be active as well before it can take a
    // command.
    ASSERT_TRUE(stepUntil([&] { return com1->isRunning() && com1->ApmAt(5) && com1->ApmAt(5)->active(); }));
    w->forget();
    const timedate::Seconds now = timedate().GetSeconds();
    // The flag is raised by hand, because its fall to "N" is the visible sign that the APM took
    // the command.
    ASSERT_TRUE(ChangeApmField("Gate", "Plant", "Modified", "Y"));
    // One second past the limit: a command dated up to 120 seconds ahead runs at once, and one
    // dated 121 ahead is queued.
    const std::string later = std::to_string(now + 121);
    execute("[modified(Plant@Gate`1`" + later + "`0`0`OP`)]");
    EXPECT_EQ(w->queuedTargets(), std::vector<std::string>{"Plant@Gate"}) << "121 s ahead waits in the queue";
    EXPECT_EQ(apmModified(), "Y");
    execute("[modified(Plant@Gate`1`" + std::to_string(now + 120) + "`0`0`OP`)]");
    // Still the one entry from the command before.
    EXPECT_EQ(w->queued.size(), 1u) << "120 s ahead runs now";
    EXPECT_EQ(apmModified(), "N") << "the APM took it";

    // A name longer than any table holds would be cut on its way and could name another object.
    ASSERT_TRUE(ChangeApmField("Gate", "Plant", "Modified", "Y"));
    testing::internal::CaptureStderr();
    // The name is 4 + 27 + 1 = 32 characters. Cut to 31 it would be "Gate" and blanks, which could
    // pass for the real APM; the whole command is refused instead.
    execute("[modified(Plant@Gate" + std::string(27, ' ') + "X`1`0`0`0`OP`)]");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("a part of the path is longer than any name"), std::string::npos) << log;
    EXPECT_EQ(w->queued.size(), 1u) << "not queued either";
    EXPECT_EQ(apmModified(), "Y");

    w->forget();
    execute("[open(Yard@Y@P`0`0`0`0`OP`)]");
    EXPECT_EQ(w->queuedTargets(), std::vector<std::string>{"Yard@Y@P"}) << "an offline network queues";
    // Being queued and being connected are separate matters: the command waits, but its network is
    // not brought up for it.
    EXPECT_EQ(port("COM2")->networkName(), "") << "priority 0 connects nothing";
    rig->boxes.boxes.clear(); // the missing devices have had theirs
    execute("[open(Nowhere@A@P`1`0`0`0`OP`)]");
    execute("[open(Ghost@A@P`1`0`0`0`OP`)]");
    // The two boxes tell the cases apart: Nowhere has no network row, while Ghost has one whose
    // port does not exist.
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Connect Message Sent To Invalid Network",
                                                 "Connect Message Sent To Invalid Com Port"}));
    EXPECT_EQ(w->queued.size(), 1u) << "neither is queued";

    w->forget();
    execute("[group(open(Lobby`0`0`0`0`OP`))]");
    std::vector<std::string> reached;
    for (const CommandCall &call : w->dispatched)
        reached.push_back(call.target);
    // The group itself is not among the dispatched targets; each member is dispatched as a command
    // of its own.
    EXPECT_EQ(reached, (std::vector<std::string>{"Plant@Gate@Door1", "Yard@Y@P9"}))
        << "only the members with an empty \"Point Status\", of that group";
    // Door1 went straight to Plant, which is up; only the member on the offline Yard has to wait.
    EXPECT_EQ(w->queuedTargets(), std::vector<std::string>{"Yard@Y@P9"});

    w->forget();
    // The same kind of command as the one to Yard, but with priority 1 in place of 0, and that is
    // what starts the connection.
    execute("[open(Dial@A@P`1`0`0`0`OP`)]");
    IONetwork *com3 = port("COM3");
    EXPECT_EQ(com3->networkName(), "Dial") << "a command with priority connects its dial-up network";
    EXPECT_TRUE(com3->isStarting() && com3->isDialup());
    EXPECT_EQ(w->queuedTargets(), std::vector<std::string>{"Dial@A@P"}) << "and waits for it";
}

TEST_F(ServerDispatch, SetTimeReachesEveryNetworkAndTheOneUpTakesIt) {
    w = &startRecording(*rig);
    IONetwork *com1 = port("COM1");
    ASSERT_TRUE(stepUntil([&] { return com1->isRunning(); }));
    w->forget();
    // The panels may have been sent the time during the start already, so only commands after this
    // point count.
    const std::size_t before = panels->commands().size();
    const timedate::Seconds now = timedate().GetSeconds();
    execute("[settime(`0`0`0`0`')]");
    std::vector<std::string> reached;
    for (const CommandCall &call : w->dispatched) {
        reached.push_back(call.target);
        EXPECT_EQ(call.message.code, 50) << call.target;
        EXPECT_EQ(call.message.priority, 1) << call.target;
        EXPECT_NEAR(static_cast<double>(call.message.time), static_cast<double>(now), 2) << call.target;
    }
    // Sorted because the order of the networks is not what is tested. Annex and Ghost are reached
    // as well, although neither can take the command now.
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, (std::vector<std::string>{"Annex", "Dial", "Ghost", "Plant", "Yard"}));
    const auto timeSent = [&] {
        // The list grows while the test steps, so its size is read afresh at each call. rfind with
        // position 0 matches only at the start of the text.
        for (std::size_t i = before; i < panels->commands().size(); ++i)
            if (panels->commands()[i].text.rfind("T 00-", 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(stepUntil(timeSent, 20)) << "Plant sent its panels the time";
}

TEST_F(ServerDispatch, ADisconnectReachesALinkWhoseCheckFailed) {
    w = &startRecording(*rig);
    IONetwork *com1 = port("COM1");
    ASSERT_TRUE(stepUntil([&] { return com1->isRunning(); }));
    panels->setLoopFailure(true);
    // The network ran before the failure was switched on, so it is a live link whose check fails
    // and not one that never came up.
    ASSERT_TRUE(stepUntil([&] { return com1->loopState() == IONetwork::LOOP_FAILED; }));
    w->forget();
    execute("[disconnect(Plant`0`0`0`0`OP`)]");
    // A failed link counts as able to take a disconnect. Were it queued like a command for an
    // offline network, nothing would shut the link down.
    EXPECT_TRUE(w->queued.empty());
    EXPECT_TRUE(com1->isStopping()) << "the network shuts down";
    // Shutting down takes several ticks; both conditions together mark its end, and only then is
    // the row's "N" looked for.
    ASSERT_TRUE(stepUntil([&] { return !com1->networkEnabled() && !com1->isStopping(); }));
    EXPECT_EQ(ServerRig::networkInUse("Plant"), "N");
}

TEST_F(ServerDispatch, ADisconnectWhileTheNetworkIsStillStartingWaitsInTheQueue) {
    w = &startRecording(*rig);
    IONetwork *com1 = port("COM1");
    // The state in between is wanted: the network is enabled already but its start is not
    // finished.
    ASSERT_TRUE(stepUntil([&] { return com1->networkEnabled() && com1->isStarting(); }));
    w->forget();
    execute("[disconnect(Plant`0`0`0`0`OP`)]");
    // Fatal if it fails, since front() below needs an entry.
    ASSERT_EQ(w->queuedTargets(), std::vector<std::string>{"Plant"}) << "not lost";
    EXPECT_FALSE(com1->isStopping());

    // Both are asked for, as the disconnect is to be taken only once the start is completely over.
    ASSERT_TRUE(stepUntil([&] { return com1->isRunning() && !com1->isStarting(); }));
    // A copy, because the dispatch may add to queued and move the entries it holds.
    const CommandCall waiting = w->queued.front();
    // The test plays the part of the queue here and hands the recorded command back to the window.
    EXPECT_TRUE(w->DispatchCommand(waiting.target, waiting.message)) << "the queue runs it once the network is up";
    EXPECT_TRUE(com1->isStopping());
    ASSERT_TRUE(stepUntil([&] { return !com1->networkEnabled() && !com1->isStopping(); }));
    EXPECT_EQ(ServerRig::networkInUse("Plant"), "N");
}

} // namespace
} // namespace orvessa::test
