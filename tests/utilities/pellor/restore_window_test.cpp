// The restore window: its archive lists and folders, the questions and messages before a
// restore, what a restore writes, the archives it could not restore, the live folders it keeps
// away from while they are in use, and the folder chooser.
#include "client/archive/tarchive.h"
#include "common/pxmanager.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "common/pxunit.h"
#include "platform/archive/archive.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "programs/pellor/resources/pellor_resources.h"
#include "tests/support/temp_site.h"
#include "tests/support/zip_tools.h"
#include "utilities/pellor/arc_progress_dlg.h"
#include "utilities/pellor/restore_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;
using orvessa::test::readFile;
using orvessa::test::writeFile;

namespace fs = std::filesystem;

namespace {

// Drives a RestoreWindow against a temporary site and judges it by the files left on disk and the
// message boxes shown. The fixture makes the site's folders and the INI file that names them. A
// test first fills the archive folder, then calls Open(), picks a kind, may set another
// destination and clicks Restore. The boxes gather in one recorder, so a test with several
// restores clears it before each one. Tests that open tables themselves shut the database engine
// down before the window restores, so that their own connections do not take part.
constexpr const char *kMustEnter = "You must enter a valid destination directory.";
constexpr const char *kOverwrite = "Any files in the current dir will be overwritten";

// Gives bare file names, without subfolders' contents and in whatever order the directory yields
// them, so sort the result before comparing it with a list. A missing folder throws here.
std::vector<std::string> Names(const fs::path &folder) {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    return out;
}

class RestoreTest : public ::testing::Test {
protected:
    // The body runs after the path members below are built from the site's root. The badge path
    // written here is where the badge and picture folders expected by
    // EachKindListsItsArchivesAndOffersItsFolder come from.
    RestoreTest() {
        RegisterPellorResources();
        for (const fs::path &f : {data, history, archives, elsewhere})
            fs::create_directories(f);
        WriteIni("C:\\Badges\\Main");
    }
    // The window goes first, while the hook, the queued answers and the engine it may use are
    // still there. The step hook and the dialog answers outlive a single test: a hook left set
    // would point at a finished test's local variables, and an unused answer would reach the next
    // test's dialog.
    ~RestoreTest() override {
        window.reset();
        client::TArchive::StepHook = nullptr;
        ui::clearCommonDialogAnswers();
        dbengine::shutdown();
    }
    // HistoryDir is written with a trailing slash and DataBaseDir without one. The window offers
    // both as they are written, so the expected destinations are history.string() + "/" but plain
    // data.string().
    void WriteIni(const std::string &badgePath) const {
        site.writeIni("[Commander]\nDataBaseDir=" + data.string() + "\nHistoryDir=" + history.string() +
                      "/\nArchiveDir=" + archives.string() + "\n[Badge]\nBadgePath=" + badgePath + "\n");
    }
    // An archive of plain files: member name and content.
    void Zip(const std::string &name, const std::vector<std::pair<std::string, std::string>> &members) {
        // The source files stand in a folder of their own beside the archive folder, so they
        // neither show up in the window's lists nor lie in a destination a test looks at.
        const fs::path source = site.root() / ("src-" + name);
        fs::create_directories(source);
        std::vector<archive::Member> list;
        for (const auto &[member, content] : members) {
            writeFile(source / member, content);
            list.push_back({(source / member).string(), member});
        }
        // A failed assertion in this helper ends only the helper; the calling test runs on without
        // the archive.
        ASSERT_TRUE(archive::createArchive((archives / name).string(), list, std::nullopt).ok()) << name;
    }
    // Must come before Click, SetDestination, Destination, Lines and RestoreEnabled, which use the
    // window without checking for it. The tests put their archives in place before this call.
    RestoreWindow &Open() {
        window = std::make_unique<RestoreWindow>();
        window->create();
        return *window;
    }
    // Hands the notification to the window itself instead of pressing the Qt button, so whether
    // the button is enabled has to be checked apart, through RestoreEnabled().
    void Click(int id) { window->notify(id, ui::Notify::Clicked); }
    void SetDestination(const std::string &text) {
        window->control<QLineEdit>(RestoreWindow::IdDestination)->setText(QString::fromStdString(text));
    }
    std::string Destination() const {
        return window->control<QLineEdit>(RestoreWindow::IdDestination)->text().toStdString();
    }
    // Keeps the list's own order and full text; each entry is an archive's whole path, so expected
    // values are built with At().
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        auto *list = window->control<ui::ListBox>(RestoreWindow::IdList);
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetString(i).toStdString());
        return out;
    }
    bool RestoreEnabled() const { return window->control(RestoreWindow::IdRestore)->isEnabled(); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto &b : boxes.boxes)
            out.push_back(b.text);
        return out;
    }
    std::string At(const std::string &name) const { return (archives / name).string(); }

    // Declared before the folders because their initialisers call site.root(), and destroyed after
    // them and the window, so the site is there for as long as anything uses it.
    orvessa::test::TempSite site;
    fs::path data = site.root() / "data", history = site.root() / "history", archives = site.root() / "archives",
             elsewhere = site.root() / "Elsewhere";
    // Records the message boxes in the order shown. Answers placed in its queue are used up in
    // that order; with none queued, the restore questions count as answered Yes, which most tests
    // here rely on.
    ui::BoxRecorder boxes;
    std::unique_ptr<RestoreWindow> window;
};

} // namespace

