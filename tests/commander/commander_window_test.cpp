// The commander's main window, headless: its menus and bars, the rights of its commands, the
// timer's minute (the automatic archiving) and alarm, and the close refused or declined.
#include "client/archive/archive_dialog.h"
#include "client/shell/client_menus.h"
#include "common/auto_archive_prefs.h"
#include "common/names.h"
#include "custlib/list_wind_box.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/message_box.h"
#include "tests/client/events/event_list_double.h"
#include "tests/commander/commander_fixture.h"
#include "tests/support/wave_file.h"

#include <QPointer>

using namespace orvessa;
using namespace orvessa::client;
using test::CommanderTest;

namespace {

// The commands of a bar, separators left out.
std::vector<int> barCommands(QToolBar *bar) {
    std::vector<int> ids;
    // Actions without a bitmap are left out too: a property that is not set reads as 0.
    for (QAction *a : bar->actions())
        if (!a->isSeparator() && a->property("orvessaBitmap").toInt() != 0)
            ids.push_back(a->property("orvessaBitmap").toInt());
    return ids;
}

} // namespace

TEST_F(CommanderTest, TheClientsMenusAndBarsWithArchivingAndTheCommandersAbout) {
    ZandrelWindow &w = start();
    // The extra parentheses keep the commas of the braced list from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(menuBarItems(), (std::vector<std::string>{"&Logon...", "&About"})) << "before a logon";
    EXPECT_EQ(firstBitmap(frame()->toolBar()), BmpLogon);
    EXPECT_EQ(barCommands(frame()->toolBar()),
              (std::vector<int>{BmpLogon, BmpDoor, BmpConnections, BmpCardEvents, BmpCardholder, BmpArchiving,
                                BmpToHardwareSetup, BmpToAccessControl, BmpHelp, BmpExit}));
    EXPECT_EQ(caption(), "Commander - Please Logon...");

    // The logon is queued before the command, as it fills in the box which the command opens.
    queueLogon("ADMIN", "pw");
    w.command(CmLogonId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsLoggedOn(); }, 10000));
    EXPECT_EQ(caption(), "Commander - USER: ADMIN");
    EXPECT_EQ(popupItems(5), (std::vector<std::string>{"&Preferences", "&Archiving"})) << "System";
    EXPECT_EQ(popupItems(7).back(), "&About Commander") << "Help";
    EXPECT_EQ(firstBitmap(frame()->toolBar()), BmpLogoff);
}

TEST_F(CommanderTest, EachMaskEnablesItsCommandsAsAtTheClient) {
    // ARCHIVE has only the lowest bit and ALMOST every bit but that one, so together they make up
    // ADMIN's 0x1FFFF. NOBODY has no right at all.
    site.addOperators({{"ARCHIVE", "pw", 0x1}, {"ALMOST", "pw", 0x1FFFE}, {"NOBODY", "pw", 0}});
    struct Row {
        int command;
        const char *name;
        bool archive, almost, all; // masks 0x1, 0x1FFFE, 131071
    };
    // Comparing the columns shows what a command needs. Archiving goes with the lowest bit: on
    // with 0x1, off with 0x1FFFE. Cardholder and Preferences are the reverse. Operator and
    // Authorized Access are off with either part and on only with both together. Card Difference
    // and System Events ignore the mask.
    const Row rows[] = {
        {CmArchiveId, "Archiving", true, false, true},  {148, "Operator", false, false, true},
        {143, "Card Difference", true, true, true},     {147, "System Events", true, true, true},
        {141, "Authorized Access", false, false, true}, {140, "Cardholder", false, true, true},
        {CmPreferencesId, "Preferences", false, true, true},
    };
    startLoggedOn("ARCHIVE", "pw");
    for (const Row &r : rows)
        EXPECT_EQ(enabled(r.command), r.archive) << r.name << " with 0x1";
    changeOperator("ALMOST", "pw");
    for (const Row &r : rows)
        EXPECT_EQ(enabled(r.command), r.almost) << r.name << " with 0x1FFFE";
    changeOperator("ADMIN", "pw");
    for (const Row &r : rows)
        EXPECT_EQ(enabled(r.command), r.all) << r.name << " with 131071";
    changeOperator("NOBODY", "pw");
    EXPECT_TRUE(enabled(143) && enabled(147)) << "whatever the mask";
    EXPECT_FALSE(enabled(CmArchiveId));
}

