// The card program's menus, keys and tool bar: each privilege-bound command by its own bit, the
// pop-ups by the coarse bits, everything held back while the badge designer starts, the help
// context of each item, the switches to the other programs and what 101 opens.
#include "card/shell/prefs_dialog.h"
#include "dbshell/shell/shell_program.h"
#include "platform/ipc/window_registry.h"
#include "tests/card/shell/card_window_fixture.h"

#include <QMenuBar>
#include <QToolBar>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using Commands = std::vector<int>;

// Separators become "-" and labels keep their "&", so a whole menu, with its order and its access
// keys, can be compared in one go.
std::vector<std::string> texts(const QList<QAction *> &actions) {
    std::vector<std::string> out;
    for (const QAction *a : actions)
        out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

// The window alone, its launcher recorded instead of run.
class LaunchRecorder : public CardDataWindow {
public:
    // Joins the arguments into one line, such as "Hardware Class | tarvik.EXE | Hardware Setup |
    // 1", where the number is the show value. " | closes" is added when closeAfter is set. The
    // unnamed parameters are not recorded.
    void StartProgram(const std::string &windowClass, const std::string &commandLine, const std::string &title, int,
                      int show, bool closeAfter, QWidget *) override {
        started.push_back(windowClass + " | " + commandLine + " | " + title + " | " + std::to_string(show) +
                          (closeAfter ? " | closes" : ""));
    }
    std::vector<std::string> started;
};

} // namespace

// The operators hold one bit each, except BOTH, NONE and ADMIN, so a command that follows the
// wrong bit shows up in some row.
TEST_F(CardWindowTest, EachCommandFollowsItsOwnBitAndThePopupsTheCoarseOnes) {
    addOperators({{"SCHED", 0x1},    {"CARDS", 0x10},       {"DEFAULTS", 0x20}, {"MISC", 0x80},
                  {"PREFS", 0x4000}, {"OPERATORS", 0x10000}, {"BOTH", 0x11},    {"NONE", 0}});
    struct Case {
        const char *user;
        Commands on;
        const char *popups;
    };
    // The pop-up digits stand for General, Cards, Access Groups and Schedules. Bit 0x1 opens the
    // last two and 0x10 opens Cards, so 0x11 gives "1111". General is open even for NONE.
    const Case cases[] = {
        {"SCHED", {108, 109, 110}, "1011"},
        {"CARDS", {106, 107}, "1100"},
        {"DEFAULTS", {102, 105}, "1000"},
        // The Defaults pop-up stays open: bit 0x80 alone reaches the misc field names.
        {"MISC", {103}, "1000"},
        {"PREFS", {101}, "1000"},
        {"OPERATORS", {104}, "1000"},
        {"BOTH", {106, 107, 108, 109, 110}, "1111"},
        {"NONE", {}, "1000"},
        {"ADMIN", {101, 102, 103, 104, 105, 106, 107, 108, 109, 110}, "1111"},
    };
    CardDataWindow &w = startLoggedOn("ADMIN");
    // Index 2, because the Downloading item and a separator come before it.
    QAction *defaults = frame()->popupMenu(card::GeneralPopup)->actions().at(2);
    ASSERT_EQ(defaults->text(), "&Defaults");
    for (const Case &c : cases) {
        // The same window goes from operator to operator, so commands must be greyed again as well
        // as enabled.
        w.EvOperatorChanged(std::string(c.user));
        EXPECT_EQ(enabledCommands(), c.on) << c.user;
        EXPECT_EQ(popups(), c.popups) << c.user;
        EXPECT_TRUE(defaults->isEnabled()) << c.user << ": nothing greys the Defaults pop-up";
        // These commands are bound to no privilege and stay enabled, even for NONE.
        for (int id : {92, 202, 204, 205, 206, 207, 208})
            EXPECT_TRUE(enabled(id)) << c.user << ", command " << id;
        // The new card button goes by 0x20, the bit of DEFAULTS, so the operator CARDS with 0x10
        // does not get it.
        EXPECT_EQ(frame()->gadgetAction(card::CmNewCard)->isEnabled(), (w.PrivilegeMask() & 0x20) != 0) << c.user;
    }
}

TEST_F(CardWindowTest, AGreyedCommandDoesNothingWhicheverWayItComes) {
    addOperators({{"CARDS", 0x10}});
    CardDataWindow &w = startLoggedOn("CARDS");
    bool ran = false;
    // Replaces the command's handler with a flag, so the test sees whether the command got through
    // without opening a dialog.
    w.respondCommand(card::CmPreferences, [&] { ran = true; });
    frame()->command(card::CmPreferences);
    ui::postMessage(&w, ui::MsgCommand, card::CmPreferences);
    // The posted message is delivered only when the event loop runs.
    QTest::qWait(50);
    EXPECT_FALSE(ran) << "greyed for an operator without 0x4000";
    w.EvOperatorChanged(std::string("ADMIN"));
    frame()->command(card::CmPreferences);
    // The same handler now runs, which shows that it was in place while the command was greyed.
    EXPECT_TRUE(ran);
}

