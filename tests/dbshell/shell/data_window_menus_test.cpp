// The main window's commands: the menus and tool bar by the operator's rights, the help
// context of each menu item, the switches to the other programs, the disk-space warning and
// the About box.
#include "custlib/program_window.h"
#include "dbshell/shell/shell_menus.h"
#include "tests/dbshell/shell/shell_window_fixture.h"

#include <QLabel>
#include <QStorageInfo>

using namespace orvessa;
using namespace orvessa::test;

TEST_F(ShellWindowTest, TheRightsOpenTheConfigurationMenusAndTheDefaultsPopup) {
    // Bit 0x400 opens the configuration menus and bit 0x800 the Defaults pop-up. They are
    // independent: 0xC00 is both together.
    addOperators({{"CONFIG", 0x400}, {"DEFAULTS", 0x800}, {"NOBODY", 0}, {"BOTH", 0xC00}});
    struct Case {
        const char *user;
        bool configuration, defaultsPopup;
    };
    const Case cases[] = {
        {"CONFIG", true, false}, {"DEFAULTS", false, true}, {"NOBODY", false, false}, {"BOTH", true, true}};
    DataWindow &w = startLoggedOn("ADMIN");
    bool doorsRan = false;
    // The real handler is replaced by a flag, so the test sees whether the command gets through
    // without opening the doors window.
    w.respondCommand(shell::CmDoors, [&] { doorsRan = true; });
    for (const Case &c : cases) {
        w.EvOperatorChanged(std::string(c.user));
        for (int position = shell::FirstConfigurationPopup; position <= shell::LastConfigurationPopup; ++position)
            EXPECT_EQ(popupEnabled(position), c.configuration) << c.user << ", pop-up " << position;
        EXPECT_EQ(defaultsPopup()->isEnabled(), c.defaultsPopup) << c.user << ", Defaults";
        for (int id : shell::ConfigurationCommands()) {
            // The list may name a command that has neither a menu item nor a tool bar button;
            // there would be no state to compare, so it is passed over.
            if (frame()->menuAction(id) || frame()->gadgetAction(id)) {
                EXPECT_EQ(enabled(id), c.configuration) << c.user << ", command " << id;
            }
        }
        // These commands stay available whatever the rights, even to NOBODY with none.
        for (int id : {92, 202, 204, 205, 206, 207, 208})
            EXPECT_TRUE(enabled(id)) << c.user << ", command " << id;
        EXPECT_TRUE(frame()->popupMenu(0)->menuAction()->isEnabled()) << c.user << ", General";
        // The flag would otherwise keep the true of an earlier user and hide that the greyed
        // command did nothing.
        doorsRan = false;
        frame()->command(shell::CmDoors);
        EXPECT_EQ(doorsRan, c.configuration) << c.user << ": a greyed command does nothing";
    }
}

TEST_F(ShellWindowTest, EachMenuItemRemembersItsHelpContext) {
    startLoggedOn("ADMIN");
    // Pairs of item number and expected help context. Several items share one context, and the
    // items with 0 must set it back to 0 rather than leave the previous item's value.
    const std::pair<int, int> items[] = {{101, 1077}, {134, 1077}, {102, 1078}, {120, 1078}, {103, 6},
                                         {135, 6},    {105, 21},   {136, 21},   {108, 1011}, {150, 1011},
                                         {152, 1011}, {109, 1046}, {156, 1046}, {110, 1066}, {157, 1066},
                                         {111, 1072}, {114, 1072}, {112, 1075}, {113, 1075}, {153, 0},
                                         {154, 0},    {92, 0},     {208, 0}};
    for (auto [item, help] : items) {
        frame()->EvMenuSelect(item, false);
        EXPECT_EQ(frame()->MenuHelpId(), help) << "item " << item;
    }
    // The loop ended on an item with context 0, so one with a real context is chosen again; only
    // then does the next call show that selecting a pop-up changes nothing.
    frame()->EvMenuSelect(101, false);
    frame()->EvMenuSelect(0, true);
    EXPECT_EQ(frame()->MenuHelpId(), 1077) << "a pop-up leaves it";

    ui::HelpRecorder help;
    // HelpOnMenu uses the remembered context, 1077. The contents command that follows ignores it
    // and asks for the contents page with its own number.
    frame()->HelpOnMenu();
    window().command(shell::CmShellHelpContents);
    ASSERT_EQ(help.requests.size(), 2u);
    EXPECT_EQ(help.requests[0].command, ui::HelpCommand::Context);
    EXPECT_EQ(help.requests[0].context, 1077u);
    EXPECT_EQ(help.requests[1].file, "ZND_HELP.HLP");
    EXPECT_EQ(help.requests[1].command, ui::HelpCommand::Contents);
    EXPECT_EQ(help.requests[1].context, 1001u);
}

namespace {

// The window alone, its launcher recorded instead of run.
class LaunchRecorder : public DataWindow {
public:
    // Recording here instead of calling the base keeps the test from starting real programs. The
    // unnamed arguments are not recorded, so no test here checks them.
    void StartProgram(const std::string &windowClass, const std::string &commandLine, const std::string &title, int,
                      int, bool, QWidget *) override {
        started.push_back(windowClass + " | " + commandLine + " | " + title);
    }
    std::vector<std::string> started;
};

} // namespace