TEST_F(CommanderTest, PreviewOnlyInDebugAndTheModulesLast) {
    const std::vector<std::string> withoutPreview = {
        "&Door", "&Input Points", "&Output Points", "-", "Doo&r Groups", "I&nput Point Groups",
        "O&utput Point Groups", "-", EventControlModulesText};
    startLoggedOn("ADMIN", "pw");
    EXPECT_EQ(popupItems(CommandPopupPosition), withoutPreview) << "Debug missing";

    ini::writeProfileString("Commander", "Debug", "Y");
    // The Debug entry is written while the station runs; the menu follows it when an operator logs
    // on anew, not at once.
    changeOperator("ADMIN", "pw");
    auto withPreview = withoutPreview;
    // Inserted before the last entry, so the control modules stay at the end of the menu.
    withPreview.insert(withPreview.end() - 1, "&Preview");
    EXPECT_EQ(popupItems(CommandPopupPosition), withPreview) << "Debug Y";
}

TEST_F(CommanderTest, ADueArchiveRunsAutomaticallyAtTheNextMinute) {
    // The hours in this test are local times, so the zone is fixed; tzset makes the C library take
    // it in.
    setenv("TZ", "UTC", 1);
    tzset();
    constexpr std::time_t now = 1773225058; // Wednesday, 11 March 2026, 10:30:58 UTC
    timedate::SetClock([] { return std::time_t{1773187200}; }); // midnight, for the times below
    // Months count from 0 here: 2 is March, so this is 12 March at 08:00.
    const std::string tomorrowAtEight = std::to_string(timedate(8, 0, 2, 12, 2026).GetSeconds());
    timedate::SetClock([] { return now; });
    ini::writeProfileString("Commander Prefs", "AutoArchive Frequency", "1");
    ini::writeProfileString("Commander Prefs", "AutoArchive TimeOfDay", "8");
    // Seven o'clock on the 11th is about three and a half hours before the test's now, so the
    // archive is overdue when the station starts.
    const std::int64_t due = timedate(7, 0, 2, 11, 2026).GetSeconds();
    ini::writeProfileString("Commander Prefs", "AutoArchive Next", std::to_string(due));
    commander::ZandrelWindow &w = commanderLoggedOn();

    std::vector<int> modes;
    ui::queueDialogDriver([&modes](ui::Dialog &d) {
        // Only archive dialogs are noted, though whatever opens is cancelled so that nothing waits
        // for a user.
        if (auto *archive = dynamic_cast<TArchiveDialog *>(&d))
            modes.push_back(archive->GetMode());
        d.closeWindow(ui::IdCancel);
    });
    // The counter started at :58; a tick of the running timer may have come meanwhile.
    int ticks = 0;
    // The timer is driven by hand. From second 58 the minute is full after two ticks; the limit of
    // 60 ends the loop if no archive dialog comes.
    while (modes.empty() && ticks < 60) {
        w.OnTimer();
        ++ticks;
    }
    EXPECT_LE(ticks, 2) << "at the next minute";
    EXPECT_EQ(modes, std::vector<int>{TArchiveDialog::Automatic});
    // The next date moves on although the dialog was cancelled, so the same archive does not come
    // up again a minute later.
    EXPECT_EQ(ini::profileString("Commander Prefs", "AutoArchive Next", ""), tomorrowAtEight) << "tomorrow at 8";
    unsetenv("TZ");
    tzset();
}

// Replaces the sound output by a list: a beep is noted as "beep" and a played file by its path.
// The wave file exists in both tests, so the INI entry alone makes the difference.
class CommanderAlarmTest : public CommanderTest {
protected:
    void SetUp() override {
        CommanderTest::SetUp();
        sound::setSoundHook([this](const sound::SoundRequest &r) {
            heard.push_back(r.kind == sound::SoundRequest::Kind::Beep ? "beep" : r.path);
        });
        test::writeWaveFile(high);
    }
    // What two ticks at alarm level 2 (High) sound.
    std::vector<std::string> twoHighTicks() {
        // The sounds are read with the window, so a test has to write its INI entry before calling
        // this.
        commander::ZandrelWindow &w = commanderLoggedOn();
        test::TestEventList list;
        w.SetEventList(&list);
        list.alarm = 2;
        // Whatever sounded during the logon is dropped, leaving only the two ticks below.
        heard.clear();
        w.OnTimer();
        w.OnTimer();
        // The list is a local variable and the window lives on, so the window must let go of it
        // before the return.
        w.SetEventList(nullptr);
        return heard;
    }

