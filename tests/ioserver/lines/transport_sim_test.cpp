// The message layer against the simulated panels over a pseudo-terminal and loopback TCP:
// commands answered with their markers, report lines, and the line's faults (silence,
// garbage, split reads, wrong checksums, a dropped line); and the whole road through the
// simulated modem: initialise, dial, connect at the modem's rate, talk, escape, hang up.
#include "tools/panelsim/sim/hayes_modem.h"
#include "tools/panelsim/sim/packet_panel.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/tcp_far_end.h"
#include "tests/ioserver/lines/transport_fixture.h"

namespace orvessa::test {
namespace {

using panelsim::HayesModem;
using panelsim::PacketPanel;
using panelsim::PanelSimulator;
using panelsim::PumpFor;

enum class Link { Pty, Tcp };

// The panels answer "O" lines with " ?", "U" lines with " X+" and everything else with "+".
std::string panelMarker(const PacketPanel::Command &command) {
    // The space belongs to the prefix: only a command whose first word is the single letter
    // matches.
    if (command.text.starts_with("O "))
        return " ?";
    if (command.text.starts_with("U "))
        return " X+";
    return "+";
}

// The counterpart of panelMarker: it tests the same prefixes and names the state each marker must
// lead to, so the two have to be changed together.
int expectedState(const std::string &text) {
    if (text.starts_with("O "))
        return PACKET_REJECTED;
    if (text.starts_with("U "))
        return PACKET_MARK_X;
    return PACKET_ACCEPTED;
}

// Builds the whole road for one test: a panel model, optionally behind a modem, a simulator on a
// far end, and the stack under test connected to it. The stack type is a parameter so that the
// same setup serves direct lines and dial-up.
template <class Stack>
struct SimulatedPanels {
    // A modem needs the pseudo-terminal link, because the rate probe set below reads ptyEnd, which
    // stays null over TCP.
    explicit SimulatedPanels(Link link, bool behindModem = false) {
        auto panelModel = std::make_unique<PacketPanel>();
        // The raw pointer is taken before ownership moves on; the object stays alive inside the
        // model chain that the simulator receives.
        panels = panelModel.get();
        panels->setMarkerRule(panelMarker);
        std::unique_ptr<panelsim::PanelModel> model = std::move(panelModel);
        if (behindModem) {
            // The modem takes the panels inside itself and then becomes the model, so the
            // simulator talks to the modem, and the panels are reached through it.
            auto hayes = std::make_unique<HayesModem>(std::move(model));
            modem = hayes.get();
            modem->setDialDelay(20);
            modem->setGuardTime(kGuardMs);
            model = std::move(hayes);
        }
        if (link == Link::Tcp) {
            auto tcp = std::make_unique<panelsim::TcpFarEnd>();
            tcpEnd = tcp.get();
            const quint16 tcpPort = tcp->port();
            far = std::move(tcp);
            network = std::make_unique<Stack>("COM5", remoteRow("COM5", tcpPort));
        } else {
            auto pty = std::make_unique<panelsim::PtyFarEnd>();
            ptyEnd = pty.get();
            // As in the port tests, the name must be mapped before the stack is constructed, since
            // the stack opens its line by that name.
            mapPort(site, "COM3", pty->devicePath());
            far = std::move(pty);
            network = std::make_unique<Stack>("COM3", comPortRow("COM3", behindModem ? "Modem" : "Serial"));
        }
        // Lets the simulated modem ask which rate the host has set on its end of the terminal.
        if (modem)
            modem->setRateProbe([this] { return ptyEnd->lineRate(); });
        sim = std::make_unique<PanelSimulator>(*far, std::move(model), 7);
        network->setTrace([this](const std::string &line) { trace += line + "\n"; });
        // An EXPECT and not an ASSERT, because the fatal form returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(panelsim::PumpUntil([&] { return network->lineUp(); }, kWaitMs));
        network->Open();
        network->setAcceptInput(true);
    }
    ~SimulatedPanels() {
        // The traces are printed only for a failed test. The simulator can still be asked for its
        // text because members are destroyed after this body has run.
        if (::testing::Test::HasFailure())
            std::cerr << "transport trace:\n" << trace << "simulator trace:\n" << sim->traceText();
    }
    // Services the stack tick by tick, letting the line move between ticks.
    bool runUntil(const std::function<bool()> &done, int maxTicks = 2000) {
        // Each turn tests the condition, services the stack once and then pumps the line for 2 ms,
        // so the default 2000 turns allow about four seconds of pumping.
        for (int tick = 0; tick < maxTicks; ++tick) {
            if (done())
                return true;
            network->Service();
            PumpFor(2);
        }
        // One last look, so that a condition met by the final tick still counts as success.
        return done();
    }
    // Cycles through four texts, so 40 commands hold ten of each. The texts pile up over several
    // calls: entry i of a second batch is found at the first batch's size plus i.
    std::vector<std::uint32_t> queueMixed(int count, OutcomeLog &log) {
        static const char *const kTexts[] = {"O 05-1N", "U 05-1234;A", "Z 05-A;08:00-17:00,1,2,3", "S 05-017"};
        std::vector<std::uint32_t> numbers;
        for (int i = 0; i < count; ++i) {
            texts.push_back(kTexts[i % 4]);
            numbers.push_back(network->Queue(texts.back(), log.callback()));
        }
        return numbers;
    }

