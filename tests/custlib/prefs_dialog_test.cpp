/*
 * Drives the preferences dialog as a user would and checks what it shows for a given INI text and
 * what OK or Cancel leaves in the file. A typical test opens a dialog over an INI string, edits
 * controls by id, presses a button and reads keys back. Many expected values come from defaults or
 * from the pinned clock, so a changed default shows up here first. Controls on a page that is not
 * current are disabled, and a disabled button ignores a click, so a test selects the tab before it
 * clicks there; setting text or a combo index works from any page.
 */
#include "common/auto_archive_prefs.h"
#include "common/event_prefs.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/custlib/prefs_fixture.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <QTabBar>
#include <QTest>

using namespace orvessa;
using namespace orvessa::prefs_ids;

class PrefsDialog : public test::PrefsDialogTest {};

TEST_F(PrefsDialog, AnEmptyIniShowsTheDefaults) {
    // The default time change is one day after now, so the clock must be pinned before the dialog
    // is built: 11 March 2026 gives 03/12/26 below.
    fixClock();
    open("");
    EXPECT_EQ(text(DialupRetryEdit), "8");
    EXPECT_EQ(text(LogoffEdit), "5");
    EXPECT_EQ(text(HostNameEdit), "SERVER");
    EXPECT_EQ(text(ClientNameEdit), "CLIENT");
    EXPECT_EQ(text(HostNote), "");
    EXPECT_EQ(text(ThisComputerNote), "(This Computer)");

    EXPECT_EQ(c<QComboBox>(ColorCombo)->currentText(), "Urgent");
    EXPECT_TRUE(checked(BlackRadio));
    // A range-for over a braced list needs one element type, hence the cast of DcNoAction.
    for (int id : {BeepUrgent, BeepHigh, DisplayUrgent, DisplayHigh, DisplayMedium, DisplayLow, int(DcNoAction)})
        EXPECT_TRUE(checked(id)) << id;
    for (int id : {BeepMedium, BeepLow, MinimizeCheck, AutoCardGraphicCheck})
        EXPECT_FALSE(checked(id)) << id;
    EXPECT_EQ(text(AutoAckEdit), "0");

    // With no [Badge] section badging is off, yet the video source and both paths still show their
    // defaults.
    for (int id : {ExistsCheck, VideoEnableCheck, ShowPictureCheck})
        EXPECT_FALSE(checked(id)) << id;
    EXPECT_TRUE(checked(VideoCameraRadio));
    EXPECT_EQ(text(DesignerPathEdit), "c:\\qarvo\\cm.exe");
    EXPECT_EQ(text(BadgePathEdit), "c:\\qarvo\\velcor.idc");
    auto *templates = c<ui::ListBox>(TemplateList);
    // ASSERT stops the test on a wrong count, so the row reads below never go past the end.
    ASSERT_EQ(templates->GetCount(), 32);
    EXPECT_EQ(templates->GetString(0), "Template 00 : ");
    EXPECT_EQ(templates->GetString(31), "Template 31 : ");
    EXPECT_EQ(text(TemplateLabel), "Template 00 : ");
    EXPECT_EQ(text(TemplateEdit), "");

    EXPECT_TRUE(checked(DstNoneRadio));
    EXPECT_EQ(text(DstDateEdit), "03/12/26") << "one day after now";
    EXPECT_EQ(text(DstTimeEdit), "02:00");
    EXPECT_EQ(c<QComboBox>(FrequencyCombo)->currentText(), "<none>");
    EXPECT_EQ(text(NextArchiveText), "");
}

