// Who the operator is: the commander station's "Operator" topic (a station of its own process),
// else the program's own logon; a station that appears later is linked, and its logoff closes
// the open dialogs (a working one once its work ends), keeps the operator's geometry, empties
// the caption and greys the configuration menus.
#include "dbshell/dialogs/dialog_work.h"
#include "dbshell/shell/shell_menus.h"
#include "tests/dbshell/shell/shell_window_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

// The station's advise requests leave without waiting for their answers; a change there
// before they arrived would reach no link.
void letTheAdvisesArrive() { QTest::qWait(300); }

const ui::DialogResource ListResource{9101, "Doors", {{ui::IdOk, ui::ControlKind::DefaultButton, "&OK"}}};

} // namespace

TEST_F(ShellWindowTest, TheCommandersOperatorNeedsNoLogonAndBringsHisGeometry) {
    writeIni("[Network]\nNetworked=Y\nTCPIP=N\n");
    addOperators({{"bob", 0x400}});
    {
        TGeneralOptions bob("Hardware Setup");
        bob.SetOperator("bob");
        bob.SetDWord("X", 120);
        bob.SetDWord("Y", 140);
    }
    CommanderStation station("bob", 0x400);
    DataWindow &w = start();
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_EQ(w.UserId(), "bob");
    EXPECT_EQ(caption(), "Hardware Setup - USER: bob");
    EXPECT_EQ(frame()->pos(), QPoint(120, 140)) << "bob's place";
    EXPECT_TRUE(enabled(shell::CmDoors)) << "bob's rights";
    EXPECT_EQ(ProgramOptions()->OperatorName(), "bob");
}

TEST_F(ShellWindowTest, WhoLogsOnWhenTheCommanderHasNobody) {
    struct Case {
        const char *networked;
        bool logon;
        const char *caption;
    };
    addOperators({{"carl", 0}});
    const Case cases[] = {
        {"Y", false, "Hardware Setup"},              // "Y" reads 0 as a number: nobody is fine
        {"1", true, "Hardware Setup - USER: carl"}, // a networked site wants somebody
    };
    CommanderStation station;
    for (const Case &c : cases) {
        writeIni(std::string("[Network]\nNetworked=") + c.networked + "\n");
        if (c.logon)
            queueLogon("carl");
        start();
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "Networked=" << c.networked;
        EXPECT_EQ(caption(), c.caption) << "Networked=" << c.networked;
        stop();
        ui::clearDialogDrivers();
    }
}

TEST_F(ShellWindowTest, WithoutACommanderTheLogonRunsAndItsCancelEndsTheProgram) {
    ui::queueDialogDriver(
        [](ui::Dialog &d) { QTest::mouseClick(d.control<QPushButton>(ui::IdCancel), Qt::LeftButton); });
    start();
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the logon box ran";
    EXPECT_TRUE(waitFor([&] { return !frame()->isVisible(); })) << "the frame closes";
    EXPECT_TRUE(ui::Application::quitRequested());
}

TEST_F(ShellWindowTest, ALaterCommanderIsLinkedAndItsLogoffClosesTheListAndGreysTheMenus) {
    addOperators({{"carl", 0xC00}, {"dora", 0x400}});
    DataWindow &w = startLoggedOn("carl");
    EXPECT_EQ(caption(), "Hardware Setup - USER: carl");
    frame()->move(200, 150);
    ASSERT_FALSE(w.OperatorLink()->IsConnected()) << "no station yet";

    CommanderStation station("dora", 0x400);
    ASSERT_TRUE(waitFor([&] { return w.OperatorLink()->IsConnected(); })) << "linked when its service appeared";
    EXPECT_EQ(w.UserId(), "carl") << "the station's operator counts from its next change";
    letTheAdvisesArrive();

    // A list open, and over it an editor at work (modal, as the editors run) when the station's
    // operator logs off.
    ui::Dialog list(frame(), ListResource);
    list.create();
    bool editorWaited = false, editorClosedAfterWork = false;
    ui::queueDialogDriver([&](ui::Dialog &editor) {
        {
            DialogWork work(&editor);
            station.logOff();
            EXPECT_TRUE(waitFor([&] { return w.UserId().empty(); }));
            editorWaited = editor.isRunning();
        }
        editorClosedAfterWork = waitFor([&] { return !editor.isRunning(); });
    });
    ui::Dialog editor(&list, ListResource);
    EXPECT_EQ(editor.execute(), ui::IdCancel);
    EXPECT_TRUE(editorWaited) << "the editor finishes its work first";
    EXPECT_TRUE(editorClosedAfterWork) << "and closes then";
    EXPECT_FALSE(list.isVisible()) << "the list closed";
    EXPECT_EQ(list.closeCode(), ui::IdCancel);
    EXPECT_EQ(caption(), "Hardware Setup");
    EXPECT_FALSE(popupEnabled(shell::FirstConfigurationPopup));
    EXPECT_FALSE(enabled(shell::CmApms));
    EXPECT_FALSE(defaultsPopup()->isEnabled());
    EXPECT_EQ(ProgramOptions()->OperatorName(), "Default");
    {
        TGeneralOptions carl("Hardware Setup");
        carl.SetOperator("carl");
        EXPECT_EQ(carl.GetDWord("X"), 200) << "carl's place kept";
        EXPECT_EQ(carl.GetDWord("Y"), 150);
    }
    int x = 0, y = 0, width = 0, height = 0;
    w.LoadWindowPosition(x, y, width, height);
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({10, 10, 484, 93}))
        << "nothing stored for nobody";

    station.logOn("dora", 0x400);
    EXPECT_TRUE(waitFor([&] { return w.UserId() == "dora"; })) << "and following the station";
    EXPECT_EQ(caption(), "Hardware Setup - USER: dora");
    EXPECT_TRUE(enabled(shell::CmApms));
}
