// A dial-up network through the simulator's Hayes modem on a pseudo-terminal: a dial that ends
// in a failure result is not repeated, dials answered OK use up the attempts, a modem that
// never answers is retried four times, and a connected network hangs up when it is
// disconnected.
#include "tests/ioserver/networks/network_fixture.h"

namespace orvessa::test {
namespace {

// The modem's own timing runs on the real clock: each tick lets it have a share of it.
constexpr std::uint32_t kTickMs = 100;
// Each tick gives the network 100 ms of test time for about 8 ms of real time. The modem's 20 ms
// guard time therefore spans about three ticks, or 300 ms as the network counts it.
constexpr int kPumpMs = 8;

// The rows and the panel are in place once this is built, but the network is not. Each test first
// sets how the modem behaves and then calls makeNetwork, so the first dial already meets that
// behaviour.
struct DialRig {
    // moreIni lands after the [IOServer] section, so it has to open with a section header of its
    // own.
    explicit DialRig(const std::string &moreIni = {}) : rig({.link = Link::Pty, .modem = true, .moreIni = moreIni}) {
        rig.addNetwork({.type = "Dialup", .phone = "5550100", .baud = "2400", .inUse = "N"});
        rig.addApm({.name = "Lobby", .address = 5});
        // The panel's address has to match the Lobby row's, and the connect rate below matches the
        // row's baud rate of 2400.
        rig.panels->addPanel(5);
        rig.modem->setConnectRate(2400);
    }
    // The default limit is 3000 ticks, which is 300 s of test time but at least 24 s of real time
    // before a condition that never holds gives up.
    bool run(const std::function<bool()> &done, int maxTicks = 3000) {
        return rig.runUntil(done, maxTicks, kTickMs, kPumpMs);
    }
    // Whole lines are compared, and a redial sends the same line again, so this counts first dials
    // and redials together.
    int dials() const {
        const auto &lines = rig.modem->commandLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "ATDT5550100"));
    }
    NetworkRig rig;
};

// Tells how often a caption came, which captionSeen and captionsInOrder cannot show.
int count(const std::vector<std::string> &captions, const std::string &caption) {
    return static_cast<int>(std::count(captions.begin(), captions.end(), caption));
}

TEST(NetworkDialup, ABusyLineEndsTheConnectAtOnceWithoutARedial) {
    DialRig d;
    d.rig.modem->setDialResult("5550100", 7);
    d.rig.makeNetwork();
    ASSERT_TRUE(d.rig.net->SelectNetwork("North", 0, "dial"));
    ASSERT_TRUE(d.run([&] { return d.rig.captionSeen("COM3 - CONNECT FAIL - MODEM NOT CONNECTING"); }));
    // Another 10 s of test time after the failure caption gives a wrong redial the chance to show
    // up in the dial count, and lets the shut-down finish.
    for (int i = 0; i < 100; ++i)
        d.rig.tick(kTickMs, 1);
    EXPECT_EQ(d.dials(), 1);
    EXPECT_TRUE(d.rig.captionsInOrder({"North - INITALIZING MODEM", "COM3 - DIALING", "COM3 - CONNECT FAIL",
                                       "COM3 - CONNECT FAIL - MODEM NOT CONNECTING"}));
    const auto failures = d.rig.publisher.withCode(IONetwork::kConnectFailure);
    // An ASSERT, because the lines below index the first element.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].text, "Busy");
    EXPECT_EQ(failures[0].response, "<System>");
    EXPECT_EQ(failures[0].path, "North");
    EXPECT_FALSE(d.rig.net->isStarting());
    EXPECT_FALSE(d.rig.net->isStopping()) << "the shut-down ran through";
    EXPECT_EQ(d.rig.networkField("North", "In Use"), "N");
}

TEST(NetworkDialup, DialsAnsweredOkUseUpTheRetriesThenTheConnectFails) {
    // DialupRetry counts dials in all, not repeats: with 2 there is the first dial and one redial,
    // hence a single REDIALING caption below.
    DialRig d("[Commander Prefs]\nDialupRetry=2\n");
    d.rig.modem->setDialResult("5550100", 0);
    d.rig.makeNetwork();
    ASSERT_TRUE(d.rig.net->SelectNetwork("North", 0, ""));
    ASSERT_TRUE(d.run([&] { return d.rig.captionSeen("COM3 - CONNECT FAIL - MODEM NOT CONNECTING"); }));
    EXPECT_EQ(d.dials(), 2);
    EXPECT_TRUE(d.rig.captionsInOrder(
        {"COM3 - DIALING", "COM3 - REDIALING", "COM3 - CONNECT FAIL - MODEM NOT CONNECTING"}));
    EXPECT_EQ(count(d.rig.captions, "COM3 - REDIALING"), 1);
    ASSERT_EQ(d.rig.publisher.count(IONetwork::kConnectFailure), 1);
    EXPECT_EQ(d.rig.publisher.withCode(IONetwork::kConnectFailure)[0].text, "Modem OK");
}

