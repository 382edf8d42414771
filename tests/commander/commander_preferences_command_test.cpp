// System > Preferences at the commander station: its own form of the dialog, and what the
// window takes in again once the dialog is gone.
#include "client/shell/client_ids.h"
#include "commander/commander_prefs_dialog.h"
#include "platform/autologoff/autologoff.h"
#include "platform/ini/ini.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/commander/commander_fixture.h"

#include <QLineEdit>

namespace orvessa::test {
namespace {

// The idle notices that reach the window: one per logout a watch asks for.
class IdleNotices : public QObject {
public:
    int count = 0;

protected:
    // The sum adds 1 only when both tests hold, because && binds before +=. The cast to
    // MessageEvent is reached only after the event type has matched.
    bool eventFilter(QObject *, QEvent *event) override {
        count += event->type() == ui::MessageEvent::eventType() &&
                 static_cast<ui::MessageEvent *>(event)->number() == AutoLogoffMessage;
        // Returning false passes the event on, so the window still gets the message it is counted
        // for and carries out the logout. Returning true would swallow it and the time-out test
        // could not see the caption change.
        return false;
    }
};

class PreferencesCommand : public CommanderTest {
protected:
    void SetUp() override {
        // The clock is replaced before a test opens its window, so every watch measures idle time
        // by nowMs and not by real time.
        CommanderTest::SetUp();
        autologoff::SetClock([this] { return nowMs; });
    }
    void TearDown() override {
        CommanderTest::TearDown();
        // The clock lambda holds this fixture's pointer, so it is taken out before the fixture
        // goes. The base tears down first, while the clock still reads nowMs.
        autologoff::SetClock({});
    }
    // The dialog confirmed with that auto-logoff time-out.
    void confirmTimeout(ZandrelWindow &w, const char *minutes) {
        // The driver has to wait before the command is sent, as it works the dialog that the
        // command opens. It copies only the pointer, so the text must live until the dialog has
        // run; the callers pass literals.
        ui::queueDialogDriver([minutes](ui::Dialog &d) {
            d.control<QLineEdit>(prefs_ids::LogoffEdit)->setText(minutes);
            d.closeWindow(ui::IdOk);
        });
        w.command(client::CmPreferencesId);
    }
    // Only the test's clock moves here. A watch notices at its next check in real time, which is
    // why settle() or a wait follows.
    void passSeconds(int seconds) { nowMs += seconds * 1000LL; }
    // Long enough for every watch to look at the clock a few times.
    static void settle() { QTest::qWait(autologoff::CheckIntervalMs * 4); }
    bool loggedOut() const { return caption() == "Commander - AUTOLOGOUT"; }

    std::int64_t nowMs = 9000000;
};

TEST_F(PreferencesCommand, OpensTheCommandersFormAndReadsTheAlarmSoundsAgainWhateverItsEnd) {
    ini::writeProfileString("Commander", "AlertStringHigh", "old-high.wav");
    ZandrelWindow &w = commanderLoggedOn();
    ASSERT_EQ(w.Sounds().File(2), "old-high.wav");

    const std::pair<int, const char *> ends[] = {{ui::IdCancel, "cancel"}, {ui::IdOk, "ok"}};
    for (const auto &[end, name] : ends) {
        bool commanders = false;
        // The bindings are copied under their own names because a structured binding cannot be
        // captured by a plain [&] in C++17.
        ui::queueDialogDriver([&, end = end, name = name](ui::Dialog &d) {
            commanders = qobject_cast<commander::CommanderPrefsDialog *>(&d) != nullptr;
            // The INI file changes while the dialog is open, after the window took in
            // old-high.wav. Only a second reading once the dialog has ended can give the new name.
            ini::writeProfileString("Commander", "AlertStringHigh", std::string(name) + ".wav");
            ini::writeProfileString("Commander", "AlertStringLow", std::nullopt);
            d.control<QLineEdit>(prefs_ids::DialupRetryEdit)->setText("3");
            d.closeWindow(end);
        });
        w.command(client::CmPreferencesId);
        EXPECT_TRUE(commanders) << name;
        EXPECT_EQ(w.Sounds().File(2), std::string(name) + ".wav") << name;
        EXPECT_EQ(w.Sounds().File(4), "") << name;
        // Cancel runs first, so the key is still missing on its turn and "3" appears only with OK.
        // In the other order the value left by OK would spoil the check for Cancel.
        EXPECT_EQ(ini::profileString("Commander Prefs", "DialupRetry", "<missing>"), end == ui::IdOk ? "3" : "<missing>")
            << name;
    }
}

TEST_F(PreferencesCommand, AConfirmedTimeOutReplacesTheRunningWatchAndZeroStopsIt) {
    ini::writeProfileString("Commander Prefs", "LogoffTimeout", "1");
    ZandrelWindow &w = commanderLoggedOn();
    ASSERT_NE(w.AutoLogoffHandle(), 0);
    IdleNotices notices;
    w.installEventFilter(&notices);

    confirmTimeout(w, "0");
    EXPECT_EQ(w.AutoLogoffHandle(), 0) << "0 confirmed: the running watch stops";
    passSeconds(3600);
    settle();
    EXPECT_TRUE(w.IsLoggedOn());

    confirmTimeout(w, "2");
    // Confirmed twice on purpose: if the second watch were added to the first instead of replacing
    // it, both would run out and the count below would be 2.
    confirmTimeout(w, "2");
    ASSERT_NE(w.AutoLogoffHandle(), 0);
    // Two minutes are 120 seconds: 119 must leave the operator logged on, and the one second added
    // below reaches the limit.
    passSeconds(119);
    settle();
    EXPECT_TRUE(w.IsLoggedOn()) << "not before two idle minutes";
    passSeconds(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedOut(); }, 3000)) << caption();
    // Another idle hour gives a watch left running the time to ask for a second logout.
    passSeconds(3600);
    settle();
    EXPECT_EQ(notices.count, 1) << "one watch, one logout";
    w.removeEventFilter(&notices);
    EXPECT_EQ(w.AutoLogoffHandle(), 0);
}

TEST_F(PreferencesCommand, AConfirmedEmptyTimeOutMeansNoneAndCancelKeepsTheWatch) {
    ini::writeProfileString("Commander Prefs", "LogoffTimeout", "1");
    ZandrelWindow &w = commanderLoggedOn();
    const int watch = w.AutoLogoffHandle();
    ASSERT_NE(watch, 0);
    ui::queueDialogDriver([](ui::Dialog &d) {
        d.control<QLineEdit>(prefs_ids::LogoffEdit)->setText("7");
        d.closeWindow(ui::IdCancel);
    });
    w.command(client::CmPreferencesId);
    // The same handle shows that the watch was not even stopped and started again, and that the 7
    // typed into the edit had no effect.
    EXPECT_EQ(w.AutoLogoffHandle(), watch) << "Cancel changes nothing";

    confirmTimeout(w, "");
    EXPECT_EQ(ini::profileString("Commander Prefs", "LogoffTimeout", "<missing>"), "<missing>");
    EXPECT_EQ(w.AutoLogoffHandle(), 0) << "a missing time-out is none here, not the logon's five minutes";
}

} // namespace
} // namespace orvessa::test
