// Calls into the host's dial-in lines, as the simulator plays them: the modem that rings and
// answers, the panel network that calls in, and the panel of the other families with its
// records and faults. Driven model by model, the host's part written by the test.
#include "tools/panelsim/sim/dialin_callers.h"
#include "tools/panelsim/sim/hayes_modem.h"
#include "tools/panelsim/sim/simulator.h"

#include <QThread>

#include <gtest/gtest.h>

namespace panelsim {
namespace {

// What a model sends back, joined.
struct Answers {
    // The callback keeps a pointer to this object, so it must not be called once the Answers is
    // gone.
    Reply reply() {
        return [this](std::string_view bytes) { text.append(bytes); };
    }
    // Swapping leaves text empty, so each check sees only what was sent since the take before it.
    std::string take() {
        std::string taken;
        taken.swap(text);
        return taken;
    }
    std::string text;
};

// A model that keeps what reached it and whether its call is up.
class Listener : public PanelModel {
public:
    // It never answers, so in the modem tests whatever lands in answers comes from the modem
    // itself.
    void onReceive(std::string_view bytes, const Reply &) override { received.append(bytes); }
    // One character per change: "+-" is a call that came up and went down, "" a model that was
    // never told of one.
    void onCarrier(bool up) override { carrier.push_back(up ? '+' : '-'); }
    std::string received;
    std::string carrier;
};

struct ModemRig {
    ModemRig() {
        auto made = std::make_unique<Listener>();
        // Taken before the move, because the modem owns the listener from then on; the pointer is
        // good only while the modem lives.
        listener = made.get();
        modem = std::make_unique<HayesModem>(std::move(made));
        modem->setAnswerDelay(0);
        // Shorter than the 25 ms a tick() sleeps by default, so each tick finds a ring due.
        modem->setRingInterval(20);
        modem->setGuardTime(0);
        // E0 turns the echo off and V0 makes results digits, so the tests read 0 for OK, 1 for
        // CONNECT, 2 for RING and 3 for NO CARRIER, each with a CR. The answer to this line is
        // thrown away.
        host("ATQ0E0V0X4\r");
        answers.take();
    }
    void host(const std::string &bytes) { modem->onReceive(bytes, answers.reply()); }
    // Real time passes, then the modem's clock ticks.
    void tick(int ms = 25) {
        // No event loop runs here; the modem notices the time that has passed only in onTick.
        QThread::msleep(static_cast<unsigned long>(ms));
        modem->onTick(answers.reply());
    }
    Listener *listener = nullptr;
    std::unique_ptr<HayesModem> modem;
    Answers answers;
};

TEST(RingingModem, RingsUntilAnsweredThenConnectsAndPassesTheCallsData) {
    ModemRig m;
    ASSERT_TRUE(m.modem->ring(2400));
    EXPECT_FALSE(m.modem->ring(2400)) << "one call at a time";
    m.tick();
    m.tick();
    EXPECT_EQ(m.answers.take(), "2\r2\r");
    m.host("ATA\r");
    EXPECT_EQ(m.answers.take(), "") << "the connect takes its time";
    // Even with an answer delay of 0 the result comes from a tick, not from the ATA itself.
    m.tick();
    EXPECT_EQ(m.answers.take(), "1\r");
    EXPECT_TRUE(m.modem->carrier());
    EXPECT_EQ(m.modem->lineRate(), 2400);
    EXPECT_EQ(m.listener->carrier, "+");
    // With the carrier up, bytes pass to the model unchanged instead of being read as commands.
    m.host("\x01J 00-I\r");
    EXPECT_EQ(m.listener->received, "\x01J 00-I\r");
    m.tick();
    EXPECT_EQ(m.answers.take(), "") << "no more rings once answered";

    // An escape after the guard time, then a hang-up behind what the modem took of it.
    m.tick();
    m.host("+++");
    // The escape, too, is confirmed only on the tick after it.
    m.tick();
    EXPECT_EQ(m.answers.take(), "0\r");
    // The modem is already in command mode, so the repeated +++ must be skipped for the ATH0
    // behind it to work.
    m.host("+++ATH0\r");
    EXPECT_EQ(m.answers.take(), "0\r");
    EXPECT_FALSE(m.modem->carrier());
    EXPECT_EQ(m.listener->carrier, "+-");
}

TEST(RingingModem, ACallerWhoGivesUpOrAnOkAnswerLeavesNoCall) {
    ModemRig m;
    m.modem->setMaxRings(2);
    ASSERT_TRUE(m.modem->ring(110));
    // Twice as many ticks as rings allowed, so a third ring would show.
    for (int i = 0; i < 4; ++i)
        m.tick();
    EXPECT_EQ(m.answers.take(), "2\r2\r") << "two rings, then the caller gave up";
    m.host("ATA\r");
    m.tick();
    EXPECT_EQ(m.answers.take(), "3\r") << "nobody there";
    EXPECT_EQ(m.modem->ringsSent(), 2);

    // With room for more rings, the call is still waiting after one tick when ATA comes.
    m.modem->setMaxRings(8);
    m.modem->setAnswerWithOk(true);
    ASSERT_TRUE(m.modem->ring(110));
    m.tick();
    m.host("ATA\r");
    m.tick();
    EXPECT_EQ(m.answers.take(), "2\r0\r");
    EXPECT_FALSE(m.modem->carrier());
    // Still empty after both calls: neither the one given up nor the one answered with OK reached
    // the model.
    EXPECT_EQ(m.listener->carrier, "");
}

TEST(NetworkCaller, AnswersTheInquiryLogsInOnlyWithItsPasswordAndReportsItsEventOnce) {
    NetworkCaller caller("WAREHOUSE", 7, "pw12");
    Answers answers;
    // Frames a line as the host does, SOH ahead and CR behind. Login, D and F lines come back with
    // the SOH, the account reply without it.
    const auto host = [&](const std::string &line) { caller.onReceive("\x01" + line + "\r", answers.reply()); };
    caller.onCarrier(true);
    host("J 00-I");
    EXPECT_EQ(answers.take(), "J 00-IWAREHOUSE,07\r");
    host("J 07-M");
    EXPECT_EQ(answers.take(), "") << "no event before the login";
    // A wrong password gets silence; only the refusal count shows it.
    host("G 07-L:wrong");
    EXPECT_EQ(answers.take(), "");
    EXPECT_EQ(caller.loginsRefused(), 1);
    host("G 07-L:pw12");
    EXPECT_EQ(answers.take(), "\x01G 07-L:pw12\r");
    caller.queueEvent("#005 ALARM");
    host("J 07-M");
    const std::string event = answers.take();
    // Only the front and the end are compared; what stands between the event number and the plus
    // is left open.
    EXPECT_TRUE(event.starts_with("\x01J 07-MRDR 07 #005 ALARM <00001>")) << event;
    EXPECT_TRUE(event.ends_with("+\r")) << event;
    host("J 00-D");
    EXPECT_EQ(answers.take(), "\x01J 00-D\r");
    host("G 07-F");
    EXPECT_EQ(answers.take(), "\x01G 07-F\r");
    // Counted after both the D and the F line, so this does not settle which of them completes the
    // report.
    EXPECT_EQ(caller.eventsReported(), 1);

    // Carrier down and up again stands for a new call, which must forget the login.
    caller.onCarrier(false);
    caller.onCarrier(true);
    EXPECT_FALSE(caller.loggedIn()) << "each call logs in again";
    // Replaces the whole text, address included; the caller still adds the CR.
    caller.setAccountReply("J 00-IWAREHOUSE");
    host("J 00-I");
    EXPECT_EQ(answers.take(), "J 00-IWAREHOUSE\r");
}

using Family = OtherFamilyCaller::Family;

// The host's records: the security code and the panel hang-up.
std::string securityCode(const std::string &five) {
    std::string record = "S" + five + "\x06";
    // The sum covers the S, the five code bytes and the 0x06, and goes on as one byte: 8 bytes in
    // all.
    return record + static_cast<char>(OtherFamilyCaller::Sum(record));
}
const std::string kHangUp("H\x01\x49", 3);

struct CallerRig {
    // With 0 bytes per tick there is no pacing: a whole record goes out in a single tick.
    explicit CallerRig(Family family) : caller(family, {1, 2, 3, 4, 5}, 9) { caller.setBytesPerTick(0); }
    // Ticks until the caller has sent what it has to send.
    std::string sent(int ticks = OtherFamilyCaller::kStartTicks + 1) {
        for (int i = 0; i < ticks; ++i)
            caller.onTick(answers.reply());
        return answers.take();
    }
    void host(const std::string &bytes) { caller.onReceive(bytes, answers.reply()); }
    OtherFamilyCaller caller;
    Answers answers;
};

TEST(OtherFamilyCaller, SendsItsAccountWaitsForTheCodeReportsItsViolationAndAcknowledgesTheHangUp) {
    for (Family family : {Family::Commander, Family::HolmvanePlus}) {
        const bool first = family == Family::Commander;
        CallerRig c(family);
        c.caller.onCarrier(true);
        const std::string account = c.sent();
        ASSERT_EQ(account.size(), first ? 18u : 14u);
        EXPECT_EQ(account[0], 'A');
        const auto kind = static_cast<std::uint8_t>(account[6]);
        // Only the high four bits are compared; the low four may vary.
        EXPECT_EQ(kind & 0xF0, first ? 0x60 : 0x40);
        // In both families this equals the number of bytes ahead of it: 18 - 2 = 0x10 and 14 - 2 =
        // 0x0C. The sum in the last byte covers it too.
        EXPECT_EQ(static_cast<std::uint8_t>(account[account.size() - 2]), first ? 0x10 : 0x0C);
        EXPECT_EQ(static_cast<std::uint8_t>(account.back()),
                  OtherFamilyCaller::Sum(std::string_view(account).substr(0, account.size() - 1)));
        if (first) {
            EXPECT_EQ(account.substr(11, 5), std::string("\x01\x02\x03\x04\x05", 5));
        }

        // Has to stay below the resend time, or the account would come again here.
        EXPECT_EQ(c.sent(5), "") << "nothing more before the code";
        c.host(securityCode(std::string("\x01\x02\x03\x04\x05", 5)));
        EXPECT_EQ(c.sent(1), OtherFamilyCaller::ViolationRecord(false));
        c.host(kHangUp);
        EXPECT_EQ(c.sent(1), OtherFamilyCaller::FinalOk());
        EXPECT_TRUE(c.caller.finished());
        EXPECT_EQ(c.caller.wrongCodes(), 0);
    }
}

TEST(OtherFamilyCaller, PacesItsBytesSendsAgainWhatIsNotAnsweredAndPutsInItsFaults) {
    CallerRig paced(Family::Commander);
    paced.caller.setBytesPerTick(1);
    paced.caller.onCarrier(true);
    EXPECT_EQ(paced.sent(OtherFamilyCaller::kStartTicks).size(), 0u);
    EXPECT_EQ(paced.sent(5).size(), 5u) << "a byte a tick";
    // 5 + 13 = 18 bytes, the whole account, so the wait for an answer starts here.
    EXPECT_EQ(paced.sent(13).size(), 13u);
    EXPECT_EQ(paced.sent(OtherFamilyCaller::kResendTicks).size(), 0u);
    EXPECT_EQ(paced.sent(2).size(), 1u) << "unanswered: the account again";

    CallerRig faulty(Family::Commander);
    faulty.caller.setFaults({.errorRecord = 1, .badSum = 0, .strayF = 1, .longViolation = 1});
    faulty.caller.onCarrier(true);
    const std::string account = faulty.sent();
    EXPECT_EQ(account[0], 'F') << "a stray F ahead of the record";
    // The usual 18 bytes and the stray F.
    EXPECT_EQ(account.size(), 19u);
    faulty.host(securityCode(std::string("\x01\x02\x03\x04\x05", 5)));
    // The F comes a second time although strayF is 1, so the first record does not use it up.
    EXPECT_EQ(faulty.sent(1), "F" + OtherFamilyCaller::ErrorRecord()) << "an error in place of the violation";
    // Replaces the whole set: errorRecord and strayF fall back to their defaults, so the next code
    // brings a plain violation record, in its long form.
    faulty.caller.setFaults({.longViolation = 1});
    faulty.host(securityCode(std::string("\x01\x02\x03\x04\x05", 5)));
    EXPECT_EQ(faulty.sent(1), OtherFamilyCaller::ViolationRecord(true));

    CallerRig badSum(Family::HolmvanePlus);
    badSum.caller.setFaults({.badSum = 1});
    badSum.caller.onCarrier(true);
    const std::string damaged = badSum.sent();
    // Shows that sum and bytes disagree, not which of them was changed.
    EXPECT_NE(static_cast<std::uint8_t>(damaged.back()),
              OtherFamilyCaller::Sum(std::string_view(damaged).substr(0, damaged.size() - 1)));
}

} // namespace
} // namespace panelsim
