// Reports from a database archive: the Archive dialog's list, the private folder the chosen
// archive is extracted into, the title, the deletion's progress, a damaged archive, members
// whose names hold folders, and folders a crashed run left behind.
#include "platform/archive/archive.h"
#include "platform/ui/list_controls.h"
#include "reports/app/report_dialogs.h"
#include "reports/app/report_tables.h"
#include "reports/print_view.h"
#include "tests/reports/app/app_fixture.h"
#include "tests/support/pg_shared.h"
#include "tests/support/zip_tools.h"

#include <QLabel>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace fs = std::filesystem;

namespace {

// Uses the error_code form of the iterator, so a folder that does not exist gives an empty list
// instead of an exception. The order of directory entries is unspecified, so the names are sorted
// before tests compare them with literal lists.
std::vector<std::string> Names(const fs::path &folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(folder, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// One update of the progress dialog, copied as text so that a test can look at it after the dialog
// has gone.
struct ProgressStep {
    std::string caption, file, percent;
};

// Each test gets its own archive folder and its own TMPDIR, both under the site's root, so
// whatever the program extracts can be counted in temp. The live operator table and the two
// archives differ on purpose: the user ids a report lists tell which database it read.
class ArchiveReports : public ReportAppTest {
protected:
    ArchiveReports() {
        fs::create_directories(archives);
        fs::create_directories(temp);
        const char *old = std::getenv("TMPDIR");
        // The value is copied because the setenv below may invalidate the pointer getenv returned.
        // nullopt records that the variable was not set, which the destructor restores with
        // unsetenv.
        oldTmp = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", temp.c_str(), 1);
        site.addOperators({{"op1", "one", 0x1FFFF}, {"arc1", "a", 0x1FFFF}});
        // The archive of the day: the operator table as it stood then, and three more tables.
        MakeArchive("db010203.zip", {"operator.db", "card.db", "apm.db", "network.db"});
        // Done after the first archive is made: db010203.zip holds op1 and arc1, while the live
        // table ends with op1 and live2. op1 is in both and can log on throughout.
        RemoveOperator("arc1");
        site.addOperators({{"live2", "two", 0x1FFFF}});
        MakeArchive("db010204.zip", {"operator.db", "point.db"});
        WriteArchiveIni();
        // The hook is static and captures this, so it must be cleared before the fixture goes.
        CProgressDlg::UpdateHook = [this](CProgressDlg &p) {
            progress.push_back({p.windowTitle().toStdString(), p.FileText(), p.PercentText()});
        };
    }
    ~ArchiveReports() override {
        CProgressDlg::UpdateHook = nullptr;
        // Stops the program while TMPDIR still names the private folder. A test that has already
        // called Stop leaves app null and skips this.
        if (app)
            Stop();
        if (oldTmp)
            ::setenv("TMPDIR", oldTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    void WriteArchiveIni() const {
        site.writeIni("ArchiveDir=" + archives.string() + "\n[Report Manager]\nPrintDevice=,," +
                      (Root() / "printed.pdf").string() + "\nSlice=1\n");
    }
    // Packs live tables as they stand at the call, each stored under its bare file name. A failed
    // assertion returns only from this helper, but since the constructor calls it, googletest then
    // does not run the test body.
    void MakeArchive(const std::string &name, const std::vector<std::string> &tables) const {
        std::vector<archive::Member> members;
        for (const std::string &t : tables)
            members.push_back({(fs::path(site.data()) / t).string(), t});
        ASSERT_TRUE(archive::createArchive((archives / name).string(), members, std::nullopt).ok()) << name;
    }
    // Only the user id is filled in to name the row. The manager is declared first, so it outlives
    // the table object that works under it.
    static void RemoveOperator(const std::string &userId) {
        pxManager manager("Commander");
        pxOperator table;
        pxOperatorRecord row;
        row.SetText("UserId", userId);
        ASSERT_TRUE(table.Delete(row));
    }
    void LogOn() {
        // Queued before Start because the Logon dialog opens during InitInstance, and Start does
        // not return until it has been answered.
        ui::queueDialogDriver([](ui::Dialog &dialog) { TypeLogon(dialog, "op1", "one"); });
        ASSERT_TRUE(Start({}));
    }

    // Runs the Archive command; the dialog's lines are kept and the line named chosen (or
    // Cancel, when empty) is taken.
    void Choose(const std::string &chosen) {
        lines.clear();
        // The driver holds chosen by reference, so it has to run within the command below, before
        // Choose returns.
        ui::queueDialogDriver([&](ui::Dialog &dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Archive");
            EXPECT_EQ(dialog.control<QLabel>(IDC_ARCHIVE_DIR)->text().toStdString(), archives.string());
            auto *list = dialog.control<ui::ListBox>(IDC_ARCHIVE_LIST);
            for (int i = 0; i < list->GetCount(); ++i)
                lines.push_back(list->GetString(i).toStdString());
            EXPECT_EQ(list->GetSelIndex(), 0) << "\"<none>\" selected first";
            if (chosen.empty()) {
                dialog.notify(ui::IdCancel, ui::Notify::Clicked);
                return;
            }
            list->SetSelIndex(list->FindExactString(QString::fromStdString(chosen)));
            // A double click on the selected line takes it; OK is not pressed.
            dialog.notify(IDC_ARCHIVE_LIST, ui::Notify::DoubleClicked);
        });
        Frame().command(ID_ARCHIVE);
        // Lets work posted by the command finish, so that callers can check the title, folder and
        // files straight away.
        Settle();
    }
    std::string Current() const { return app->Settings().currentDatabaseDir; }
    // The user ids the Operator report lists for its tables.
    std::vector<std::string> OperatorReportIds() {
        // Opens the report as the menu does; OpenDocument then gives access to its document. If
        // the document, frame or view is missing the result is empty, which fails the callers'
        // comparisons.
        Frame().command(kReports[RptOperator].commandId);
        CMainDoc *doc = app->OpenDocument(RptOperator);
        std::vector<std::string> ids;
        if (!doc || !doc->GetFrame() || !doc->GetFrame()->GetView())
            return ids;
        auto *list = doc->GetFrame()->GetView()->control<ui::ListBox>(50);
        // Starts at 1, so the list's first entry is left out of the result.
        for (int i = 1; list && i < list->GetCount(); ++i)
            ids.push_back(list->GetString(i).toStdString());
        std::sort(ids.begin(), ids.end());
        // Closes the report, so a later call does not find this window still showing rows of the
        // database chosen before.
        delete doc->GetFrame();
        Settle();
        return ids;
    }
    // Joins runs of equal captions: many extracting updates followed by many deleting ones give
    // just two entries. A caption that comes back after another is listed again.
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const auto &p : progress)
            if (out.empty() || out.back() != p.caption)
                out.push_back(p.caption);
        return out;
    }

    // Both paths are set before the constructor's body runs, and Root() works here because the
    // base class already holds the site.
    fs::path archives = Root() / "archives";
    fs::path temp = Root() / "tmp";
    std::optional<std::string> oldTmp;
    std::vector<std::string> lines;
    std::vector<ProgressStep> progress;
};

} // namespace

// The dialog answers the help request itself, with the report windows' help.
TEST_F(ArchiveReports, TheDialogAnswersTheHelpRequest) {
    LogOn();
    ui::HelpRecorder help;
    // Starts at 0 so that the 1 expected below can only come from the dialog's answer.
    std::int64_t answer = 0;
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        answer = ui::sendMessage(&dialog, kHelpRequestMessage);
        dialog.notify(ui::IdCancel, ui::Notify::Clicked);
    });
    Frame().command(ID_ARCHIVE);
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].command, ui::HelpCommand::Context);
    EXPECT_EQ(help.requests[0].context, kReportFrameHelpContext);
}

