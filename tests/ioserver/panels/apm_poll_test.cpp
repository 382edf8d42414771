// APM supervision against the simulated panels: what each poll answer does to the APM, the
// repoll after a failure, the network login a panel asks for, and a two-door APM's addresses.
#include "ioserver/panels/apm_factory.h"
#include "tests/ioserver/networks/network_fixture.h"

namespace orvessa::test {
namespace {

constexpr const char *kFastPolls = "Apm Check=30\nApm Recheck=10\nPacketTimeout=3\n";

// An APM that keeps the panel lines it is handed.
class RecordingApm : public IOApm {
public:
    using IOApm::IOApm;
    void ProcessEvent(int panelAddress, const std::string &text, timedate::Seconds time) override {
        events.push_back({panelAddress, text});
        IOApm::ProcessEvent(panelAddress, text, time);
    }
    std::vector<std::pair<int, std::string>> events;
};

struct RecordingApms {
    RecordingApms() {
        RegisterApmClass(ApmClass::Apm4420, [](IONetwork &network, const std::string &name) {
            return std::make_unique<RecordingApm>(network, name, false);
        });
    }
    ~RecordingApms() { RegisterApmClass(ApmClass::Apm4420, nullptr); }
};

// Polls answered by the panels and nothing else on the line: a poll that goes unanswered
// times out rather than being passed by a later reply.
constexpr const char *kQuietLine = "Apm Check=30\nApm Recheck=10\nPacketTimeout=3\nLoop Check=600\n";

// The answer set the check timer to the interval and up to `jitter` more; the next poll goes
// out when it runs out, within the round that notices.
void expectRepollAfter(NetworkRig &rig, int polls, std::uint32_t least, std::uint32_t jitter) {
    const IOApm *apm = rig.net->ApmAt(5);
    const std::uint32_t interval = apm->checkTimer().interval();
    EXPECT_GE(interval, least);
    EXPECT_LT(interval, least + jitter);
    const std::uint32_t remaining = apm->checkTimer().Remaining();
    const std::uint32_t from = TickCount();
    ASSERT_TRUE(rig.runUntil([&] { return rig.countCommand("Y 05") == polls + 1; }, 200));
    const std::uint32_t waited = TickCount() - from;
    EXPECT_GE(waited, remaining) << "poll " << polls + 1;
    EXPECT_LE(waited, remaining + 2000) << "poll " << polls + 1;
}

// Runs until the latest poll is settled (answered or timed out).
bool pollSettled(NetworkRig &rig, int polls) {
    return rig.runUntil([&] { return rig.countCommand("Y 05") == polls && rig.net->OutstandingPackets() == 0; }, 200);
}

TEST(ApmPoll, ARejectionOrATimeOutStillCountsAsAnswered) {
    const struct {
        const char *name;
        std::string marker;
        bool restored;
    } cases[] = {
        {"accepted", "+", true},       {"rejected", " ?", true}, {"timed out", "", true},
        {"marker D again", " D", false}, {"marker X", " X", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NetworkRig rig({.ini = kQuietLine});
        rig.addNetwork({});
        rig.addApm({.name = "Lobby", .address = 5});
        rig.panels->addPanel(5);
        rig.panels->setPollAnswers(5, {" D", c.marker});
        rig.makeNetwork();
        ASSERT_TRUE(rig.startUp());
        ASSERT_TRUE(pollSettled(rig, 1));
        EXPECT_EQ(rig.net->ApmAt(5)->status(), "APMFAIL");
        ASSERT_TRUE(rig.runUntil([&] { return rig.countCommand("Y 05") == 2; }, 200));
        ASSERT_TRUE(pollSettled(rig, 2));
        const IOApm *apm = rig.net->ApmAt(5);
        EXPECT_EQ(apm->commState(), c.restored ? COMM_ANSWERING : COMM_FAILED);
        EXPECT_EQ(apm->status(), c.restored ? "Running" : "APMFAIL");
        EXPECT_EQ(rig.publisher.count(IOApm::kApmFailed), 1);
        EXPECT_EQ(rig.publisher.count(IOApm::kApmRestored), c.restored ? 1 : 0);
    }
}

TEST(ApmPoll, TwoFailedPollsFailTheApmOnceItIsPolledAgainAfterTheRecheckAndAGoodAnswerRestoresIt) {
    NetworkRig rig({.ini = kQuietLine});
    rig.addNetwork({});
    rig.addApm({.name = "Lobby", .address = 5});
    rig.panels->addPanel(5);
    rig.panels->setPollAnswers(5, {" D", " D", "+"});
    rig.makeNetwork();
    ASSERT_TRUE(rig.net->SelectNetwork("North", 0, ""));
    ASSERT_TRUE(pollSettled(rig, 1));
    IOApm *apm = rig.net->ApmAt(5);
    ASSERT_EQ(apm->status(), "APMFAIL");
    EXPECT_EQ(apm->iconName(), "APM4420SO");
    EXPECT_EQ(rig.net->apmList().at(0).image, IMAGE_SINGLE_FAILED);
    EXPECT_EQ(rig.publisher.changesOf("North@Lobby"), 1);
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->isRunning() && !rig.net->isStarting(); }));

