// The server's message value and its interval timer: the edge cases in one table, each row a
// script of timer steps on a clock the test sets, one row with the tick counter wrapping
// between a start and its expiry.
#include "common/timedate.h"
#include "ioserver/app/timer.h"
#include "ioserver/commands/nmessage.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace orvessa {
namespace {

// One step of a timer script: move the clock, then look at (or act on) the timer.
struct Step {
    // Expired and ExpiredRestart both poll the timer, passing false or true, so only the second
    // may begin a new period. Restart calls the timer's own Restart and checks nothing by itself.
    enum Kind { Start, Advance, Expired, ExpiredRestart, Remaining, Restart } kind;
    std::uint32_t value = 0; // interval, ms to advance, or the remaining ms expected
    bool expected = false;   // for the two Expired kinds
};

// The steps run in order on one timer, so each expectation depends on all the advances before it.
struct TimerCase {
    const char *name;
    // Chosen per row so that a script can begin just below the 32-bit limit and cross it after a
    // few steps.
    std::uint32_t startTick;
    std::vector<Step> steps;
};

class TimerScript : public ::testing::Test {
protected:
    // The source reads the member at each call, so a step moves time merely by changing now, with
    // no waiting.
    TimerScript() { SetTickSource([this] { return now; }); }
    // The installed source holds this fixture's address, so it must be taken out before the object
    // goes.
    ~TimerScript() override { SetTickSource(nullptr); }
    // Unsigned 32-bit, so adding past the top wraps to 0 by definition, which the last two rows
    // rely on.
    std::uint32_t now = 0;
};

TEST_F(TimerScript, EdgeCases) {
    using S = Step;
    // In the missed-periods row 5200 ms pass on a 500 ms interval: ten periods are over, yet one
    // poll returns true, the next false, and 500 ms remain counted from the poll. In the wrap row
    // 0xFFFFFE00 plus 0x200 brings the tick to 0 with 2000 - 512 = 1488 ms left; 1487 more is
    // still early, and 1 more expires it. In the last row 0xFFFFFC18 plus 1000 is exactly 0, so a
    // deadline of 0 must not be taken for a stopped timer.
    const std::vector<TimerCase> cases = {
        {"never started", 1000, {{S::Expired, 0, false}, {S::Remaining, 0}, {S::Advance, 90000}, {S::Expired, 0, false}}},
        {"Start(0) stops", 1000,
         {{S::Start, 500}, {S::Start, 0}, {S::Advance, 100000}, {S::Expired, 0, false}, {S::Remaining, 0}}},
        {"counts down to 0 at the deadline", 1000,
         {{S::Start, 1000}, {S::Remaining, 1000}, {S::Advance, 250}, {S::Remaining, 750}, {S::Advance, 749},
          {S::Remaining, 1}, {S::Expired, 0, false}, {S::Advance, 1}, {S::Remaining, 0}, {S::Expired, 0, true}}},
        {"missed periods fire once", 1000,
         {{S::Start, 500}, {S::Advance, 5200}, {S::ExpiredRestart, 0, true}, {S::ExpiredRestart, 0, false},
          {S::Remaining, 500}}},
        {"the next period counts from the poll (drift)", 1000,
         {{S::Start, 500}, {S::Advance, 700}, {S::ExpiredRestart, 0, true}, {S::Advance, 499},
          {S::Expired, 0, false}, {S::Advance, 1}, {S::Expired, 0, true}}},
        {"without restart it stays expired", 1000,
         {{S::Start, 100}, {S::Advance, 100}, {S::Expired, 0, true}, {S::Expired, 0, true}, {S::Remaining, 0}}},
        {"Restart moves the deadline on", 1000,
         {{S::Start, 400}, {S::Advance, 300}, {S::Restart}, {S::Remaining, 400}, {S::Advance, 399},
          {S::Expired, 0, false}}},
        {"the tick counter wraps between start and expiry", 0xFFFFFE00u,
         {{S::Start, 2000}, {S::Remaining, 2000}, {S::Advance, 0x200}, {S::Expired, 0, false},
          {S::Remaining, 2000 - 0x200}, {S::Advance, 2000 - 0x200 - 1}, {S::Expired, 0, false},
          {S::Advance, 1}, {S::ExpiredRestart, 0, true}, {S::Remaining, 2000}}},
        {"a deadline landing on tick 0 is still ahead", 0xFFFFFC18u,
         {{S::Start, 1000}, {S::Remaining, 1000}, {S::Advance, 999}, {S::Remaining, 1}, {S::Advance, 1},
          {S::Expired, 0, true}}},
    };
    for (const TimerCase &c : cases) {
        // Set before the timer is made and started, so no tick left over from the previous row
        // reaches it.
        now = c.startTick;
        IOTimer timer;
        int index = 0;
        for (const Step &step : c.steps) {
            // Steps are numbered from 0, and the ones that check nothing count too.
            const std::string where = std::string(c.name) + ", step " + std::to_string(index++);
            switch (step.kind) {
            case S::Start: timer.Start(step.value); break;
            case S::Advance: now += step.value; break;
            case S::Restart: timer.Restart(); break;
            case S::Expired: EXPECT_EQ(timer.Expired(false), step.expected) << where; break;
            case S::ExpiredRestart: EXPECT_EQ(timer.Expired(true), step.expected) << where; break;
            case S::Remaining: EXPECT_EQ(timer.Remaining(), step.value) << where; break;
            }
        }
    }
}

TEST(NMessageTest, FormsEqualityAndTheCurrentTime) {
    constexpr std::time_t fixed = 1700000000;
    // The clock must stand still before the table below is built, because a message given time 0
    // takes the current time as it is constructed.
    const timedate::Clock previous = timedate::SetClock([] { return fixed; });
    const timedate::Seconds nowSeconds = timedate().GetSeconds();

    struct Case {
        const char *name;
        NMessage message;
        timedate::Seconds time;
        std::string text, secondText;
    };
    // Time 0 stands for now, while any other value is kept as given, even the negative -5.
    const std::vector<Case> cases = {
        {"(code, number, 0, priority) carries now", NMessage(50, 0, 0, 1), nowSeconds, "", ""},
        {"(code, number, time, priority) keeps its time", NMessage(50, 0, 1000, 1), 1000, "", ""},
        {"(code, text, number, text2, 0, priority)", NMessage(77, "Mod", 3, "card", 0, 2), nowSeconds, "Mod", "card"},
        {"(code, text, number, 0, priority)", NMessage(2, "X", 0, 0, 0), nowSeconds, "X", ""},
        {"(code, text, number, time, priority)", NMessage(2, "X", 0, -5, 0), -5, "X", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.message.time, c.time) << c.name;
        EXPECT_EQ(c.message.text, c.text) << c.name;
        EXPECT_EQ(c.message.secondText, c.secondText) << c.name;
        EXPECT_EQ(c.message.expiry, 0) << c.name << ": no expiry until the parser sets one";
    }
    EXPECT_EQ(cases[0].message.priority, 1);

    // Only the codes count.
    EXPECT_TRUE(NMessage(2, "Plant@Gate@Door3", 1, "a", 10, 1).IsEqual(NMessage(2, "Plant@Dock", 9, "b", 20, 0)));
    // The two codes differ only in bit 0x2000, so a comparison that masked it off would wrongly
    // match them.
    EXPECT_FALSE(NMessage(2, 0, 0, 0).IsEqual(NMessage(0x2002, 0, 0, 0))) << "the group bit is part of the code";

    // The checks above are all EXPECTs, which carry on after a failure, so this line is still
    // reached; an ASSERT would return early and leave the fixed clock to later tests.
    timedate::SetClock(previous);
}

} // namespace
} // namespace orvessa