TEST_F(ArchiveReports, AFolderWithoutDatabaseArchivesListsOnlyNoneWhichOnlyRetitles) {
    for (const auto &e : fs::directory_iterator(archives))
        fs::remove(e.path());
    // The list goes by file name, not content: this one is left out for its name, while the
    // damaged db010206.zip in a later test is still offered.
    orvessa::test::writeFile(archives / "hi010203.zip", "not a database archive");
    LogOn();
    EXPECT_TRUE(Enabled(ID_ARCHIVE));
    Choose("<none>");
    EXPECT_EQ(lines, std::vector<std::string>{"<none>"});
    EXPECT_EQ(Title(), "Report Manager [Current] - USER: op1");
    EXPECT_EQ(Current(), site.data());
    EXPECT_TRUE(progress.empty()) << "nothing extracted or deleted";
    EXPECT_TRUE(Names(temp).empty());
}

// The archive goes into a private folder that the reports opened afterwards read; the archive
// folder keeps only its archives; choosing it again extracts nothing; an operator logging on
// meanwhile keeps the archive in the title, and the live operator table decides who may.
TEST_F(ArchiveReports, ChosenArchiveIsReadFromAPrivateFolderUntilNoneIsChosen) {
    LogOn();
    EXPECT_EQ(OperatorReportIds(), (std::vector<std::string>{"live2", "op1"}));
    Choose("db010203.zip");
    EXPECT_EQ(lines, (std::vector<std::string>{"<none>", "db010203.zip", "db010204.zip"}));
    EXPECT_EQ(Title(), "Report Manager [db010203.zip] - USER: op1");
    const fs::path folder = Current();
    EXPECT_EQ(folder.parent_path(), temp);
    // The process id in the name is what lets a later start tell a crashed run's folder from a
    // live one's.
    EXPECT_TRUE(folder.filename().string().starts_with("kindrel-archive-" + std::to_string(::getpid()) + "-"));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Only the owner may enter the folder or read the extracted tables.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"apm.db", "card.db", "network.db", "operator.db"}));
    EXPECT_EQ(Names(archives), (std::vector<std::string>{"db010203.zip", "db010204.zip"}));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Extracting Files..."});
    EXPECT_EQ(OperatorReportIds(), (std::vector<std::string>{"arc1", "op1"})) << "the archived rows";

    progress.clear();
    Choose("db010203.zip");
    EXPECT_TRUE(progress.empty()) << "the same archive is not extracted again";
    EXPECT_EQ(Current(), folder.string());

    // live2 is not in the chosen archive, so this logon succeeds only if it is checked against the
    // live table while the reports read the archived one.
    ASSERT_TRUE(app->Logon("live2", "two"));
    EXPECT_EQ(Title(), "Report Manager [db010203.zip] - USER: live2");
    EXPECT_FALSE(app->Logon("arc1", "a")) << "an operator only the archive knows";
    EXPECT_EQ(Current(), folder.string());

    Choose("<none>");
    EXPECT_EQ(Title(), "Report Manager [Current] - USER: live2");
    EXPECT_EQ(Current(), site.data());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(OperatorReportIds(), (std::vector<std::string>{"live2", "op1"}));
}