TEST_F(CardWindowTest, WhileTheBadgeDesignerStartsEveryPrivilegedCommandAndTheFirstFourPopupsGrey) {
    addOperators({{"BOTH", 0x11}});
    CardDataWindow &w = startLoggedOn("BOTH");
    ASSERT_EQ(enabledCommands(), (Commands{106, 107, 108, 109, 110}));
    // Sets the hold directly, without a designer, so that nothing but the flag changes.
    w.SetBadgingBusy(true);
    EXPECT_EQ(enabledCommands(), Commands{}) << "held back";
    EXPECT_EQ(popups(), "0000");
    EXPECT_TRUE(popupEnabled(4)) << "Window";
    EXPECT_TRUE(enabled(card::CmExit));
    EXPECT_FALSE(frame()->gadgetAction(card::CmCards)->isEnabled());
    // A change of operator during the hold must not enable anything, yet it must be remembered:
    // the release below gives ADMIN's ten commands and not the five of BOTH.
    w.EvOperatorChanged(std::string("ADMIN"));
    EXPECT_EQ(enabledCommands(), Commands{}) << "whoever the operator";
    w.SetBadgingBusy(false);
    EXPECT_EQ(enabledCommands(), (Commands{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
    EXPECT_EQ(popups(), "1111") << "General open again";
}

TEST_F(CardWindowTest, TheMenuKeysAndToolBarAreTheCardPrograms) {
    startLoggedOn("ADMIN");
    QMenuBar *bar = frame()->menuBar();
    EXPECT_EQ(texts(bar->actions()),
              (std::vector<std::string>{"&General", "&Cards", "&Access Groups", "&Schedules", "&Window", "&Help"}));
    EXPECT_EQ(texts(frame()->popupMenu(0)->actions()),
              (std::vector<std::string>{"&Downloading", "-", "&Defaults", "-", "&Operators", "-", "E&xit"}));
    EXPECT_EQ(texts(frame()->popupMenu(0)->actions().at(2)->menu()->actions()),
              (std::vector<std::string>{"&Card Defaults", "&Misc Field Names"}));
    EXPECT_EQ(texts(frame()->popupMenu(3)->actions()),
              (std::vector<std::string>{"&Time Schedules", "-", "&Holidays"}));
    EXPECT_EQ(texts(frame()->popupMenu(4)->actions()),
              (std::vector<std::string>{"To &Hardware Setup", "To &Commander"}));
    EXPECT_EQ(texts(frame()->popupMenu(5)->actions()),
              (std::vector<std::string>{"&Contents", "&Search for Help on...", "-", "&How to Use Help", "-",
                                        "&About Access Control"}));
    EXPECT_EQ(frame()->menuAction(card::CmNewCard), nullptr) << "the new card is on the tool bar only";

    // F2 and F6 both give 104, and Alt+X gives 92 with or without Shift. The 0 for F1 means that
    // no command is bound to it.
    const std::pair<QKeyCombination, int> keys[] = {
        {Qt::Key_F9, 101}, {Qt::Key_F12, 102}, {Qt::Key_F10, 103}, {Qt::Key_F2, 104},
        {Qt::Key_F6, 104}, {Qt::Key_F11, 105}, {Qt::Key_F7, 106},  {Qt::Key_F8, 107},
        {Qt::Key_F3, 108}, {Qt::Key_F5, 109},  {Qt::Key_F4, 110},  {Qt::ALT | Qt::Key_X, 92},
        {Qt::ALT | Qt::SHIFT | Qt::Key_X, 92}, {Qt::Key_F1, 0},
    };
    for (auto [key, command] : keys)
        EXPECT_EQ(frame()->acceleratorCommand(key), command) << QKeySequence(key).toString().toStdString();

    std::vector<int> gadgets;
    // An entry without the bitmap property, such as a separator, counts as 0, so the list checks
    // the grouping as well as the order.
    for (QAction *a : frame()->toolBar()->actions())
        gadgets.push_back(a->property("orvessaBitmap").isValid() ? a->property("orvessaBitmap").toInt() : 0);
    EXPECT_EQ(gadgets, (std::vector<int>{801, 800, 802, 0, 803, 0, 804, 805, 0, 806, 807}));
    // The list above shows the order of the bitmaps; this ties some of them to their commands.
    for (auto [command, bitmap] : {std::pair{105, 801}, {106, 800}, {110, 805}, {205, 806}, {92, 807}})
        EXPECT_EQ(frame()->gadgetAction(command)->property("orvessaBitmap").toInt(), bitmap) << command;
}

TEST_F(CardWindowTest, OthersFindTheFrameAsMervaneClassAndDialogsCarryCardHelp) {
    startLoggedOn("ADMIN");
    // Searches by class with an empty title, and polls until the window can be found.
    EXPECT_TRUE(waitFor([] { return ipc::findWindow("Mervane Class", "").has_value(); }));
    EXPECT_EQ(static_cast<TAccessFrame *>(frame())->HelpPropertyName(), "CardHelp");
    EXPECT_EQ(frame()->Title(), "Access Control");
}

TEST_F(CardWindowTest, EachMenuItemRemembersItsHelpContextAndContentsIs1501) {
    startLoggedOn("ADMIN");
    // Zero is an item without a help context. The items with 0 come after 110, so selecting 101
    // also has to clear the 126 left by it.
    const std::pair<int, int> items[] = {{102, 73}, {103, 81}, {106, 73}, {107, 92}, {108, 94}, {109, 76},
                                         {110, 126}, {101, 0},  {104, 0},  {105, 0},  {92, 0},  {208, 0}};
    for (auto [item, help] : items) {
        frame()->EvMenuSelect(item, false);
        EXPECT_EQ(frame()->MenuHelpId(), help) << "item " << item;
    }
    frame()->EvMenuSelect(110, false);
    // The second argument marks a pop-up. Unlike an item without a context, it leaves the
    // remembered 126 as it was.
    frame()->EvMenuSelect(0, true);
    EXPECT_EQ(frame()->MenuHelpId(), 126) << "a pop-up leaves it";

    ui::HelpRecorder help;
    // Asks for help on the remembered item, which is why the first request carries 126; Contents
    // has its own file and context.
    frame()->HelpOnMenu();
    frame()->command(card::CmHelpContents);
    ASSERT_EQ(help.requests.size(), 2u);
    EXPECT_EQ(help.requests[0].command, ui::HelpCommand::Context);
    EXPECT_EQ(help.requests[0].context, 126u);
    EXPECT_EQ(help.requests[1].file, "ZND_HELP.HLP");
    EXPECT_EQ(help.requests[1].command, ui::HelpCommand::Contents);
    EXPECT_EQ(help.requests[1].context, 1501u);
}

TEST_F(CardWindowTest, DownloadingOpensThePreferencesNeverTheAboutBox) {
    startLoggedOn("ADMIN");
    std::vector<int> opened;
    // Notes which dialog opened and leaves it by Cancel, the way an operator would.
    const auto record = [&](ui::Dialog &d) {
        opened.push_back(d.resourceId());
        QTest::mouseClick(d.control<QPushButton>(ui::IdCancel), Qt::LeftButton);
    };
    ui::queueDialogDriver(record);
    frame()->command(card::CmPreferences);
    ui::queueDialogDriver([&](ui::Dialog &d) {
        opened.push_back(d.resourceId());
        d.closeWindow(ui::IdOk);
    });
    frame()->command(card::CmAbout);
    EXPECT_EQ(opened, (std::vector<int>{PrefsDialog::kResourceId, 200})) << "101 the preferences, 208 About";

    // F9 as a person presses it.
    frame()->activateWindow();
    // The key press has to reach an active window, so the test waits for activation before sending
    // F9.
    QApplication::setActiveWindow(frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    ui::queueDialogDriver(record);
    QTest::keyClick(frame(), Qt::Key_F9);
    // The last entry was 200 from the About box, so finding the preferences here shows that F9
    // opened them anew.
    EXPECT_EQ(opened.back(), PrefsDialog::kResourceId);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
}

TEST_F(CardWindowTest, TheWindowMenuStartsHardwareSetupAndTheCommander) {
    writeIni("[Network]\nServerName=\nNetworked=N\n");
    // No program is started in this test, so the window built below gets its program from here.
    SetRunningShellProgram(&CardProgram());
    {
        LaunchRecorder w;
        w.command(card::CmToHardwareSetup);
        w.command(card::CmToCommander);
        // A command that starts nothing: the list must still hold just two entries.
        w.command(card::CmNothing);
        EXPECT_EQ(w.started, (std::vector<std::string>{"Hardware Class | tarvik.EXE | Hardware Setup | 1",
                                                       "ZandrelWindow | bravoc.EXE | Commander | 1"}));
    }
    // Cleared after the inner block, so the window is gone before its program is.
    SetRunningShellProgram(nullptr);
}