TEST_F(PrefsDialog, OkWritesEveryKeyUnderItsSection) {
    // The values differ from the defaults on purpose, so the radios checked next prove that the
    // file was read. Template40 lies beyond the 32 lines of the template list and must still
    // survive OK.
    open("[Network]\nNetworked=1\n[Commander Prefs]\nEvColor Urgent=255\nEvDoubleClick=Comment\nEvAutoAck=10\n"
         "[Badge]\nExists=Y\nEnabled=N\nVideo=2\nTemplate2=Visitor\nTemplate40=Kept as loaded\n");
    EXPECT_TRUE(checked(RedRadio));
    EXPECT_TRUE(checked(DcComment));
    EXPECT_TRUE(checked(BitmapRadio));
    EXPECT_EQ(text(AutoAckEdit), "10");

    type(HostNameEdit, "EVENTHOST");
    type(ClientNameEdit, "LOBBY");
    type(LogoffEdit, "20");
    // The Events buttons are disabled while General is current, and click() does nothing on a
    // disabled button.
    selectTab(1);
    // EvBeep is not in the file, so Urgent and High start checked; adding Medium gives "1 2 3".
    click(BeepMedium);
    // All four display boxes start checked, so this click unchecks High and takes the 2 out of
    // EvDisplay, leaving "0 1 3 4".
    click(DisplayHigh);
    click(DcCardGraphic);
    click(MinimizeCheck);
    click(AutoCardGraphicCheck);
    type(AutoAckEdit, "3");
    selectTab(2);
    // This has to come before the TWAIN click: the file says Enabled=N, and the source radios stay
    // grey until video capture is on. It also checks the picture box, which is why "Picture Only"
    // is expected as Y though no step clicks it.
    click(VideoEnableCheck);
    click(TwainRadio);
    type(DesignerPathEdit, "d:\\cm\\cm.exe");
    type(BadgePathEdit, "d:\\badges\\main.idc");
    pressOk();
    EXPECT_FALSE(dialog->isVisible());

    const std::pair<const char *, const char *> network[] = {{"ServerName", "EVENTHOST"}, {"ClientName", "LOBBY"}};
    for (const auto &[name, value] : network)
        EXPECT_EQ(key("Network", name), value) << name;
    // Untouched settings are written too: Urgent keeps its 255 and High gets its default black as
    // 0.
    const std::pair<const char *, const char *> prefs[] = {
        {"LogoffTimeout", "20"},     {"EvColor Urgent", "255"},  {"EvColor High", "0"},
        {"EvBeep", "1 2 3"},         {"EvDisplay", "0 1 3 4"},   {"EvDoubleClick", "CardGraphic"},
        {"EvMinimize", "1"},         {"EvAutoCardGraphic", "1"}, {"EvAutoAck", "3"}};
    for (const auto &[name, value] : prefs)
        EXPECT_EQ(key("Commander Prefs", name), value) << name;
    // Video goes from 2 to 1 because TWAIN replaced the bitmap source. An empty template such as
    // Template0 gets no key at all.
    const std::pair<const char *, const char *> badge[] = {
        {"Exists", "Y"},           {"Enabled", "Y"},                     {"Picture Only", "Y"},
        {"Video", "1"},            {"Cresmark", "d:\\cm\\cm.exe"},       {"BadgePath", "d:\\badges\\main.idc"},
        {"Template2", "Visitor"},  {"Template40", "Kept as loaded"},     {"Template0", "<missing>"}};
    for (const auto &[name, value] : badge)
        EXPECT_EQ(key("Badge", name), value) << name;
    EXPECT_EQ(key("Commander Prefs", "AutoArchive Frequency"), "<missing>") << "the schedule was not changed";
    EXPECT_EQ(ClientEventPrefs().GetDoubleClick(), DcCardGraphic) << "takes effect at once";
}

TEST_F(PrefsDialog, CancelWritesNothing) {
    // Kept in a variable so the whole file can be compared afterwards, which also catches added
    // keys and changed order.
    const std::string ini = "[Commander Prefs]\nEvBeep=1\nLogoffTimeout=7\nAutoArchive Frequency=1\n[Badge]\nExists=Y\n";
    open(ini);
    // One edit is made on each page, the archive page included, so that a page that stored its
    // change early would be caught.
    type(LogoffEdit, "");
    selectTab(1);
    click(BeepLow);
    selectTab(2);
    click(ExistsCheck);
    // The archive page has no tab, but setting the index of a combo box works while its page is
    // hidden.
    choose(FrequencyCombo, ArchiveMonthly);
    pressCancel();
    EXPECT_EQ(test::readFile(site.ini()), ini);
    // Priority 4 is Low, the box clicked above; the preferences in memory must stay as loaded, not
    // only the file.
    EXPECT_FALSE(ClientEventPrefs().GetBeep(4));
    EXPECT_EQ(ClientAutoArchivePrefs().GetFrequency(), ArchiveDaily) << "the schedule is the dialog's own until OK";
}