// The second archive is extracted, then the first one's files go, each with its share.
TEST_F(ArchiveReports, ASecondArchiveReplacesTheFirstAndTheDeletionShowsEachMembersShare) {
    LogOn();
    Choose("db010203.zip");
    // Kept now, because the setting will point to the second folder once the next choice is made.
    const fs::path first = Current();
    progress.clear();
    Choose("db010204.zip");
    const fs::path second = Current();
    EXPECT_NE(second, first);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(Names(second), (std::vector<std::string>{"operator.db", "point.db"}));
    EXPECT_EQ(Title(), "Report Manager [db010204.zip] - USER: op1");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Extracting Files...", "Deleting Files..."}));
    std::vector<std::string> percents, files;
    for (const auto &p : progress)
        if (p.caption == "Deleting Files..." && !p.percent.empty() && (percents.empty() || percents.back() != p.percent)) {
            percents.push_back(p.percent);
            files.push_back(p.file);
        }
    // The first archive has four members, so each deleted file adds a quarter.
    EXPECT_EQ(percents, (std::vector<std::string>{"25%", "50%", "75%", "100%"}));
    ASSERT_EQ(files.size(), 4u);
    // Deletion follows the order in which the members were stored; sorted by name, apm.db would
    // come first.
    EXPECT_EQ(files[0], "Deleting " + (first / "operator.db").string());

    Stop();
    EXPECT_FALSE(fs::exists(second)) << "closing the program removes the extracted files";
    EXPECT_EQ(Names(archives), (std::vector<std::string>{"db010203.zip", "db010204.zip"}));
}

// Stored folders are dropped inside the private folder; a member named like another archive
// neither overwrites nor, at deletion, removes that archive.
TEST_F(ArchiveReports, MembersWithFoldersOrNamedLikeAnArchiveStayInsideThePrivateFolder) {
    const std::string other = orvessa::test::readFile(archives / "db010204.zip");
    // Python's zipfile writes the member names as given. After both levels of escaping the first
    // is sub\card.db with a single backslash, so a Windows-style folder is covered as well as the
    // ../ one.
    const auto made = orvessa::test::runTool({"python3", "-c",
                                              "import sys,zipfile\n"
                                              "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                                              "z.writestr('sub\\\\card.db', b'card')\n"
                                              "z.writestr('../x.db', b'x')\n"
                                              "z.writestr('db010204.zip', b'not an archive')\n",
                                              (archives / "db010205.zip").string()});
    ASSERT_TRUE(made && made->status == 0) << (made ? made->output : "python3 did not run");
    LogOn();
    Choose("db010205.zip");
    const fs::path folder = Current();
    ASSERT_EQ(folder.parent_path(), temp);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"card.db", "db010204.zip", "x.db"}));
    EXPECT_EQ(orvessa::test::readFile(folder / "card.db"), "card");
    // Where ../x.db would land if it were joined to the private folder as it stands.
    EXPECT_FALSE(fs::exists(temp / "x.db"));
    EXPECT_FALSE(fs::exists(Root() / "x.db"));
    EXPECT_EQ(orvessa::test::readFile(archives / "db010204.zip"), other);
    Choose("<none>");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(orvessa::test::readFile(archives / "db010204.zip"), other) << "no archive deleted";
}

