// The database preferences: what the dialog shows of [Database Prefs] "When" and "KPIndex",
// what OK writes back, the keypad index's range, and a Cancel that writes nothing.
#include "card/shell/prefs_dialog.h"
#include "custlib/filtered_edits.h"
#include "platform/ini/ini.h"
#include "tests/card/shell/card_window_fixture.h"

#include <QRadioButton>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Puts a [Database Prefs] section into the site's settings, opens the dialog over a logged-on
// window, works its radio buttons and keypad field, and closes it with OK or Cancel. The settings
// are then read back, by key or as the whole file. The section has to be written before the dialog
// is created, because the controls are compared with it straight afterwards.
constexpr const char *Section = "Database Prefs";

// The key's value, or "<missing>".
std::string stored(const char *key) { return ini::profileString(Section, key, "<missing>", 30); }

} // namespace

TEST_F(CardWindowTest, ThePreferencesShowWhatIsStoredAndOkWritesWhatIsChosen) {
    struct Case {
        const char *name;
        const char *stored; // the section's lines
        bool showsNow;
        const char *showsIndex;
        const char *typed;    // replaces the keypad index; nullptr leaves it
        bool clickNext;
        const char *when;     // written, or "<missing>" when nothing is
        const char *kpIndex;
        bool refused;
    };
    // An unknown or missing When shows as Now, and an empty index is written as 0. A stored 1000
    // is cut to 100 by the three-character field, and OK writes that 100 back. A stored -5 is
    // shown although a minus cannot be typed, and OK then refuses it as it refuses 256.
    const Case cases[] = {
        {"nothing stored", "", true, "", nullptr, false, "Now", "0", false},
        {"When later", "When=later\n", true, "", nullptr, false, "Now", "0", false},
        {"When Next", "When=Next\nKPIndex=17\n", false, "17", nullptr, false, "Next", "17", false},
        {"When now in small letters", "When=now\n", true, "", nullptr, false, "Now", "0", false},
        {"Next chosen", "When=Now\n", true, "", "3", true, "Next", "3", false},
        {"the highest index", "", true, "", "255", false, "Now", "255", false},
        {"one beyond", "When=Next\nKPIndex=9\n", false, "9", "256", false, "Next", "9", true},
        {"a stored index of four digits", "KPIndex=1000\n", true, "100", nullptr, false, "Now", "100", false},
        {"a stored negative index", "When=Next\nKPIndex=-5\n", false, "-5", nullptr, false, "Next", "-5", true},
    };
    CardDataWindow &w = startLoggedOn("ADMIN");
    for (const Case &c : cases) {
        writeIni(std::string("[Database Prefs]\n") + c.stored);
        // A new recorder per case, so the box counts start at zero.
        ui::BoxRecorder boxes;
        PrefsDialog dialog(&w);
        dialog.create();
        EXPECT_EQ(dialog.control<QRadioButton>(PrefsDialog::NowButton)->isChecked(), c.showsNow) << c.name;
        EXPECT_EQ(dialog.control<QRadioButton>(PrefsDialog::NextButton)->isChecked(), !c.showsNow) << c.name;
        EXPECT_EQ(dialog.KeypadIndex()->text().toStdString(), c.showsIndex) << c.name;
        if (c.typed) {
            // Without the clear, the typed digits would be added to the stored ones: 256 after a
            // stored 9 would not be 256.
            dialog.KeypadIndex()->clear();
            QTest::keyClicks(dialog.KeypadIndex(), QString::fromLatin1(c.typed));
        }
        if (c.clickNext)
            QTest::mouseClick(dialog.control<QRadioButton>(PrefsDialog::NextButton), Qt::LeftButton);
        QTest::mouseClick(dialog.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        if (c.refused) {
            // ASSERT, because boxes[0] is read next.
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxes.boxes[0].text, "The Keypad Index must be between 0 and 255.") << c.name;
            EXPECT_EQ(boxes.boxes[0].caption, "Preferences") << c.name;
            EXPECT_EQ(boxes.boxes[0].style, unsigned(ui::BoxOk)) << c.name << ": OK, no icon";
            EXPECT_TRUE(dialog.isVisible()) << c.name << ": stays open";
            // A refused OK leaves When as the section had it: the old value if there was a line,
            // no key otherwise. Both refused cases store Next and so expect Next.
            const bool whenWasStored = std::string(c.stored).find("When=") != std::string::npos;
            EXPECT_EQ(stored("When"), whenWasStored ? c.when : "<missing>") << c.name << ": nothing written";
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << c.name;
            EXPECT_FALSE(dialog.isVisible()) << c.name;
            EXPECT_EQ(dialog.closeCode(), ui::IdOk) << c.name;
            EXPECT_EQ(stored("When"), c.when) << c.name;
        }
        // Holds for refused cases too, where kpIndex is the old stored value: 9 after typing 256.
        EXPECT_EQ(stored("KPIndex"), c.kpIndex) << c.name;
    }
}

TEST_F(CardWindowTest, TheKeypadIndexTakesThreeDigitsAndNothingElse) {
    CardDataWindow &w = startLoggedOn("ADMIN");
    PrefsDialog dialog(&w);
    dialog.create();
    // The letter, minus, blank and plus are dropped, leaving 1, 2, 3 and 4; the field is full
    // after 3, so the 4 is dropped as well.
    QTest::keyClicks(dialog.KeypadIndex(), QStringLiteral("1a-2 +34"));
    EXPECT_EQ(dialog.KeypadIndex()->text(), "123");
}

TEST_F(CardWindowTest, CancelWritesNothingWhateverWasChanged) {
    writeIni("[Database Prefs]\nWhen=Now\nKPIndex=12\n[Other]\nKey=kept\n");
    // The whole file is compared, so a rewritten line or a change in [Other] would show too. The
    // copy is taken before the logon, which therefore must not alter the file either.
    const std::string before = readFile(site.ini());
    CardDataWindow &w = startLoggedOn("ADMIN");
    PrefsDialog dialog(&w);
    dialog.create();
    // Both settings are changed, so a Cancel that saved either of them would be caught.
    QTest::mouseClick(dialog.control<QRadioButton>(PrefsDialog::NextButton), Qt::LeftButton);
    dialog.KeypadIndex()->clear();
    QTest::keyClicks(dialog.KeypadIndex(), QStringLiteral("99"));
    QTest::mouseClick(dialog.control<QPushButton>(ui::IdCancel), Qt::LeftButton);
    EXPECT_EQ(dialog.closeCode(), ui::IdCancel);
    EXPECT_EQ(readFile(site.ini()), before);
}
