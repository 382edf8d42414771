/*
 * Builds a site whose network talks to simulated panels, and steps both together. The NetworkRig
 * constructor chains panels, optional modem, far end and simulator, then writes the ini file and
 * creates the tables. A test adds its rows, calls makeNetwork and then drives everything through
 * tick or runUntil: the test's clock advances, the network is serviced, and the line and simulator
 * run on real time. Captions and trace collect in the rig, exceptions and state changes in its
 * publisher, and commands in the panels. The publisher, services and point maker are global, so
 * only one rig may live at a time.
 */
#pragma once
// A panel network against the simulated panels, end to end: a site of its own with real
// "comport", "network", "apm" and "point" rows, the simulator's panels (optionally behind its
// Hayes modem) on a pseudo-terminal or loopback TCP, and the network on that port, driven
// round by round on a clock the test steps. What the network shows (captions, exceptions,
// state changes, rows) is recorded for the test to read.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/panels/panel_rows.h"
#include "platform/ui/test_hooks.h"
#include "tests/ioserver/lines/port_fixture.h"
#include "tests/ioserver/points/stand_in_points.h"
#include "tools/panelsim/sim/hayes_modem.h"
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/tcp_far_end.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {

enum class Link { Pty, Tcp };
// Anything but Pty reads as Tcp, so a third kind of link needs a branch here and in the rig's
// constructor.
inline const char *linkName(Link link) { return link == Link::Pty ? "Pty" : "Tcp"; }

// Every exception and state change the network publishes, whole.
class NetworkPublisher : public IOPublisher {
public:
    // The values are copied out of the message, with network, APM and point joined into one path,
    // so a test can read them long after the call that published them.
    struct Exception {
        std::string response;
        int code;
        std::string text;
        long number;
        timedate::Seconds time;
        std::string path;
        std::string secondText{};
    };
    // Registers itself as the global publisher. The destructor clears that registration whichever
    // publisher holds it, so two of these must not overlap.
    NetworkPublisher() { SetIOPublisher(this); }
    ~NetworkPublisher() override { SetIOPublisher(nullptr); }
    void publishException(const std::string &response, const NMessage &message, const std::string &network,
                          const std::string &apm, const std::string &point) override {
        exceptions.push_back(
            {response, message.code, message.text, message.number, message.time, ObjectPath(network, apm, point),
             message.secondText});
    }
    void publishStateChange(const std::string &network, const std::string &apm, const std::string &point) override {
        stateChanges.push_back(ObjectPath(network, apm, point));
    }
    // Returns copies in the order they were published, so element 0 is the earliest with that
    // code.
    std::vector<Exception> withCode(int code) const {
        std::vector<Exception> found;
        for (const Exception &e : exceptions)
            if (e.code == code)
                found.push_back(e);
        return found;
    }
    int count(int code) const { return static_cast<int>(withCode(code).size()); }
    // The path has to match whole: a change of an APM does not count as one of its network.
    int changesOf(const std::string &path) const {
        return static_cast<int>(std::count(stateChanges.begin(), stateChanges.end(), path));
    }
    std::vector<Exception> exceptions;
    std::vector<std::string> stateChanges;
};

// Filled with designated initializers, which must follow the order of declaration; a member left
// out keeps its default. The defaults fit the network that NetworkRowValues describes.
struct ApmRowValues {
    std::string name;
    int address = 5;
    bool dualDoor = false;
    std::string type = "4420";
    std::string enabled = "Y";
    std::string initialized = "Y";
    std::string modified = "N";
    std::string reserved = "N";
    std::string addressText{}; // when set, written as "Address" instead of the number
    std::string antiPassback = "N";
};

// The default name is also the default network of addApm, addPoint and startUp, so a test with a
// single network need not name it.
struct NetworkRowValues {
    std::string name = "North";
    std::string type = "Direct";
    std::string protocol = "4420";
    std::string timeArea = "0";
    std::string phone{};
    std::string schedule{};
    std::string baud = "9600";
    std::string password{};
    std::string inUse = "N";
    std::string siteCode{};
};

// The modem option needs Link::Pty, because the modem's rate probe reads the pseudo-terminal,
// which does not exist over TCP.
struct RigOptions {
    Link link = Link::Pty;
    bool modem = false;
    // Bare key=value lines, since the section header is already written before them.
    std::string ini{}; // more of [IOServer]
    std::string moreIni{}; // further sections
    std::string commander{}; // more of [Commander]
    // The server's own points instead of the stand-ins that send nothing of their own.
    bool realPoints = false;
    // The tables on the SQL server whose [SQL] settings moreIni holds (the caller empties
    // its database first and clears the SQL switch and connections after the rig).
    bool sql = false;
};

class NetworkRig {
public:
    static constexpr const char *kPort = "COM3";

    explicit NetworkRig(RigOptions options = {}) : options_(std::move(options)) {
        auto model = std::make_unique<panelsim::NetworkPanels>();
        // The raw pointer is kept before ownership moves on through front into the simulator. It
        // is valid only as long as that simulator lives.
        panels = model.get();
        std::unique_ptr<panelsim::PanelModel> front = std::move(model);
        if (options_.modem) {
            auto hayes = std::make_unique<panelsim::HayesModem>(std::move(front));
            modem = hayes.get();
            modem->setDialDelay(20);
            modem->setGuardTime(kGuardMs);
            // The modem now owns the panels and becomes the outermost model, so the simulator
            // reaches the panels only through it.
            front = std::move(hayes);
        }
        // Stays empty over TCP, where the comport row carries the port number instead.
        std::string ports;
        if (options_.link == Link::Tcp) {
            auto tcp = std::make_unique<panelsim::TcpFarEnd>();
            tcpPort = tcp->port();
            far = std::move(tcp);
        } else {
            auto pty = std::make_unique<panelsim::PtyFarEnd>();
            ptyEnd = pty.get();
            // Maps the port name to the pseudo-terminal's device, so the network opens COM3 and
            // reaches the simulator.
            ports = "[Ports]\n" + std::string(kPort) + "=" + pty->devicePath() + "\n";
            far = std::move(pty);
        }
        if (modem)
            modem->setRateProbe([this] { return ptyEnd->lineRate(); });
        // The simulator works on the far end by reference, so the far end has to outlive it; the
        // order of the members sees to that.
        sim = std::make_unique<panelsim::PanelSimulator>(*far, std::move(front), 11);
        // The order of the pieces matters: each option extends the section written just before it,
        // and moreIni comes last because its own headers would otherwise take over the lines after
        // it. With "[Commander Prefs]\nDialupRetry=2\n" the [IOServer] section simply ends there.
        site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n" + options_.commander + "\n" + ports +
                      "[IOServer]\n" + options_.ini + "\n" + options_.moreIni);
        // A global switch, set by every rig before the tables are created, so a value left by an
        // earlier test does not carry over.
        UsingSql = options_.sql;
        manager = std::make_unique<pxManager>("IOServer");
        createTables();
        SetIOServerServices(&services);
        // Fixed seeds keep the timing the same from run to run.
        SeedPollJitter(5);
        SeedScheduleRecheck(5);
        if (!options_.realPoints)
            SetIOPointMaker(makeStandInPoint);
    }
    ~NetworkRig() {
        // Printed before the network is torn down, so the traces end where the test ended and hold
        // nothing from the clean-up.
        if (::testing::Test::HasFailure()) {
            std::cerr << "captions:\n";
            for (const std::string &c : captions)
                std::cerr << "  " << c << "\n";
            std::cerr << "network trace:\n" << trace << "simulator trace:\n" << sim->traceText();
        }
        // The network goes first, while the services, line and simulator still exist. Its
        // listeners also write to captions and trace, which are declared after net and would
        // otherwise be destroyed before it.
        net.reset();
        SetIOServerServices(nullptr);
        SetIOPointMaker(nullptr);
    }

    void addComPort() {
        pxComportRecord row;
        row.SetText("Id", kPort);
        // TCP wins over the modem option; a pseudo-terminal is "Modem" or "Serial" depending on
        // it.
        row.SetText("Type", options_.link == Link::Tcp ? "Remote" : options_.modem ? "Modem" : "Serial");
        row.SetText("IPAddress", "127.0.0.1");
        // For a "Remote" port this field carries the TCP port number. Over a pseudo-terminal
        // tcpPort is still 0, and that is what gets written.
        row.SetText("Max Baud Rate", std::to_string(tcpPort));
        row.SetText("UseDefaults", "Y");
        pxComport table;
        // A failed ASSERT leaves only this helper: the test is marked as failed, but its caller
        // runs on.
        ASSERT_TRUE(table.Insert(row));
    }
    void addNetwork(const NetworkRowValues &values) {
        pxNetworkRecord row;
        row.SetText("Name", values.name);
        row.SetText("Type", values.type);
        row.SetText("Protocol", values.protocol);
        row.SetText("Time Area", values.timeArea);
        row.SetText("Connect Schedule", values.schedule);
        row.SetText("Baud Rate", values.baud);
        // Every network added here sits on the same port, so several rows share it and
        // SelectNetwork picks one by name.
        row.SetText("Comm Port", kPort);
        row.SetText("Phone Number", values.phone);
        row.SetText("In Use", values.inUse);
        row.SetText("Modified", "N");
        row.SetText("Password", values.password);
        row.SetText("Site Code", values.siteCode);
        pxNetwork table;
        ASSERT_TRUE(table.Insert(row)) << values.name;
    }
    void addApm(const ApmRowValues &values, const std::string &network = "North") {
        pxAPMRecord row;
        row.SetText("Name", values.name);
        row.SetText("Network", network);
        // Address 5 is written as "5"; addressText allows text that is no number. An empty
        // addressText means the number is used, so it cannot produce an empty address.
        row.SetText("Address", values.addressText.empty() ? std::to_string(values.address) : values.addressText);
        row.SetText("Type", values.type);
        row.SetText("Dual Door", values.dualDoor ? "Y" : "N");
        row.SetText("Anti Passback", values.antiPassback);
        row.SetText("Enabled", values.enabled);
        row.SetText("Reserved", values.reserved);
        row.SetText("Initialized", values.initialized);
        row.SetText("Modified", values.modified);
        pxAPM table;
        ASSERT_TRUE(table.Insert(row)) << values.name;
    }
    // A point of an APM; with detail, its row in "accesspt", "inputpt" or "outputpt" too.
    void addPoint(const std::string &name, const std::string &apm, const std::string &address,
                  const std::string &type, bool detail = true, const std::string &network = "North") {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("APM", apm);
        row.SetText("Address", address);
        row.SetText("Type", type);
        row.SetText("Enabled", "Y");
        pxPoint points;
        ASSERT_TRUE(points.Insert(row)) << name;
        if (!detail)
            return;
        // The comparison is exact, and a type other than these three gets only its "point" row.
        if (type == "Access")
            insertDetail<pxAccessPoint, pxAccessPointRecord>(name, apm, network);
        else if (type == "Input")
            insertDetail<pxInputPoint, pxInputPointRecord>(name, apm, network);
        else if (type == "Output")
            insertDetail<pxOutputPoint, pxOutputPointRecord>(name, apm, network);
    }

    // Makes the network on the port once the rows are there, and waits for the line.
    void makeNetwork() {
        // The comport row has to exist before ReadComPortRow looks it up on the next line.
        addComPortOnce();
        net = std::make_unique<IONetwork>(kPort, ReadComPortRow(kPort));
        net->setTrace([this](const std::string &line) { trace += line + "\n"; });
        // Connected before the wait, so captions shown while the line comes up are kept too.
        net->AddCaptionListener([this](const std::string &caption) { captions.push_back(caption); });
        // This wait neither moves the test's clock nor calls Service, so the line has to come up
        // from events alone.
        ASSERT_TRUE(panelsim::PumpUntil([&] { return net->lineUp(); }, kWaitMs)) << "the line came up";
    }
    void addComPortOnce() {
        // Lets makeNetwork be called again on the same rig without inserting a second COM3 row.
        // Only this method sets the flag.
        if (!hasComPort_)
            addComPort();
        hasComPort_ = true;
    }

    // One tick of the server's timer: the clock moves on and the network is serviced, and the
    // line and the simulator get their turn.
    void tick(std::uint32_t ms = 500, int pumpMs = 2) {
        // The clock moves first so that Service sees the new time. Pumping comes last, so replies
        // to what was just sent can arrive before the next tick.
        ticks.advance(ms);
        net->Service();
        panelsim::PumpFor(pumpMs);
    }
    // The condition is tested before each tick and once more after the last, so one that already
    // holds costs no time. The defaults allow 400 ticks of 500 ms: 200 s of test time in a little
    // over 0.8 s of real time.
    bool runUntil(const std::function<bool()> &done, int maxTicks = 400, std::uint32_t ms = 500, int pumpMs = 2) {
        for (int i = 0; i < maxTicks; ++i) {
            if (done())
                return true;
            tick(ms, pumpMs);
        }
        return done();
    }
    // The network's start-up ran through to the plain caption.
    bool startUp(const std::string &name = "North", const std::string &text = "started") {
        // A refused selection returns at once without spending any ticks.
        if (!net->SelectNetwork(name, 0, text))
            return false;
        return runUntil([&] { return net->isRunning() && !net->isStarting(); });
    }

    std::vector<std::string> commands() const {
        std::vector<std::string> texts;
        for (const auto &command : panels->commands())
            texts.push_back(command.text);
        return texts;
    }
    int countCommand(const std::string &text) const {
        const auto all = commands();
        return static_cast<int>(std::count(all.begin(), all.end(), text));
    }
    bool sent(const std::string &text) const { return countCommand(text) > 0; }
    // Index of the first command starting with the prefix at or after `from`, or -1.
    int indexOf(const std::string &prefix, int from = 0) const {
        // Searches a copy of the list taken now. To find what came after an earlier hit, pass that
        // result plus one; a miss gives -1, which plus one would start again from the front, so
        // check the first result before chaining.
        const auto all = commands();
        for (int i = from; i < static_cast<int>(all.size()); ++i)
            if (all[static_cast<std::size_t>(i)].starts_with(prefix))
                return i;
        return -1;
    }
    bool captionSeen(const std::string &caption) const {
        // Looks at everything kept so far, so a caption from an earlier connection on the same rig
        // counts as well.
        return std::find(captions.begin(), captions.end(), caption) != captions.end();
    }
    // The captions shown, each once, in the order they first came.
    bool captionsInOrder(const std::vector<std::string> &wanted) const {
        // Walks the captions once and steps forward on each match; others in between are skipped.
        // For captions A, C, B the wanted list A, B matches, while B, C stops at 1 of 2 and fails.
        // An empty list always matches.
        std::size_t at = 0;
        for (const std::string &caption : captions)
            if (at < wanted.size() && caption == wanted[at])
                ++at;
        return at == wanted.size();
    }
    std::string networkField(const std::string &name, pxNetworkRecord::FieldName field) const {
        pxNetworkRecord row;
        // The row is read afresh from the table, and "<missing>" tells an absent row from an empty
        // field.
        return FindNetworkRow(name, row) ? pxText(row, field.index) : "<missing>";
    }
    std::string apmField(const std::string &name, pxAPMRecord::FieldName field,
                         const std::string &network = "North") const {
        pxAPMRecord row;
        return FindApmRow(name, network, row) ? pxText(row, field.index) : "<missing>";
    }

    static constexpr int kGuardMs = 20;
    // Members are destroyed in reverse order, so the site declared first outlives everything that
    // keeps files in it.
    TempSite site;
    ManualTicks ticks;
    NetworkPublisher publisher;
    ui::BoxRecorder boxes;
    DefaultServerServices services;
    // This pointer and the next two are borrowed: the simulator owns the models and far owns the
    // terminal. Whoever replaces the simulator must set them anew, as the old ones dangle.
    panelsim::NetworkPanels *panels = nullptr;
    panelsim::HayesModem *modem = nullptr;
    panelsim::PtyFarEnd *ptyEnd = nullptr;
    quint16 tcpPort = 0;
    std::unique_ptr<panelsim::FarEnd> far;
    std::unique_ptr<panelsim::PanelSimulator> sim;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<IONetwork> net;
    std::vector<std::string> captions;
    std::string trace;

private:
    // Table and Row must belong together. Only the three fields that tie the row to its point are
    // set.
    template <class Table, class Row> void insertDetail(const std::string &name, const std::string &apm,
                                                        const std::string &network) {
        Row row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("APM", apm);
        Table table;
        ASSERT_TRUE(table.Insert(row)) << name;
    }
    // A test that needs a table not listed here has to have it added, since the site starts out
    // with none.
    void createTables() {
        pxComport().Create();
        pxNetwork().Create();
        pxAPM().Create();
        pxAPM4410().Create();
        pxAPM4420().Create();
        pxAPM4420e().Create();
        pxAPMZone().Create();
        pxHoliday().Create();
        pxAPM4420p().Create();
        pxAPM4420k().Create();
        pxPoint().Create();
        pxAccessPoint().Create();
        pxInputPoint().Create();
        pxOutputPoint().Create();
        pxCard().Create();
        pxTimeInterval().Create();
    }

    // Kept after construction because addComPort still chooses the port's type from it.
    RigOptions options_;
    bool hasComPort_ = false;
};

// A door that stays not ready until the test lets it go.
class HeldDoor : public IOPoint {
public:
    // The newest door becomes the one a test can reach through latest. The destructor clears the
    // pointer only if it still names this door, so destroying an older one does not hide a newer
    // one.
    HeldDoor(IOApm &apm, const std::string &name, int address) : IOPoint(apm, name, address) { latest = this; }
    ~HeldDoor() override {
        if (latest == this)
            latest = nullptr;
    }
    // Does nothing on purpose: the door would otherwise have a way to become ready before
    // release() is called.
    void Reload() override {}
    void release() { setLoaded(true); }
    static inline HeldDoor *latest = nullptr;
};

// Doors are held; other points are made as usual.
inline void holdDoors() {
    // Call this after the rig is built, because its constructor may install its own maker, and
    // before the points are made. The rig's destructor removes it again.
    SetIOPointMaker([](PointType type, IOApm &apm, const std::string &name, int address,
                       bool flag) -> std::unique_ptr<IOPoint> {
        if (type == PointType::Access)
            return std::make_unique<HeldDoor>(apm, name, address);
        return makeStandInPoint(type, apm, name, address, flag);
    });
}

} // namespace orvessa::test