// A damaged archive: its files go, a message names it and why, the program stays as it was.
TEST_F(ArchiveReports, AnArchiveThatCannotBeExtractedLeavesTheProgramAsItWas) {
    // Begins with a zip local file header's signature but has no central directory, so the file is
    // listed and fails only when extracted.
    orvessa::test::writeFile(archives / "db010206.zip", "PK\x03\x04 cut short");
    LogOn();
    // A good archive is open first, so the failure has a title, a setting and a folder it could
    // wrongly disturb.
    Choose("db010203.zip");
    const fs::path folder = Current();
    boxes.boxes.clear();
    Choose("db010206.zip");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("db010206.zip"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("Unable to restore archive"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[0].caption, "Report Manager");
    EXPECT_EQ(Title(), "Report Manager [db010203.zip] - USER: op1");
    EXPECT_EQ(Current(), folder.string());
    EXPECT_EQ(Names(folder).size(), 4u);
    EXPECT_EQ(Names(temp), std::vector<std::string>{folder.filename().string()}) << "the failed one's folder is gone";

    boxes.boxes.clear();
    Choose("");
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(Current(), folder.string()) << "Cancel changes nothing";
}

// Folders of report managers that have ended (a crash) go at the next start; a live one's, another
// name and a link stay.
TEST_F(ArchiveReports, TheNextStartRemovesWhatACrashedRunLeft) {
    // This number is far above any process id Linux hands out, so no running process can own the
    // folder.
    const fs::path dead = temp / "kindrel-archive-2147483646-AbCdEf";
    // The parent of the test process is still running, so its id stands for a live report manager.
    const fs::path alive = temp / ("kindrel-archive-" + std::to_string(::getppid()) + "-XyZabc");
    const fs::path target = Root() / "elsewhere";
    for (const fs::path &f : {dead, alive, target, temp / "kindrel-op-123456"})
        fs::create_directories(f);
    orvessa::test::writeFile(dead / "operator.db", "x");
    orvessa::test::writeFile(target / "keep.db", "keep");
    // The link has a dead process's name, so following it during the clean-up would delete keep.db
    // in the target.
    fs::create_directory_symlink(target, temp / "kindrel-archive-2147483645-link");
    LogOn();
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(temp / "kindrel-op-123456"));
    EXPECT_TRUE(fs::exists(target / "keep.db"));
}

// On the SQL server the reports read the server's tables wherever the folder points: the
// command stays greyed and does nothing.
TEST_F(ArchiveReports, OnTheSqlServerTheArchiveCommandIsGreyed) {
    // The cluster lives in the system's temporary folder, where its own account reaches it.
    if (oldTmp)
        ::setenv("TMPDIR", oldTmp->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    auto &pg = orvessa::test::sharedCluster();
    ::setenv("TMPDIR", temp.c_str(), 1);
    if (!pg.running())
        GTEST_SKIP() << pg.failure();
    site.writeIni("ArchiveDir=" + archives.string() + "\n[Report Manager]\nPrintDevice=,," +
                  (Root() / "printed.pdf").string() + "\n" + orvessa::test::sqlIniSection() + "UsingSql=1\n");
    orvessa::test::emptySqlDatabase();
    {
        // The inner block ends the table and the manager before StopTableAccess is called.
        auto manager = StartTableAccess(true);
        ASSERT_TRUE(manager);
        pxOperator table;
        table.Create();
        pxOperatorRecord row;
        row.SetText("UserId", "op1");
        row.SetNumber("Privilege Mask", 0x1FFFF);
        pxSetOperatorPassword(row, "one");
        ASSERT_TRUE(table.Insert(row));
    }
    StopTableAccess();
    LogOn();
    EXPECT_FALSE(Enabled(ID_ARCHIVE));
    // Sends the command although its menu item is greyed, which shows that the command itself does
    // nothing. No dialog driver is queued, as no dialog is expected.
    Frame().command(ID_ARCHIVE);
    Settle();
    EXPECT_EQ(Title(), "Report Manager [Current] - USER: op1");
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(Names(temp).empty());
    Stop();
    // A global that outlives the application; it is reset after Stop so that later tests in this
    // process use table files again.
    UsingSql = false;
}
