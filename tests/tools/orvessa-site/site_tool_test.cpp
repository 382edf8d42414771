/*
 * Runs the site tool on temporary folders and judges it by its exit status, its printed lines and
 * what it leaves on disk. A TempSite is made before each run, because a run without arguments
 * works in that site; settings or stray files that a case needs are put there between the two.
 * Results are then read back through the suite's own table, settings and window code, so a printed
 * claim is checked against what the other programs would find. The last tests look at file modes
 * and groups, under several umasks and from another account.
 */
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "custlib/access_window.h"
#include "custlib/badging_settings.h"
#include "custlib/program_window.h"
#include "platform/ipc/window_messages.h"
#include "platform/ini/ini.h"
#include "tests/support/file_access.h"
#include "tests/support/temp_site.h"
#include "tests/tools/orvessa-site/site_tool_run.h"

#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

using namespace orvessa;
using test::RunSiteTool;
using test::ToolRun;

namespace {

// The rvalue reference lets a caller pass a temporary such as pxTimeInterval() without slicing it
// to pxClass; the table object lives until the count has been returned and the full expression
// ends.
long Rows(pxClass &&table) { return table.RecordCount(); }

} // namespace

TEST(SiteTool, MakesASiteWithSettingsAndAnInitialisedDatabase) {
    test::TempSite site;
    const ToolRun first = RunSiteTool();
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("Site folder: " + site.root().string()), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("(written)"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("engine mode, 38 tables"), std::string::npos) << first.output;
    ASSERT_TRUE(std::filesystem::exists(site.ini()));
    EXPECT_NE(test::readFile(site.ini()).find("DataBaseDir=C:\\Orvessa\\Data\\"), std::string::npos);
    EXPECT_NE(test::readFile(site.ini()).find("ServerName=."), std::string::npos) << "the event manager runs here";

    const auto data = site.root() / "c" / "Orvessa" / "Data";
    EXPECT_TRUE(std::filesystem::exists(data / "timeint.db"));
    EXPECT_TRUE(std::filesystem::is_directory(site.root() / "c" / "Orvessa" / "History"));
    // This manager is still alive during the second run below, and the counts after that run are
    // read under it too.
    pxManager manager("Commander");
    EXPECT_EQ(Rows(pxTimeInterval()), 4);
    EXPECT_EQ(Rows(pxException()), 12);

    // A second run on a finished site must change nothing: the settings are reported as kept, and
    // the counts stay at 4 and 12, where a repeated filling of the tables would have raised them.
    const ToolRun second = RunSiteTool();
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("(kept as it was)"), std::string::npos) << second.output;
    EXPECT_EQ(Rows(pxTimeInterval()), 4);
    EXPECT_EQ(Rows(pxException()), 12);
}

// Mended: a folder setting cut at a zero byte made no table, yet the tool counted every one as
// made (it looked at the folder) and ended well. A table counts only when its file opens as one.
TEST(SiteTool, RefusesAFolderSettingWithAZeroByteAndCountsOnlyTablesThatOpen) {
    struct Case {
        const char *name;
        std::string settings;
        // Called after the settings are written and before the tool starts; left empty by the
        // cases whose fault is in the settings alone.
        std::function<void(const std::filesystem::path &data)> before;
        const char *says;
    };
    // Built by count and character, because a literal "\0" turned into a std::string would stop at
    // the zero and come out empty. The settings are std::string for the same reason: they carry
    // the byte through to the file.
    const std::string nul(1, '\0');
    // Settings without a fault, so the two cases that use them can fail only because of what lies
    // in the data folder.
    const std::string sound = "[Commander]\nDataBaseDir=C:\\Orvessa\\Data\\\nHistoryDir=C:\\Orvessa\\History\\\n";
    const Case cases[] = {
        {"zero byte in DataBaseDir",
         "[Commander]\nDataBaseDir=C:\\Orvessa\\Data" + nul + "x\\\nHistoryDir=C:\\Orvessa\\History\\\n", {},
         "[Commander] \"DataBaseDir\" holds a zero byte"},
        {"zero byte in HistoryDir",
         "[Commander]\nDataBaseDir=C:\\Orvessa\\Data\\\nHistoryDir=C:\\Orvessa\\History" + nul + "x\\\n", {},
         "[Commander] \"HistoryDir\" holds a zero byte"},
        {"a folder where a table file belongs", sound,
         [](const std::filesystem::path &data) { std::filesystem::create_directories(data / "timeint.db"); },
         "table \"timeint\" is missing after initialisation"},
        {"a file that is no table", sound,
         [](const std::filesystem::path &data) {
             // The tool has not run yet, so the data folder has to be made before a file can be
             // put in it.
             std::filesystem::create_directories(data);
             // The file exists and is not empty, so a check for presence or size would accept it;
             // only opening it as a table shows that it is none.
             test::writeFile(data / "card.db", std::string(4096, 'x'));
         },
         "table \"card\" is missing after initialisation"},
    };
    for (const Case &c : cases) {
        test::TempSite site;
        site.writeIni(c.settings);
        const auto data = site.root() / "c" / "Orvessa" / "Data";
        if (c.before)
            c.before(data);
        const ToolRun run = RunSiteTool();
        EXPECT_NE(run.status, 0) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << "\n" << run.output;
        // The summary line must be missing as well: a failing status next to a full count would
        // still tell the reader that all tables were made.
        EXPECT_EQ(run.output.find("engine mode, 38 tables"), std::string::npos) << c.name << "\n" << run.output;
    }
}

