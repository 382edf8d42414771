// The modem driver: the bytes of every command with its DTR handling and time-out, the result
// codes with their flags and line rates, and the whole dialogue against the simulated modem
// over a pseudo-terminal.
#include "tools/panelsim/sim/hayes_modem.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tests/ioserver/lines/transport_fixture.h"

#include <functional>

namespace orvessa::test {
namespace {

using panelsim::HayesModem;
using panelsim::PumpUntil;

// A modem port that counts the port closes the driver asks for.
class CountingModem : public Modem {
public:
    using Modem::Modem;
    // The request is recorded and goes no further: Modem::OnClose is not called.
    void OnClose(int how) override { closes.push_back(how); }
    std::vector<int> closes;
};

// The ini lines are put under [IOServer]; an empty one leaves the defaults in force. prepare may
// be empty, but command may not, as the test calls it without a check.
struct CommandCase {
    const char *name;
    std::string ini;
    std::function<void(Modem &)> prepare; // state before the command
    std::function<void(Modem &)> command;
    std::string bytes;   // written, in order
    std::string escapes; // DTR: 6 dropped, 5 raised
    int step;            // recorded step; -1: the command sends nothing and waits for nothing
    std::uint32_t timeout;
};

// The three full-escape rows show the choice Escape(true) makes: "+++" when online, a single CR
// when dialing, nothing when idle. Escape(false) sends "+++" without looking at the state.
const std::vector<CommandCase> kCommandCases = {
    {"first string, DTR dropped around it", "First Modem String=AT&F\n", {},
     [](Modem &m) { EXPECT_TRUE(m.SendFirstString()); }, "AT&F\r", "65", MODEM_STEP_FIRST_STRING, 4000},
    {"empty first string sends nothing and leaves DTR alone", "", {},
     [](Modem &m) { EXPECT_FALSE(m.SendFirstString()); }, "", "", -1, 0},
    {"default initialisation", "", {}, [](Modem &m) { m.SendInit(); }, "ATQ0E0V0X4\r", "65", MODEM_STEP_INIT, 60000},
    {"initialisation from the INI file", "Modem=ATE0V0&C1\n", {}, [](Modem &m) { m.SendInit(); }, "ATE0V0&C1\r",
     "65", MODEM_STEP_INIT, 60000},
    {"default dial string", "", {}, [](Modem &m) { m.Dial("5551234"); }, "ATDT5551234\r", "", MODEM_STEP_DIAL, 60000},
    {"pulse dial string from the INI file", "Dial String=ATDP\n", {}, [](Modem &m) { m.Dial("9,5551234"); },
     "ATDP9,5551234\r", "", MODEM_STEP_DIAL, 60000},
    {"hang-up", "", {}, [](Modem &m) { m.HangUp(); }, "ATH0\r", "", MODEM_STEP_HANGUP, 2000},
    {"escape, not full, whatever the state", "", {}, [](Modem &m) { m.Escape(false); }, "+++", "", MODEM_STEP_ESCAPE,
     2000},
    {"full escape while online", "", [](Modem &m) { m.OnResult(MODEM_CONNECT_2400, 2400); },
     [](Modem &m) { m.Escape(true); }, "+++", "", MODEM_STEP_ESCAPE, 2000},
    {"full escape while dialing aborts the dial with a CR", "", [](Modem &m) { m.Dial("1"); },
     [](Modem &m) { m.Escape(true); }, "\r", "", MODEM_STEP_ESCAPE, 2000},
    {"full escape while idle sends nothing", "", {}, [](Modem &m) { m.Escape(true); }, "", "", -1, 0},
};

TEST(ModemCommands, BytesDtrStepAndTimeOutOfEveryCommand) {
    for (const CommandCase &c : kCommandCases) {
        SCOPED_TRACE(c.name);
        TempSite site;
        site.writeIni("[IOServer]\n" + c.ini);
        ManualTicks ticks;
        MemoryStack<CountingModem> m("Modem");
        if (c.prepare)
            c.prepare(*m.stack);
        // Drops what the preparation wrote, such as "ATDT1\r" before the dial is aborted. The DTR
        // record is not emptied here, so its length is kept and only the tail after it is
        // compared.
        m.line->takeSent();
        const std::string escapesBefore = m.line->escapes();
        c.command(*m.stack);
        EXPECT_EQ(m.line->takeSent(), c.bytes);
        EXPECT_EQ(m.line->escapes().substr(escapesBefore.size()), c.escapes);
        if (c.step < 0) {
            EXPECT_FALSE(m.stack->awaitingResult());
            continue;
        }
        EXPECT_EQ(m.stack->step(), c.step);
        EXPECT_TRUE(m.stack->awaitingResult());
        if (!c.escapes.empty()) {
            EXPECT_FALSE(m.stack->justConnected()) << "dropping DTR ends the call";
        }
        // The time-out is tested at its edge. With 4000, the wait still holds at 3999 and ends at
        // 4000; the service call is what lets the driver notice.
        ticks.advance(c.timeout - 1);
        m.service();
        EXPECT_FALSE(m.stack->noResponse()) << "answered in time";
        ticks.advance(1);
        m.service();
        EXPECT_TRUE(m.stack->noResponse());
        EXPECT_FALSE(m.stack->awaitingResult());
        EXPECT_EQ(m.stack->resultCode(), MODEM_NOT_RESPONDING);
        EXPECT_STREQ(m.stack->ResultText(), "Modem Not Responding");
    }
}

TEST(ModemCommands, EveryCommandButTheBareEscapeClearsLinkUpAndNoResponse) {
    TempSite site;
    ManualTicks ticks;
    MemoryStack<Modem> m("Modem");
    // A hang-up left to time out raises noResponse through the driver's own path, and linkUp is
    // then set by hand, so that both flags are up for the two commands compared below.
    m.stack->HangUp();
    ticks.advance(Modem::kHangUpTimeout);
    m.service();
    ASSERT_TRUE(m.stack->noResponse());
    m.stack->setLinkUp(true);
    m.stack->Escape(false);
    EXPECT_TRUE(m.stack->noResponse());
    EXPECT_TRUE(m.stack->linkUp());
    m.stack->HangUp();
    EXPECT_FALSE(m.stack->noResponse());
    EXPECT_FALSE(m.stack->linkUp());
}

TEST(ModemCommands, RetryRepeatsTheStepAndCountsEvenWithNothingToRepeat) {
    TempSite site;
    ManualTicks ticks;
    MemoryStack<Modem> m("Modem");
    // No command has been sent yet, so there is no step to repeat, but the retry is counted.
    m.stack->RetryStep("1");
    EXPECT_EQ(m.stack->retries(), 1);
    EXPECT_EQ(m.line->takeSent(), "");
    m.stack->Dial("5551234");
    m.line->takeSent();
    // The number given here is dialled, not the earlier one. The count goes on from 1 to 2, so
    // Dial does not reset it.
    m.stack->RetryStep("5559876");
    EXPECT_EQ(m.stack->retries(), 2);
    EXPECT_EQ(m.line->takeSent(), "ATDT5559876\r");
    // A failed call is a result as well: what resets the count is that the modem answered, not
    // what it said.
    m.stack->OnResult(MODEM_NO_ANSWER, 2400);
    EXPECT_EQ(m.stack->retries(), 0) << "every result resets the retries";
}

struct ResultCase {
    const char *name;
    int code;
    std::function<void(Modem &)> before;
    int lineRate;    // the port's rate afterwards (it starts at 2400)
    bool online;
    bool dialing;
    bool connectSeen;
    const char *text;
};

// The test passes 9600 as the network's rate. Codes with a rate of their own set that rate,
// CONNECT being 300, and the other connect codes take the 9600. A 13 from the modem shares its
// text with the driver's no-answer result, yet it is handled as a connect.
const std::vector<ResultCase> kResultCases = {
    {"CONNECT is 300 baud", MODEM_CONNECT, {}, 300, true, false, true, "Connect"},
    {"CONNECT 1200", MODEM_CONNECT_1200, {}, 1200, true, false, true, "Connect 1200"},
    {"CONNECT 2400 even when the network asks 9600", MODEM_CONNECT_2400, {}, 2400, true, false, true, "Connect 2400"},
    {"CONNECT 4800", MODEM_CONNECT_4800, {}, 4800, true, false, true, "Connect 4800"},
    {"CONNECT 9600", MODEM_CONNECT_9600, {}, 9600, true, false, true, "Connect 9600"},
    {"RING connects at the network's rate", MODEM_RING, {}, 9600, true, false, true, "Connect With Error Detection"},
    {"9 connects at the network's rate", 9, {}, 9600, true, false, true, "Connect With Error Detection"},
    {"13 from the modem connects at the network's rate", 13, {}, 9600, true, false, true, "Modem Not Responding"},
    {"14 connects at the network's rate", 14, {}, 9600, true, false, true, "Connect With Error Detection"},
    {"BUSY on a dial keeps dialing, not online", MODEM_BUSY, [](Modem &m) { m.Dial("1"); }, 2400, false, true, false,
     "Busy"},
    {"NO DIALTONE on a dial", MODEM_NO_DIALTONE, [](Modem &m) { m.Dial("1"); }, 2400, false, true, false,
     "No Dial Tone"},
    {"NO CARRIER while online stays online for the hang-up", MODEM_NO_CARRIER,
     [](Modem &m) { m.OnResult(MODEM_CONNECT_2400, 9600); }, 2400, true, false, true, "No Carrier"},
    {"ERROR outside a dial counts as online", MODEM_ERROR, {}, 2400, true, false, false, "Modem Error"},
    {"NO ANSWER on a dial", MODEM_NO_ANSWER, [](Modem &m) { m.Dial("1"); }, 2400, false, true, false, "No Answer"},
    {"OK ends a dial", MODEM_OK, [](Modem &m) { m.Dial("1"); }, 2400, false, false, false, "Modem OK"},
};

TEST(ModemResults, LineRateFlagsAndTextOfEveryResult) {
    constexpr int kNetworkRate = 9600;
    for (const ResultCase &c : kResultCases) {
        SCOPED_TRACE(c.name);
        TempSite site;
        ManualTicks ticks;
        MemoryStack<CountingModem> m("Modem");
        if (c.before)
            c.before(*m.stack);
        const std::size_t closesBefore = m.stack->closes.size();
        m.stack->OnResult(c.code, kNetworkRate);
        EXPECT_EQ(m.line->settings().baudRate, c.lineRate);
        EXPECT_EQ(m.stack->online(), c.online);
        EXPECT_EQ(m.stack->dialing(), c.dialing);
        EXPECT_EQ(m.stack->connectSeen(), c.connectSeen);
        EXPECT_STREQ(m.stack->ResultText(), c.text);
        // These are the Hayes numbers for no carrier, error, no dial tone, busy and no answer.
        // Each of them must ask for exactly one close; connects and OK ask for none.
        const bool failure = c.code == 3 || c.code == 4 || c.code == 6 || c.code == 7 || c.code == 8;
        EXPECT_EQ(m.stack->closes.size() - closesBefore, failure ? 1u : 0u);
        // The connect rows are left out because they go on waiting until the settle time has run.
        if (failure || c.code == MODEM_OK) {
            EXPECT_FALSE(m.stack->awaitingResult());
        }
    }
}

TEST(ModemResults, ConnectStartsTheSettleTimeAndOkAnswersTheSetUpUnlessTheFirstStringAsked) {
    TempSite site;
    ManualTicks ticks;
    MemoryStack<Modem> m("Modem");
    m.stack->Dial("1");
    m.stack->OnResult(MODEM_CONNECT_2400, 2400);
    EXPECT_TRUE(m.stack->justConnected());
    EXPECT_TRUE(m.stack->awaitingResult()) << "the settle time ends the wait, not the connect";
    // The manual ticks have not moved since the connect, so the whole settle time is left.
    EXPECT_EQ(m.stack->settleTimer().Remaining(), Modem::kSettleTime);

    // The flags are set by hand, as if a first string had been sent. One OK then does two things:
    // it settles these requests and ends the hang-up. It does not set responded, which waits for
    // an OK that comes with no first string pending, as after SendInit below.
    m.stack->setRequests(Modem::FirstStringWanted | Modem::FirstStringSent | Modem::ResetOnOk | Modem::RestartWanted);
    m.stack->HangUp();
    m.stack->OnResult(MODEM_OK, 2400);
    EXPECT_FALSE(m.stack->responded()) << "the first string's OK";
    EXPECT_FALSE(m.stack->hasRequest(Modem::kFirstStringRequests | Modem::ResetOnOk | Modem::RestartWanted));
    EXPECT_FALSE(m.stack->online());
    EXPECT_FALSE(m.stack->hangingUp());
    m.stack->SendInit();
    m.stack->OnResult(MODEM_OK, 2400);
    EXPECT_TRUE(m.stack->responded());
}

TEST(ModemResults, JustConnectedLastsThroughTheEscapeUntilTheHangUpsOk) {
    // The network's shut-down escapes a live call and then hangs up while "just connected"
    // holds; the OK that ends the hang-up ends it.
    TempSite site;
    ManualTicks ticks;
    MemoryStack<Modem> m("Modem");
    m.stack->Dial("1");
    m.stack->OnResult(MODEM_CONNECT_2400, 2400);
    m.stack->Escape(true);
    m.stack->OnResult(MODEM_OK, 2400);
    EXPECT_TRUE(m.stack->justConnected()) << "the escape's OK";
    m.stack->HangUp();
    EXPECT_TRUE(m.stack->justConnected());
    m.stack->OnResult(MODEM_OK, 2400);
    EXPECT_FALSE(m.stack->justConnected()) << "the hang-up's OK";
    m.stack->OnResult(MODEM_CONNECT_2400, 2400);
    // No result is fed after this, so it is the command itself that must end the state.
    m.stack->SendInit();
    EXPECT_FALSE(m.stack->justConnected()) << "the initialisation drops DTR";
}

// A modem port whose owner reads the results, as the network does.
class DialupPort : public Modem {
public:
    using Modem::Modem;
    // One wire carries both result codes and panel data, and awaitingResult decides which they
    // are. After a connect it stays set through the settle time, so panel bytes that arrive then
    // go to the answer reader, not to data.
    void Receive(std::string_view bytes) override {
        if (awaitingResult())
            reader.add(bytes, *this, networkRate);
        else
            data.append(bytes);
    }
    ModemAnswerReader reader;
    std::string data;
    int networkRate = 9600;
};

// Milliseconds of real time for the simulated modem's guard time. The driver's time-outs run on
// ManualTicks instead and move only when a test advances them.
constexpr int kGuardMs = 60;

// The simulated modem on a pseudo-terminal, with panels behind it that answer two words.
struct SimulatedModemLine {
    SimulatedModemLine() {
        mapPort(site, "COM2", pty.devicePath(), "[IOServer]\n");
        // The panels answer the test's words and, like real panels, not the modem's "+++".
        std::vector<panelsim::ScriptModel::Rule> rules = {{"HELLO", "HELLO"}, {"PANELS", "PANELS"}};
        auto hayes = std::make_unique<HayesModem>(std::make_unique<panelsim::ScriptModel>(std::move(rules)));
        // The simulator takes ownership of the modem below; this plain pointer stays good for as
        // long as sim lives.
        modem = hayes.get();
        modem->setDialDelay(20);
        modem->setGuardTime(kGuardMs);
        // The lambda holds the address of this struct, so the struct must stay where it was built.
        modem->setRateProbe([this] { return pty.lineRate(); });
        sim = std::make_unique<panelsim::PanelSimulator>(pty, std::move(hayes));
        port = std::make_unique<DialupPort>("COM2", comPortRow("COM2", "Modem"), IOTransport::kInputQueueSize,
                                            IOTransport::kOutputQueueSize);
        port->setTrace([this](const std::string &line) { trace += line + "\n"; });
        port->Open();
        port->setAcceptInput(true);
    }
    // The count is the running total since the port was built, not a number of new results: 1
    // after the init, 2 after the dial, and so on. False means the wait ran out.
    bool result(std::size_t count) {
        return PumpUntil([&] { return port->reader.results.size() >= count; }, kWaitMs);
    }
    ~SimulatedModemLine() {
        // The traces are printed from the destructor, so they also appear when an ASSERT leaves
        // the test early.
        if (HasFailure())
            std::cerr << "port trace:\n" << trace << "simulator trace:\n" << sim->traceText();
    }
    static bool HasFailure() { return ::testing::Test::HasFailure(); }