    static constexpr int kGuardMs = 60;
    // The site, clock and publisher come first so that they exist before the stack and outlive it;
    // the stack in turn is destroyed before the simulator and the far end.
    TempSite site;
    ManualTicks ticks;
    RecordingPublisher publisher;
    // These point into objects owned further down. The modem stays null without one, and only the
    // end that belongs to the chosen link is set.
    PacketPanel *panels = nullptr;
    HayesModem *modem = nullptr;
    panelsim::PtyFarEnd *ptyEnd = nullptr;
    panelsim::TcpFarEnd *tcpEnd = nullptr;
    std::unique_ptr<panelsim::FarEnd> far;
    std::unique_ptr<PanelSimulator> sim;
    std::unique_ptr<Stack> network;
    std::vector<std::string> texts;
    std::string trace;
};

using Panels = SimulatedPanels<RecordingNetwork>;

class PanelLinkTest : public ::testing::TestWithParam<Link> {};

TEST_P(PanelLinkTest, CommandsAreAnsweredWithTheirMarkersAndReportLinesArrive) {
    Panels p(GetParam());
    OutcomeLog log;
    const auto numbers = p.queueMixed(40, log);
    // Minute and address both carry the index: the reports read 11:00, 11:01 and 11:02 from
    // addresses 10, 11 and 12, so the checks below can tell a lost or swapped line.
    for (int i = 0; i < 3; ++i)
        p.panels->queueReport(PacketPanel::EventBody("06/15 WE 11:0" + std::to_string(i), 10 + i, "DOOR FORCED"));
    ASSERT_TRUE(p.runUntil([&] { return log.outcomes.size() == numbers.size() && p.network->lines.size() == 3; }));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(p.texts[i]);
        EXPECT_EQ(log.timesTold(numbers[i]), 1);
        EXPECT_EQ(log.stateOf(numbers[i]), expectedState(p.texts[i]));
    }
    // The panels must have seen each command once and in queueing order, under the number that
    // Queue returned; a resent command would make the count too high.
    ASSERT_EQ(p.panels->commands().size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(p.panels->commands()[i].number, numbers[i]);
        EXPECT_EQ(p.panels->commands()[i].text, p.texts[i]);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.network->lines[i].address, 10 + i);
        EXPECT_TRUE(p.network->lines[i].text.starts_with("DOOR FORCED<"));
        EXPECT_EQ(timedate(p.network->lines[i].time).Minute(), i);
    }
    // Answered packets must also leave the transport's own lists, not just reach their callbacks.
    EXPECT_EQ(p.network->OutstandingPackets() + p.network->WaitingPackets(), 0u);
}

TEST_P(PanelLinkTest, RepliesReadInOneBytePiecesAreJoined) {
    Panels p(GetParam());
    // Every reply and report arrives one byte at a time with a pause between bytes, so the stack
    // has to keep partial frames from one service call to the next.
    p.sim->faults().splitSize = 1;
    p.sim->faults().splitDelayMs = 1;
    OutcomeLog log;
    const auto numbers = p.queueMixed(8, log);
    p.panels->queueReport(PacketPanel::EventBody("", 4, "INPUT 101 ALARM"));
    ASSERT_TRUE(p.runUntil([&] { return log.outcomes.size() == numbers.size() && p.network->lines.size() == 1; }));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(log.stateOf(numbers[i]), expectedState(p.texts[i])) << p.texts[i];
    EXPECT_EQ(p.network->lines[0].address, 4);
}

