// The I/O server's main window in this process: start-up rows, port windows by type, the
// clock and its debug strings, the close menu and what is left once the window goes.
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/app/table_set.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/lines/serial_output.h"
#include "platform/ini/ini.h"
#include "tests/ioserver/app/server_fixture.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace orvessa::test {
namespace {

TEST(ServerStart, NetworksInUseAreFreedAndResidentModulesForgotten) {
    ServerRig rig;
    ServerRig::addNetwork("Plant", "COM8", "Y");
    ServerRig::addNetwork("Yard", "COM9", "N");
    // Only the first entry names the pair type, and the others take theirs from it. The three
    // values cover a resident module, an empty field and a plain "N".
    for (const auto &[name, resident] : {std::pair{"Guard", "Y"}, {"Lights", ""}, {"Doors", "N"}}) {
        pxScriptRecord row;
        row.SetText("Name", name);
        row.SetText("File", std::string(name) + ".ecl");
        row.SetText("Resident", resident);
        ASSERT_TRUE(pxScript().Insert(row));
    }
    // The start itself resets the rows, so they have to be in the tables before it.
    rig.start();
    EXPECT_EQ(ServerRig::networkInUse("Plant"), "N");
    EXPECT_EQ(ServerRig::networkInUse("Yard"), "N");
    // Only "Y" is cleared, to an empty text and not to "N". The empty value and the "N" stay as
    // they were.
    for (const auto &[name, resident] : {std::pair{"Guard", ""}, {"Lights", ""}, {"Doors", "N"}}) {
        pxScriptRecord row;
        // A new record holding only the name, so that what is compared afterwards comes from the
        // table and not from the values inserted above.
        row.SetText("Name", name);
        ASSERT_TRUE(pxScript().Find(row));
        EXPECT_STREQ(row.Text("Resident"), resident) << name;
    }
}

TEST(ServerStart, AComportRowGetsTheWindowOfItsTypeOnceAndOutputPortsTheirNumber) {
    // No row's device exists: each port says so once and stays in its window all the same.
    ServerRig rig({}, "[Ports]\nCOM1=/nonexistent/a\nCOM2=/nonexistent/b\nCOM3=/nonexistent/c\n"
                      "COM10=/nonexistent/d\nCOM4=/nonexistent/e\nCOM5=/nonexistent/f\n");
    // The two flags say whether a row gets a window and whether that window has a network. Velcor
    // and Output have a window without a network, and the unknown type Bogus gets no window at
    // all.
    struct Row {
        const char *id, *type;
        bool window, network;
    };
    const Row rows[] = {
        {"COM1", "Serial", true, true},  {"COM2", "Modem", true, true},   {"NET7", "Remote", true, true},
        {"COM4", "Velcor", true, false},  {"COM5", "Dialin", true, true}, {"COM3", "Output", true, false},
        {"COM10", "Output", true, false}, {"COM6", "Bogus", false, false},
    };
    for (const Row &row : rows)
        ServerRig::addComPort(row.id, row.type);
    IOServerWindow &w = rig.start();
    // Run after the start and again after the updates, with the same expectations. An ASSERT that
    // fails in here leaves only this lambda, and the test goes on.
    auto check = [&](const char *when) {
        // Eight rows less the one of unknown type.
        EXPECT_EQ(w.PortWindows().size(), 7u) << when;
        for (const Row &row : rows) {
            PortWindow *port = w.FindPortWindow(row.id);
            EXPECT_EQ(port != nullptr, row.window) << when << ": " << row.id << " " << row.type;
            if (port) {
                EXPECT_EQ(port->network() != nullptr, row.network) << when << ": " << row.id;
            }
        }
        ASSERT_NE(w.OutputPort(3), nullptr) << when;
        EXPECT_EQ(w.OutputPort(3)->portName(), "COM3") << when;
        ASSERT_NE(w.OutputPort(10), nullptr) << when;
        // The number is read whole: COM10 is entry 10. Entry 1 stays empty, because COM1 is a
        // serial line and not an output port.
        EXPECT_EQ(w.OutputPort(10)->portName(), "COM10") << when << ": not entry 1";
        EXPECT_EQ(w.OutputPort(1), nullptr) << when;
    };
    check("at start");
    EXPECT_TRUE(w.OutputPort(3)->isActive()) << "an output port is opened at once";
    EXPECT_TRUE(w.FindPortWindow("COM3")->parentWidget()->isMinimized()) << "and shown minimised";
    // A port that has its window must not get another, so two more passes over the same rows still
    // leave seven.
    w.CreatePorts(); // the command "update"
    w.CreatePorts();
    check("after two updates");
}

TEST(ServerPorts, APortWindowOffersItsTrafficAndListViewsAndShowsItsKindsPicture) {
    ServerRig rig({}, "[Ports]\nCOM1=/nonexistent/a\nCOM2=/nonexistent/b\n");
    ServerRig::addComPort("COM1", "Serial");
    ServerRig::addComPort("COM2", "Output");
    IOServerWindow &w = rig.start();
    PortWindow *network = w.FindPortWindow("COM1");
    PortWindow *output = w.FindPortWindow("COM2");
    ASSERT_TRUE(network && output);
    EXPECT_FALSE(network->windowIcon().isNull()) << "a direct line's picture";
    EXPECT_TRUE(output->windowIcon().isNull()) << "an output port has none";

    // The port window sits inside an MDI frame, and its view items are in that frame's system
    // menu.
    auto *sub = qobject_cast<QMdiSubWindow *>(network->parentWidget());
    ASSERT_NE(sub, nullptr);
    QStringList items;
    // Separators carry no text worth comparing and are left out of the list.
    for (QAction *action : sub->systemMenu()->actions())
        if (!action->isSeparator())
            items << action->text();
    for (const char *item : {"&Display Window", "Lar&ge Icons", "S&mall Icons", "&List", "&Detail"})
        EXPECT_TRUE(items.contains(item)) << item << " in " << items.join(", ").toStdString();

    // The port window passes the view command on to its network, where it appears as a list type:
    // 0 for large icons, 3 for detail.
    network->command(PortWindow::kLargeIcons);
    EXPECT_EQ(network->network()->listType(), 0);
    network->command(PortWindow::kDetail);
    EXPECT_EQ(network->network()->listType(), 3);

    // "Display Window" of the frame opens the active port's traffic window, and is grayed while
    // that window shows.
    w.mdiArea()->setActiveSubWindow(sub);
    // Depends on the port's frame having been made the active one just before, since the command
    // goes to the active port.
    EXPECT_TRUE(w.CommandEnabled(IOServerWindow::CM_DISPLAY_WINDOW));
    w.command(IOServerWindow::CM_DISPLAY_WINDOW);
    EXPECT_NE(network->port().trafficWindow(), nullptr);
    EXPECT_FALSE(w.CommandEnabled(IOServerWindow::CM_DISPLAY_WINDOW));
    // CommandEnabled works out its answer when called, while the menu's action is brought up to
    // date here, as when the menu opens.
    w.EvInitMenu();
    EXPECT_FALSE(w.menuAction(IOServerWindow::CM_DISPLAY_WINDOW)->isEnabled());
}

TEST(ServerClock, DebugModeLogsEveryTickAndMarksEveryFourth) {
    ServerRig rig("Debug=1");
    IOServerWindow &w = rig.start();
    // Eight ticks are two full rounds of four. The string of the fourth tick replaces the ordinary
    // one, so eight strings are expected and not ten.
    rig.tick(8);
    const std::vector<std::string> cycle = {"Timer Loop\r\n", "Timer Loop\r\n", "Timer Loop\r\n",
                                            "Timer Loop Every Fourth\r\n"};
    std::vector<std::string> twoCycles = cycle;
    twoCycles.insert(twoCycles.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(rig.debug, twoCycles);
    // The counter starts over at each fourth tick, so it stands at 0 after eight.
    EXPECT_EQ(w.TickCounter(), 0);
    EXPECT_TRUE(w.menuAction(IOServerWindow::CM_CLOSE_SERVER)->isEnabled()) << "Close IOServer... in debug mode";
}

// The panel links' debug mode is the one the server read at its start: a later change of the
// file (another program's, or the diagnostics dialog's, which counts from the next start) does
// not reach a running server, and nothing reads the file for it on the links' paths.
TEST(ServerClock, ThePanelLinksDebugModeIsTheOneReadAtTheStart) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "started in debug mode" : "started without");
        ServerRig rig(debug ? "Debug=1" : "");
        rig.start();
        EXPECT_EQ(IODebugMode(), debug);
        // The file now says the opposite of what the server started with, so an answer read from
        // it would fail the next check in either round.
        ini::writeProfileString("IOServer", "Debug", std::string(debug ? "0" : "1"));
        EXPECT_EQ(IODebugMode(), debug);
        // Four ticks make one full round, so a server in debug mode has certainly logged something
        // by then.
        rig.tick(4);
        EXPECT_EQ(rig.debug.empty(), !debug) << "the clock's own strings";
    }
    // Without a server the links read the setting as it is, for the tools that run them alone.
    TempSite site;
    site.writeIni("[IOServer]\nDebug=1\n");
    EXPECT_TRUE(IODebugMode());
    ini::writeProfileString("IOServer", "Debug", std::string("0"));
    EXPECT_FALSE(IODebugMode());
    // The file says 0 at this point and the flag says true, so the answer shows which of the two
    // wins once services are set.
    DefaultServerServices held;
    held.debugMode = true;
    SetIOServerServices(&held);
    EXPECT_TRUE(IODebugMode()) << "the services' own flag";
    // Taken back before the local object goes out of scope, or the services pointer would be left
    // dangling for later tests.
    SetIOServerServices(nullptr);
}