TEST_F(RestoreTest, WithoutArchivesEveryKindIsEmptyAndCannotRestore) {
    // With a file that is no archive in the folder, the empty lists show that files are picked by
    // name, not merely that the folder is empty.
    writeFile(archives / "notes.txt", "not an archive");
    Open();
    EXPECT_TRUE(window->control<QRadioButton>(RestoreWindow::IdDatabase)->isChecked());
    for (int kind : {RestoreWindow::IdDatabase, RestoreWindow::IdHistory, RestoreWindow::IdBadging,
                     RestoreWindow::IdPicture, RestoreWindow::IdAllHistory, RestoreWindow::IdAllPictures}) {
        Click(kind);
        EXPECT_TRUE(Lines().empty()) << kind;
        EXPECT_FALSE(RestoreEnabled()) << kind;
    }
}

// Each kind lists its archives and offers its folder; only the clicked kind stays checked.
TEST_F(RestoreTest, EachKindListsItsArchivesAndOffersItsFolder) {
    // The start of the name or its extension decides the kind: db, hi and bg archives, and .pct
    // for pictures. x.zip fits none of them and must appear in no list. The contents do not matter
    // here, so all get the same member.
    for (const char *name : {"db010203.zip", "db123102.zip", "hi010203.zip", "bg010203.zip", "1234.pct", "x.zip"})
        Zip(name, {{"a.db", "a"}});
    Open();
    // Checked before any click: a new window already shows the database archives and offers the
    // database folder.
    EXPECT_EQ(Lines(), (std::vector<std::string>{At("db010203.zip"), At("db123102.zip")}));
    EXPECT_EQ(Destination(), data.string());
    EXPECT_TRUE(RestoreEnabled());
    // The folders are compared as text only, so the Windows paths need not exist. From
    // C:\Badges\Main the badge folder is the part up to the last backslash, and the picture folder
    // adds .~~~ to the name. The database kind comes last, so returning to it from another kind is
    // covered too.
    struct Kind {
        int radio;
        std::vector<std::string> lines;
        std::string folder;
    } kinds[] = {
        {RestoreWindow::IdHistory, {At("hi010203.zip")}, history.string() + "/"},
        {RestoreWindow::IdBadging, {At("bg010203.zip")}, "C:\\Badges\\"},
        {RestoreWindow::IdPicture, {At("1234.pct")}, "C:\\Badges\\Main.~~~\\"},
        {RestoreWindow::IdAllHistory, {At("hi010203.zip")}, history.string() + "/"},
        {RestoreWindow::IdAllPictures, {At("1234.pct")}, "C:\\Badges\\Main.~~~\\"},
        {RestoreWindow::IdDatabase, {At("db010203.zip"), At("db123102.zip")}, data.string()},
    };
    for (const Kind &k : kinds) {
        Click(k.radio);
        EXPECT_EQ(Lines(), k.lines) << k.radio;
        EXPECT_EQ(Destination(), k.folder) << k.radio;
        // These are the ids of the six kinds' radio buttons as plain numbers; if a button gets
        // another number, this list must follow. Each pass expects exactly the clicked one to be
        // checked.
        for (int other : {103, 104, 105, 109, 110, 111})
            EXPECT_EQ(window->control<QRadioButton>(other)->isChecked(), other == k.radio) << k.radio << "/" << other;
    }
}

