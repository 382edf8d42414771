// The commander's Preferences over a private site: the common dialog's controls with the
// commander's pages, the default loops of the COM ports, and the clock change.
#include "commander/commander_prefs_dialog.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "platform/ui/test_hooks.h"
#include "tests/custlib/prefs_fixture.h"

#include <QApplication>
#include <QTabBar>

namespace orvessa::test {
namespace {

using namespace prefs_ids;
using commander::CommanderPrefsDialog;

// Each test gets a private site with two COM ports and three loops, opens the dialog over an INI
// text of its own, sets controls, presses OK and reads the keys back. The dialog works on the
// manager's tables, so it has to go before them.
class CommanderPrefs : public PrefsDialogTest {
protected:
    void SetUp() override {
        PrefsDialogTest::SetUp();
        // The directory and the INI entry naming it come first, since the tables created below are
        // kept there.
        std::filesystem::create_directories(site.root() / "data");
        writeIni("");
        manager = std::make_unique<pxManager>("Commander");
        ASSERT_TRUE(pxComport().Create());
        ASSERT_TRUE(pxNetwork().Create());
        for (const char *port : {"COM1", "COM2"}) {
            pxComportRecord row;
            row.SetText("Id", port);
            ASSERT_TRUE(pxComport().Insert(row)) << port;
        }
        // Net1 and Net2 share COM1 while Net3 has COM2 to itself. The shared-port test needs
        // exactly this: two loops competing for one port and another port that can lose its
        // default.
        for (const auto &[name, port] : {std::pair{"Net1", "COM1"}, {"Net2", "COM1"}, {"Net3", "COM2"}}) {
            pxNetworkRecord row;
            row.SetText("Name", name);
            row.SetText("Comm Port", port);
            ASSERT_TRUE(pxNetwork().Insert(row)) << name;
        }
    }
    void TearDown() override {
        // Taken down in the reverse of the order they were built: the dialog, then the manager
        // with its tables, then the base's site.
        dialog.reset();
        manager.reset();
        PrefsDialogTest::TearDown();
    }
    // The text follows the [Commander] section, so it must begin with a section header of its own;
    // keys without one would land in [Commander].
    void writeIni(const std::string &text) {
        site.writeIni("[Commander]\nDataBaseDir=" + (site.root() / "data").string() + "\n" + text);
    }
    void openCommander(const std::string &iniText) {
        writeIni(iniText);
        dialog = std::make_unique<CommanderPrefsDialog>(nullptr);
        dialog->create();
    }
    // Looked up by name, so the tests do not depend on the order in which the list shows the
    // loops.
    int loopRow(const char *name) { return c<ui::ListBox>(ConnectedLoopsList)->FindExactString(name); }
    bool stillOpen() const { return dialog->isVisible(); }
    // The clock change's page never shows: its controls are set as a program would set them.
    void setClockChange(int radio, const char *date, const char *time) {
        c<QAbstractButton>(radio)->setChecked(true);
        // A null date or time leaves that edit as the dialog filled it.
        if (date)
            type(DstDateEdit, date);
        if (time)
            type(DstTimeEdit, time);
    }

