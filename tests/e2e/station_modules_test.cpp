// The station's Event Control Modules and Connect to Network dialogs (the station's windows as
// the program makes them) against the real I/O server: Run starts a module in zemtra, whose
// "Resident" and "eclmodule" announcement bring it into the running list, and Terminate ends
// it; Connect brings a network on the panel simulator up and Disconnect takes it down again,
// each state change moving it to the other list.
#include "client/commands/connect_network_dialog.h"
#include "client/commands/event_control_dialog.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_rows.h"

#include <filesystem>
#include <fstream>

namespace orvessa::test {
namespace {

using namespace client;

bool listHolds(ui::Dialog &d, int id, const std::string &name) {
    return d.control<ui::ListBox>(id)->FindExactString(QString::fromStdString(name)) != ui::ListError;
}

// The assertion leaves only this helper, not the calling test: a missing name is recorded as a
// failure and the caller goes on with the selection unchanged.
void choose(ui::Dialog &d, int id, const std::string &name) {
    auto *list = d.control<ui::ListBox>(id);
    const int index = list->FindExactString(QString::fromStdString(name));
    ASSERT_GE(index, 0) << name;
    list->setCurrentIndex(list->Lines().index(index));
}

void press(ui::Dialog &d, int id) { QTest::mouseClick(d.control<QPushButton>(id), Qt::LeftButton); }

// Holds the rows both tests need. Each test writes its own ini and starts the server itself, since
// the second one's COM1 line is known only once the simulator runs.
class StationDialogsWithTheServer : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        site.addOperators({{"OP1", "pw", 0x1FFFF}});
        pxManager manager("Commander");
        e2e::addPlantRows({.connectSchedule = ""}); // only the operator connects it
        pxScriptRecord module;
        module.SetText("Name", "Greeter");
        module.SetText("File", "greeter.ecl");
        // Starts at N, so a Y read later shows that running the module changed the row.
        module.SetText("Resident", "N");
        EXPECT_TRUE(pxScript().Insert(module));
        const auto folder = site.site.root() / "c" / "cordex32" / "modules"; // the default module folder
        std::filesystem::create_directories(folder);
        // Binary mode keeps the \r\n line ends as written, whatever the platform. The stream is a
        // temporary, so the file is flushed and closed at the end of this statement, before a
        // server can read it.
        std::ofstream(folder / "greeter.ecl", std::ios::binary) << ":startup\r\nresident\r\n";
    }
    // Opens the table anew for each call, so it sees what the server has written meanwhile.
    // "<missing>" tells a lost row from an empty value in a failure message.
    static std::string resident() {
        pxManager manager("Commander");
        pxScriptRecord row;
        row.SetText("Name", "Greeter");
        return pxScript().Find(row) ? row.Text("Resident") : "<missing>";
    }
    static std::string inUse() {
        pxManager manager("Commander");
        return e2e::networkInUse();
    }
};

TEST_F(StationDialogsWithTheServer, RunAndTerminateAModuleInZemtraAndWatchItsRunningList) {
    site.writeIni("[Network]\nServerName=.\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([&] { return server.log().find("IOServer: running") != std::string::npos; }, kStartMs))
        << server.log();

    ZandrelWindow &w = startLoggedOn("OP1", "pw");
    w.command(CmEventControlId);
    EventControlDialog *modules = nullptr;
    // The command returns with the dialog still open, so it is looked up among the visible
    // top-level windows. The loop keeps the last match, which is why the count of open dialogs is
    // taken separately below.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<EventControlDialog *>(top); d && d->isVisible())
            modules = d;
    ASSERT_TRUE(modules);
    w.command(CmEventControlId);
    int open = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        open += qobject_cast<EventControlDialog *>(top) && top->isVisible();
    EXPECT_EQ(open, 1) << "a second choice opens no second dialog";
    EXPECT_FALSE(listHolds(*modules, RunningListId, "Greeter"));

    choose(*modules, ModuleListId, "Greeter");
    press(*modules, RunModuleId);
    // The click only asks for the start; the line appears once the module has announced itself, so
    // the list is polled for up to kStartMs and Resident is read after that.
    EXPECT_TRUE(waitFor([&] { return listHolds(*modules, RunningListId, "Greeter"); }, kStartMs))
        << "Resident " << resident() << "\n"
        << server.log();
    EXPECT_EQ(resident(), "Y");

    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    choose(*modules, RunningListId, "Greeter");
    press(*modules, TerminateModuleId);
    EXPECT_TRUE(waitFor([&] { return !listHolds(*modules, RunningListId, "Greeter"); }, kStartMs)) << server.log();
    EXPECT_EQ(resident(), "N");
    press(*modules, ui::IdOk);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

TEST_F(StationDialogsWithTheServer, ConnectAndDisconnectANetworkAndWatchItMoveAcross) {
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "5", "--trace"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    // The simulator has to run first, because its first line names the device for COM1: "pty
    // /dev/pts/3" less its four leading characters gives COM1=/dev/pts/3.
    site.writeIni("[Network]\nServerName=.\n[Ports]\nCOM1=" + line.substr(4) + "\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([&] { return server.log().find("IOServer: running") != std::string::npos; }, kStartMs))
        << server.log();
    ASSERT_EQ(inUse(), "N");

    ZandrelWindow &w = startLoggedOn("OP1", "pw");
    bool ran = false;
    // The command at the end returns only after this dialog closes, so its whole script is queued
    // beforehand. ran proves that the dialog opened at all; without it the checks in here could be
    // skipped unnoticed.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        ran = true;
        ASSERT_TRUE(qobject_cast<ConnectToNetworkDialog *>(&d));
        EXPECT_FALSE(listHolds(d, ConnectedListId, "Plant"));
        choose(d, OfflineListId, "Plant");
        press(d, ConnectButtonId);
        // The name leaves its old list at the click but joins the other only when the server has
        // changed the network's state, so in between it stands in neither list.
        EXPECT_FALSE(listHolds(d, OfflineListId, "Plant")) << "taken off at once";
        ASSERT_TRUE(waitFor([&] { return listHolds(d, ConnectedListId, "Plant"); }, kNetworkUpMs))
            << "In Use " << inUse() << "\n"
            << server.log();
        EXPECT_EQ(inUse(), "Y");

        // The server takes a disconnect once the network's start is over: the panels' held
        // events are released ("B 00-F"), then the running network checks its loop ("Chk").
        const auto started = [&] {
            const std::string &trace = panels.log();
            const std::size_t released = trace.find("B 00-F+");
            // The search for "Chk+" begins at the release, so a check logged before it does not
            // count.
            return released != std::string::npos && trace.find("Chk+", released) != std::string::npos;
        };
        ASSERT_TRUE(waitFor(started, kNetworkUpMs)) << panels.log();
        choose(d, ConnectedListId, "Plant");
        press(d, DisconnectButtonId);
        EXPECT_FALSE(listHolds(d, ConnectedListId, "Plant")) << "taken off at once";
        EXPECT_TRUE(waitFor([&] { return listHolds(d, OfflineListId, "Plant"); }, kNetworkUpMs))
            << "In Use " << inUse() << "\n"
            << server.log();
        press(d, ui::IdOk);
    });
    w.command(CmConnectionsId);
    EXPECT_TRUE(ran);
    EXPECT_EQ(inUse(), "N");
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
