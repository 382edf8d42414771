/*
 * Builds a site out of table rows, a simulated serial line and two hand-set clocks, and runs the
 * server's window on it one tick at a time. A test derives from QueueSite and calls start() first,
 * since w is null until then and the port, queue and execute() helpers go through it. Commands
 * given to execute() pass through the window's DispatchCommand, where they are noted, and those
 * that must wait are read back from the queue. The table helpers are static and need no window, so
 * rows can be put in place before the server starts.
 */
#pragma once
// The server's window on a site with networks, for the queue and schedule tests: "Plant" on
// COM1, the simulated panels (one APM "Gate" at address 5); "Yard" on
// COM2 and the dial-up "Dial" on COM3, ports whose devices are missing. The wall clock is the
// test's, and so is the tick count. The window records what it dispatches; the queue is its own.
#include "ioserver/commands/command_queue.h"
#include "ioserver/networks/network.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/app/messages.h"
#include "tests/ioserver/lines/port_fixture.h"
#include "tests/ioserver/windows/recording_window.h"
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {

// The server's window, recording what it dispatches and running it as it would.
class DispatchRecordingWindow : public IOServerWindow {
public:
    bool DispatchCommand(const std::string &target, const NMessage &message) override {
        // Noted before the base class runs it, so a command that is refused or put off is listed
        // too, and one dispatched from inside another comes after it.
        dispatched.push_back({target, message});
        return IOServerWindow::DispatchCommand(target, message);
    }
    std::vector<std::string> dispatchedTargets() const {
        std::vector<std::string> out;
        for (const CommandCall &call : dispatched)
            out.push_back(call.target);
        return out;
    }
    std::vector<CommandCall> dispatched;
};

// The wall clock the server reads, set by the test; it starts at the real time.
class TestWallClock {
public:
    // The installed clock reads now_ through this object, so advance() and set() take effect at
    // once. Between calls time stands still, and two readings are equal.
    TestWallClock() : now_(std::time(nullptr)) {
        previous_ = timedate::SetClock([this] { return now_; });
    }
    ~TestWallClock() { timedate::SetClock(previous_); }
    void advance(std::time_t seconds) { now_ += seconds; }
    void set(std::time_t now) { now_ = now; }

private:
    std::time_t now_;
    timedate::Clock previous_;
};

class QueueSite : public ::testing::Test {
protected:
    explicit QueueSite(const std::string &ioServerIni = "COM1=Plant\nScheduler Timer=1000\nCheck Scheduler=1000") {
        auto model = std::make_unique<panelsim::NetworkPanels>();
        // The plain pointer is taken before the model moves into the simulator; it is good for as
        // long as sim lives.
        panels = model.get();
        panels->addPanel(5);
        auto pty = std::make_unique<panelsim::PtyFarEnd>();
        // The device path has to be read here, while pty still holds the far end; the move below
        // leaves it null.
        const std::string ports =
            "[Ports]\nCOM1=" + pty->devicePath() + "\nCOM2=/nonexistent/yard\nCOM3=/nonexistent/dial\n";
        far = std::move(pty);
        sim = std::make_unique<panelsim::PanelSimulator>(*far, std::move(model), 11);
        rig = std::make_unique<ServerRig>(ioServerIni, ports);
        ServerRig::addComPort("COM1", "Serial");
        ServerRig::addComPort("COM2", "Serial");
        ServerRig::addComPort("COM3", "Modem");
        ServerRig::addNetwork("Plant", "COM1");
        ServerRig::addNetwork("Yard", "COM2");
        ServerRig::addNetwork("Dial", "COM3");
        pxNetworkRecord dial;
        dial.SetText("Name", "Dial");
        // Read back first, so that the Update changes the type and keeps the other fields of the
        // row.
        EXPECT_TRUE(pxNetwork().Find(dial));
        dial.SetText("Type", "Dialup");
        EXPECT_TRUE(pxNetwork().Update(dial));
        addApm("Gate", "Plant", "5", "Y");
    }

    static void addApm(const std::string &name, const std::string &network, const std::string &address,
                       const std::string &enabled) {
        pxAPMRecord apm;
        apm.SetText("Name", name);
        apm.SetText("Network", network);
        apm.SetText("Address", address);
        apm.SetText("Type", "4420");
        apm.SetText("Dual Door", "N");
        apm.SetText("Anti Passback", "N");
        apm.SetText("Enabled", enabled);
        apm.SetText("Reserved", "N");
        apm.SetText("Initialized", "Y");
        apm.SetText("Modified", "N");
        EXPECT_TRUE(pxAPM().Insert(apm)) << name;
    }
    static void addPoint(const std::string &name, const std::string &apm, const std::string &network,
                         const std::string &address, const std::string &enabled) {
        pxPointRecord point;
        point.SetText("Name", name);
        point.SetText("Network", network);
        point.SetText("APM", apm);
        point.SetText("Address", address);
        point.SetText("Type", "Access");
        point.SetText("Enabled", enabled);
        point.SetText("Reserved", "N");
        point.SetText("Initialized", "Y");
        point.SetText("Modified", "N");
        EXPECT_TRUE(pxPoint().Insert(point)) << name;
    }

    // Every row of table "schduler", in the table's order.
    static std::vector<pxSchedulerRecord> tableRows() {
        pxScheduler table;
        pxSchedulerRecord row;
        std::vector<pxSchedulerRecord> rows;
        // The row is filled anew at each step, so a copy of it goes into the result.
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            rows.push_back(row);
        table.SelectEnd();
        return rows;
    }
    static std::vector<std::string> tableAddresses() {
        std::vector<std::string> out;
        for (const pxSchedulerRecord &row : tableRows())
            out.emplace_back(row.Text("Address"));
        return out;
    }
    std::vector<std::string> queueAddresses() const {
        std::vector<std::string> out;
        for (const pxSchedulerRecord &row : w->Queue().Rows())
            out.emplace_back(row.Text("Address"));
        return out;
    }
    // A row as another run of the server left it.
    static void putRow(const std::string &target, int code, timedate::Seconds time, int priority = 1,
                       timedate::Seconds expiry = 0) {
        NMessage message(code, "OP", 0, time, priority);
        message.expiry = expiry;
        std::optional<pxSchedulerRecord> row = QueueRowFor(target, message, time);
        // A failed ASSERT leaves only this helper; the calling test runs on without the row.
        ASSERT_TRUE(row.has_value()) << target;
        ASSERT_TRUE(pxScheduler().Insert(*row)) << target;
    }

    DispatchRecordingWindow &start() {
        // Set before the rig starts, because the cast below holds only if this factory made the
        // window.
        rig->makeWindow = [] { return new DispatchRecordingWindow; };
        w = static_cast<DispatchRecordingWindow *>(&rig->start());
        return *w;
    }
    void step() {
        // The tick count moves before the tick, so the server sees one full interval gone by. The
        // wall clock is left alone; a test that needs the time of day to pass moves it with clock.
        ticks.advance(IOServerWindow::kTickMs);
        rig->tick();
        panelsim::PumpFor(2);
    }
    bool stepUntil(const std::function<bool()> &done, int maxTicks = 600) {
        // The condition is asked before the first tick and once more at the end, so it must bear
        // being asked repeatedly.
        for (int i = 0; i < maxTicks && !done(); ++i)
            step();
        return done();
    }
    void execute(const std::string &text) {
        w->PostMessage(WM_COMMAND_TEXT, 0, text);
        QCoreApplication::processEvents();
    }
    IONetwork *port(const char *id) const { return w->FindPortWindow(id)->network(); }
    bool plantUp() const {
        IONetwork *com1 = port("COM1");
        // The row for address 5 may not be loaded yet, hence the null test before active().
        return com1->isRunning() && com1->ApmAt(5) && com1->ApmAt(5)->active();
    }
    static timedate::Seconds now() { return timedate().GetSeconds(); }

    // Both clocks are declared before the rig and so outlive it: the server is gone before the
    // former clock returns.
    ManualTicks ticks;
    TestWallClock clock;
    panelsim::NetworkPanels *panels = nullptr;
    std::unique_ptr<panelsim::FarEnd> far;
    std::unique_ptr<panelsim::PanelSimulator> sim;
    std::unique_ptr<ServerRig> rig;
    DispatchRecordingWindow *w = nullptr;
};

} // namespace orvessa::test