    std::unique_ptr<pxManager> manager;
    ui::BoxRecorder boxes;
};

TEST_F(CommanderPrefs, WithoutSettingsTheCommandersPagesShowTheDefaults) {
    fixClock();
    openCommander("");
    EXPECT_EQ(text(DialupRetryEdit), "8");
    EXPECT_EQ(text(LogoffEdit), "5");
    EXPECT_EQ(text(HostNameEdit), "SERVER");
    EXPECT_EQ(text(HostNote), "(This Computer)");
    EXPECT_TRUE(checked(DstNoneRadio));
    EXPECT_EQ(text(DstTimeEdit), "02:00");
    EXPECT_EQ(text(NextArchiveText), "");

    QTabBar &tabs = dialog->TabSheet();
    ASSERT_EQ(tabs.count(), 4);
    const char *titles[] = {"General", "Events", "Badging", "Auto Archiving"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tabs.tabText(i), titles[i]);

    EXPECT_TRUE(shown(HostNameEdit));
    EXPECT_FALSE(shown(ClientNameEdit)) << "no client name at the commander";
    selectTab(1);
    // Pending events are handled first, so that the page's controls have been shown or hidden
    // before shown() is asked.
    QApplication::processEvents();
    EXPECT_TRUE(shown(BeepLow));
    for (int id : {int(DisplayGroup), DisplayUrgent, DisplayHigh, DisplayMedium, DisplayLow})
        EXPECT_FALSE(shown(id)) << "the displayed priorities are hidden, control " << id;
    selectTab(3);
    QApplication::processEvents();
    EXPECT_TRUE(shown(FrequencyCombo)) << "auto archiving has its tab here";
    EXPECT_FALSE(shown(DstAheadRadio)) << "the clock change never shows";

    const std::pair<int, int> limits[] = {{AutoAckEdit, 4},   {LogoffEdit, 4},          {DialupRetryEdit, 9},
                                          {HostNameEdit, 39}, {DesignerPathEdit, 127}, {TemplateEdit, 259}};
    for (const auto &[id, limit] : limits)
        EXPECT_EQ(c<QLineEdit>(id)->maxLength(), limit) << "edit " << id;
}

TEST_F(CommanderPrefs, TwoLoopsOnOnePortWarnAndOnlyTheFirstBecomesItsDefault) {
    openCommander("[IOServer]\nCOM2=Net3\n[Commander Prefs]\nDialupRetry=4\n");
    // The stored default COM2=Net3 comes back as a selected line, which shows that the list is
    // filled from the [IOServer] section.
    EXPECT_EQ(c<ui::ListBox>(ConnectedLoopsList)->GetSelIndexes(), std::vector<int>{loopRow("Net3")});
    // This choice replaces Net3 and the next line adds Net2, so the selection becomes Net1 and
    // Net2, both on COM1, with nothing left for COM2.
    selectLine(ConnectedLoopsList, loopRow("Net1"));
    tickLine(ConnectedLoopsList, loopRow("Net2"));
    type(DialupRetryEdit, "6");

    // The answer is set before OK is pressed because the warning is asked and answered inside that
    // call.
    boxes.answers = {ui::AnswerCancel};
    pressOk();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, CommanderPrefsDialog::SharedPortWarning);
    EXPECT_EQ(boxes.boxes[0].caption, "Main Preferences");
    EXPECT_EQ(boxes.boxes[0].style, unsigned(ui::BoxOkCancel | ui::BoxIconExclamation));
    EXPECT_TRUE(stillOpen()) << "Cancel goes back to the dialog";
    // All three keys are as they were: the warning comes before the first write, so declining it
    // leaves no half-saved settings.
    EXPECT_EQ(key("IOServer", "COM1"), "<missing>");
    EXPECT_EQ(key("IOServer", "COM2"), "Net3") << "nothing written";
    EXPECT_EQ(key("Commander Prefs", "DialupRetry"), "4") << "nor any later step";