TEST(RestoreFolders, BadgeAndPictureFoldersOfABadgePath) {
    struct Case {
        std::string badgePath, badge, picture;
    } cases[] = {
        {"C:\\Badges\\Main", "C:\\Badges\\", "C:\\Badges\\Main.~~~\\"},
        {"C:\\Badges\\velcor.idc", "C:\\Badges\\", "C:\\Badges\\velcor.~~~\\"},
        {"C:\\", "C:\\", "C:\\.~~~\\"},
        {"/srv/site/badge/layout.lay", "/srv/site/badge/", "/srv/site/badge/layout.~~~/"},
        {"C:Main", "C:", "C:Main.~~~\\"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BadgeFolderOf(c.badgePath), c.badge) << c.badgePath;
        EXPECT_EQ(PictureFolderOf(c.badgePath), c.picture) << c.badgePath;
    }
    orvessa::test::TempSite site;
    // Separator style and a trailing separator make no difference, but case does for these paths.
    // The symbolic link below needs real folders, since it counts as the same folder only once it
    // is resolved.
    EXPECT_TRUE(SameFolder("C:\\Badges\\", "C:/Badges"));
    EXPECT_TRUE(SameFolder("/a/b/", "/a/b"));
    EXPECT_FALSE(SameFolder("/a/B", "/a/b"));
    fs::create_directories(site.root() / "real");
    fs::create_directory_symlink(site.root() / "real", site.root() / "link");
    EXPECT_TRUE(SameFolder((site.root() / "link").string(), (site.root() / "real/").string()));
}