    // Each repoll comes the recheck interval and up to 4 s after the failure.
    expectRepollAfter(rig, 1, 10000, 4000);
    ASSERT_TRUE(pollSettled(rig, 2));
    EXPECT_EQ(apm->status(), "APMFAIL");
    expectRepollAfter(rig, 2, 10000, 4000);
    ASSERT_TRUE(pollSettled(rig, 3));
    EXPECT_EQ(apm->status(), "Running");
    EXPECT_EQ(rig.publisher.count(IOApm::kApmFailed), 1) << "two failures, one exception";
    ASSERT_EQ(rig.publisher.count(IOApm::kApmRestored), 1);
    EXPECT_EQ(rig.publisher.withCode(IOApm::kApmRestored)[0].path, "North@Lobby");
    EXPECT_EQ(rig.publisher.changesOf("North@Lobby"), 2);
    EXPECT_EQ(apm->iconName(), "APM4420S");
    EXPECT_EQ(rig.net->apmList().at(0).image, IMAGE_SINGLE);

    // After a good answer the next poll waits the check interval and up to 5 s.
    expectRepollAfter(rig, 3, 30000, 5000);
}

TEST(ApmPoll, ADualDoorApmPollsBothDoorsTakesTheLinesOfBothAndLogsInWhenThePanelAsks) {
    RecordingApms recording;
    NetworkRig rig({.ini = kFastPolls});
    rig.addNetwork({.password = "pass"});
    rig.addApm({.name = "Gate", .address = 5, .dualDoor = true});
    rig.panels->addPanel(5, true);
    rig.panels->requireLogin(5, "pass");
    rig.makeNetwork();
    ASSERT_TRUE(rig.startUp());
    auto *apm = dynamic_cast<RecordingApm *>(rig.net->ApmAt(5));
    ASSERT_NE(apm, nullptr);
    EXPECT_EQ(rig.net->ApmAtDoor(5), apm);
    EXPECT_EQ(rig.net->ApmAtDoor(6), apm);
    EXPECT_EQ(rig.net->ApmAt(6), nullptr) << "owned once, at its address";

    const int first = rig.indexOf("Y 05");
    EXPECT_EQ(rig.indexOf("Y 06"), first + 1);
    EXPECT_EQ(rig.countCommand("G 05-L:pass"), 1) << "the login the panel asked for";
    EXPECT_TRUE(rig.panels->loggedIn(5));
    EXPECT_EQ(rig.trace.find("L:pass"), std::string::npos) << "the trace keeps the password out";
    EXPECT_NE(rig.trace.find("G 05-L:****"), std::string::npos);
    EXPECT_TRUE(apm->door1Answered());
    EXPECT_TRUE(apm->door2Answered());
    EXPECT_EQ(apm->status(), "Running");
    EXPECT_EQ(rig.publisher.count(IOApm::kApmFailed), 0);

    rig.panels->queueEvent(6, "DOOR FORCED");
    rig.panels->queueEvent(5, "DOOR AJAR");
    ASSERT_TRUE(rig.runUntil([&] { return apm->events.size() == 2; }));
    EXPECT_EQ(apm->events[0].first, 6);
    EXPECT_EQ(apm->events[1].first, 5);
    EXPECT_EQ(rig.publisher.count(IONetwork::kUnrecognizedApm), 0);

    const struct {
        int panelAddress, doorIndex;
    } indexes[] = {{5, 20}, {6, 21}, {7, 20}, {4, 19}};
    for (const auto &c : indexes)
        EXPECT_EQ(apm->DoorIndex(c.panelAddress), c.doorIndex) << "DoorIndex(" << c.panelAddress << ")";
    EXPECT_EQ(apm->DoorAddress(20), 5);
    EXPECT_EQ(apm->DoorAddress(21), 6);
    EXPECT_EQ(apm->DoorAddress(22), 5);
}

TEST(ApmPoll, ASingleDoorApmTakesOnlyItsOwnAddress) {
    NetworkRig rig;
    rig.addNetwork({});
    rig.addApm({.name = "Lobby", .address = 5});
    rig.makeNetwork();
    ASSERT_TRUE(rig.net->SelectNetwork("North", 0, ""));
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->ApmAt(5) != nullptr; }));
    const IOApm *apm = rig.net->ApmAt(5);
    EXPECT_EQ(apm->DoorIndex(6), 20);
    EXPECT_EQ(apm->DoorAddress(21), 5);
    EXPECT_EQ(rig.net->ApmAtDoor(6), nullptr);
}

} // namespace
} // namespace orvessa::test