TEST_P(PanelLinkTest, SilentPanelsLetEveryPacketTimeOutToItsCallback) {
    Panels p(GetParam());
    // Silent panels still take in and record commands; they only withhold the answers.
    p.sim->faults().silent = true;
    OutcomeLog log;
    const auto numbers = p.queueMixed(5, log);
    // All packets must have gone out before the clock jumps, since one sent after the jump would
    // not have its timeout behind it.
    ASSERT_TRUE(p.runUntil([&] { return p.panels->commands().size() == numbers.size(); }));
    p.ticks.advance(p.network->settings().packetTimeout);
    // The limit is a few ticks because the time has already passed: the packets have to expire
    // promptly, not at some later point.
    ASSERT_TRUE(p.runUntil([&] { return log.outcomes.size() == numbers.size(); }, 8));
    for (const Outcome &o : log.outcomes)
        EXPECT_EQ(o.state, PACKET_TIMED_OUT);
}

TEST_P(PanelLinkTest, GarbageAheadOfRepliesLosesNoPacketAndTheLineComesBackClean) {
    Panels p(GetParam());
    p.sim->faults().garbageBytes = 24;
    OutcomeLog log;
    const auto numbers = p.queueMixed(20, log);
    ASSERT_TRUE(p.runUntil([&] { return p.panels->commands().size() == numbers.size(); }));
    PumpFor(50);
    // Takes in the replies that have already arrived before the clock is moved, so that intact
    // ones are settled by their content and not by the timeout.
    p.network->Service();
    p.ticks.advance(p.network->settings().packetTimeout);
    // Garbage may break a reply (the protocol carries no guard against it): such a packet is
    // settled as skipped, rejected or timed out; every packet is told exactly once.
    ASSERT_TRUE(p.runUntil([&] { return log.outcomes.size() == numbers.size(); }, 16));
    for (std::uint32_t number : numbers)
        EXPECT_EQ(log.timesTold(number), 1);

    p.sim->faults().garbageBytes = 0;
    OutcomeLog clean;
    const auto after = p.queueMixed(8, clean);
    ASSERT_TRUE(p.runUntil([&] { return clean.outcomes.size() == after.size(); }));
    // The second batch's texts follow the first twenty, hence the offset: after[0] belongs to
    // texts[20].
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(clean.stateOf(after[i]), expectedState(p.texts[numbers.size() + i]));
}

TEST_P(PanelLinkTest, ReportLinesWithAWrongSumAreDroppedAndTheRightOnesKept) {
    Panels p(GetParam());
    p.panels->queueReport(PacketPanel::EventBody("", 3, "GOOD ONE"));
    // The switch is turned back before the line is pumped again, so the test depends on the panels
    // settling each report's checksum when it is queued.
    p.panels->setBadChecksums(true);
    p.panels->queueReport(PacketPanel::EventBody("", 3, "BAD"));
    p.panels->setBadChecksums(false);
    p.panels->queueReport(PacketPanel::EventBody("", 3, "GOOD TWO"));
    ASSERT_TRUE(p.runUntil([&] { return p.network->lines.size() == 2; }));
    // Two lines are there already; the extra time and service call give a wrongly accepted BAD
    // line the chance to appear before the count is checked again.
    PumpFor(50);
    p.network->Service();
    ASSERT_EQ(p.network->lines.size(), 2u);
    EXPECT_TRUE(p.network->lines[0].text.starts_with("GOOD ONE"));
    EXPECT_TRUE(p.network->lines[1].text.starts_with("GOOD TWO"));
}

INSTANTIATE_TEST_SUITE_P(Lines, PanelLinkTest, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return info.param == Link::Pty ? "Pty" : "Tcp"; });

