/*
 * Follows commands, messages and timers through frames and their client windows. The client and
 * the frame write to one shared log, so a single string shows who answered a command and in which
 * order. Menu items, tool bar buttons, accelerators and command() lead to the same handlers: the
 * client, or the active child in an MDI frame, is asked first, and the frame answers what is left.
 * The last test starts an application around such a frame and ends it from a timer.
 */
#include "platform/ui/application.h"
#include "platform/ui/frame.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvessa::ui;

namespace {

// Answers 101 and nothing else, so that 102 has to fall through to the frame. The blank after each
// log entry keeps the entries apart when several run.
class Client : public Window {
public:
    Client() {
        respondCommand(101, [this] { log += "client101 "; });
    }
    std::string log;
    std::vector<int> ticks;

protected:
    void evTimer(int id) override { ticks.push_back(id); }
};

// Handles both 101 and 102. 101 shows that the client takes precedence, 102 that a command unknown
// to the client still gets an answer.
class Frame : public DecoratedFrame {
public:
    explicit Frame(Client *c) : DecoratedFrame(nullptr, "Commander", c), client(c) {
        respondCommand(101, [this] { client->log += "frame101 "; });
        respondCommand(102, [this] { client->log += "frame102 "; });
        // The empty entry is a separator and counts as an item of the pop-up, which therefore
        // starts with three.
        setMenu({{0, "&File", {{101, "&About"}, {}, {102, "E&xit"}}}});
        // A gadget is given as its kind, command, bitmap number and text; the text serves as the
        // button's tool tip.
        insertToolBar({{Gadget::Button, 102, 0, "Exit"}, {Gadget::Separator}, {Gadget::Button, 101, 0, "About"}});
        addStatusGadget(1, 8);
    }
    Client *client;
    int setups = 0, cleanups = 0;

protected:
    void setupWindow() override { ++setups; }
    void cleanupWindow() override { ++cleanups; }
};

} // namespace

TEST(Frame, CommandsGoToTheClientFirstThenTheFrame) {
    auto *client = new Client;
    Frame f(client);
    f.menuAction(101)->trigger();
    f.menuAction(102)->trigger();
    // 101 stops at the client, so "frame101 " must not appear; 102 passes it and reaches the
    // frame.
    EXPECT_EQ(client->log, "client101 frame102 ");
    EXPECT_FALSE(f.command(555)) << "unknown command";
}

