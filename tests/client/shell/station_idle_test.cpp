// The automatic logout of an idle operator at the station.
#include "custlib/about_dialog.h"
#include "platform/ini/ini.h"
#include "tests/client/shell/station_fixture.h"

using namespace orvessa;
using test::StationTest;

namespace {

class StationIdleTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        // Time for the idle watch now moves only through passSeconds. The lambda holds this, so it
        // must not outlive the test; the base class's TearDown sets the clock back.
        autologoff::SetClock([this] { return nowMs; });
    }
    void passSeconds(int seconds) { nowMs += seconds * 1000LL; }
    // The wait is in real milliseconds and leaves nowMs alone; it gives the station time to notice
    // the moved clock.
    bool loggedOut(int ms = 3000) {
        return QTest::qWaitFor([&] { return caption() == "Commander - AUTOLOGOUT"; }, ms);
    }

    std::int64_t nowMs = 5000000;
};

} // namespace

TEST_F(StationIdleTest, AMinuteWithoutInputLogsOutAndClosesTheOpenDialogs) {
    // The value is in minutes and must be written before the logon, which starts the watch.
    ini::writeProfileString("Commander Prefs", "LogoffTimeout", "1");
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    EXPECT_NE(w.AutoLogoffHandle(), 0);
    auto *about = new AboutDialog(&w);
    about->create();
    ASSERT_TRUE(about->isVisible());

    passSeconds(60);
    ASSERT_TRUE(loggedOut()) << caption();
    EXPECT_FALSE(about->isVisible()) << "closed as by its close box";
    EXPECT_FALSE(w.IsLoggedOn());
    EXPECT_EQ(w.AutoLogoffHandle(), 0) << "the watch ends with the operator";
    EXPECT_FALSE(enabled(client::CmDoorId));
    delete about;
}

TEST_F(StationIdleTest, InputStartsTheIdleTimeAgain) {
    ini::writeProfileString("Commander Prefs", "LogoffTimeout", "1");
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    passSeconds(50);
    // The key comes at 50 seconds, so at 100 only 50 are idle and the operator stays. Ten more
    // make the full 60.
    QTest::keyClick(&w, Qt::Key_Shift);
    passSeconds(50);
    EXPECT_FALSE(loggedOut(1500));
    EXPECT_TRUE(w.IsLoggedOn());
    passSeconds(10);
    EXPECT_TRUE(loggedOut());
}

TEST_F(StationIdleTest, NoTimeOutNeverLogsOutAndTheDefaultIsFiveMinutes) {
    ini::writeProfileString("Commander Prefs", "LogoffTimeout", "0");
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    EXPECT_EQ(w.AutoLogoffHandle(), 0);
    passSeconds(24 * 3600);
    EXPECT_FALSE(loggedOut(1500));
    EXPECT_TRUE(w.IsLoggedOn());

    // Removing the key brings in the default, and the new logon starts a watch with it. 299
    // seconds are one short of five minutes; the next second completes the 300.
    ini::writeProfileString("Commander Prefs", "LogoffTimeout", std::nullopt);
    changeOperator("ADMIN", "pw");
    ASSERT_NE(w.AutoLogoffHandle(), 0);
    passSeconds(299);
    EXPECT_FALSE(loggedOut(1500));
    passSeconds(1);
    EXPECT_TRUE(loggedOut());
}