TEST(NetworkDialup, ASilentModemIsRetriedFourTimesThenTheConnectFails) {
    DialRig d;
    d.rig.modem->setDead(true);
    d.rig.makeNetwork();
    ASSERT_TRUE(d.rig.net->SelectNetwork("North", 0, ""));
    // A silent modem has no replies to wait for, so this goes past run() and takes whole seconds
    // of test time with only 1 ms of pumping per tick.
    ASSERT_TRUE(d.rig.runUntil([&] { return d.rig.captionSeen("COM3 - CONNECT FAIL - MODEM NOT RESPONDING"); },
                               2000, 1000, 1));
    EXPECT_EQ(count(d.rig.captions, "COM3 - MODEM COMMAND RETRY"), 4);
    const auto &lines = d.rig.modem->commandLines();
    // The dead modem still records the lines it receives, which makes the unanswered attempts
    // countable.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ATQ0E0V0X4"), 5) << "sent, then four retries";
    ASSERT_EQ(d.rig.publisher.count(IONetwork::kConnectFailure), 1);
    EXPECT_EQ(d.rig.publisher.withCode(IONetwork::kConnectFailure)[0].text, "Modem Not Responding");
    EXPECT_EQ(d.dials(), 0);
}

TEST(NetworkDialup, AConnectedNetworkRunsAndHangsUpWhenDisconnected) {
    DialRig d;
    d.rig.makeNetwork();
    ASSERT_TRUE(d.rig.net->SelectNetwork("North", 1, "dial"));
    // Running alone is not enough: the start-up must also be over, or the captions and row checked
    // below might not be there yet.
    ASSERT_TRUE(d.run([&] { return d.rig.net->isRunning() && !d.rig.net->isStarting(); }));
    EXPECT_TRUE(d.rig.modem->carrier());
    EXPECT_EQ(d.rig.net->lineSettings().baudRate, 2400);
    EXPECT_EQ(d.rig.networkField("North", "In Use"), "Y");
    EXPECT_EQ(d.rig.net->ApmAt(5)->status(), "Running");
    EXPECT_FALSE(d.rig.net->portFree()) << "held by the call";
    EXPECT_TRUE(d.rig.captionsInOrder({"COM3 - DIALING", "North - CONNECTING", "North - BUFFERING",
                                       "North - ENABLED", "North - ACTIVE", "North - UNBUFFERING", "North"}));

    // The start-up buffers too, so only the increase over this number belongs to the disconnect.
    const int buffersBefore = d.rig.countCommand("B 00-B");
    ASSERT_TRUE(d.rig.net->Disconnect("North", 0, "hang up"));
    ASSERT_TRUE(d.run([&] { return !d.rig.net->isStopping(); }));
    EXPECT_EQ(d.rig.countCommand("B 00-B"), buffersBefore + 1) << "the panels hold their events first";
    EXPECT_FALSE(d.rig.modem->carrier());
    // The full list is compared, so a repeated set-up, a redial or a second hang-up would fail
    // here.
    EXPECT_EQ(d.rig.modem->commandLines(), (std::vector<std::string>{"ATQ0E0V0X4", "ATDT5550100", "ATH0"}));
    EXPECT_TRUE(d.rig.captionsInOrder({"North - DISABLED", "COM3 - DISCONNECTING", "COM3 - HANGING UP", "COM3"}));
    const auto disconnects = d.rig.publisher.withCode(IONetwork::kDisconnected);
    ASSERT_EQ(disconnects.size(), 1u);
    EXPECT_EQ(disconnects[0].text, "hang up");
    EXPECT_EQ(d.rig.networkField("North", "In Use"), "N");
    // The APM object exists only while its network is connected; the lookup gives null afterwards.
    EXPECT_EQ(d.rig.net->ApmAt(5), nullptr);
    EXPECT_TRUE(d.rig.net->portFree());
}

} // namespace
} // namespace orvessa::test
