// The line to the panels once a network runs and while it starts: the link check that fails
// the loop after its eleventh unanswered "Chk" and restores it on the next answer, panels that
// never answer the start-up's buffering command, and the staged release of held events.
#include "tests/ioserver/networks/network_fixture.h"

namespace orvessa::test {
namespace {

// Only the loop failure test passes these lines to the rig; the other tests here keep the rig's
// own settings or bring their own.
constexpr const char *kFastChecks = "Loop Check=1\nPacketTimeout=3\n";

// Compares whole captions, so a caption that merely contains the text asked for adds nothing to
// the count.
int count(const std::vector<std::string> &captions, const std::string &caption) {
    return static_cast<int>(std::count(captions.begin(), captions.end(), caption));
}

TEST(NetworkLink, TheEleventhUnansweredCheckFailsTheLoopOnceAndTheNextAnswerRestoresIt) {
    NetworkRig rig({.ini = kFastChecks});
    rig.addNetwork({});
    rig.addApm({.name = "Lobby", .address = 5});
    rig.panels->addPanel(5);
    rig.makeNetwork();
    ASSERT_TRUE(rig.startUp());
    ASSERT_EQ(rig.net->loopState(), IONetwork::LOOP_OK);

    rig.panels->setLoopFailure(true);
    // The panels have already answered checks by now, so the count starts from here: with 4 seen
    // before, the eleventh unanswered check is number 15.
    const int checksBefore = rig.panels->checksSeen();
    // The condition is also a probe. It runs again and again while the test waits, so a failure
    // published after, say, the seventh check is caught at that moment and not hidden by the final
    // count.
    const bool failed = rig.runUntil([&] {
        if (rig.panels->checksSeen() - checksBefore < 11) {
            EXPECT_EQ(rig.publisher.count(IONetwork::kLoopFailed), 0) << "failed before the eleventh check";
        }
        return rig.net->caption() == "North - LOOP FAIL";
    });
    ASSERT_TRUE(failed);
    EXPECT_GE(rig.panels->checksSeen() - checksBefore, 11);
    EXPECT_EQ(rig.net->loopState(), IONetwork::LOOP_FAILED);
    EXPECT_EQ(rig.net->ApmAt(5)->status(), "OFFLINE");
    EXPECT_EQ(rig.net->apmList().at(0).columns[2], "OFFLINE");
    // Ticks past the failure, with the panels still silent, give a repeated report time to show up
    // before the count below.
    for (int i = 0; i < 10; ++i)
        rig.tick();
    EXPECT_EQ(rig.publisher.count(IONetwork::kLoopFailed), 1) << "once, however long it lasts";
    const auto failures = rig.publisher.withCode(IONetwork::kLoopFailed);
    EXPECT_EQ(failures[0].path, "North");
    EXPECT_EQ(failures[0].response, "<Default>");

    rig.panels->setLoopFailure(false);
    // The restored caption soon gives way to the plain one, so this looks through the captions
    // seen so far and not at the present one.
    ASSERT_TRUE(rig.runUntil([&] { return rig.captionSeen("North - LOOP OK"); }));
    EXPECT_EQ(rig.publisher.count(IONetwork::kLoopRestored), 1);
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->caption() == "North" && rig.net->isRunning(); }));
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->ApmAt(5)->status() == "Running"; }));
    // Counted again once the APM is back to "Running": the recovery itself must add neither a
    // second failure nor a second restore.
    EXPECT_EQ(rig.publisher.count(IONetwork::kLoopFailed), 1);
    EXPECT_EQ(rig.publisher.count(IONetwork::kLoopRestored), 1);
}

TEST(NetworkLink, PanelsThatNeverAnswerTheBufferingCommandGetItThreeTimesThenNoResponse) {
    NetworkRig rig;
    rig.addNetwork({});
    rig.makeNetwork();
    // Set before the connect, so that even the first buffering command goes unanswered.
    rig.sim->faults().silent = true;
    ASSERT_TRUE(rig.net->SelectNetwork("North", 0, ""));
    ASSERT_TRUE(rig.runUntil([&] { return rig.captionSeen("North - NO RESPONSE"); }, 600));
    ASSERT_TRUE(rig.runUntil([&] { return !rig.net->isStopping() && !rig.net->isStarting(); }));
    // The start-up has already ended here; the extra ticks would let a fourth command or a late
    // retry reach the counts below.
    for (int i = 0; i < 60; ++i)
        rig.tick();
    EXPECT_EQ(rig.countCommand("B 00-B"), 3);
    // Two captions for three commands, since the first send is no retry.
    EXPECT_EQ(count(rig.captions, "North - RETRY BUFFER"), 2);
    EXPECT_EQ(rig.net->caption(), "COM3") << "the port, free again";
    EXPECT_FALSE(rig.net->networkEnabled());
    EXPECT_EQ(rig.publisher.count(IONetwork::kConnected), 0);
    EXPECT_GE(rig.services.beeps, 3);
    EXPECT_TRUE(rig.net->networkName().empty());
    EXPECT_FALSE(rig.net->acceptInput());
}

TEST(NetworkLink, StagedUnbufferingReleasesInStepsAndTheLastStepLetsTheStartUpRun) {
    NetworkRig rig({.ini = "Staged Unbuffering=1\nUnbuffering Messages=2\nUnbuffering Interval=1\n"});
    rig.addNetwork({});
    rig.addApm({.name = "Lobby", .address = 5});
    rig.panels->addPanel(5);
    rig.makeNetwork();
    ASSERT_TRUE(rig.net->SelectNetwork("North", 0, ""));
    // Events queued before the panels hold would not be part of the backlog, so the test waits for
    // the buffering command to take effect first.
    ASSERT_TRUE(rig.runUntil([&] { return rig.panels->holding(); }));
    for (int i = 0; i < 25; ++i)
        rig.panels->queueEvent(5, "INPUT 101 ALARM");
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->isRunning() && !rig.net->isStarting(); }));

    std::vector<std::string> releases;
    // The prefix takes in both the numbered release and the bare one, so the comparison below
    // fixes their number and their order: two steps carrying 10, then the line without a number
    // that ends the holding.
    for (const std::string &text : rig.commands())
        if (text.starts_with("B 00-F"))
            releases.push_back(text);
    EXPECT_EQ(releases, (std::vector<std::string>{"B 00-F10", "B 00-F10", "B 00-F"}));
    EXPECT_FALSE(rig.net->eventsHeld());
    EXPECT_EQ(rig.net->caption(), "North");
    // A separate wait, because a running network only shows that the last release was sent; the
    // panels still have to empty their queue.
    ASSERT_TRUE(rig.runUntil([&] { return rig.panels->heldEvents() == 0 && !rig.panels->holding(); }));
}

} // namespace
} // namespace orvessa::test
