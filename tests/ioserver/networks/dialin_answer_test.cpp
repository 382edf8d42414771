// A "Dialin" line answering panel networks that call, through the simulator's modem on a
// pseudo-terminal: the whole call from the ring to the hang-up, the event reaching the caller's
// point, the password going only to a caller with a 4420p at the address it gives, and the
// calls that end by themselves (silence, no carrier).
#include "tests/ioserver/networks/dialin_fixture.h"

namespace orvessa::test {
namespace {

// The database rows and the simulated caller share these names. The caller is recognized only if
// the network it gives and its address, 7, match a 4420p row.
constexpr const char *kNetwork = "WAREHOUSE";
constexpr const char *kApm = "Dock";
constexpr const char *kInput = "Dock Gate";

// The database side and the caller side of one line. The caller expects the password stored with
// the network, and Yard, a 4420 at address 8, is there for the case of a known address with the
// wrong model.
struct AnswerRig : DialInRig {
    explicit AnswerRig(const std::string &accountReply = {}, const std::string &ini = {})
        : DialInRig("Dialin", makeCaller(accountReply), ini) {
        rig.addNetwork({.name = kNetwork, .type = "Dialup", .protocol = "4420p", .baud = "2400", .password = "pw12"});
        rig.addApm({.name = kApm, .address = 7, .type = "4420p"}, kNetwork);
        rig.addApm({.name = "Yard", .address = 8, .type = "4420"}, kNetwork);
        // The 4420p has a row in its own table besides the general APM row; both carry the same
        // name and network.
        pxAPM4420pRecord model;
        model.SetText("Name", kApm);
        model.SetText("Network", kNetwork);
        EXPECT_TRUE(pxAPM4420p().Insert(model));
        rig.addPoint(kInput, kApm, "101", "Input", true, kNetwork);
        // The port is made last, when the network, APMs and point it will look up are all stored.
        makePort();
    }
    // Runs before the base class is constructed and hands over ownership of the caller. The plain
    // pointer kept in latest is what lets the rig reach the caller afterwards.
    static std::unique_ptr<panelsim::PanelModel> makeCaller(const std::string &accountReply) {
        auto caller = std::make_unique<panelsim::NetworkCaller>(kNetwork, 7, "pw12");
        caller->setAccountReply(accountReply);
        latest = caller.get();
        return caller;
    }
    panelsim::NetworkCaller &caller() const { return *callerOf_; }
    // Reads the stored point afresh each time. A row that isn't found gives "<missing>", which
    // can't be mistaken for a state.
    std::string inputState() const {
        pxPointRecord row;
        row.SetText("Name", kInput);
        row.SetText("Network", kNetwork);
        row.SetText("APM", kApm);
        return pxPoint().Find(row) ? pxText(row, pxPointRecord::Index("Current State")) : "<missing>";
    }
    // The lines the caller took, in order, starting with the given text.
    int linesStarting(const std::string &prefix) const {
        const auto &lines = caller().lines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string &line) { return line.starts_with(prefix); }));
    }
    // Checks the APMs, the list shown for them and the packet queue, because a call that left any
    // of these behind would carry it into the next one.
    bool noApmLeft() const {
        bool none = true;
        answer->ForEachApm([&](IOApm &) { none = false; });
        return none && answer->apmList().size() == 0 && answer->WaitingPackets() == 0;
    }

    static inline panelsim::NetworkCaller *latest = nullptr;
    // Copied from latest right after the base class has been built. Each rig keeps its own caller
    // this way, though the static pointer moves on with the next rig.
    panelsim::NetworkCaller *callerOf_ = latest;
};