// An INI file that refuses the write (read-only here) makes OK a failed save: told, with the
// file named, and the dialog stays open; once the file takes writes, the same OK stores.
TEST_F(PrefsDialog, AnIniFileThatRefusesTheWriteIsToldAndTheDialogStaysOpen) {
    const std::string ini = "[Commander Prefs]\nEvBeep=1\nLogoffTimeout=7\n";
    open(ini);
    type(LogoffEdit, "20");
    // Changing the schedule as well shows that it is neither lost by the failed save nor skipped
    // by the second OK.
    choose(FrequencyCombo, ArchiveDaily);
    // permissions() replaces the whole set by default, so owner_read alone takes away every write
    // bit.
    std::filesystem::permissions(site.ini(), std::filesystem::perms::owner_read);
    {
        // The inner scope ends this recorder before the next one starts, so the second count holds
        // only the boxes of the second OK.
        ui::BoxRecorder boxes;
        pressOk();
        EXPECT_TRUE(dialog->isVisible()) << "a failed save";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Preferences");
        // Only the path is looked for, so the wording of the message may change freely.
        EXPECT_NE(boxes.boxes[0].text.find(site.ini().string()), std::string::npos) << boxes.boxes[0].text;
    }
    std::filesystem::permissions(site.ini(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The refused save must leave the old text whole, with no part of the new values in it.
    EXPECT_EQ(test::readFile(site.ini()), ini);
    ui::BoxRecorder boxes;
    // The dialog is still the one from the first attempt, so the edits made before the failure are
    // what gets stored now.
    pressOk();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(key("Commander Prefs", "LogoffTimeout"), "20");
    EXPECT_EQ(key("Commander Prefs", "AutoArchive Frequency"), "1") << "the changed schedule too";
}

TEST_F(PrefsDialog, AClearedAutoLogoffRemovesItsKey) {
    // Twelve digits are stored and nine are read: 123456789012 shows as 123456789.
    open("[Commander Prefs]\nLogoffTimeout=123456789012\n");
    EXPECT_EQ(text(LogoffEdit), "123456789") << "nine characters are read";
    // An empty edit means no automatic logoff, and OK then removes the key instead of storing an
    // empty value.
    type(LogoffEdit, "");
    pressOk();
    EXPECT_EQ(key("Commander Prefs", "LogoffTimeout"), "<missing>");
}

// The edits limit what is typed, not what was stored: OK keeps a longer stored value.
TEST_F(PrefsDialog, StoredValuesLongerThanTheirEditsAreKept) {
    // 45 characters are more than the 40 that can be typed into the host name edit, so a limit
    // applied on loading or on saving would cut the value.
    const std::string host(45, 'h'), client(60, 'c');
    open("[Network]\nNetworked=1\nServerName=" + host + "\nClientName=" + client +
         "\n[Commander Prefs]\nLogoffTimeout=123456789012\n");
    EXPECT_EQ(text(HostNameEdit).toStdString(), host);
    EXPECT_EQ(text(ClientNameEdit).toStdString(), client);
    pressOk();
    EXPECT_EQ(key("Network", "ServerName"), host);
    EXPECT_EQ(key("Network", "ClientName"), client);
    // Unlike the names, this value is cut when it is read, so OK writes back the nine characters
    // shown.
    EXPECT_EQ(key("Commander Prefs", "LogoffTimeout"), "123456789");

    open("[Network]\nNetworked=1\nServerName=" + host + "\n");
    auto *edit = c<QLineEdit>(HostNameEdit);
    edit->setFocus();
    edit->selectAll();
    // The old text is removed and the new one entered by key events, because the limit under test
    // is the one on typing: of 50 characters, 40 stay.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString(50, 'n'));
    EXPECT_EQ(edit->text(), QString(40, 'n')) << "typing still stops at 40";
}

TEST_F(PrefsDialog, HostAndClientNamesOnlyForANetworkedStation) {
    open("[Network]\nNetworked=0\nServerName=OLD\n");
    EXPECT_FALSE(enabled(HostNameEdit));
    EXPECT_FALSE(enabled(ClientNameEdit));
    EXPECT_TRUE(enabled(LogoffEdit));
    // A page change disables and enables the controls of the pages; going away and back checks
    // that the rule for a station without network is applied again.
    selectTab(1);
    selectTab(0);
    EXPECT_FALSE(enabled(HostNameEdit)) << "greyed for good, not only until the page changes";
    // setText reaches a disabled edit, so the text now differs from the file; the expectations
    // below show that OK writes neither name for such a station, not even ClientName, which had no
    // key.
    type(HostNameEdit, "NEW");
    pressOk();
    EXPECT_EQ(key("Network", "ServerName"), "OLD");
    EXPECT_EQ(key("Network", "ClientName"), "<missing>");

    open("[Network]\nNetworked=1\n");
    EXPECT_TRUE(enabled(HostNameEdit));
    EXPECT_TRUE(enabled(ClientNameEdit));
    // Exactly 40 characters must come through whole.
    type(ClientNameEdit, QString(40, 'c'));
    pressOk();
    EXPECT_EQ(key("Network", "ClientName"), std::string(40, 'c'));
    // The host name was not touched, so the default shown in its edit is what OK stores.
    EXPECT_EQ(key("Network", "ServerName"), "SERVER");
}

TEST_F(PrefsDialog, ThreeTabsOverFivePages) {
    open("");
    QTabBar &tabs = dialog->TabSheet();
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.tabText(0), "General");
    EXPECT_EQ(tabs.tabText(1), "Events");
    EXPECT_EQ(tabs.tabText(2), "Badging");
    EXPECT_EQ(dialog->windowTitle(), "Preferences");

    // One control stands for each page, and its position in the array is the number of its tab.
    const int perPage[] = {DialupRetryEdit, ColorCombo, ExistsCheck};
    for (int tab = 0; tab < 3; ++tab) {
        selectTab(tab);
        // Pending events are handled first so that showing and layout are done before the visible
        // region is measured.
        QApplication::processEvents();
        // isVisible() stays true for a widget that others cover or that has no area; a visible
        // region that is not empty shows that something of it can really be seen.
        EXPECT_FALSE(c(perPage[tab])->visibleRegion().isEmpty()) << "tab " << tab << " shows its page";
        // Each tab is checked against all three pages, so exactly one of them may be shown and
        // enabled at a time.
        for (int page = 0; page < 3; ++page) {
            EXPECT_EQ(shown(perPage[page]), page == tab) << "tab " << tab << ", control " << perPage[page];
            EXPECT_EQ(enabled(perPage[page]), page == tab) << "tab " << tab << ", control " << perPage[page];
        }
        for (int hidden : {DstAheadRadio, DstDateEdit, FrequencyCombo, NextArchiveText})
            EXPECT_FALSE(shown(hidden)) << "pages without a tab never show; control " << hidden;
    }
    // Taken on the last tab and compared after going back to the first, so a dialog that fits
    // itself to the current page would fail.
    const QSize size = dialog->size();
    selectTab(0);
    EXPECT_EQ(dialog->size(), size) << "the dialog keeps its size";
}

TEST_F(PrefsDialog, OpensOnDialupRetryWithHelpContext514) {
    open("[Commander Prefs]\nDialupRetry=12\n");
    EXPECT_EQ(dialog->TabSheet().currentIndex(), 0);
    auto *retry = c<QLineEdit>(DialupRetryEdit);
    // The focus widget of the dialog is asked for, not the application's, so the check does not
    // depend on the window being active.
    EXPECT_EQ(dialog->focusWidget(), retry);
    // Having the whole value selected means that the first key typed replaces it.
    EXPECT_EQ(retry->selectedText(), "12");
    EXPECT_EQ(ui::windowProperty(dialog.get(), "BravocHelp"), 514u);
    EXPECT_EQ(ui::windowProperty(retry->parentWidget(), "BravocHelp"), 514u) << "F1 finds it from the control";

    // Records the help request made by the click, so that file and context can be checked.
    ui::HelpRecorder help;
    click(HelpButton);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].file, "ZND_HELP.HLP");
    EXPECT_EQ(help.requests[0].context, 514u);

    pressCancel();
    // Closing the dialog takes the property away again; the object itself still exists here, so it
    // can be asked.
    EXPECT_EQ(ui::windowProperty(dialog.get(), "BravocHelp"), 0u);
}