// The questions and messages before anything is restored, for the destinations an operator
// may give; the answer to the last question decides.
TEST_F(RestoreTest, DestinationsAskOrRefuseBeforeAnythingIsRestored) {
    Zip("db010203.zip", {{"card.db", "archived"}});
    const std::string question = "Restore the archive:\n\r" + At("db010203.zip") + "?";
    // The archive question comes first in every row, even for an empty destination, so the
    // destination is judged only after a Yes. A path that names a file gets the same refusal as a
    // missing folder. The caution about overwriting belongs to the live database folder, with or
    // without a trailing separator; another folder is restored into without it.
    struct Case {
        const char *name;
        std::string destination;
        std::vector<std::string> texts;
        bool restored; // with every question answered Yes
        fs::path into;
    } cases[] = {
        {"the database folder", data.string(), {question, kOverwrite}, true, data},
        {"the database folder with a separator", data.string() + "/", {question, kOverwrite}, true, data},
        {"another folder", elsewhere.string(), {question}, true, elsewhere},
        {"a missing folder", (site.root() / "missing").string(),
         {question, std::string("Destination directory does not exist.  ") + kMustEnter}, false, {}},
        {"a file", (archives / "db010203.zip").string(),
         {question, std::string("Destination directory does not exist.  ") + kMustEnter}, false, {}},
        {"nothing", "", {question, kMustEnter}, false, {}},
    };
    Open();
    for (const Case &c : cases) {
        // Both possible results are removed first, so the file found after the restore comes from
        // this row and not from an earlier one. Removing a file that is not there is no error.
        for (const fs::path &f : {data / "card.db", elsewhere / "card.db"})
            fs::remove(f);
        boxes.boxes.clear();
        SetDestination(c.destination);
        Click(RestoreWindow::IdRestore);
        EXPECT_EQ(Texts(), c.texts) << c.name;
        if (!boxes.boxes.empty()) {
            EXPECT_EQ(boxes.boxes[0].caption, "Restore") << c.name;
        }
        if (c.texts.size() > 1 && c.texts[1] == kOverwrite) {
            EXPECT_EQ(boxes.boxes[1].caption, "Caution") << c.name;
        }
        // This tells only whether something was restored in either folder; the comparison with
        // c.into below tells that it went to the right one.
        EXPECT_EQ(fs::exists(data / "card.db") || fs::exists(elsewhere / "card.db"), c.restored) << c.name;
        if (c.restored) {
            EXPECT_EQ(readFile(c.into / "card.db"), "archived") << c.name;
        }
    }
    // The first pass queues No and stops at the archive question. The second queues Yes, then No,
    // and so gets past that question and stops at the overwrite caution. Neither may leave card.db
    // behind.
    for (const ui::BoxAnswer no : {ui::AnswerNo, ui::AnswerYes}) {
        fs::remove(data / "card.db");
        boxes.boxes.clear();
        boxes.answers = no == ui::AnswerNo ? std::deque<ui::BoxAnswer>{ui::AnswerNo}
                                           : std::deque<ui::BoxAnswer>{ui::AnswerYes, ui::AnswerNo};
        SetDestination(data.string());
        Click(RestoreWindow::IdRestore);
        EXPECT_FALSE(fs::exists(data / "card.db")) << "No to the " << (no == ui::AnswerNo ? "first" : "second") << " question";
    }
}

// "All History" takes every history archive in list order (the last one's file stays); the
// archives that could not be restored are named at the end, the others are restored.
TEST_F(RestoreTest, AllHistoryRestoresEveryArchiveAndNamesThoseThatFailed) {
    // The first and last archives both hold order.txt, with 1 and 4, so the text that remains
    // shows which was restored last. The two between them fail in different ways: one cannot be
    // read as an archive, the other can but holds a member name that is refused.
    Zip("hi010198.zip", {{"hi010198.db", "day 1"}, {"order.txt", "1"}});
    writeFile(archives / "hi010298.zip", "PK\x03\x04 damaged");
    // The doubled backslash leaves \x07 for Python to turn into the control character. The good
    // member hi010398.db stands before the refused one, so finding it absent later shows that one
    // bad name keeps back the whole archive, including members listed ahead of it.
    const auto made = orvessa::test::runTool({"python3", "-c",
                                              "import sys,zipfile\n"
                                              "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                                              "z.writestr('hi010398.db', b'day 3')\n"
                                              "z.writestr(zipfile.ZipInfo('bell\\x07.db'), b'bad')\n",
                                              At("hi010398.zip")});
    ASSERT_TRUE(made && made->status == 0) << (made ? made->output : "");
    Zip("hi123198.zip", {{"hi123198.db", "day 4"}, {"order.txt", "4"}});
    Open();
    Click(RestoreWindow::IdAllHistory);
    SetDestination(elsewhere.string());
    Click(RestoreWindow::IdRestore);
    // Exactly two boxes, the opening question and the closing report: a failed archive does not
    // raise a box of its own in between. The count must hold before the second box is read below.
    ASSERT_EQ(boxes.boxes.size(), 2u) << ::testing::PrintToString(Texts());
    EXPECT_EQ(boxes.boxes[0].text, "Restore All Archives");
    const std::string &end = boxes.boxes[1].text;
    EXPECT_EQ(boxes.boxes[1].caption, "Restore");
    // rfind with position 0 finds the text only at the very start, so this is a test for a prefix.
    EXPECT_EQ(end.rfind("These archives were not restored:\n", 0), 0u) << end;
    EXPECT_NE(end.find("hi010298.zip"), std::string::npos) << end;
    EXPECT_NE(end.find("hi010398.zip"), std::string::npos) << end;
    EXPECT_NE(end.find("Invalid member name \"bell\x07.db\""), std::string::npos) << end;
    EXPECT_EQ(readFile(elsewhere / "hi010198.db"), "day 1");
    EXPECT_EQ(readFile(elsewhere / "hi123198.db"), "day 4");
    EXPECT_EQ(readFile(elsewhere / "order.txt"), "4") << "the last archive of the list came last";
    EXPECT_FALSE(fs::exists(elsewhere / "hi010398.db")) << "an archive with a refused member restores nothing";
}

