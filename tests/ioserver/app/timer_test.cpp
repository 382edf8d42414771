// The interval timer on the tick count.
#include "ioserver/app/timer.h"

#include <gtest/gtest.h>

namespace orvessa {
namespace {

class IOTimerTest : public ::testing::Test {
protected:
    // The lambda reads the member through this, so a test moves the clock by adding to now and
    // never has to sleep.
    IOTimerTest() { SetTickSource([this] { return now; }); }
    // The tick source still points into this fixture, so it has to be replaced before now goes
    // away.
    ~IOTimerTest() override { SetTickSource(nullptr); }
    std::uint32_t now = 5000;
};

TEST_F(IOTimerTest, StartZeroStopsTheTimer) {
    IOTimer timer;
    timer.Start(0);
    now += 100000;
    EXPECT_FALSE(timer.Expired());
    EXPECT_EQ(timer.Remaining(), 0u);
}

TEST_F(IOTimerTest, CountsDownAndFiresOnceForMissedPeriods) {
    IOTimer timer;
    timer.Start(1000);
    now += 400;
    EXPECT_EQ(timer.Remaining(), 600u);
    EXPECT_FALSE(timer.Expired(true));
    now += 600;
    EXPECT_EQ(timer.Remaining(), 0u);
    // The deadline was 6000 and now becomes 9500. The restart sets the next one to 10500, not
    // 7000, so the second poll finds nothing due.
    now += 3500; // three and a half periods nobody polled
    EXPECT_TRUE(timer.Expired(true));
    EXPECT_FALSE(timer.Expired(true)) << "the next deadline counts from the poll";
    now += 1000;
    EXPECT_TRUE(timer.Expired(false));
    EXPECT_TRUE(timer.Expired(false)) << "without restart it stays expired";
}

TEST_F(IOTimerTest, ADeadlineBeyondTheCounterWrapIsStillAhead) {
    now = 0xFFFFFF00u;
    IOTimer timer;
    timer.Start(0x200); // deadline 0x100 after the wrap
    EXPECT_FALSE(timer.Expired());
    EXPECT_EQ(timer.Remaining(), 0x200u);
    // The counter stands at 0xFF here, one tick short of the wrapped deadline 0x100.
    now += 0x1FF;
    EXPECT_FALSE(timer.Expired());
    now += 1;
    EXPECT_TRUE(timer.Expired());
}

} // namespace
} // namespace orvessa