    // The file that C:\sounds\high.wav stands for within the site, where drive C is the directory
    // "c".
    std::filesystem::path high = site.site.root() / "c" / "sounds" / "high.wav";
    std::vector<std::string> heard;
};

TEST_F(CommanderAlarmTest, HighWithoutItsFileBeepsAtEveryTick) {
    EXPECT_EQ(twoHighTicks(), (std::vector<std::string>{"beep", "beep"}));
}

TEST_F(CommanderAlarmTest, HighWithItsFilePlaysItAtEveryTick) {
    ini::writeProfileString("Commander", "AlertStringHigh", "C:\\sounds\\high.wav");
    EXPECT_EQ(twoHighTicks(), (std::vector<std::string>(2, high.string())));
}

TEST_F(CommanderTest, AQuitWithoutAnOperatorOrDeclinedClosesNothing) {
    // Takes the place of the Access Control program under its window class and counts the messages
    // sent to it. A station that really closed would be caught by the count being above 0.
    ipc::WindowEndpoint cards;
    int cardMessages = 0;
    cards.setHandler([&cardMessages](const ipc::WindowMessage &) {
        ++cardMessages;
        return std::int64_t{0};
    });
    ASSERT_TRUE(cards.registerWindow(ProgramTable[PT_ClassCard], "Access Control"));
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    std::vector<std::string> boxes;
    // The earlier hook is kept and put back at the end. No is the answer to every box, which for
    // the quit question means staying.
    const ui::BoxHook before = ui::setMessageBoxHook([&boxes](const ui::BoxRequest &r) {
        boxes.push_back(r.text);
        return ui::AnswerNo;
    });

    w.command(CmLogoffId);
    // close() returns false when the window refuses the close event. Without an operator it is
    // refused with a notice, before the quit question is asked.
    EXPECT_FALSE(frame()->close()) << "nobody logged on";
    EXPECT_EQ(boxes, std::vector<std::string>{"You must be logged in to quit."});

    queueLogon("ADMIN", "pw");
    w.command(CmLogonId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsLoggedOn(); }, 10000));
    boxes.clear();
    EXPECT_FALSE(frame()->close()) << "No";
    EXPECT_EQ(boxes, std::vector<std::string>{"Are you sure you want to quit Velcor Access?"});
    // Messages to the other program may arrive late, so they get a moment before the count is
    // checked.
    QTest::qWait(300);
    EXPECT_EQ(cardMessages, 0) << "nothing closed";
    EXPECT_TRUE(frame()->isVisible());
    ui::setMessageBoxHook(before);
}

TEST_F(CommanderTest, CtrlShiftFAndCtrlShiftAReachTheWindowAsItsHotKeys) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    test::TestEventList list;
    // Row 0 is already acknowledged and selected; row 1 is open and allows acknowledging. Find New
    // therefore has just one place to go.
    list.rows.resize(2);
    list.rows[0].acknowledged = true;
    list.rows[1].actions = ActAcknowledge;
    list.selected = 0;
    w.SetEventList(&list);
    // The window keeps its own count of open events, so it is brought into line with row 1 before
    // the buttons are updated from it.
    w.AdjustUnackedCount(1);
    w.UpdateEventButtons();

    // Keys typed into any window of the station.
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    QTest::keyClick(frame(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.selected == 1; }, 3000)) << "Find New: 2003";
    // This relies on the key before it: Find New has moved the selection to row 1, and the request
    // must turn up on that row.
    QTest::keyClick(w.EventListBox(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.rows[1].requests.size() == 1; }, 3000)) << "Acknowledge: 2002";
    w.SetEventList(nullptr);
}

TEST_F(CommanderTest, ACloseWithoutQuestionsEndsTheStationEvenAtTheLogonBox) {
    // The driver leaves the logon box open and only asks the station to close, so the box has to
    // be ended by the closing itself.
    ui::queueDialogDriver([&](ui::Dialog &) { commander().CloseWithoutQuestions(); });
    start();
    // Watched without a handler of this test's own: the frame may go only in the tear-down,
    // when this function's variables are gone.
    const QPointer<QWidget> shown = frame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 5000))
        << "the logon box went and the station closed";
    // The column setting is saved on the way out, so its presence shows that the close went
    // through the usual saving and was not just a vanished window.
    EXPECT_NE(ini::profileString("Commander", "EvCol1", "<missing>"), "<missing>") << "closed as confirmed";
}
