#pragma once
// A dial-in line against the simulator's Hayes modem on a pseudo-terminal, with a caller behind
// the modem: a panel network calling in (for a "Dialin" line) or a panel of the other families
// (for a "Velcor" line). The site and its rows are the network rig's; the line's port runs on
// the test's clock, and its captions, trace and traffic are kept.
#include "ioserver/networks/answer.h"
#include "ioserver/lines/traffic_display.h"
#include "ioserver/panels/velcor_panel.h"
#include "tests/ioserver/networks/network_fixture.h"
#include "tools/panelsim/sim/dialin_callers.h"

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace orvessa::test {

// What a port showed in its traffic window, joined.
struct DialInTraffic : TrafficDisplay {
    void AppendTraffic(int, std::string_view text) override { shown.append(text); }
    void PortClosing() override {}
    std::string shown;
};

class DialInRig {
public:
    static constexpr const char *kPort = NetworkRig::kPort;
    // The modem's timing, on the real clock; the simulator's models tick this often.
    static constexpr int kSimTickMs = 5;
    // The escape's guard time: short, so an escape sent a few ticks after the last data counts.
    static constexpr int kGuardMs = 2;

    // type: "Dialin" or "Velcor".
    DialInRig(const std::string &type, std::unique_ptr<panelsim::PanelModel> caller, const std::string &ini = {})
        : rig({.link = Link::Pty, .modem = true, .ini = ini}), type_(type) {
        auto hayes = std::make_unique<panelsim::HayesModem>(std::move(caller));
        modem = hayes.get();
        modem->setGuardTime(kGuardMs);
        modem->setAnswerDelay(20);
        modem->setRingInterval(300);
        modem->setRateProbe([this] { return rig.ptyEnd->lineRate(); });
        // The rig's own simulator goes first: it lets go of the line as it goes.
        rig.sim.reset();
        rig.modem = modem;
        rig.panels = nullptr;
        rig.sim = std::make_unique<panelsim::PanelSimulator>(*rig.far, std::move(hayes), 11);
        rig.sim->setTickInterval(kSimTickMs);
    }
    ~DialInRig() {
        if (::testing::Test::HasFailure())
            std::cerr << "dial-in captions:\n" << joined(captions) << "dial-in trace:\n" << trace;
        answer = nullptr;
        rig.net.reset();
        velcor.reset();
    }

    // The comport row and the line's port, waiting for the line to come up.
    void makePort() {
        pxComportRecord row;
        row.SetText("Id", kPort);
        row.SetText("Type", type_);
        row.SetText("UseDefaults", "Y");
        ASSERT_TRUE(pxComport().Insert(row));
        if (type_ == "Velcor") {
            velcor = std::make_unique<VelcorPanel>(kPort, ReadComPortRow(kPort));
            port = velcor.get();
            velcor->AddCaptionListener([this](const std::string &caption) { captions.push_back(caption); });
        } else {
            auto made = std::make_unique<IOAnswer>(kPort, ReadComPortRow(kPort));
            answer = made.get();
            port = answer;
            answer->AddCaptionListener([this](const std::string &caption) { captions.push_back(caption); });
            rig.net = std::move(made);
        }
        modemPort().setTrace([this](const std::string &line) { trace += line + "\n"; });
        port->setTrafficWindow(&traffic);
        ASSERT_TRUE(panelsim::PumpUntil([&] { return port->lineUp(); }, kWaitMs)) << "the line came up";
    }
    Modem &modemPort() const { return *static_cast<Modem *>(port); }

    void tick(std::uint32_t ms = 100, int pumpMs = 2) {
        rig.ticks.advance(ms);
        port->Service();
        panelsim::PumpFor(pumpMs);
    }
    // A tick that lets the line and the simulator run for about half a millisecond: for long
    // runs, where the test's clock may run far ahead of the real one.
    void quickTick(std::uint32_t ms = 100) {
        rig.ticks.advance(ms);
        port->Service();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        QCoreApplication::processEvents();
    }
    bool runUntil(const std::function<bool()> &done, int maxTicks = 2000, std::uint32_t ms = 100, int pumpMs = 2) {
        for (int i = 0; i < maxTicks; ++i) {
            if (done())
                return true;
            tick(ms, pumpMs);
        }
        return done();
    }
    // The line's caption now.
    std::string caption() const { return answer ? answer->caption() : velcor ? velcor->caption() : std::string(); }
    bool waiting() const { return caption() == "Modem : Waiting..."; }
    int count(const std::string &caption) const {
        return static_cast<int>(std::count(captions.begin(), captions.end(), caption));
    }
    bool captionsInOrder(const std::vector<std::string> &wanted) const {
        std::size_t at = 0;
        for (const std::string &caption : captions)
            if (at < wanted.size() && caption == wanted[at])
                ++at;
        return at == wanted.size();
    }
    // The modem's command lines that end in the command (an escape the modem took as command
    // characters stays in front of it).
    int commandCount(const std::string &command) const {
        const auto &lines = modem->commandLines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string &line) { return line.ends_with(command); }));
    }
    // Runs until the modem has been set up and waits for a call.
    bool setUp() { return runUntil([&] { return waiting(); }); }
    // A call rings in; runs until the line waits again (true) or the ticks run out.
    bool call(int lineRate, int connectCode = 1, int maxTicks = 2000) {
        const int before = count("Modem : Waiting...");
        if (!modem->ring(lineRate, connectCode))
            return false;
        return runUntil([&] { return count("Modem : Waiting...") > before; }, maxTicks);
    }

    static std::string joined(const std::vector<std::string> &lines) {
        std::string text;
        for (const std::string &line : lines)
            text += "  " + line + "\n";
        return text;
    }

    static constexpr int kWaitMs = 5000;
    NetworkRig rig;
    panelsim::HayesModem *modem = nullptr;
    IOPort *port = nullptr;
    IOAnswer *answer = nullptr;
    std::unique_ptr<VelcorPanel> velcor;
    std::vector<std::string> captions;
    std::string trace;
    DialInTraffic traffic;

private:
    std::string type_;
};

} // namespace orvessa::test