// A database archive into the live folder writes a table that opens with exactly the archived
// rows; the progress window shows the archiver's texts and asks before it closes.
TEST_F(RestoreTest, ARestoredTableHoldsExactlyTheArchivedRows) {
    // The archive is made from this second folder while the live one holds different operators.
    // arc1 is in both, live1 and live2 only in the live table, so a restore that merged rows
    // instead of replacing the table would show them at the end.
    const fs::path then = site.root() / "then";
    fs::create_directories(then);
    auto addOperators = [](const fs::path &folder, const std::vector<std::string> &ids) {
        pxOperator table(folder.string().c_str());
        table.Create();
        for (const std::string &id : ids) {
            pxOperatorRecord row;
            row.SetText("UserId", id);
            row.SetNumber("Privilege Mask", 4096);
            ASSERT_TRUE(table.Insert(row));
        }
    };
    {
        pxManager manager("Commander");
        addOperators(then, {"arc1", "arc2"});
        addOperators(data, {"arc1", "live1", "live2"});
        client::TArchive archiver;
        ASSERT_TRUE(archiver.CreateDatabaseArchive(then.string(), archives.string()));
    }
    // Closes the connections made while filling the tables, so that the restore does not meet this
    // test's own hold on operator.db.
    dbengine::shutdown();
    Open();
    ASSERT_EQ(Lines().size(), 1u);
    std::vector<std::string> seen;
    // Called at the archiver's steps during the restore, which is when the progress window can be
    // seen. Only the first step that finds it visible is taken: once seen is filled, later steps
    // neither overwrite the texts nor ask to close again.
    client::TArchive::StepHook = [&](const char *) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TArcProgressDlg *>(w); p && p->isVisible() && seen.empty()) {
                seen = {p->windowTitle().toStdString(), p->Text(TArcProgressDlg::IdOperation),
                        p->Text(TArcProgressDlg::IdFile)};
                p->EvSysCommand(TArcProgressDlg::SysCommandClose); // answered No: it stays
            }
    };
    Click(RestoreWindow::IdRestore);
    // Also shows that the hook ran and found the progress window, before the three texts are read.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "Restoring Database...");
    EXPECT_EQ(seen[1], "Restoring Archived Database:");
    EXPECT_EQ(seen[2], "Extracting operator.db");
    EXPECT_NE(std::find(Texts().begin(), Texts().end(), "Do you want to close?\nNote : This could be dangerous!"),
              Texts().end());
    pxManager manager("Commander");
    pxOperator table(data.string().c_str());
    pxOperatorRecord row;
    std::vector<std::string> ids;
    for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
        ids.push_back(row.Text("UserId"));
    table.SelectEnd();
    EXPECT_EQ(ids, (std::vector<std::string>{"arc1", "arc2"}));
}

