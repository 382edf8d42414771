// The 4420p's numbered events against a simulated panel that numbers them, keeps the last of
// them and loses some on the line when told to: the next number moves "Last Message", a gap is
// asked for once and the replay ends with its last event, over the wrap at 64999 too; at the
// start of a network that buffers by generation 3 the panel's buffer report brings what the
// server missed while it was away, and a replay that arrives in order still ends.
#include "tests/ioserver/panels/apm4420p_fixture.h"

namespace orvessa::test {
namespace {

namespace events = panelsim::events;

constexpr int kInputs = 6;

// A rig whose APM took event `last` before and has inputs 101-106.
struct NumberedRig : Rig4420p {
    explicit NumberedRig(Link link, int last, const std::string &protocol = "4420")
        : Rig4420p({.link = link, .protocol = protocol}) {
        addModelRow({{"Last Message", std::to_string(last)}});
        for (int input = 1; input <= kInputs; ++input)
            addApmPoint("Input " + std::to_string(input), std::to_string(100 + input), "Input");
    }
    // The panel numbers from `next` on; the first `lost` of `count` alarms (inputs 1, 2, ...)
    // are numbered but never reach the line.
    void alarms(int count, int lost = 0) {
        panels->loseEvents(7, lost);
        for (int i = 1; i <= count; ++i)
            panels->queueEvent(7, events::Input4420p(i, "ALARM"));
    }
    // Then one tick more: a number that counts point rows written is stored once the tick has
    // synced them.
    bool settledAt(int last) {
        if (!runUntil([&] { return apm4420p().lastEvent() == last && !apm4420p().replayPending(); }, 100) || !settle())
            return false;
        tick();
        return true;
    }
    int replays() const { return countStarting("B 07-R;"); }
    int countStarting(const std::string &prefix) const {
        const auto all = commands();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const std::string &c) { return c.starts_with(prefix); }));
    }
    std::string state(int input) const { return pointField("Input " + std::to_string(input), "Current State"); }
};

struct NumberCase {
    const char *name;
    int last;       // "Last Message" before the start
    int next;       // the panel's next number
    int count, lost; // alarms sent, of which the first ones are lost
    int lastAfter;
    std::vector<std::string> requests; // the replay requests, in order
};

class Apm4420pNumbers : public ::testing::TestWithParam<Link> {};

TEST_P(Apm4420pNumbers, EveryEventIsTakenOnceAndAGapIsAskedForOnce) {
    const NumberCase cases[] = {
        {"10 then 11, 12", 10, 11, 2, 0, 12, {}},
        {"10 then 14, with 11-13 lost", 10, 11, 4, 3, 14, {"B 07-R;#00011-00013"}},
        {"64999 then 0", 64999, 0, 1, 0, 1, {}},
        {"a gap over the wrap", 64997, 64998, 4, 3, 1, {"B 07-R;#64998-"}},
        {"a gap from the first number", 0, 1, 3, 2, 3, {"B 07-R;#00001-00002"}},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.name);
        NumberedRig rig(GetParam(), c.last);
        rig.start();
        EXPECT_EQ(rig.apm4420p().lastEvent(), c.last) << c.name << ": taken from the row";
        rig.panels->setNextEventNumber(7, c.next);
        rig.alarms(c.count, c.lost);
        ASSERT_TRUE(rig.settledAt(c.lastAfter)) << c.name << ": last " << rig.apm4420p().lastEvent();
        std::vector<std::string> requests;
        for (const std::string &command : rig.commands())
            if (command.starts_with("B 07-R;"))
                requests.push_back(command);
        EXPECT_EQ(requests, c.requests) << c.name;
        EXPECT_EQ(rig.lastMessage(), std::to_string(c.lastAfter)) << c.name;
        for (int input = 1; input <= c.count; ++input)
            EXPECT_EQ(rig.state(input), "2") << c.name << ": input " << input << ", lost or not";
        EXPECT_EQ(rig.publisher.count(IOApm4410::kBadMessage), 0) << c.name;
    }
}

TEST_P(Apm4420pNumbers, TheMadeAgainApmGoesOnFromTheStoredNumber) {
    NumberedRig rig(GetParam(), 0);
    rig.start();
    rig.panels->setNextEventNumber(7, 1);
    rig.alarms(3);
    ASSERT_TRUE(rig.settledAt(3));
    // The APM is made anew from its row, as after a restart of the server.
    rig.net->DestroyApms();
    rig.net->ReloadApms();
    ASSERT_NE(rig.net->ApmAt(7), nullptr);
    EXPECT_EQ(rig.apm4420p().lastEvent(), 3);
    ASSERT_TRUE(rig.runUntil([&] { return rig.apm().active(); }));
    rig.alarms(2, 1); // 4 lost, 5 arrives
    ASSERT_TRUE(rig.settledAt(5));
    EXPECT_EQ(rig.countCommand("B 07-R;#00004-00004"), 1);
}

