// The station's timer: the first tick loads the stored alerts, and every tick sounds the event
// list's alarm; the alert sounds are read again after the preferences.
#include "common/auto_archive_prefs.h"
#include "platform/ini/ini.h"
#include "tests/client/events/event_list_double.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/support/wave_file.h"

using namespace orvessa;
using test::StationTest;

namespace {

// Starts a logged-on station on a test site, drives its timer or a command, and checks what it
// sounds, loads or writes back to the profile. A sound hook turns what is played into strings in
// heard, so that three ticks can be compared as a list. The alarm level comes from a TestEventList
// that a test hands to the window. Settings the station needs at its start are written before
// startLoggedOn; later ones take effect through the preferences command or an explicit load.
class StationAlarmTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        sound::setSoundHook([this](const sound::SoundRequest &r) {
            heard.push_back(r.kind == sound::SoundRequest::Kind::Beep ? "beep" : r.path);
        });
        // Both files must exist on disk, because a configured file that is missing gives a beep
        // instead.
        test::writeWaveFile(high);
        test::writeWaveFile(low);
    }
    // What three ticks sound, with nothing else between them.
    std::vector<std::string> threeTicks(ZandrelWindow &w) {
        heard.clear();
        for (int i = 0; i < 3; ++i)
            w.OnTimer();
        return heard;
    }

    // A profile value of C:\sounds\high.wav resolves to this path: the drive letter becomes the
    // directory c under the site's root.
    std::filesystem::path high = site.site.root() / "c" / "sounds" / "high.wav";
    std::filesystem::path low = site.site.root() / "c" / "sounds" / "low.wav";
    std::vector<std::string> heard;
};

} // namespace

TEST_F(StationAlarmTest, EachTickSoundsTheAlarmOfTheList) {
    ini::writeProfileString("Commander", "AlertStringHigh", "C:\\sounds\\high.wav");
    // No test writes gone.wav, so level 1 has a name without a file, while level 3 has no name set
    // at all.
    ini::writeProfileString("Commander", "AlertStringUrgent", "C:\\sounds\\gone.wav");
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    test::TestEventList list;
    w.SetEventList(&list);
    using Sounds = std::vector<std::string>;
    const Sounds highThrice(3, high.string()), beepThrice(3, "beep");
    struct Case {
        int level;
        Sounds heard;
        const char *name;
    };
    const Case cases[] = {
        {2, highThrice, "High: its file, once a tick"},
        {1000, beepThrice, "the beep level"},
        {3, beepThrice, "Medium has no file: a beep"},
        {1, beepThrice, "Urgent's file is missing: a beep"},
        {0, {}, "no alarm"},
    };
    for (const Case &c : cases) {
        list.alarm = c.level;
        EXPECT_EQ(threeTicks(w), c.heard) << c.name;
    }
}

TEST_F(StationAlarmTest, TheFirstTickLoadsTheStoredAlertsOnce) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    test::TestEventList list;
    w.SetEventList(&list);
    // No tick is made by hand here: the wait runs the event loop until the window's own timer
    // fires.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.loads == 1; }, 3000));
    threeTicks(w);
    EXPECT_EQ(list.loads, 1);
}

TEST_F(StationAlarmTest, ThePreferencesCommandReadsTheSoundsAgainWhateverTheAnswer) {
    ini::writeProfileString("Commander", "AlertStringHigh", "C:\\sounds\\high.wav");
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    ASSERT_EQ(w.Sounds().File(2), "C:\\sounds\\high.wav");
    ini::writeProfileString("Commander", "AlertStringHigh", "");
    ini::writeProfileString("Commander", "AlertStringLow", "C:\\sounds\\low.wav");
    // The dialog is cancelled, so the new sounds can only come from reading the profile again
    // after it.
    queueCancel();
    w.command(client::CmPreferencesId);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the preferences dialog ran";
    EXPECT_EQ(w.Sounds().File(2), "") << "an empty value clears";
    EXPECT_EQ(w.Sounds().File(4), "C:\\sounds\\low.wav");
    EXPECT_TRUE(w.CePreferences());

    // The rights add up to 0x1100, and 0x1100 & 0x400 is 0, so this operator can log on but gets
    // no preferences.
    site.addOperators({{"EVENTS", "pw", 0x0100 | 0x1000}});
    changeOperator("EVENTS", "pw");
    EXPECT_FALSE(w.CePreferences()) << "0x400 is missing";
    // A dialog would use up this driver, so finding it still pending shows that none opened.
    ui::queueDialogDriver([](ui::Dialog &) {});
    w.command(client::CmPreferencesId);
    EXPECT_EQ(ui::pendingDialogDrivers(), 1u) << "no dialog for him";
}

TEST_F(StationAlarmTest, ADueArchiveMovesTheNextTimeOnFirst) {
    // The hours below are local times; tzset makes the C library take up the changed zone.
    setenv("TZ", "UTC", 1);
    tzset();
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    constexpr std::time_t now = 1773225000; // Wednesday, 11 March 2026, 10:30:00 UTC
    timedate::SetClock([] { return now; });
    ini::writeProfileString("Commander Prefs", "AutoArchive Frequency", "1");
    ini::writeProfileString("Commander Prefs", "AutoArchive TimeOfDay", "8");
    // The month counts from zero, so 2 is March: 07:00 today, three and a half hours before the
    // fixed clock, and therefore due.
    const std::int64_t due = timedate(7, 0, 2, 11, 2026).GetSeconds();
    ini::writeProfileString("Commander Prefs", "AutoArchive Next", std::to_string(due));
    // The values were written after the station started, so they are loaded again before the
    // check.
    LoadAutoArchivePrefs();
    w.CheckAutoArchive();
    // The hour comes from TimeOfDay, 8, and not from the old due time's 7; frequency 1 moves the
    // date on by one day.
    EXPECT_EQ(ini::profileString("Commander Prefs", "AutoArchive Next", ""),
              std::to_string(timedate(8, 0, 2, 12, 2026).GetSeconds()))
        << "tomorrow at 8";
    unsetenv("TZ");
    tzset();
}