TEST(SiteTool, NamesTheSuitesBadgeDesignerWhichTheCardProgramCanStart) {
    test::TempSite site;
    const ToolRun run = RunSiteTool();
    ASSERT_EQ(run.status, 0) << run.output;
    // The std::string around the first piece makes the + signs join text; two plain character
    // pointers could not be added.
    EXPECT_NE(run.output.find(std::string("Badges:      designer ") + BADGE_DESIGNER + " (written)"), std::string::npos)
        << run.output;
    nstring designer;
    ASSERT_TRUE(TBadgingSettings().GetDesignerPath(designer));
    EXPECT_STREQ(designer.Text(), BADGE_DESIGNER);

    // Started as the card program starts it: by that path, minimised, in the site's environment.
    TAccessWindow cardProgram("Access Control");
    ASSERT_TRUE(cardProgram.ExecProgram(designer.Text(), ShowMinimized));
    const char *title = "Velcor Access Badge[Master Mode]";
    // ExecProgram returning true does not mean the window is up yet, so the title is polled for up
    // to 20 seconds while Qt events go on being handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ipc::findWindow("", title).has_value(); }, 20000));
    ASSERT_TRUE(ipc::postWindowMessage(*ipc::findWindow("", title), {CloseMessage, 0, 0}));
    // Waiting until the window is gone keeps a later search for the same title from finding this
    // one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ipc::findWindow("", title); }, 10000));
}

TEST(SiteTool, KeepsTheBadgeDesignerTheSettingsName) {
    test::TempSite site;
    // Only the badge entry is given and no folders, yet the run must end with 0: an incomplete
    // settings file is no error.
    site.writeIni("[Badge]\nCresmark=c:\\qarvo\\cm.exe\n");
    const ToolRun run = RunSiteTool();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Badges:      designer c:\\qarvo\\cm.exe (kept as it was)"), std::string::npos)
        << run.output;
    EXPECT_EQ(ini::profileString("Badge", "Cresmark", "", 128), "c:\\qarvo\\cm.exe");
}

TEST(SiteTool, NamesTheBoardsMciDriverForTheOverlayDeviceUnlessSystemIniNamesOne) {
    test::TempSite site;
    ToolRun run = RunSiteTool();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("MCI:         overlay=MCIZOV32 in SYSTEM.INI (written)"), std::string::npos) << run.output;
    // The default is empty, so a missing entry cannot pass for the expected driver.
    EXPECT_EQ(ini::IniFile(site.root() / "SYSTEM.INI").getString("mci", "overlay", ""), "MCIZOV32");

    // Replaces the tool's own entry between two runs on the same site; the second run then has to
    // leave a name it did not write.
    ASSERT_TRUE(ini::IniFile(site.root() / "SYSTEM.INI").writeString("mci", "overlay", "OTHERDRV"));
    run = RunSiteTool();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("MCI:         overlay=OTHERDRV in SYSTEM.INI (kept as it was)"), std::string::npos)
        << run.output;
}

TEST(SiteTool, TakesTheSiteFolderAsItsArgument) {
    test::TempSite site;
    const auto folder = site.root() / "elsewhere";
    const ToolRun run = RunSiteTool({folder.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "PRAXON32.INI"));
    EXPECT_TRUE(std::filesystem::exists(folder / "c" / "Orvessa" / "Data" / "except.db"));
    // The settings must go to the named folder instead of the default site, not to both.
    EXPECT_FALSE(std::filesystem::exists(site.ini()));
    // Asking with "-h" ends with a status other than 0, so a calling script cannot take it for a
    // site that was made.
    EXPECT_NE(RunSiteTool({"-h"}).status, 0);
}

