// The commander's automatic logout: one idle watch at a time, however often it is armed.
#include "platform/autologoff/autologoff.h"
#include "platform/ini/ini.h"
#include "platform/ui/window.h"
#include "tests/commander/commander_fixture.h"

using namespace orvessa;
using test::CommanderTest;

namespace {

// Counts the idle notices that reach the window.
class NoticeCounter : public QObject {
public:
    int notices = 0;

protected:
    // Returning false lets the notice go on to the window, so counting it doesn't stop the logout
    // that the tests check next.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == ui::MessageEvent::eventType() &&
            static_cast<ui::MessageEvent *>(event)->number() == AutoLogoffMessage)
            ++notices;
        return false;
    }
};

// Runs the idle watch on a clock the test moves by hand: passSeconds changes nowMs, then settle
// runs the event loop in real time so that the watch can read it. A test needs both, in that
// order.
class CommanderIdleTest : public CommanderTest {
protected:
    void SetUp() override {
        CommanderTest::SetUp();
        autologoff::SetClock([this] { return nowMs; });
    }
    // The timeout, in minutes, has to be in the profile before the logon, because the logon arms
    // the first watch from it. The counter goes on afterwards and sees only what reaches the
    // window from then on.
    ZandrelWindow &startWatched(const char *timeout) {
        ini::writeProfileString("Commander Prefs", "LogoffTimeout", timeout);
        ZandrelWindow &w = commanderLoggedOn();
        w.installEventFilter(&counter);
        return w;
    }
    void passSeconds(int seconds) { nowMs += seconds * 1000LL; }
    // Long enough for every watch to look at the clock a few times.
    static void settle() { QTest::qWait(autologoff::CheckIntervalMs * 4); }
    bool loggedOut() const { return caption() == "Commander - AUTOLOGOUT"; }

    std::int64_t nowMs = 7000000;
    NoticeCounter counter;
};

} // namespace

TEST_F(CommanderIdleTest, ArmingAgainReplacesTheWatchSoOneIdlePeriodGivesOneLogout) {
    ZandrelWindow &w = startWatched("1");
    const int first = w.AutoLogoffHandle();
    // A handle of 0 means that no watch is armed.
    ASSERT_NE(first, 0);
    w.ArmAutoLogoff(1);
    w.ArmAutoLogoff(1);
    EXPECT_NE(w.AutoLogoffHandle(), 0);
    EXPECT_NE(w.AutoLogoffHandle(), first) << "a new watch";

    // Exactly one minute is already enough to log out. Three watches have been armed by now, so
    // any left running would push the count above 1.
    passSeconds(60);
    settle();
    EXPECT_EQ(counter.notices, 1) << "the watches armed before were stopped";
    EXPECT_TRUE(loggedOut()) << caption();
    EXPECT_EQ(w.AutoLogoffHandle(), 0);
    passSeconds(3600);
    settle();
    EXPECT_EQ(counter.notices, 1) << "no watch left running after the logout";
}

TEST_F(CommanderIdleTest, ArmingTakesTheNewMinutesAndZeroSwitchesItOff) {
    ZandrelWindow &w = startWatched("1");
    w.ArmAutoLogoff(3);
    passSeconds(60);
    settle();
    EXPECT_EQ(counter.notices, 0) << "the one-minute watch is gone";
    // 60 + 120 seconds make the three minutes, counted from the arming, as the clock hasn't moved
    // before it.
    passSeconds(120);
    settle();
    EXPECT_EQ(counter.notices, 1) << "three idle minutes";
    EXPECT_TRUE(loggedOut()) << caption();

    queueLogon("ADMIN", "pw");
    w.command(client::CmLogonId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsLoggedOn(); }, 10000));
    // The new logon has armed a watch again, which gives the zero below something to switch off.
    ASSERT_NE(w.AutoLogoffHandle(), 0);
    w.ArmAutoLogoff(0);
    EXPECT_EQ(w.AutoLogoffHandle(), 0);
    passSeconds(24 * 3600);
    settle();
    // The 1 is still the notice from the logout above.
    EXPECT_EQ(counter.notices, 1) << "0: never";
    EXPECT_TRUE(w.IsLoggedOn());
    // A negative number of minutes arms nothing, just like zero.
    w.ArmAutoLogoff(-2);
    EXPECT_EQ(w.AutoLogoffHandle(), 0);
}

TEST_F(CommanderIdleTest, ChangeOperatorTwiceStillGivesOneLogoutPerIdlePeriod) {
    site.addOperators({{"OP2", "pw", 0x1FFFF}});
    ZandrelWindow &w = startWatched("1");
    // Ends on ADMIN again, after two changes on top of the first logon. Waiting for each user ID
    // keeps the second change from starting before the first is complete.
    for (const char *user : {"OP2", "ADMIN"}) {
        changeOperator(user, "pw");
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.CurrentOperator().userId == user; }, 10000)) << user;
    }
    passSeconds(60);
    settle();
    EXPECT_EQ(counter.notices, 1);
    EXPECT_TRUE(loggedOut()) << caption();
}