TEST(ServerClock, WithoutDebugTheCloseMenuIsGrayedAndTheWindowManagerCannotClose) {
    ServerRig rig;
    IOServerWindow &w = rig.start();
    rig.tick(4);
    EXPECT_TRUE(rig.debug.empty());
    EXPECT_FALSE(w.menuAction(IOServerWindow::CM_CLOSE_SERVER)->isEnabled());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint) << "no close box";
    EXPECT_FALSE(w.close()) << "a close from the window manager";
    // Lets posted events run first, so that a close that was merely put off would show in the
    // checks below.
    rig.settle();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.QuitFlag());
    // Called directly, past the grayed menu item, so the command has to check for itself that it
    // is allowed.
    w.command(IOServerWindow::CM_CLOSE_SERVER);
    EXPECT_TRUE(rig.boxes.boxes.empty()) << "a grayed command does nothing";
}

TEST(ServerClose, CloseIOServerAsksAndNoChangesNothing) {
    // Debug mode is needed here because the close command is grayed without it.
    ServerRig rig("Debug=1");
    ServerRig::addNetwork("Plant", "COM8");
    IOServerWindow &w = rig.start();
    pxNetworkRecord row;
    row.SetText("Name", "Plant");
    ASSERT_TRUE(pxNetwork().Find(row));
    // Set after the start, which would have turned it back to "N". Find has filled the row, so the
    // update changes this field alone.
    row.SetText("In Use", "Y"); // a network the server connected meanwhile
    ASSERT_TRUE(pxNetwork().Update(row));

    rig.boxes.answers.push_back(ui::AnswerNo);
    w.command(IOServerWindow::CM_CLOSE_SERVER);
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].text, "Are you sure?");
    EXPECT_EQ(rig.boxes.boxes[0].caption, "Close");
    EXPECT_EQ(rig.boxes.boxes[0].style & ui::BoxButtonsMask, ui::BoxYesNo);
    rig.settle();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.CloseConfirmed());
    // After No the network keeps its mark. It is released only once the operator has agreed.
    EXPECT_EQ(ServerRig::networkInUse("Plant"), "Y");

    rig.boxes.answers.push_back(ui::AnswerYes);
    w.command(IOServerWindow::CM_CLOSE_SERVER);
    // The networks are freed within the command itself, before the window has gone. The closing
    // follows when the posted events run.
    EXPECT_EQ(ServerRig::networkInUse("Plant"), "N");
    EXPECT_TRUE(w.isVisible()) << "the close is posted, not run inside the command";
    rig.settle();
    EXPECT_FALSE(w.isVisible());
}

TEST(ServerStop, NoTableOfTheSetIsOpenOnceTheWindowIsGone) {
    ServerRig rig;
    rig.start();
    // Checked while the server runs, so that the closed state after the stop is a real change.
    EXPECT_TRUE(TableSetOpen());
    rig.stop();
    EXPECT_FALSE(TableSetOpen());
    EXPECT_EQ(IOServerWindow::Current(), nullptr);
}

} // namespace
} // namespace orvessa::test