    boxes.answers = {ui::AnswerOk};
    pressOk();
    EXPECT_FALSE(stillOpen());
    // Of the two loops on COM1 the first, Net1, is written. COM2 had Net3 stored, but with no loop
    // selected for it the key is deleted and not left at its old value.
    EXPECT_EQ(key("IOServer", "COM1"), "Net1") << "the first selected loop";
    EXPECT_EQ(key("IOServer", "COM2"), "<missing>") << "a port no loop was selected for";
    EXPECT_EQ(key("Commander Prefs", "DialupRetry"), "6");
}

TEST_F(CommanderPrefs, EmptiedEditsDeleteTheirKeysAndThePagesHandlersAreTheCommonOnes) {
    openCommander("[Commander Prefs]\nDialupRetry=4\nLogoffTimeout=9\n[IOServer]\nCOM1=Net2\n");
    type(DialupRetryEdit, "");
    type(LogoffEdit, "");
    selectTab(1);
    // One click on Low must also tick the three higher priorities, and the saved list further
    // down, "1 2 3 4", depends on it.
    click(BeepLow);
    for (int id : {BeepUrgent, BeepHigh, BeepMedium, BeepLow})
        EXPECT_TRUE(checked(id)) << "Low brings every beep, box " << id;
    selectTab(3);
    choose(FrequencyCombo, ArchiveMonthly);
    QApplication::processEvents();
    EXPECT_TRUE(shown(DayOfMonthCombo));
    EXPECT_FALSE(shown(DayOfWeekCombo));
    EXPECT_EQ(text(OnLabel), "on the");
    pressOk();
    EXPECT_FALSE(stillOpen());
    EXPECT_EQ(key("Commander Prefs", "DialupRetry"), "<missing>");
    EXPECT_EQ(key("Commander Prefs", "LogoffTimeout"), "<missing>");
    // simplified() trims the text and folds runs of blanks into one, so the numbers and their
    // order are compared but not the spacing.
    EXPECT_EQ(QString::fromStdString(key("Commander Prefs", "EvBeep")).simplified(), "1 2 3 4");
    EXPECT_EQ(key("Commander Prefs", "AutoArchive Frequency"), "3");
    EXPECT_EQ(key("IOServer", "COM1"), "Net2") << "the selected loop kept";
}

TEST_F(CommanderPrefs, TheClockChangeIsCheckedAndWrittenOnlyWhenItsControlsChanged) {
    // The stored entry would itself be refused if checked: an hour ahead of 23:30 is 00:30 on the
    // next day. The first case relies on that to prove that unchanged controls are not checked.
    const std::string stored = "[Time Change]\nDate=10/25/26\nTime=23:30\nAdjust=1\n";
    struct Case {
        const char *name;
        int radio;
        const char *date, *time;
        const char *message; // nullptr: OK closes
        // What the INI file holds after OK. For a refused case that is the stored "1" and "23:30",
        // since nothing of the section may be written.
        const char *adjust, *writtenTime;
        const char *writtenDate = nullptr; // nullptr: as stored or deleted with the section
    };
    // An accepted change has to stay within its day: 02:00 ahead gives 03:00 and 03:00 back gives
    // 02:00. An hour ahead of 23:15 is 00:15 tomorrow, and an hour back from 00:30 is 23:30
    // yesterday, so both are refused. The last three cases fail earlier, as the time or date
    // cannot be read.
    const Case cases[] = {
        {"untouched bad entry", DstAheadRadio, "10/25/26", "23:30", nullptr, "1", "23:30"},
        {"none deletes the section", DstNoneRadio, "10/25/26", "23:30", nullptr, "<missing>", "<missing>"},
        {"ahead at 02:00", DstAheadRadio, "10/25/26", "02:00", nullptr, "1", "02:00"},
        {"back at 03:00", DstBackRadio, "10/25/26", "03:00", nullptr, "-1", "03:00"},
        {"four-digit year", DstBackRadio, "10/25/2026", "03:00", nullptr, "-1", "03:00", "10/25/2026"},
        {"ahead at 23:15", DstAheadRadio, "10/25/26", "23:15", "Time change would change date also.", "1", "23:30"},
        {"back at 00:30", DstBackRadio, "10/25/26", "00:30", "Time change would change date also.", "1", "23:30"},
        {"hour 25", DstBackRadio, "10/25/26", "25:00", "Invalid time entered", "1", "23:30"},
        {"no time", DstBackRadio, "10/25/26", "soon", "Invalid time entered", "1", "23:30"},
        {"month 13", DstBackRadio, "13/25/26", "03:00", "Invalid date entered", "1", "23:30"},
    };
    for (const Case &k : cases) {
        // Boxes are counted per case, so those of the case before are dropped.
        boxes.boxes.clear();
        openCommander(stored);
        setClockChange(k.radio, k.date, k.time);
        pressOk();
        if (k.message) {
            ASSERT_EQ(boxes.boxes.size(), 1u) << k.name;
            EXPECT_EQ(boxes.boxes[0].text, k.message) << k.name;
            EXPECT_EQ(boxes.boxes[0].caption, "Time Change Error") << k.name;
            EXPECT_TRUE(stillOpen()) << k.name;
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << k.name;
            EXPECT_FALSE(stillOpen()) << k.name;
        }
        EXPECT_EQ(key("Time Change", "Adjust"), k.adjust) << k.name;
        EXPECT_EQ(key("Time Change", "Time"), k.writtenTime) << k.name;
        if (k.writtenDate) {
            EXPECT_EQ(key("Time Change", "Date"), k.writtenDate) << k.name << ": the year is not cut short";
        }
        // A refused case leaves its dialog open. It is destroyed here, before the next case writes
        // a new INI file and builds another dialog.
        dialog.reset();
    }
}

TEST_F(CommanderPrefs, AFailingClockChangeWritesNoLaterStep) {
    openCommander("[Commander Prefs]\nLogoffTimeout=9\n");
    // An hour ahead of 23:00 is 24:00, already the next day, so this is the earliest full hour to
    // be refused. The date stays as the dialog filled it.
    setClockChange(DstAheadRadio, nullptr, "23:00");
    type(LogoffEdit, "3");
    type(DialupRetryEdit, "2");
    pressOk();
    EXPECT_TRUE(stillOpen());
    // The save runs in steps: the dial-up retry, then the clock change, then the logoff time-out.
    // A failing step stops the ones behind it but does not undo those before it, so 2 is kept
    // while the time-out remains 9.
    EXPECT_EQ(key("Commander Prefs", "DialupRetry"), "2") << "the step before it stands";
    EXPECT_EQ(key("Commander Prefs", "LogoffTimeout"), "9") << "the steps after it are not written";
    EXPECT_EQ(key("Time Change", "Adjust"), "<missing>");
}

// The commander's own keys too: an INI file that refuses them fails the save, told once.
TEST_F(CommanderPrefs, AnIniFileThatRefusesTheWriteIsToldAndTheDialogStaysOpen) {
    openCommander("[Commander Prefs]\nDialupRetry=4\n");
    selectLine(ConnectedLoopsList, loopRow("Net3"));
    type(DialupRetryEdit, "6");
    const std::string before = readFile(site.ini());
    // This replaces the file's whole mode with read-only for the owner, so the writes of the save
    // are refused.
    std::filesystem::permissions(site.ini(), std::filesystem::perms::owner_read);
    pressOk();
    // Write access returns before anything is checked, so a failed assertion cannot leave a
    // read-only file behind, and the second OK below can succeed.
    std::filesystem::permissions(site.ini(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(stillOpen());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Preferences");
    EXPECT_EQ(readFile(site.ini()), before);
    // The same dialog is confirmed again without touching its controls: the loop and the 6 must
    // have survived the failed save. The count of boxes staying at 1 shows that this save raised
    // none.
    pressOk();
    EXPECT_FALSE(stillOpen());
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(key("IOServer", "COM2"), "Net3");
    EXPECT_EQ(key("Commander Prefs", "DialupRetry"), "6");
}

} // namespace
} // namespace orvessa::test
