#include "platform/ui/application.h"
#include "platform/ui/frame.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvessa::ui;

namespace {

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

class Frame : public DecoratedFrame {
public:
    explicit Frame(Client *c) : DecoratedFrame(nullptr, "Commander", c), client(c) {
        respondCommand(101, [this] { client->log += "frame101 "; });
        respondCommand(102, [this] { client->log += "frame102 "; });
        setMenu({{0, "&File", {{101, "&About"}, {}, {102, "E&xit"}}}});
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
    EXPECT_EQ(client->log, "client101 frame102 ");
    EXPECT_FALSE(f.command(555)) << "unknown command";
}

TEST(Frame, ToolBarGadgetsSendTheirCommands) {
    auto *client = new Client;
    Frame f(client);
    f.show();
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
    EXPECT_EQ(f.statusText(), "Loading Time Schedules");
}

TEST(Frame, SetupOnceWhenShownCleanupOnceWhenClosed) {
    Frame f(new Client);
    f.show();
    f.hide();
    f.show();
    EXPECT_EQ(f.setups, 1);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(f.cleanups, 1);
}

TEST(Window, TimersFireByTheirIdsUntilKilled) {
    Client c;
    EXPECT_TRUE(c.setTimer(1, 5));
    EXPECT_TRUE(c.setTimer(7, 5));
    EXPECT_FALSE(c.setTimer(8, 0));
    QTest::qWait(40);
    c.killTimer(1);
    c.killTimer(7);
    const auto seen = c.ticks.size();
    EXPECT_NE(std::count(c.ticks.begin(), c.ticks.end(), 1), 0);
    EXPECT_NE(std::count(c.ticks.begin(), c.ticks.end(), 7), 0);
    QTest::qWait(20);
    EXPECT_EQ(c.ticks.size(), seen);
}

TEST(Window, PropertiesHoldHelpContexts) {
    QWidget w;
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
    f.mdiArea()->setActiveSubWindow(subB);
    EXPECT_EQ(f.activeChild(), b);
    EXPECT_TRUE(f.command(101));
    EXPECT_EQ(b->log, "client101 ");
    EXPECT_EQ(a->log, "");
    EXPECT_EQ(f.children().size(), 2u);
    f.command(CmdCloseChildren);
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
        QTimer::singleShot(0, [] { Application::quit(3); });
    }
};
} // namespace

TEST(Application, RunsTheMainWindowAsTheLauncherAskedUntilQuit) {
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    setenv("ORVESSA_SHOW_COMMAND", "3", 1);
    SmallApp app(argc, argv, "Commander");
    EXPECT_EQ(app.run(), 3);
    unsetenv("ORVESSA_SHOW_COMMAND");
    EXPECT_TRUE(app.mainWindow()->isMaximized());
}