TEST(Frame, ToolBarGadgetsSendTheirCommands) {
    auto *client = new Client;
    Frame f(client);
    f.show();
    // The button exists as the widget of its action in the tool bar. Clicking it tests the way
    // from mouse to command, which trigger() would skip.
    QWidget *button = f.toolBar()->widgetForAction(f.gadgetAction(102));
    ASSERT_NE(qobject_cast<QToolButton *>(button), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(client->log, "frame102 ");
    EXPECT_EQ(f.gadgetAction(101)->toolTip(), "About");
}

TEST(Frame, StatusBarShowsMessageAndGadgetTexts) {
    Frame f(new Client);
    f.setStatusText("Loading Time Schedules");
    f.setStatusGadgetText(1, "Admin");
    // Writing to gadget 1 must leave the message beside it as it was.
    EXPECT_EQ(f.statusText(), "Loading Time Schedules");
}

TEST(Frame, SetupOnceWhenShownCleanupOnceWhenClosed) {
    Frame f(new Client);
    f.show();
    // Hiding is not closing: the second show() must not set up again, and a cleanup run by hide()
    // would make the count 2 after close().
    f.hide();
    f.show();
    EXPECT_EQ(f.setups, 1);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(f.cleanups, 1);
}

TEST(Frame, BottomBarsSpacingAndReplacedGadgets) {
    auto *client = new Client;
    Frame f(client);
    // The final 24 is the width of the separator, checked below on the widget that stands in its
    // place.
    QToolBar *bottom = f.insertToolBar({{Gadget::Button, 101, 7, "Ack"}, {Gadget::Separator}, {Gadget::Button, 5, 8, "Find"}},
                                       20, DecoratedFrame::BarEdge::Bottom, 24);
    f.show();
    EXPECT_EQ(f.toolBarArea(bottom), Qt::BottomToolBarArea);
    EXPECT_EQ(f.bottomToolBar(), bottom);
    EXPECT_EQ(bottom->widgetForAction(bottom->actions()[1])->width(), 24) << "a separator of blank space";

    // The first gadget becomes another button; its command is the new one's.
    ASSERT_TRUE(f.replaceGadget(bottom, 0, {Gadget::Button, 102, 9, "Clear"}));
    EXPECT_EQ(bottom->actions().size(), 3);
    EXPECT_EQ(bottom->actions()[0]->property("orvessaBitmap").toInt(), 9);
    // The frame's own tool bar already has a button for 102, so the lookup has to give the one
    // placed last.
    EXPECT_EQ(f.gadgetAction(102), bottom->actions()[0]);
    bottom->actions()[0]->trigger();
    EXPECT_EQ(client->log, "frame102 ");
    EXPECT_FALSE(f.replaceGadget(bottom, 3, {Gadget::Button, 1, 1, ""})) << "no such place";
    EXPECT_FALSE(f.replaceGadget(bottom, 1, {Gadget::Separator})) << "only buttons replace";
}

TEST(Frame, MenuItemsAreRemovedAndAppendedToAPopup) {
    auto *client = new Client;
    Frame f(client);
    ASSERT_TRUE(f.removeMenuItem(102));
    EXPECT_EQ(f.menuAction(102), nullptr);
    EXPECT_FALSE(f.removeMenuItem(102));
    ASSERT_TRUE(f.appendMenuItem(0, {101, "&Again"}));
    const QList<QAction *> items = f.popupMenu(0)->actions();
    // The pop-up began with three items; removing "E&xit" left two and the new one makes three
    // again. 101 may thus appear twice in one pop-up.
    ASSERT_EQ(items.size(), 3) << "About, the separator, Again";
    EXPECT_EQ(items.last()->text(), "&Again");
    // The frame has just one pop-up, number 0.
    EXPECT_FALSE(f.appendMenuItem(4, {103, "x"}));
}

// The enabler of 101 follows a switch; 102 has none. The frame asks at every refresh and as a
// pop-up opens; a disabled command does nothing however it is sent, and the frame's own entry
// does not run in its place.
TEST(Frame, EnablersGreyItemsAndButtonsAndHoldBackTheirCommands) {
    auto *client = new Client;
    bool allowed = false;
    // The enabler reads the switch through a reference, so changing the variable is enough and
    // nothing is registered again.
    client->respondEnabler(101, [&] { return allowed; });
    Frame f(client);
    f.updateCommandEnablers();
    EXPECT_FALSE(f.menuAction(101)->isEnabled());
    EXPECT_FALSE(f.gadgetAction(101)->isEnabled());
    EXPECT_TRUE(f.menuAction(102)->isEnabled()) << "no enabler: always";
    // True means that the search for a handler is over, not that one ran. If a disabled command
    // counted as unanswered, the frame's own 101 would run instead.
    EXPECT_TRUE(f.command(101)) << "answered";
    EXPECT_EQ(client->log, "") << "neither the client's nor the frame's 101 ran";

    allowed = true;
    // Stands for opening the menu. The tool bar button is checked only after the next full
    // refresh.
    emit f.popupMenu(0)->aboutToShow();
    EXPECT_TRUE(f.menuAction(101)->isEnabled()) << "asked again as the pop-up opens";
    f.updateCommandEnablers();
    EXPECT_TRUE(f.gadgetAction(101)->isEnabled());
    f.command(101);
    EXPECT_EQ(client->log, "client101 ");
}

TEST(Frame, AcceleratorsRunTheirCommandsWhileTheFrameIsActive) {
    auto *client = new Client;
    Frame f(client);
    f.setAccelerators({{Qt::Key_F9, 101}, {Qt::ALT | Qt::Key_X, 102}});
    EXPECT_EQ(f.acceleratorCommand(Qt::Key_F9), 101);
    // 0 stands for a key without a command.
    EXPECT_EQ(f.acceleratorCommand(Qt::Key_F8), 0);
    f.show();
    QApplication::setActiveWindow(&f);
    // The keys are to work in an active frame, so the test waits for activation before it sends
    // any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_F9);
    QTest::keyClick(&f, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(client->log, "client101 frame102 ");

    // A new table takes the place of the whole old one. F9 must now do nothing, which leaves just
    // the entry made by F2 in the cleared log.
    f.setAccelerators({{Qt::Key_F2, 101}});
    EXPECT_EQ(f.acceleratorCommand(Qt::Key_F9), 0) << "replaced";
    client->log.clear();
    QTest::keyClick(&f, Qt::Key_F9);
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(client->log, "client101 ");
}

TEST(Window, MessagesArePostedOrSentToTheirHandlers) {
    Client w;
    std::vector<std::string> got;
    // What the handler returns is the answer of sendMessage(): 2 + 40 gives 42. A posted message
    // runs later, from the event loop.
    w.respondMessage(MsgUser + 7, [&](std::uint64_t wParam, std::int64_t lParam) {
        got.push_back(std::to_string(wParam) + "," + std::to_string(lParam));
        return static_cast<std::int64_t>(wParam) + lParam;
    });
    EXPECT_EQ(sendMessage(&w, MsgUser + 7, 2, 40), 42);
    EXPECT_TRUE(postMessage(&w, MsgUser + 7, 1, -1));
    EXPECT_EQ(got.size(), 1u) << "posted: not yet";
    QCoreApplication::processEvents();
    EXPECT_EQ(got, (std::vector<std::string>{"2,40", "1,-1"}));
    EXPECT_EQ(sendMessage(&w, MsgUser + 8), 0) << "no handler";
    // The low word is 101 and the high word 1; the high word must not change which command runs.
    sendMessage(&w, MsgCommand, 0x10000 | 101);
    EXPECT_EQ(w.log, "client101 ") << "a command message runs its low word's command";
    EXPECT_FALSE(postMessage(nullptr, MsgUser));
}

TEST(Window, TimersFireByTheirIdsUntilKilled) {
    Client c;
    EXPECT_TRUE(c.setTimer(1, 5));
    EXPECT_TRUE(c.setTimer(7, 5));
    // An interval of 0 is refused.
    EXPECT_FALSE(c.setTimer(8, 0));
    QTest::qWait(40);
    c.killTimer(1);
    c.killTimer(7);
    // Counted after both timers are killed. The further wait spans several 5 ms periods, so a
    // timer still alive would add to the count.
    const auto seen = c.ticks.size();
    EXPECT_NE(std::count(c.ticks.begin(), c.ticks.end(), 1), 0);
    EXPECT_NE(std::count(c.ticks.begin(), c.ticks.end(), 7), 0);
    QTest::qWait(20);
    EXPECT_EQ(c.ticks.size(), seen);
}

TEST(Window, PropertiesHoldHelpContexts) {
    QWidget w;
    // A property that was not set reads as 0, and so does one of a null window.
    EXPECT_EQ(windowProperty(&w, "BravocHelp"), 0u);
    setWindowProperty(&w, "BravocHelp", 120);
    EXPECT_EQ(windowProperty(&w, "BravocHelp"), 120u);
    EXPECT_EQ(windowProperty(nullptr, "BravocHelp"), 0u);
}

TEST(MdiFrame, ActiveChildAnswersCommandsBeforeTheFrame) {
    MdiFrame f(nullptr, "Hardware Setup");
    f.show();
    auto *a = new Client;
    auto *b = new Client;
    f.addChild(a);
    QMdiSubWindow *subB = f.addChild(b);
    // Made active explicitly, so the result does not hang on which child is active after two
    // additions.
    f.mdiArea()->setActiveSubWindow(subB);
    EXPECT_EQ(f.activeChild(), b);
    EXPECT_TRUE(f.command(101));
    EXPECT_EQ(b->log, "client101 ");
    EXPECT_EQ(a->log, "");
    EXPECT_EQ(f.children().size(), 2u);
    f.command(CmdCloseChildren);
    // Lets the event loop finish what closing the children may have posted before the list is
    // read.
    QApplication::processEvents();
    EXPECT_TRUE(f.children().empty());
}

namespace {
class SmallApp : public Application {
public:
    using Application::Application;

protected:
    void initMainWindow() override {
        setMainWindow(new Frame(new Client));
        // A timer of 0 ms fires once the event loop runs, so quit(3) ends run() and cannot come
        // before it. The 3 is then the result of run().
        QTimer::singleShot(0, [] { Application::quit(3); });
    }
};
} // namespace

TEST(Application, RunsTheMainWindowAsTheLauncherAskedUntilQuit) {
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    // Set before the application is made and removed after run(), so that other tests in the
    // process do not see it. With the value 3 the main window must come up maximized.
    setenv("ORVESSA_SHOW_COMMAND", "3", 1);
    SmallApp app(argc, argv, "Commander");
    EXPECT_EQ(app.run(), 3);
    unsetenv("ORVESSA_SHOW_COMMAND");
    EXPECT_TRUE(app.mainWindow()->isMaximized());
}