TEST_F(ShellWindowTest, ToCommanderStartsTheMonitoringClientOnlyOnANetworkedClientOfANamedServer) {
    struct Case {
        const char *server, *client, *networked, *program;
    };
    // The monitoring client needs all three: a ServerName that is neither empty nor ".", a
    // ClientName that is neither empty nor "CLIENT", and Networked as "1" or capital "Y". This
    // reading differs from the mailslot path, where "Y" means this computer only.
    const Case cases[] = {
        {"SRV", "PC2", "1", "oskeln.EXE"}, {"SRV", "PC2", "Y", "oskeln.EXE"},  {"SRV", "CLIENT", "1", "bravoc.EXE"},
        {".", "PC2", "Y", "bravoc.EXE"},   {"", "PC2", "1", "bravoc.EXE"},     {"SRV", "", "1", "bravoc.EXE"},
        {"SRV", "PC2", "y", "bravoc.EXE"}, {"SRV", "PC2", "N", "bravoc.EXE"},
    };
    for (const Case &c : cases) {
        writeIni(std::string("[Network]\nServerName=") + c.server + "\nClientName=" + c.client +
                 "\nNetworked=" + c.networked + "\n");
        LaunchRecorder w;
        w.CmToCommander();
        w.CmToAccessControl();
        const std::string which = std::string("(") + c.server + ", " + c.client + ", " + c.networked + ")";
        ASSERT_EQ(w.started.size(), 2u) << which;
        EXPECT_EQ(w.started[0], std::string("ZandrelWindow | ") + c.program + " | Commander") << which;
        // Access Control is the same in every case, whatever the [Network] section says.
        EXPECT_EQ(w.started[1], "Mervane Class | lunmar.EXE | Access Control") << which;
    }
}

// The return value tells whether the check is switched on, not whether space is short: it is false
// only for a limit of 0, and true with enough space, with a warning and with the warning held
// back. Whether space was short shows only in the box.
TEST_F(ShellWindowTest, TheDiskWarningNamesTheMountPointAndWhatIsNeeded) {
    DataWindow &w = startLoggedOn("ADMIN");
    const std::string mount = QStorageInfo(QDir::currentPath()).rootPath().toStdString();
    {
        ui::BoxRecorder boxes;
        writeIni("[Velcor Access]\nDisk Warning=0\n");
        EXPECT_FALSE(w.CheckDiskSpace(0)) << "0: no check";
        writeIni("[Velcor Access]\nDisk Warning=1\n");
        EXPECT_TRUE(w.CheckDiskSpace(0)) << "enough space";
        EXPECT_TRUE(boxes.boxes.empty());
    }
    {
        ui::BoxRecorder boxes;
        // The limit is in megabytes and far beyond any disk, so the warning is certain. It also
        // exceeds 32 bits, and the text must repeat it in full, so it needs a wider type on the
        // way.
        writeIni("[Velcor Access]\nDisk Warning=999999999999\n");
        EXPECT_TRUE(w.CheckDiskSpace(0));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const std::string &text = boxes.boxes[0].text;
        // rfind with position 0 tests for a beginning. The free space that follows depends on the
        // machine, so the text is checked only before and after that number.
        EXPECT_EQ(text.rfind("Drive " + mount + ": has only ", 0), 0u) << text;
        EXPECT_NE(text.find(" MB of space left.\n\nTo ensure Velcor Access works properly, you need at least "
                            "999999999999 MB free.\n\nPlease free up some space soon."),
                  std::string::npos)
            << text;
        EXPECT_EQ(boxes.boxes[0].caption, "Hardware Setup");
        EXPECT_EQ(boxes.boxes[0].style, unsigned(ui::BoxOk | ui::BoxIconExclamation));
    }
    {
        ui::BoxRecorder boxes;
        QWidget stationFrame;
        // This registers the window class that CmToCommander looks for, as if a monitoring program
        // were running. The huge limit from the block above is still in the ini file, so only this
        // window can be the reason that no box appears.
        ProgramWindow station(&stationFrame, "ZandrelWindow");
        ASSERT_TRUE(station.isRegistered());
        EXPECT_TRUE(w.CheckDiskSpace(0));
        EXPECT_TRUE(boxes.boxes.empty()) << "the monitoring programs warn of it themselves";
    }
}

TEST_F(ShellWindowTest, AboutShowsTheConfigurationProgramsBuildDate) {
    startLoggedOn("ADMIN");
    std::string version, date;
    // The driver is queued before the command because it has to read the labels and press OK while
    // the dialog is open. The texts are copied out, since the labels may be gone by the time they
    // are checked.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        version = d.control<QLabel>(123)->text().toStdString();
        date = d.control<QLabel>(125)->text().toStdString();
        QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
    });
    frame()->command(shell::CmShellAbout);
    EXPECT_EQ(date, "Date : 12/7/2000");
    EXPECT_EQ(version, "Version :  NT ");
}