TEST_F(PrefsDialog, DaylightSavingPageShowsTheNextChange) {
    // An adjustment of 2 matches no radio and shows as no change.
    const std::pair<const char *, int> adjusts[] = {{"1", DstAheadRadio}, {"-1", DstBackRadio}, {"0", DstNoneRadio},
                                                    {"2", DstNoneRadio}};
    for (const auto &[adjust, radio] : adjusts) {
        open(std::string("[Time Change]\nAdjust=") + adjust + "\nDate=10/25/26\nTime=03:00\n");
        EXPECT_TRUE(checked(radio)) << adjust;
        EXPECT_EQ(text(DstDateEdit), "10/25/26");
        EXPECT_EQ(text(DstTimeEdit), "03:00");
        pressOk();
        // For 2 the page shows "none" while the file keeps its 2; writing the page back would turn
        // it into 0.
        EXPECT_EQ(key("Time Change", "Adjust"), adjust) << "shown, not written back";
    }
}

// A frequency the box does not list (a number of seconds, as the schedule takes it) is kept
// through the dialog: the box shows no choice, OK writes nothing of the schedule, and only a
// choice the user makes replaces it. The page has no tab here: the user never saw it.
TEST_F(PrefsDialog, AFrequencyInSecondsIsKeptUntilTheUserChoosesAnother) {
    fixClock();
    // The listed choices run from 0 for none to 3 for monthly, so these are one value far above
    // the list, one below it and the first one past its end.
    for (const char *stored : {"3600", "-1", "4"}) {
        SCOPED_TRACE(stored);
        const std::string ini = std::string("[Commander Prefs]\nAutoArchive Frequency=") + stored + "\n";
        open(ini);
        EXPECT_EQ(c<QComboBox>(FrequencyCombo)->currentIndex(), -1) << "no choice shown";
        pressOk();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(key("Commander Prefs", "AutoArchive Frequency"), stored);
        EXPECT_EQ(ClientAutoArchivePrefs().GetFrequency(), std::atoi(stored)) << "the schedule runs on";
    }
    // The dialog is built without open(), which would rewrite the INI file; the 4 stored by the
    // last round has to be there for the user's choice to replace.
    dialog = std::make_unique<CommonPrefsDialog>(nullptr);
    dialog->create();
    choose(FrequencyCombo, ArchiveDaily);
    pressOk();
    EXPECT_EQ(key("Commander Prefs", "AutoArchive Frequency"), "1") << "the user's choice";
}