namespace {

// What the tool makes in a site: the site folder itself, the folders on the way to the data and
// history folders, the settings and the table files.
std::vector<std::filesystem::path> MadeFolders(const std::filesystem::path &site) {
    // The folders in between, c and Orvessa, are listed too: one made in passing with default
    // modes would otherwise go unnoticed.
    return {site, site / "c", site / "c" / "Orvessa", site / "c" / "Orvessa" / "Data",
            site / "c" / "Orvessa" / "History"};
}
std::vector<std::filesystem::path> MadeFiles(const std::filesystem::path &site) {
    const auto data = site / "c" / "Orvessa" / "Data";
    // Both settings files and three of the tables stand for the rest.
    return {site / "PRAXON32.INI", site / "SYSTEM.INI", data / "operator.db", data / "card.db", data / "cardname.db"};
}

// The group is named before the site is made, in the settings file the tool will use (with the
// folders a new site's settings name); the settings file and its folder are made by the suite's
// own settings writer.
void NameShareGroup(const std::filesystem::path &folder, const std::string &group) {
    ini::IniFile settings(folder / "PRAXON32.INI");
    // A failed ASSERT_TRUE leaves only this helper, which is why it returns void; the calling test
    // carries on with its next line.
    ASSERT_TRUE(settings.writeString("Site", "Share Group", group));
    ASSERT_TRUE(settings.writeString("Commander", "DataBaseDir", "C:\\Orvessa\\Data\\"));
    ASSERT_TRUE(settings.writeString("Commander", "HistoryDir", "C:\\Orvessa\\History\\"));
}

} // namespace

TEST(SiteTool, MakesEveryFolderAndFilePrivateOrSharedWithTheGroupWhateverTheUmask) {
    const test::TestGroup group = test::shareableGroup();
    // The masks show whether modes are set outright or merely asked for at creation. Under 022 a
    // file requested as 0660 would come out as 0640, and under 077 as 0600, so the shared rows
    // would fail.
    for (const mode_t mask : {0, 022, 077}) {
        for (const bool shared : {false, true}) {
            test::TempSite site;
            // A folder below the temporary root that does not exist yet, so its mode comes from
            // the code under test and not from TempSite.
            const auto folder = site.root() / "site";
            ToolRun run;
            {
                // The mask covers the naming of the group as well as the run, since the settings
                // writer already makes the folder and the file there. The block ends before the
                // modes are read.
                test::ScopedUmask umask(mask);
                if (shared)
                    NameShareGroup(folder, group.name);
                run = RunSiteTool({folder.string()});
            }
            char row[64];
            std::snprintf(row, sizeof row, "umask %03o, %s", static_cast<unsigned>(mask),
                          shared ? "shared" : "private");
            ASSERT_EQ(run.status, 0) << row << "\n" << run.output;
            for (const auto &made : MadeFolders(folder)) {
                // The leading 2 in 02770 is the set-group-ID bit, which makes files created in the
                // folder later take the folder's group. Comparing octal text makes a failure
                // readable as a mode.
                EXPECT_EQ(test::octal(test::modeOf(made)), test::octal(shared ? 02770u : 0700u)) << row << ": " << made;
                if (shared) {
                    // The group matters only when shared; in a private site the mode gives the
                    // group no rights.
                    EXPECT_EQ(test::groupOf(made), group.id) << row << ": " << made;
                }
            }
            for (const auto &made : MadeFiles(folder)) {
                EXPECT_EQ(test::octal(test::modeOf(made)), test::octal(shared ? 0660u : 0600u)) << row << ": " << made;
                if (shared) {
                    EXPECT_EQ(test::groupOf(made), group.id) << row << ": " << made;
                }
            }
        }
    }
}

// Another account on the computer cannot read the settings (which may hold the SQL password) or
// the operator table (password hashes), even with every folder on the way opened to it, unless
// it is in the site's share group.
TEST(SiteTool, AnotherAccountReadsTheSettingsAndOperatorsOnlyThroughTheShareGroup) {
    // The root folder serves as a probe: if even that cannot be read as another account, the
    // switch of account is not available here and the results below would mean nothing.
    if (!test::anotherAccountCanRead("/"))
        GTEST_SKIP() << "needs root to act as another account";
    const test::TestGroup group = test::shareableGroup();
    for (const bool shared : {false, true}) {
        test::TempSite site;
        const auto folder = site.root() / "site";
        if (shared)
            NameShareGroup(folder, group.name);
        const ToolRun run = RunSiteTool({folder.string()});
        ASSERT_EQ(run.status, 0) << run.output;
        // The folders made or kept by the tool passed to everyone, so only the files' own modes count.
        chmod(site.root().c_str(), 0711);
        // 0711 lets others pass through a folder to a name they know, without listing it.
        for (const auto &made : MadeFolders(folder))
            chmod(made.c_str(), 0711);
        const auto settings = folder / "PRAXON32.INI";
        const auto operators = folder / "c" / "Orvessa" / "Data" / "operator.db";
        const char *mode = shared ? "shared" : "private";
        for (const auto &file : {settings, operators}) {
            EXPECT_EQ(test::anotherAccountCanRead(file), false) << mode << ": " << file;
            // The expected answer is the value of shared itself: 0660 lets a member of the group
            // read, while 0600 refuses even that member.
            EXPECT_EQ(test::anotherAccountCanRead(file, {group.id}), shared) << mode << ", in the group: " << file;
        }
    }
}
