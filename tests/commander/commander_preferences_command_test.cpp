// System > Preferences at the commander station: its own form of the dialog, and what the
// window takes in again once the dialog is gone.
#include "client/client_ids.h"
#include "commander/commander_prefs_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/test_hooks.h"
#include "tests/commander/commander_fixture.h"

#include <QLineEdit>

namespace orvessa::test {
namespace {

using PreferencesCommand = CommanderTest;

TEST_F(PreferencesCommand, OpensTheCommandersFormAndReadsTheAlarmSoundsAgainWhateverItsEnd) {
    ini::writeProfileString("Commander", "AlertStringHigh", "old-high.wav");
    ZandrelWindow &w = commanderLoggedOn();
    ASSERT_EQ(w.Sounds().File(2), "old-high.wav");

    const std::pair<int, const char *> ends[] = {{ui::IdCancel, "cancel"}, {ui::IdOk, "ok"}};
    for (const auto &[end, name] : ends) {
        bool commanders = false;
        ui::queueDialogDriver([&, end = end, name = name](ui::Dialog &d) {
            commanders = qobject_cast<commander::CommanderPrefsDialog *>(&d) != nullptr;
            ini::writeProfileString("Commander", "AlertStringHigh", std::string(name) + ".wav");
            ini::writeProfileString("Commander", "AlertStringLow", std::nullopt);
            d.control<QLineEdit>(prefs_ids::DialupRetryEdit)->setText("3");
            d.closeWindow(end);
        });
        w.command(client::CmPreferencesId);
        EXPECT_TRUE(commanders) << name;
        EXPECT_EQ(w.Sounds().File(2), std::string(name) + ".wav") << name;
        EXPECT_EQ(w.Sounds().File(4), "") << name;
        EXPECT_EQ(ini::profileString("Commander Prefs", "DialupRetry", "<missing>"), end == ui::IdOk ? "3" : "<missing>")
            << name;
    }
}

} // namespace
} // namespace orvessa::test