// Follows one call from both ends: the captions show the line's steps, the caller's list what
// really arrived. The event must be stored before the hang-up, as the call's APM is gone after it.
TEST(DialInAnswer, ACallerIsAnsweredLoggedInToAndItsEventReachesThePointBeforeTheHangUp) {
    AnswerRig a;
    ASSERT_TRUE(a.setUp());
    EXPECT_EQ(a.commandCount("ATQ0E0V0X4"), 1);
    EXPECT_EQ(a.answer->state(), IOAnswer::ANSWER_WAITING);

    ASSERT_TRUE(a.call(2400));
    EXPECT_TRUE(a.captionsInOrder({"Modem : Waiting...", "Modem : Sending ATA", "Velcor : Talking to Panels",
                                   "Velcor : Waiting for Account Record", "Velcor : Sending Inquiry",
                                   "Velcor : Sending Password", "Velcor : Get Trigger Event",
                                   "Velcor : Sending Panel Hangup", "Velcor : Disconnect Message",
                                   "Velcor : Sending Logoff", "Modem : Talking to Modem", "Modem : Sending +++",
                                   "Modem : Into Command Mode", "Modem : Sending ATH0", "Modem : Waiting..."}))
        << DialInRig::joined(a.captions);
    const std::vector<std::string> lines(a.caller().lines().begin(), a.caller().lines().end());
    // The inquiry goes to 00, since the caller's address is known only from its answer. The login
    // then uses 07, the address it gave. The password stands in clear text here because this is
    // the caller's own record.
    EXPECT_EQ(lines, (std::vector<std::string>{"J 00-I", "G 07-L:pw12", "J 07-M", "J 00-D", "G 07-F"}));
    EXPECT_EQ(a.caller().eventsReported(), 1);
    EXPECT_EQ(a.inputState(), "2") << "the caller's input alarm reached its point";
    EXPECT_EQ(a.commandCount("ATA"), 1);
    EXPECT_EQ(a.commandCount("ATH0"), 1);
    EXPECT_FALSE(a.modem->carrier());
    EXPECT_TRUE(a.noApmLeft()) << "the call's APM and what it queued are gone";
    EXPECT_EQ(a.rig.publisher.count(IONetwork::kUnrecognizedApm), 0);

    // The password went to the caller, and nowhere else.
    EXPECT_EQ(a.trace.find("pw12"), std::string::npos) << a.trace;
    EXPECT_NE(a.trace.find("G 07-L:****"), std::string::npos);
    EXPECT_EQ(a.traffic.shown.find("pw12"), std::string::npos) << a.traffic.shown;
    EXPECT_NE(a.traffic.shown.find("G 07-L:****"), std::string::npos);

    // The next caller is answered the same way.
    a.caller().queueEvent("#001 NORMAL");
    ASSERT_TRUE(a.call(2400));
    EXPECT_EQ(a.caller().loginsTaken(), 2);
    EXPECT_EQ(a.inputState(), "1");
    EXPECT_TRUE(a.noApmLeft());
}

TEST(DialInAnswer, TheAnsweredModemIsNotSetUpAgainWhileItWaits) {
    AnswerRig a;
    ASSERT_TRUE(a.setUp());
    // A tick stands for a tenth of a second, so 300 of them make the 30 seconds.
    for (int i = 0; i < 300; ++i)
        a.tick();
    EXPECT_EQ(a.commandCount("ATQ0E0V0X4"), 1) << "30 s later";
    EXPECT_EQ(a.answer->state(), IOAnswer::ANSWER_WAITING);
}

// A caller that names no network with a 4420p at the address it gives gets no password: the
// line escapes and hangs up, and the refused account is reported.
TEST(DialInAnswer, NoPasswordLeavesForACallerTheLineCannotCheck) {
    // An account must be a known network, a comma and two address digits that belong to a 4420p.
    // The report carries the account as given, with control bytes written out as "<02>". Its
    // number is the address if two digits could be read, even for an unknown network, and
    // otherwise 0: "WAREHOUSE,7" gives 0, "WAREHOUSE,08" gives 8.
    const struct {
        const char *name;
        std::string reply; // the caller's answer to the inquiry
        std::string reported;
        long number;
    } cases[] = {
        {"unknown account", "J 00-INOWHERE,07", "NOWHERE,07", 7},
        {"no comma", "J 00-IWAREHOUSE", "WAREHOUSE", 0},
        {"one address digit", "J 00-IWAREHOUSE,7", "WAREHOUSE,7", 0},
        {"an APM that is no 4420p", "J 00-IWAREHOUSE,08", "WAREHOUSE,08", 8},
        {"no APM at the address", "J 00-IWAREHOUSE,09", "WAREHOUSE,09", 9},
        {"control bytes", "J 00-IWARE\x02HOUSE,07", "WARE<02>HOUSE,07", 7},
    };
    for (const auto &c : cases) {
        AnswerRig a(c.reply);
        ASSERT_TRUE(a.setUp()) << c.name;
        ASSERT_TRUE(a.call(2400)) << c.name;
        // Three checks for one rule: no line starting with G arrived, and the caller neither took
        // nor refused a login, so not even a wrong password was tried.
        EXPECT_EQ(a.linesStarting("G "), 0) << c.name << ": no login left";
        EXPECT_EQ(a.caller().loginsTaken() + a.caller().loginsRefused(), 0) << c.name;
        EXPECT_EQ(a.commandCount("ATH0"), 1) << c.name;
        EXPECT_TRUE(a.captionsInOrder({"Velcor : Sending Inquiry", "Modem : Talking to Modem", "Modem : Sending +++",
                                       "Modem : Sending ATH0", "Modem : Waiting..."}))
            << c.name;
        const auto refused = a.rig.publisher.withCode(IONetwork::kUnrecognizedApm);
        // Must stop the test on failure, since the lines below index the first report.
        ASSERT_EQ(refused.size(), 1u) << c.name;
        EXPECT_EQ(refused[0].text, c.reported) << c.name;
        EXPECT_EQ(refused[0].number, c.number) << c.name;
        EXPECT_EQ(refused[0].response, "<System>") << c.name;
        EXPECT_EQ(refused[0].path, DialInRig::kPort) << c.name;
        EXPECT_TRUE(a.noApmLeft()) << c.name;
    }
}

