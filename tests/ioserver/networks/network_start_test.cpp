// A direct network's start-up against the simulated panels, over a pseudo-terminal and over
// loopback TCP: the bytes on the line in their order, the captions, the connect exception, the
// network row's "In Use" and the APM's state; the panels' events are released only once every
// point of every APM is ready.
#include "tests/ioserver/networks/network_fixture.h"

namespace orvessa::test {
namespace {

// Runs the whole start-up once for each kind of line, as the bytes and their order must not depend
// on it.
class NetworkStart : public ::testing::TestWithParam<Link> {};

TEST_P(NetworkStart, DirectStartRunsToThePlainCaptionAndReleasesEventsOnlyOnceThePointsAreReady) {
    NetworkRig rig({.link = GetParam()});
    // Starts as "Y" so that the reset can be seen when the network is made; the "Y" found at the
    // end is then sure to come from the connect.
    rig.addNetwork({.inUse = "Y"});
    rig.addApm({.name = "Lobby", .address = 5});
    rig.addPoint("Front Door", "Lobby", "20", "Access");
    rig.addPoint("Tamper", "Lobby", "9", "Input");
    rig.panels->addPanel(5);
    // Doors made from here on stay unready until they are released by hand, which lets the test
    // stop the start-up just before the events are let go.
    holdDoors();
    rig.makeNetwork();
    EXPECT_EQ(rig.networkField("North", "In Use"), "N") << "a port's networks are not in use when it starts";

    ASSERT_TRUE(rig.net->SelectNetwork("North", 0, "started by the test"));
    // By the first poll the panels are already buffering, so the event queued next is held and not
    // sent at once.
    ASSERT_TRUE(rig.runUntil([&] { return rig.sent("Y 05"); }));
    rig.panels->queueEvent(5, "DOOR FORCED");
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->ApmAt(5)->status() == "Running"; }));
    // The APM is running and only the door is missing, so these ticks give a release that came too
    // early the time to be sent.
    for (int i = 0; i < 20; ++i)
        rig.tick();
    EXPECT_FALSE(rig.sent("B 00-F")) << "a door is not ready yet";
    EXPECT_TRUE(rig.net->eventsHeld());
    // The one event is still with the panel, which shows that it was held back there and not lost
    // on the way.
    EXPECT_EQ(rig.panels->heldEvents(), 1u);
    ASSERT_NE(HeldDoor::latest, nullptr);
    HeldDoor::latest->release();
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->isRunning() && !rig.net->isStarting(); }));

    const auto commands = rig.commands();
    const int buffer = rig.indexOf("B 00-B");
    ASSERT_EQ(buffer, 0) << "the buffering command comes first";
    EXPECT_TRUE(rig.panels->stray().starts_with("\r\n\r\n")) << "blank lines ahead of it";
    // Each search starts where the one before ended, since "Chk" and other commands can recur. A
    // command found only ahead of its place leaves the chain broken, and the comparison below
    // fails.
    const int check = rig.indexOf("Chk", buffer);
    const int time = rig.indexOf("T 00-", check);
    const int date = rig.indexOf("D 00-", time);
    const int year = rig.indexOf("Y 00-", date);
    const int poll = rig.indexOf("Y 05", year);
    const int release = rig.indexOf("B 00-F", poll);
    // The three clock lines must follow one another directly, while other commands may come
    // between the remaining steps.
    EXPECT_TRUE(check > buffer && time > check && date == time + 1 && year == date + 1 && poll > year &&
                release > poll)
        << "order: B 00-B " << buffer << ", Chk " << check << ", T " << time << ", D " << date << ", Y " << year
        << ", Y 05 " << poll << ", B 00-F " << release;
    EXPECT_TRUE(commands[static_cast<std::size_t>(year)].ends_with(",D"));
    EXPECT_EQ(commands[static_cast<std::size_t>(release)], "B 00-F");
    EXPECT_EQ(rig.panels->weekdayMismatches(), 0);

    // Read from the captions collected on the way, as all but the last have been replaced by the
    // time the network runs.
    EXPECT_TRUE(rig.captionsInOrder({"North - CONNECTING", "North - BUFFERING", "North - ENABLED", "North - ACTIVE",
                                     "North - UNBUFFERING", "North"}));
    EXPECT_EQ(rig.net->caption(), "North");
    const auto connects = rig.publisher.withCode(IONetwork::kConnected);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].text, "started by the test");
    EXPECT_EQ(connects[0].response, "<Default>");
    EXPECT_EQ(connects[0].path, "North");
    EXPECT_GE(rig.publisher.changesOf("North"), 1);
    EXPECT_EQ(rig.networkField("North", "In Use"), "Y");

    IOApm *apm = rig.net->ApmAt(5);
    EXPECT_EQ(apm->status(), "Running");
    EXPECT_EQ(apm->commState(), COMM_ANSWERING);
    ASSERT_EQ(rig.net->apmList().size(), 1);
    EXPECT_EQ(rig.net->apmList().at(0).columns[2], "Running");
    EXPECT_EQ(rig.net->apmList().at(0).columns[4], "Y");
    // The held door and the input: both points belong to the APM once it is complete.
    EXPECT_EQ(apm->OwnedPointCount(), 2u);
    EXPECT_EQ(rig.publisher.count(IOApm::kApmFailed), 0);

    // The held event came out with the release and reached the APM.
    ASSERT_TRUE(rig.runUntil([&] { return rig.panels->heldEvents() == 0; }));
    EXPECT_EQ(rig.publisher.count(IONetwork::kUnrecognizedApm), 0);
}

// The link's name becomes part of the test's name, so a failure tells on which kind of line it
// happened.
INSTANTIATE_TEST_SUITE_P(Lines, NetworkStart, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