    TempSite site;
    ManualTicks ticks;
    panelsim::PtyFarEnd pty;
    HayesModem *modem = nullptr;
    std::unique_ptr<panelsim::PanelSimulator> sim;
    std::unique_ptr<DialupPort> port;
    std::string trace;
};

TEST(ModemDialogue, InitDialConnectAtTheModemsRateEscapeAndHangUp) {
    SimulatedModemLine line;
    DialupPort &port = *line.port;
    ASSERT_TRUE(port.lineUp());

    port.SendInit();
    ASSERT_TRUE(line.result(1));
    EXPECT_EQ(port.reader.results.back(), MODEM_OK) << "the echo of the init string is dropped";
    EXPECT_TRUE(port.responded());
    EXPECT_FALSE(line.modem->echo());
    EXPECT_FALSE(line.modem->verbose());

    port.Dial("5551234");
    ASSERT_TRUE(line.result(2));
    EXPECT_EQ(port.reader.results.back(), MODEM_CONNECT_2400);
    EXPECT_EQ(line.modem->lastDialled(), "5551234");
    EXPECT_TRUE(port.online());
    EXPECT_EQ(port.lineSettings().baudRate, 2400) << "the network asked 9600; the modem connected at 2400";
    EXPECT_TRUE(PumpUntil([&] { return line.pty.lineRate() == 2400; }, kWaitMs));

    // The settle time runs on manual ticks and would not end here by itself. Without this line
    // "HELLO" would go to the answer reader and data would stay empty.
    port.setAwaitingResult(false); // the settle time is over
    port.Write("HELLO");
    EXPECT_TRUE(PumpUntil([&] { return port.data == "HELLO"; }, kWaitMs)) << "data passes at the connect rate";

    // In real time, 60 + 20 ms without traffic exceeds the guard time, so the simulated modem
    // takes "+++" as an escape and not as data.
    panelsim::PumpFor(kGuardMs + 20); // a quiet line before the escape, as the modem requires
    port.Escape(false);
    ASSERT_TRUE(line.result(3));
    EXPECT_EQ(port.reader.results.back(), MODEM_OK);
    EXPECT_EQ(line.modem->mode(), HayesModem::Command);

    port.HangUp();
    ASSERT_TRUE(line.result(4));
    EXPECT_EQ(port.reader.results.back(), MODEM_OK);
    EXPECT_FALSE(port.online());
    EXPECT_FALSE(port.hangingUp());
    EXPECT_FALSE(line.modem->carrier());
    EXPECT_EQ(line.modem->commandLines(), (std::vector<std::string>{"ATQ0E0V0X4", "ATDT5551234", "ATH0"}));
}

struct DialOutcomeCase {
    const char *name;
    int dialResult;  // what the simulated modem answers the dial with
    int networkRate; // the network row's rate
    bool dataPasses; // the line then carries data intact
};

TEST(ModemDialogue, DialOutcomesAndTheLineRateTheyLeave) {
    // A 14 names no rate, so the port goes to the network row's rate. The simulated modem connects
    // at 2400: a row of 2400 matches, while one of 4800 leaves the two ends at different rates and
    // the data does not arrive intact. CONNECT 9600 sets the port by its own code, whatever the
    // row says.
    const std::vector<DialOutcomeCase> cases = {
        {"CONNECT 9600", MODEM_CONNECT_9600, 2400, true},
        {"a connect code of its own at the network's rate", 14, 2400, true},
        {"a connect code of its own when the network's rate is wrong", 14, 4800, false},
        {"BUSY", MODEM_BUSY, 2400, false},
    };
    for (const DialOutcomeCase &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedModemLine line;
        DialupPort &port = *line.port;
        port.networkRate = c.networkRate;
        line.modem->setConnectRate(2400);
        line.modem->setDialResult("77", c.dialResult);
        port.SendInit();
        ASSERT_TRUE(line.result(1));
        port.Dial("77");
        ASSERT_TRUE(line.result(2));
        EXPECT_EQ(port.reader.results.back(), c.dialResult);
        if (c.dialResult == MODEM_BUSY) {
            EXPECT_TRUE(port.dialing()) << "the network gives up rather than redial";
            EXPECT_FALSE(port.online());
            EXPECT_STREQ(port.ResultText(), "Busy");
            continue;
        }
        port.setAwaitingResult(false);
        port.Write("PANELS");
        // Where data must not pass, the full wait is used up, so it is cut to 300 ms; a passing
        // row can end as soon as the text is complete.
        const bool passed = PumpUntil([&] { return port.data == "PANELS"; }, c.dataPasses ? kWaitMs : 300);
        EXPECT_EQ(passed, c.dataPasses) << "received: " << panelsim::DescribeBytes(port.data);
    }
}

TEST(ModemDialogue, ASilentModemIsNotRespondingOnceTheTimeOutRunsOut) {
    SimulatedModemLine line;
    line.modem->setDead(true);
    line.port->SendInit();
    // This gives an answer real time to arrive if there were one; after it the manual clock jumps
    // to the limit and Service finds the wait over.
    panelsim::PumpFor(100);
    line.ticks.advance(Modem::kInitTimeout);
    line.port->Service();
    EXPECT_TRUE(line.port->noResponse());
    EXPECT_EQ(line.port->resultCode(), MODEM_NOT_RESPONDING);
    // The init step needs no number, so the retry is given an empty one and stays at the same
    // step.
    line.port->RetryStep("");
    EXPECT_EQ(line.port->retries(), 1);
    EXPECT_EQ(line.port->step(), MODEM_STEP_INIT);
}

} // namespace
} // namespace orvessa::test