TEST_F(PrefsDialog, ArchivePageFollowsTheFrequency) {
    // Each next-archive text below is counted from this moment: Wednesday, 11 March 2026, 10:30
    // UTC.
    fixClock();
    open("[Commander Prefs]\nAutoArchive Frequency=2\nAutoArchive Day Of Week=5\nAutoArchive TimeOfDay=2\n"
         "AutoArchive Day Of Month=31\n");
    EXPECT_EQ(c<QComboBox>(DayOfMonthCombo)->currentText(), "last day") << "the 31st is the last day";
    EXPECT_EQ(c<QComboBox>(HourCombo)->currentText(), "2:00 am");
    auto *hours = c<QComboBox>(HourCombo);
    // The index is the hour of the day, so 0 is midnight and 12 is noon.
    EXPECT_EQ(hours->itemText(0), "12:00 am");
    EXPECT_EQ(hours->itemText(12), "12:00 pm");
    EXPECT_EQ(hours->itemText(23), "11:00 pm");
    auto *days = c<QComboBox>(DayOfMonthCombo);
    // There are 28 lines and not 31: "last day" takes the place of the days after the 27th and is
    // stored as 28.
    ASSERT_EQ(days->count(), 28);
    // The 11th, 12th and 13th are listed because they take "th", although 1, 2 and 3 otherwise end
    // in "st", "nd" and "rd".
    const char *ordinals[] = {"1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "22nd", "23rd", "27th"};
    for (const char *o : ordinals)
        EXPECT_GE(days->findText(o), 0) << o;

    // One row for each frequency: which of the controls show, what the label says and the next
    // archive as text.
    struct Case {
        int frequency;
        bool weekDay, monthDay, on, hour;
        const char *onText;
        const char *next;
    };
    // It is 10:30, so 2:00 am has passed for today and daily means Thursday the 12th. Weekly on
    // day 5 gives Friday the 13th, and monthly on the last day gives March 31.
    const Case cases[] = {
        {ArchiveWeekly, true, false, true, true, "on", "Friday, March 13, 2026 at 02:00 AM"},
        {ArchiveMonthly, false, true, true, true, "on the", "Tuesday, March 31, 2026 at 02:00 AM"},
        {ArchiveDaily, false, false, false, true, "on", "Thursday, March 12, 2026 at 02:00 AM"},
        {ArchiveNone, false, false, false, false, "on", ""},
    };
    for (const Case &k : cases) {
        // Weekly is what the file holds, so the first choice changes nothing and sends no
        // notification: that round checks the page as it opened. Each later row differs from the
        // one before it.
        choose(FrequencyCombo, k.frequency);
        dialog->TabSheet().RefreshPages(); // the page has no tab: show it to look at it
        // isVisible() is false while any parent is hidden, so these checks work only after the
        // page has been shown.
        EXPECT_EQ(shown(DayOfWeekCombo), k.weekDay) << k.frequency;
        EXPECT_EQ(shown(DayOfMonthCombo), k.monthDay) << k.frequency;
        EXPECT_EQ(shown(OnLabel), k.on) << k.frequency;
        EXPECT_EQ(shown(HourCombo), k.hour) << k.frequency;
        EXPECT_EQ(shown(AtLabel), k.hour) << k.frequency;
        EXPECT_EQ(text(OnLabel), k.onText) << k.frequency;
        EXPECT_EQ(text(NextArchiveText), k.next) << k.frequency;
    }
    choose(FrequencyCombo, ArchiveMonthly);
    pressOk();
    EXPECT_EQ(ClientAutoArchivePrefs().GetFrequency(), ArchiveMonthly);
    // The file said 31; the choice "last day" comes back as 28, and the key is written that way as
    // well.
    EXPECT_EQ(ClientAutoArchivePrefs().GetDayOfMonth(), 28);
    // OK writes a changed schedule with its next archive, so the dialog shows it again.
    EXPECT_EQ(key("Commander Prefs", "AutoArchive Frequency"), "3");
    EXPECT_EQ(key("Commander Prefs", "AutoArchive Day Of Month"), "28");
    // Both sides count from the pinned clock, so the two times agree to the second.
    EXPECT_EQ(key("Commander Prefs", "AutoArchive Next"), std::to_string(ComputeNextAutoArchive()));
    // Built without open() so that the new dialog reads what OK has just written.
    dialog = std::make_unique<CommonPrefsDialog>(nullptr);
    dialog->create();
    EXPECT_EQ(c<QComboBox>(FrequencyCombo)->currentIndex(), ArchiveMonthly) << "opened again, it reads the file";
}