// A unit of work left in the database folder by a program gone (it deleted operator arc1 there)
// is no part of the restored tables: the restore removes its journal, so the next program's
// start does not undo it into them. A unit still running refuses the restore, and says so.
TEST_F(RestoreTest, ARestoreTakesTheTablesBackWithoutTheUnitsLeftThere) {
    const fs::path then = site.root() / "then";
    fs::create_directories(then);
    auto addOperator = [](const fs::path &folder, const std::string &id, double mask) {
        // Creates the table only if it is missing, because the same helper later adds arc3 to the
        // table already restored.
        pxOperator table(folder.string().c_str());
        table.CreateWhenMissing();
        pxOperatorRecord row;
        row.SetText("UserId", id);
        row.SetNumber("Privilege Mask", mask);
        ASSERT_TRUE(table.Insert(row));
    };
    // Pairs each id with its mask to tell the copies of arc1 apart: the live row has 1 and the
    // archived row 4096. If the old deletion were undone into the restored table, arc1/1 could
    // come back; arc1/4096 is the archive's row.
    auto operators = [this] {
        pxOperator table(data.string().c_str());
        pxOperatorRecord row;
        std::vector<std::string> ids;
        for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
            ids.push_back(std::string(row.Text("UserId")) + "/" + std::to_string(static_cast<int>(row.Number("Privilege Mask"))));
        table.SelectEnd();
        return ids;
    };
    const fs::path units = data / "units";
    // Counts the entries in the units folder. With the error code passed in, a folder that does
    // not exist gives the end iterator, and so a count of 0 instead of an exception.
    auto journals = [&units] {
        std::error_code error;
        return std::distance(fs::directory_iterator(units, error), fs::directory_iterator{});
    };
    pxManager manager("Commander");
    addOperator(then, "arc1", 4096);
    addOperator(then, "arc2", 4096);
    addOperator(data, "arc1", 1);
    {
        client::TArchive archiver;
        ASSERT_TRUE(archiver.CreateDatabaseArchive(then.string(), archives.string()));
    }
    dbengine::shutdown();
    Open();
    ASSERT_EQ(Lines().size(), 1u);
    // Shuts the engine down first, since reading the rows between restores opens connections to
    // the same table files. Returns the last box, so a refusal or an error shown after the
    // questions is what the caller sees.
    auto restore = [this] {
        dbengine::shutdown();
        boxes.boxes.clear();
        Click(RestoreWindow::IdRestore);
        return boxes.boxes.empty() ? std::string() : boxes.boxes.back().text;
    };
    dbengine::shutdown(); // no connection to a table file crosses the fork
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which runs no destructors: its unit is neither finished nor
    // cancelled and its journal stays. It also keeps the child from cleaning up the window and the
    // site, which belong to the parent. Status 3 means that the unit did not begin or the delete
    // failed.
    if (child == 0) {
        pxUnit unit("operator arc1");
        pxOperatorRecord row;
        row.SetText("UserId", "arc1");
        pxOperator table(data.string().c_str());
        ::_exit(unit.Begun() && table.Delete(row) ? 0 : 3); // gone in the middle of its unit
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Checks the starting point: one journal is left and the deletion of arc1 has already reached
    // the table. Without both, the restore below would prove nothing about left units.
    ASSERT_EQ(journals(), 1);
    ASSERT_EQ(operators(), std::vector<std::string>{});

    EXPECT_EQ(restore(), kOverwrite) << "restored, nothing told after the last question";
    EXPECT_EQ(journals(), 0);
    EXPECT_EQ(pxUnit::RecoverUnits(), 0) << "as the next program's start runs it";
    EXPECT_EQ(operators(), (std::vector<std::string>{"arc1/4096", "arc2/4096"})) << "the restored rows stand";
    {
        // Unlike the child's unit, this one still belongs to a living process. The refusal must
        // leave its journal and its row arc3 alone, so that Cancel can still take that row out and
        // bring the table back to the two restored rows.
        pxUnit running("operator arc3");
        ASSERT_TRUE(running.Begun());
        addOperator(data, "arc3", 2);
        const std::string refused = restore();
        EXPECT_NE(refused.find("A program is saving into the tables of"), std::string::npos) << refused;
        EXPECT_EQ(journals(), 1);
        EXPECT_EQ(operators(), (std::vector<std::string>{"arc1/4096", "arc2/4096", "arc3/2"}));
        running.Cancel();
    }
    EXPECT_EQ(operators(), (std::vector<std::string>{"arc1/4096", "arc2/4096"}));
}

// Into the live database or history folder while a program that keeps their tables runs, or
// while one of the archive's tables there is in use: refused. Elsewhere: allowed.
TEST_F(RestoreTest, TheLiveFoldersAreRefusedWhileTheirTablesAreInUse) {
    Zip("db010203.zip", {{"card.db", "archived"}});
    Zip("hi010203.zip", {{"hi010203.db", "day"}});
    Open();
    // The kind is clicked before the destination is set because clicking a kind puts that kind's
    // own folder into the destination field; the other way round, the folder given here would be
    // lost.
    auto restore = [&](int kind, const fs::path &into) {
        boxes.boxes.clear();
        Click(kind);
        SetDestination(into.string());
        Click(RestoreWindow::IdRestore);
        return boxes.boxes.empty() ? std::string() : boxes.boxes.back().text;
    };
    {
        QProcess holder;
        // The helper process prints held only once it has the lock, so waiting for that line makes
        // sure the lock is in place before the restore is tried.
        holder.start(LOCK_HOLDER, {"iosem"});
        ASSERT_TRUE(holder.waitForReadyRead(10000));
        ASSERT_EQ(holder.readAllStandardOutput().trimmed().toStdString(), "held");
        const std::string refused = restore(RestoreWindow::IdDatabase, data);
        EXPECT_EQ(refused.rfind("IOServer is running", 0), 0u) << refused;
        EXPECT_FALSE(fs::exists(data / "card.db"));
        EXPECT_NE(restore(RestoreWindow::IdHistory, history).find("IOServer is running"), std::string::npos);
        EXPECT_FALSE(fs::exists(history / "hi010203.db"));
        // The lock is still held here, yet the archive question is the last box: the running
        // program matters only for the live folders.
        EXPECT_EQ(restore(RestoreWindow::IdDatabase, elsewhere), "Restore the archive:\n\r" + At("db010203.zip") + "?");
        EXPECT_EQ(readFile(elsewhere / "card.db"), "archived");
        // The end of its input lets the helper leave and give up the lock. Waiting for its exit
        // matters, or the next restore could still be refused because of IOServer and not because
        // of the table.
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(5000));
    }
    writeFile(data / "card.db", "live");
    std::unique_ptr<dbengine::Database> session;
    ASSERT_EQ(dbengine::Database::open(dbengine::OpenMode::readWrite, session), dbengine::kOk);
    // A second database session holds the lock on card.db, so this refusal comes from the table
    // alone. Once the session is reset, the very same restore goes through and replaces the live
    // text.
    ASSERT_EQ(session->acquirePersistentLock((data / "card.db").string()), dbengine::kOk);
    const std::string inUse = restore(RestoreWindow::IdDatabase, data);
    EXPECT_NE(inUse.find("The table card.db of"), std::string::npos) << inUse;
    EXPECT_EQ(readFile(data / "card.db"), "live");
    session.reset();
    EXPECT_EQ(restore(RestoreWindow::IdDatabase, data), kOverwrite);
    EXPECT_EQ(readFile(data / "card.db"), "archived");
}