// The normal call comes first so that the line has just used a network and its password. An OK
// without a connect must not let the second call go on with them. It is hung up with no account
// reported, because no caller ever gave one.
TEST(DialInAnswer, AnOkInPlaceOfTheConnectEndsTheCallWithoutTheLastCallersPassword) {
    AnswerRig a;
    ASSERT_TRUE(a.setUp());
    ASSERT_TRUE(a.call(2400));
    ASSERT_EQ(a.caller().loginsTaken(), 1);
    a.modem->setAnswerWithOk(true);
    ASSERT_TRUE(a.call(2400));
    EXPECT_TRUE(a.captionsInOrder({"Modem : Sending ATA", "Modem : Receive Phone on Hook", "Modem : Sending +++"}));
    EXPECT_EQ(a.linesStarting("G 07-L:"), 1) << "the login went to the first caller only";
    EXPECT_EQ(a.rig.publisher.count(IONetwork::kUnrecognizedApm), 0) << "nobody called";
    EXPECT_EQ(a.commandCount("ATH0"), 2);
}

// Two calls that never get to an account. Silence runs into the limit and has to escape with +++
// before hanging up; a lost carrier leaves the modem in command mode, so ATH0 can go at once.
TEST(DialInAnswer, ASilentCallIsEndedAfterThirtySecondsAndNoCarrierGoesStraightToTheHangUp) {
    {
        AnswerRig a;
        ASSERT_TRUE(a.setUp());
        a.modem->setAnswerSilently(true);
        // Rings the modem directly instead of using call(), so the test can look at the line in
        // the middle of the wait.
        ASSERT_TRUE(a.modem->ring(2400));
        // The time is counted from ATA and not from the ring, so the 290 ticks, 29 seconds, start
        // only when that command has been seen.
        ASSERT_TRUE(a.runUntil([&] { return a.commandCount("ATA") == 1; }));
        for (int i = 0; i < 290; ++i)
            a.tick();
        EXPECT_EQ(a.answer->state(), IOAnswer::ANSWER_SENDING_ATA) << "29 s after the answer";
        ASSERT_TRUE(a.runUntil([&] { return a.waiting(); }, 400));
        EXPECT_TRUE(a.captionsInOrder({"Modem : Sending ATA", "Modem : Sending +++", "Modem : Sending ATH0",
                                       "Modem : Waiting..."}));
        EXPECT_TRUE(a.noApmLeft());
    }
    {
        AnswerRig a;
        ASSERT_TRUE(a.setUp());
        a.modem->setMaxRings(1); // the caller gives up before the line answers: NO CARRIER
        ASSERT_TRUE(a.call(2400));
        EXPECT_TRUE(a.captionsInOrder({"Modem : Sending ATA", "Modem : Received NoCarrier", "Modem : Sending ATH0",
                                       "Modem : Waiting..."}));
        EXPECT_EQ(a.count("Modem : Sending +++"), 0);
        EXPECT_EQ(a.commandCount("ATH0"), 1);
    }
}

} // namespace
} // namespace orvessa::test