TEST_P(Apm4420pNumbers, AtTheStartTheBufferReportBringsWhatCameMeanwhileAndTheReplayEnds) {
    NumberedRig rig(GetParam(), 2, "4420p"); // any protocol but the three older ones: generation 3
    rig.panels->setNextEventNumber(7, 1);
    rig.makeNetwork();
    ASSERT_TRUE(rig.net->SelectNetwork("North", 0, "started"));
    ASSERT_TRUE(rig.runUntil([&] { return rig.panels->holding(); }));
    rig.alarms(4); // numbered 1-4 while the panels hold them; the server had 2 before
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->isRunning() && !rig.net->isStarting(); }));
    ASSERT_TRUE(rig.settledAt(4));
    EXPECT_EQ(rig.countCommand("B 07-Q;#"), 1);
    EXPECT_EQ(rig.commands()[static_cast<std::size_t>(rig.indexOf("B 07-R;"))], "B 07-R;#00003-");
    EXPECT_EQ(rig.replays(), 1);
    EXPECT_EQ(rig.state(3), "2");
    EXPECT_EQ(rig.state(4), "2");
    EXPECT_EQ(rig.lastMessage(), "4");

    // The replay ended with its last event although that came as the next one: a later gap
    // is asked for.
    rig.alarms(2, 1); // 5 lost, 6 arrives
    ASSERT_TRUE(rig.settledAt(6));
    EXPECT_EQ(rig.countCommand("B 07-R;#00005-00005"), 1);
    EXPECT_EQ(rig.state(1), "2") << "the panel's event 5 was input 1 again";
}

TEST_P(Apm4420pNumbers, AtTheStartAPanelWithNothingNewIsToldEverythingIsIn) {
    NumberedRig rig(GetParam(), 9, "4420p");
    rig.panels->setNextEventNumber(7, 8);
    rig.makeNetwork();
    ASSERT_TRUE(rig.net->SelectNetwork("North", 0, "started"));
    ASSERT_TRUE(rig.runUntil([&] { return rig.panels->holding(); }));
    rig.alarms(2); // 8 and 9, which the server has
    ASSERT_TRUE(rig.runUntil([&] { return rig.sent("B 07-F"); }));
    EXPECT_EQ(rig.replays(), 0);
    EXPECT_EQ(rig.state(1), "") << "held back, and not sent again";
    rig.alarms(1); // 10, sent at once
    ASSERT_TRUE(rig.settledAt(10));
}

TEST_P(Apm4420pNumbers, AGapBeyondAReplayUnderWayIsAskedForToo) {
    NumberedRig rig(GetParam(), 10);
    rig.start();
    IOApm4420p &apm = rig.apm4420p();
    const auto event = [&](int n) {
        apm.ProcessEvent(7, PanelLine("#001 ALARM <%05d>", n), timedate().GetSeconds());
    };
    // 11-13 missing when 14 arrives; while their replay is under way 15 goes missing too.
    EXPECT_EQ(withoutClock(rig.linesOf([&] {
                  event(14);
                  event(16);
              })),
              (std::vector<std::string>{"B 07-R;#00011-00013", "B 07-R;#00015-00015"}));
    EXPECT_EQ(apm.lastEvent(), 16);
    for (const int old : {11, 12, 13}) {
        event(old);
        EXPECT_TRUE(apm.replayPending()) << "not ended by " << old;
    }
    event(15);
    EXPECT_FALSE(apm.replayPending()) << "ended by the last event asked for";
    EXPECT_EQ(apm.lastEvent(), 16);
    EXPECT_EQ(rig.lastMessage(), "16");
}

TEST_P(Apm4420pNumbers, TheStoredNumberFollowsAReadOnceItsPointRowsAreSynced) {
    NumberedRig rig(GetParam(), 10);
    rig.start();
    rig.panels->setNextEventNumber(7, 11);
    rig.alarms(3);
    ASSERT_TRUE(rig.runUntil([&] { return rig.apm4420p().lastEvent() == 13; }));
    EXPECT_EQ(rig.state(3), "2") << "the point rows are written as the lines come";
    EXPECT_EQ(rig.lastMessage(), "10") << "behind the events, never ahead, until the point rows are synced";
    rig.tick();
    EXPECT_EQ(rig.lastMessage(), "13") << "the tick synced them and wrote the number once";

    // Lines that change no point row: the number is written at the end of their read.
    for (int i = 0; i < 2; ++i)
        rig.panels->queueEvent(7, events::Input4420p(3, "ALARM")); // input 3 is in alarm already
    ASSERT_TRUE(rig.runUntil([&] { return rig.apm4420p().lastEvent() == 15; }));
    EXPECT_EQ(rig.lastMessage(), "15");

    // A waiting number is written before its APM goes: the one made again goes on from it.
    rig.alarms(1); // input 1 again: no change either
    rig.panels->queueEvent(7, events::Input4420p(4, "ALARM"));
    ASSERT_TRUE(rig.runUntil([&] { return rig.apm4420p().lastEvent() == 17; }));
    EXPECT_EQ(rig.state(4), "2");
    rig.net->DestroyApms();
    EXPECT_EQ(rig.lastMessage(), "17");
    rig.net->ReloadApms();
    ASSERT_NE(rig.net->ApmAt(7), nullptr);
    EXPECT_EQ(rig.apm4420p().lastEvent(), 17);
}

INSTANTIATE_TEST_SUITE_P(Numbers, Apm4420pNumbers, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