TEST(PanelLinkDrop, PacketsCaughtInADroppedTcpLineTimeOutAndTheNewLinkCarriesOn) {
    Panels p(Link::Tcp);
    OutcomeLog log;
    // The limit falls within the batch, so the link breaks while packets are still outstanding.
    p.sim->faults().dropAfterBytes = 60; // a few frames in, the terminal server goes
    const auto numbers = p.queueMixed(12, log);
    ASSERT_TRUE(p.runUntil([&] { return !p.network->lineUp(); }));
    // The waiting packets must leave the queue even with the line down; this happens before the
    // clock moves, so no reconnect is due yet.
    ASSERT_TRUE(p.runUntil([&] { return p.network->WaitingPackets() == 0; }));
    // Only now does the retry fall due. The timeout is advanced separately below, once the new
    // link is up.
    p.ticks.advance(IOPort::kLineRetryInterval);
    ASSERT_TRUE(p.runUntil([&] { return p.network->lineUp(); }));
    p.ticks.advance(p.network->settings().packetTimeout);
    ASSERT_TRUE(p.runUntil([&] { return log.outcomes.size() == numbers.size(); }, 16));
    int timedOut = 0;
    for (const Outcome &o : log.outcomes)
        timedOut += o.state == PACKET_TIMED_OUT;
    // Only a lower bound is checked, because how many packets were answered before the break
    // depends on how the bytes were grouped.
    EXPECT_GT(timedOut, 0);

    OutcomeLog after;
    const auto again = p.queueMixed(4, after);
    ASSERT_TRUE(p.runUntil([&] { return after.outcomes.size() == again.size(); }));
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(after.stateOf(again[i]), expectedState(p.texts[numbers.size() + i]));
}

TEST(PanelLinkModem, DialConnectTalkEscapeAndHangUpThroughTheSimulatedModem) {
    SimulatedPanels<DialupNetwork> p(Link::Pty, true);
    DialupNetwork &net = *p.network;
    // Deliberately differs from the modem's connect rate: the 9600 found on the line after
    // dialling can then only come from the connect result.
    net.baudRate = 2400;
    p.modem->setConnectRate(9600);

    net.SendInit();
    // The first result has to be in before dialling, or the answers to the two commands could not
    // be told apart.
    ASSERT_TRUE(p.runUntil([&] { return !net.reader.results.empty(); }));
    EXPECT_EQ(net.reader.results.back(), MODEM_OK);
    net.Dial("5550100");
    ASSERT_TRUE(p.runUntil([&] { return net.reader.results.size() == 2; }));
    EXPECT_EQ(net.reader.results.back(), MODEM_CONNECT_9600);
    EXPECT_EQ(net.lineSettings().baudRate, 9600);
    // Until the settle time has passed, DialupNetwork gives incoming bytes to the result reader;
    // the service call after this ends that, and panel traffic reaches the message layer.
    p.ticks.advance(Modem::kSettleTime);
    net.Service();
    ASSERT_FALSE(net.awaitingResult());

    OutcomeLog log;
    const auto numbers = p.queueMixed(6, log);
    // The check travels along with the queued packets, but its result arrives through
    // OnCheckResult and must not show up in the packet log.
    net.SendCheck();
    p.panels->queueReport(PacketPanel::EventBody("", 8, "TAMPER"));
    ASSERT_TRUE(p.runUntil([&] {
        return log.outcomes.size() == numbers.size() && net.checkResults.size() == 1 && net.lines.size() == 1;
    }));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(log.stateOf(numbers[i]), expectedState(p.texts[i]));
    EXPECT_EQ(net.checkResults, (std::vector<int>{PACKET_ACCEPTED}));
    EXPECT_EQ(net.lines[0].address, 8);

    // The modem accepts an escape only after a quiet line, so this waits out its 60 ms guard time
    // with 20 ms to spare.
    PumpFor(SimulatedPanels<DialupNetwork>::kGuardMs + 20);
    net.Escape(false);
    ASSERT_TRUE(p.runUntil([&] { return net.reader.results.size() == 3; }));
    // Sent only after the escape has been answered, because until then the modem would pass the
    // command on to the panels as data.
    net.HangUp();
    ASSERT_TRUE(p.runUntil([&] { return net.reader.results.size() == 4; }));
    EXPECT_EQ(net.reader.results, (std::vector<int>{MODEM_OK, MODEM_CONNECT_9600, MODEM_OK, MODEM_OK}));
    EXPECT_FALSE(net.online());
    EXPECT_FALSE(p.modem->carrier());
    // Three command lines stand against four results: the escape is answered too, but it is not a
    // command line.
    EXPECT_EQ(p.modem->commandLines(), (std::vector<std::string>{"ATQ0E0V0X4", "ATDT5550100", "ATH0"}));
}

} // namespace
} // namespace orvessa::test