// Browse: the folder chooser, and the chosen folder keeps its case.
TEST_F(RestoreTest, BrowseKeepsTheCaseOfTheChosenFolder) {
    Open();
    ui::CommonDialogAnswer chosen;
    chosen.kind = ui::CommonDialog::ChooseFolder;
    // The folder's capital E is what makes the check on case mean something. The window adds the
    // trailing slash itself.
    chosen.path = elsewhere.string();
    ui::queueCommonDialogAnswer(chosen);
    Click(RestoreWindow::IdBrowse);
    EXPECT_EQ(ui::lastCommonDialogTitle(), "Directory Browse");
    EXPECT_EQ(Destination(), elsewhere.string() + "/");
    // An answer without a path stands for a cancelled dialog.
    chosen.path.reset();
    ui::queueCommonDialogAnswer(chosen);
    Click(RestoreWindow::IdBrowse);
    EXPECT_EQ(Destination(), elsewhere.string() + "/") << "cancelled: unchanged";
}

// A symbolic link in the destination is replaced by the restored file; what it pointed at stays.
TEST_F(RestoreTest, ALinkInTheDestinationIsReplacedNotFollowed) {
    Zip("db010203.zip", {{"card.db", "archived"}});
    const fs::path outside = site.root() / "outside.db";
    writeFile(outside, "outside");
    // The link has the member's own name, so simply opening card.db for writing would follow it
    // and change outside.db.
    fs::create_symlink(outside, elsewhere / "card.db");
    Open();
    SetDestination(elsewhere.string());
    Click(RestoreWindow::IdRestore);
    EXPECT_FALSE(fs::is_symlink(elsewhere / "card.db"));
    EXPECT_EQ(readFile(elsewhere / "card.db"), "archived");
    EXPECT_EQ(readFile(outside), "outside");
}

