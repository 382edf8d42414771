/*
 * Tests the idle watch with a clock that moves only when a test moves it, while the Qt event loop
 * runs in real time. A test sets the clock forward, lets the loop run so that the watch can look
 * at it, and then compares the count of notices. A count that must stay is read after a short
 * settling time; one that must rise is awaited for up to three seconds.
 */
#include "platform/autologoff/autologoff.h"
#include "platform/ui/window.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// A window that counts the idle notices it gets, and a clock the test moves.
class IdleWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        autologoff::SetClock([this] { return nowMs; });
        window.respondMessage(AutoLogoffMessage, [this](std::uint64_t, std::int64_t) {
            ++notices;
            return 0;
        });
        // The window is the parent and deletes the edit with itself.
        edit = new QLineEdit(&window);
        window.show();
    }
    // The clock function holds a pointer to this fixture, so it is taken out before the fixture
    // goes.
    void TearDown() override { autologoff::SetClock({}); }

    void passSeconds(int seconds) { nowMs += seconds * 1000LL; }
    // Long enough for a watch to look at the clock.
    void settle() { QTest::qWait(autologoff::CheckIntervalMs * 3); }

    std::int64_t nowMs = 1000000;
    ui::Window window;
    QLineEdit *edit = nullptr;
    int notices = 0;
};

} // namespace

// Two minutes are 120 seconds: 119 bring nothing, and one more brings the notice.
TEST_F(IdleWatchTest, TheWindowHearsOnceTheMinutesPassWithoutInput) {
    const int handle = EnableAutoLogoff(&window, 2);
    ASSERT_NE(handle, 0);
    passSeconds(119);
    settle();
    EXPECT_EQ(notices, 0) << "a second short";
    passSeconds(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices == 1; }, 3000));
    settle();
    EXPECT_EQ(notices, 1) << "the idle time starts again after a notice";
    passSeconds(120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices == 2; }, 3000));
    EXPECT_EQ(DisableAutoLogoff(handle), 0);
}

TEST_F(IdleWatchTest, KeysAndTheMouseCountAsInput) {
    const int handle = EnableAutoLogoff(&window, 1);
    passSeconds(50);
    QTest::keyClick(edit, Qt::Key_A);
    // 100 seconds have now passed since the start, more than the one minute allowed, so silence
    // proves that the key restarted the count.
    passSeconds(50);
    settle();
    EXPECT_EQ(notices, 0) << "50 s since the key";
    QTest::mouseClick(edit, Qt::LeftButton);
    passSeconds(59);
    settle();
    EXPECT_EQ(notices, 0) << "59 s since the click";
    passSeconds(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices == 1; }, 3000));
    DisableAutoLogoff(handle);
}

TEST_F(IdleWatchTest, AStoppedWatchIsSilentAndNoWatchStartsWithoutTimeOrWindow) {
    const int handle = EnableAutoLogoff(&window, 1);
    EXPECT_EQ(DisableAutoLogoff(handle), 0);
    passSeconds(3600);
    settle();
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(EnableAutoLogoff(&window, 0), 0);
    EXPECT_EQ(EnableAutoLogoff(&window, -5), 0);
    EXPECT_EQ(EnableAutoLogoff(nullptr, 5), 0);
    EXPECT_EQ(DisableAutoLogoff(0), 0) << "stopping nothing changes nothing";
    EXPECT_EQ(DisableAutoLogoff(987654), 0);
}

// The window is deleted while its watch still runs. The later checks must not reach it, and its
// handle can still be stopped.
TEST_F(IdleWatchTest, AWindowThatWentAwayGetsNothing) {
    auto *gone = new ui::Window;
    const int handle = EnableAutoLogoff(gone, 1);
    delete gone;
    passSeconds(120);
    settle();
    EXPECT_EQ(DisableAutoLogoff(handle), 0);
}