// Days the archiver archived and removed come back with "All History": each day's table opens
// with the rows it had.
TEST_F(RestoreTest, AllHistoryPutsBackTheDaysTheArchiverRemoved) {
    const timedate::Seconds day1 = 883630800; // 1 January 1998, as the archiver's tests take it
    // Ten minutes into each of two days in a row: 86400 seconds apart, so each time falls in a day
    // table of its own, and two archives are expected later.
    const std::vector<timedate::Seconds> days = {day1 + 600, day1 + 86400 + 600};
    // The time picks the day's table. Each row becomes handle=state, for example 0000002=invalid
    // access, so both lost rows and changed values show up.
    auto rows = [&](timedate::Seconds at) {
        pxEvHistory table(at, history.string().c_str());
        pxEvHistoryRecord row;
        std::vector<std::string> out;
        for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
            out.push_back(std::string(row.Text("hisEHandle")) + "=" + row.Text("hisState"));
        table.SelectEnd();
        return out;
    };
    std::vector<std::vector<std::string>> before;
    {
        pxManager manager("Commander");
        for (timedate::Seconds at : days) {
            pxEvHistory table(at, history.string().c_str());
            table.Create();
            for (int i = 1; i <= 3; ++i) {
                pxEvHistoryRecord row;
                row.SetText("hisTimeStampTrig", std::to_string(at + i));
                row.SetText("hisEHandle", "000000" + std::to_string(i));
                row.SetText("hisState", i == 2 ? "invalid access" : "valid access");
                row.SetText("hisComment", "N");
                ASSERT_TRUE(table.Insert(row));
            }
            before.push_back(rows(at));
            // Makes sure there are rows to compare; otherwise two empty lists would match at the
            // end.
            ASSERT_EQ(before.back().size(), 3u);
        }
        client::TArchive archiver;
        archiver.ListHistoryFiles(history.string());
        ASSERT_TRUE(archiver.First());
        archiver.SetComment("Y", true);
        do {
            // Archiving comes before deleting, and a failed assertion leaves the test at once, so
            // a day that was not archived is not removed.
            ASSERT_TRUE(archiver.ArchiveHistoryDay(history.string(), archives.string())) << archiver.ErrorText();
            archiver.DeleteHistoryDay();
        } while (archiver.Next());
    }
    dbengine::shutdown();
    // With the history folder empty, the rows read at the end can come only from the archives.
    ASSERT_TRUE(Names(history).empty()) << "the days went into their archives";
    Open();
    Click(RestoreWindow::IdAllHistory);
    EXPECT_EQ(Lines().size(), 2u);
    Click(RestoreWindow::IdRestore);
    // The destination stays as the window offered it, the live history folder. A single box means
    // no list of failed archives followed the question.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Restore All Archives"});
    pxManager manager("Commander");
    for (std::size_t i = 0; i < days.size(); ++i)
        EXPECT_EQ(rows(days[i]), before[i]) << i;
}
