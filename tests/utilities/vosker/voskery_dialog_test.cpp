// The table utility's window driven as an operator would, on real table files of a private
// site: choosing a table, its properties, verify texts, rebuilds of damaged tables read back
// through the suite's table classes, the rebuild-all runs and their dated folders, and the
// refusal while a program that writes tables runs.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/test_hooks.h"
#include "tests/support/temp_site.h"
#include "utilities/vosker/gauge.h"
#include "utilities/vosker/voskery_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>

using namespace orvessa;
namespace fs = std::filesystem;

namespace {

// Enough rows to fill more than ten leaf pages, which the damage test asserts before it takes
// pages from that list.
constexpr int kCards = 1200;
// Must equal the block size of the tables, since page offsets are worked out from it; the
// properties test expects 4096 as well.
constexpr std::size_t kPageSize = 4096;

// Seven digits for each row the tests make, from 1000000 for 0 to 1001199 for 1199, so text order
// and numeric order agree and neighbouring rows have neighbouring keys.
std::string cardNumber(int n) { return std::to_string(1000000 + n); }

// Binary mode keeps the bytes exact for comparing whole table files. A file that cannot be opened
// gives an empty string.
std::string readAll(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes past the table classes straight to SQLite, to damage a table in ways they would not.
// ASSERT_EQ returns from this function only, so a failure is reported but the calling test runs
// on.
void rawExec(const fs::path &file, const std::string &sql) {
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// Lists the pages through SQLite's dbstat table, which exists only when the library was built with
// it. Without it the prepare fails, stmt stays null and the list comes back empty, which the
// caller's size check catches. The order is that of the file, not of the keys.
std::vector<int> leafPages(const fs::path &file) {
    sqlite3 *raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT pageno FROM dbstat WHERE name = 'rows' AND pagetype = 'leaf' ORDER BY pageno", -1,
                       &stmt, nullptr);
    std::vector<int> pages;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        pages.push_back(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return pages;
}

// Sorted because directory_iterator gives no fixed order. Plain files and folders with another
// name, such as "sub", are left out.
std::vector<fs::path> runFolders(const fs::path &folder) {
    std::vector<fs::path> runs;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.is_directory() && entry.path().filename().string().starts_with("rebuild-"))
            runs.push_back(entry.path());
    std::sort(runs.begin(), runs.end());
    return runs;
}

// Direct entries only, files and folders alike. Comparing the set for equality also catches a file
// that should not be there.
std::set<std::string> namesIn(const fs::path &folder) {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Each test gets its own site, manager and window. The site and the box recorder are members, so
// both exist before SetUp makes the window.
class VoskeryDialogTest : public ::testing::Test {
protected:
    // The folders under "c" are what the program reaches as C:\cordex32, so a test can name the
    // same table by either path.
    void SetUp() override {
        data = site.root() / "c" / "cordex32" / "database";
        history = site.root() / "c" / "cordex32" / "history";
        fs::create_directories(data);
        fs::create_directories(history);
        manager = std::make_unique<pxManager>("Commander");
        dialog = std::make_unique<TVoskery32>();
        dialog->create();
    }
    // The window goes while the engine is still up, and the engine is shut down while the site's
    // files still exist, since members are destroyed only after TearDown.
    void TearDown() override {
        dialog.reset();
        dbengine::shutdown();
    }

    // card.db in the database folder with kCards rows.
    fs::path makeCards() {
        // Written under the DOS path and returned under the native one; both mean the same file.
        pxCard cards("C:\\cordex32\\database");
        EXPECT_TRUE(cards.Create());
        EXPECT_TRUE(cards.OpenAndLock());
        // One record serves all the inserts, which works because each pass sets the same three
        // fields again.
        pxCardRecord row;
        for (int n = 0; n < kCards; ++n) {
            row.SetText("Number", cardNumber(n));
            row.SetText("Name", "Holder " + std::to_string(n));
            row.SetText("Status", "A");
            EXPECT_TRUE(cards.Insert(row));
        }
        cards.UnlockAndClose();
        // The tests go on to read, copy and overwrite the file directly, so the engine has to let
        // go of it first.
        dbengine::shutdown();
        return data / "card.db";
    }
    void choose(const fs::path &table) {
        // Queued before the click, because the button's handler asks for the file before
        // mouseClick returns.
        ui::queueCommonDialogAnswer({ui::CommonDialog::OpenFile, table.string(), std::nullopt});
        click(TVoskery32::IdByDirectory);
    }
    void setTable(const std::string &name) { dialog->control<QLineEdit>(TVoskery32::IdTable)->setText(QString::fromStdString(name)); }
    void click(int id) { QTest::mouseClick(dialog->control<QPushButton>(id), Qt::LeftButton); }
    bool enabled(int id) const { return dialog->control(id)->isEnabled(); }
    std::string text(int id) const { return dialog->control<QLabel>(id)->text().toStdString(); }

    // Declared first and so destroyed last, after everything that may still use its folders.
    test::TempSite site;
    fs::path data, history;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<TVoskery32> dialog;
    ui::BoxRecorder boxes;
};

TEST_F(VoskeryDialogTest, ChoosingATableEnablesItsButtonsAndShowsItsTenProperties) {
    const fs::path cards = makeCards();
    EXPECT_FALSE(enabled(TVoskery32::IdVerifySingle));
    EXPECT_FALSE(enabled(TVoskery32::IdRebuildSingle));
    choose(cards);
    EXPECT_EQ(dialog->control<QLineEdit>(TVoskery32::IdTable)->text().toStdString(), cards.string());
    EXPECT_TRUE(enabled(TVoskery32::IdVerifySingle));
    EXPECT_TRUE(enabled(TVoskery32::IdRebuildSingle));
    // Nine of the ten properties have a fixed value. The tenth, the restructure version, only has
    // to be a positive number; stoi throws and fails the test if the static is empty.
    const std::pair<int, const char *> shown[] = {
        {TVoskery32::IdFields, "10"},    {TVoskery32::IdRecordSize, "112"}, {TVoskery32::IdIndexes, "1"},
        {TVoskery32::IdValidities, "0"}, {TVoskery32::IdReferences, "0"},   {TVoskery32::IdAuxPasswords, "0"},
        {TVoskery32::IdCodePage, "65001"}, {TVoskery32::IdBlockSize, "4096"}, {TVoskery32::IdTableLevel, "1"},
    };
    for (auto [id, value] : shown)
        EXPECT_EQ(text(id), value) << "static " << id;
    EXPECT_GT(std::stoi(text(TVoskery32::IdRestructureVersion)), 0);
    EXPECT_TRUE(boxes.boxes.empty());

    // A file that is no table: a utility error box, and the statics stay empty.
    std::ofstream(data / "x.db") << "not a table";
    choose(data / "x.db");
    EXPECT_EQ(text(TVoskery32::IdFields), "");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Voskery -- TU Error");
    // The text searched for stops before the number, so the test does not depend on where in the
    // source the error was raised.
    EXPECT_NE(boxes.boxes[0].text.find("FileName: 'main'  Line Number: "), std::string::npos) << boxes.boxes[0].text;
}

TEST_F(VoskeryDialogTest, VerifySaysWhatItFound) {
    const fs::path cards = makeCards();
    const std::string original = readAll(cards);
    // Each copy starts from the same undamaged bytes. The stream is a temporary that closes at the
    // end of its statement, so the file is complete before SQLite opens it.
    auto copy = [&](const std::string &name, const std::string &sql) {
        std::ofstream(data / name, std::ios::binary) << original;
        if (!sql.empty())
            rawExec(data / name, sql);
        return (data / name).string();
    };
    std::ofstream(data / "x.db") << "Number,Name\n1,Ada\n";
    // Takes one field's description away and leaves the rows alone.
    const std::string erase = "DELETE FROM fields WHERE number = 1";
    // The two erased copies have the same damage and differ only in name, which decides between a
    // completed verification and a manual rebuild. The last case is the first table again, by its
    // DOS path.
    const std::pair<std::string, const char *> cases[] = {
        {cards.string(), "Verification Successful. Table has no errors."},
        {copy("hi030501.db", erase), "Verification Successful. Verification completed."}, // a daily table: declared
        {copy("foo.db", erase), "Verification Successful. Table must be rebuild manually."},
        {(data / "x.db").string(), "Verification Successful. Table cannot be rebuilt."},
        {"C:\\cordex32\\database\\card.db", "Verification Successful. Table has no errors."},
    };
    for (const auto &[table, expected] : cases) {
        // No file dialog here: the buttons start disabled and Qt ignores clicks on a disabled
        // button, so setting the text has to be enough to enable Verify.
        setTable(table);
        click(TVoskery32::IdVerifySingle);
        EXPECT_EQ(text(TVoskery32::IdMessage), expected) << table;
    }
    // "Successful" tells that the check could run, not that the table is sound: even the text file
    // got it above. Only a file that is not there gives the other answer.
    setTable((data / "missing.db").string());
    click(TVoskery32::IdVerifySingle);
    EXPECT_EQ(text(TVoskery32::IdMessage), "Verification Unsuccessful.");
}

// One leaf page overwritten with a copy of another: the rows of every other page are back and
// read through the card table's class, the copy's rows are in the key-violation table, the
// damaged original in the backup.
TEST_F(VoskeryDialogTest, RebuildRecoversADamagedCardTable) {
    const fs::path cards = makeCards();
    const auto leaves = leafPages(cards);
    ASSERT_GT(leaves.size(), 10u);
    // SQLite counts pages from 1, so page 5 would start at (5 - 1) * 4096 = 16384. The copy is a
    // well-formed leaf whose keys are already in the table, so the damage shows as duplicate keys
    // and not as unreadable bytes.
    const std::string page = readAll(cards).substr((leaves[2] - 1) * kPageSize, kPageSize);
    {
        // Opened for reading and writing, as writing alone would empty the file. The block closes
        // the stream, so the page is on file before it is read again.
        std::fstream f(cards, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>((leaves[7] - 1) * kPageSize));
        f.write(page.data(), static_cast<std::streamsize>(page.size()));
    }
    // Taken after the damage and before the rebuild, to compare with the backup at the end.
    const std::string damaged = readAll(cards);
    choose(cards);
    click(TVoskery32::IdRebuildSingle);
    EXPECT_EQ(text(TVoskery32::IdMessage), "Rebuild was Successful.");
    // The message after << is evaluated only when the check fails, so boxes[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].caption << ": " << boxes.boxes[0].text;
    EXPECT_EQ(dialog->Gauge(TVoskery32::RebuildGauge).GetValue(), 100);
    EXPECT_EQ(dialog->Gauge(TVoskery32::DataGauge).GetValue(), 100);

    pxCard table("C:\\cordex32\\database");
    ASSERT_TRUE(table.OpenAndLock());
    pxCardRecord row;
    int found = 0, firstMissing = -1, lastMissing = -1;
    for (int n = 0; n < kCards; ++n) {
        row.SetText("Number", cardNumber(n));
        // Name is not set in this loop, so the comparison sees what Find loaded from the table.
        if (table.Find(row)) {
            ++found;
            EXPECT_STREQ(row.Text("Name"), ("Holder " + std::to_string(n)).c_str());
        } else {
            lastMissing = n;
            if (firstMissing < 0)
                firstMissing = n;
        }
    }
    const int missing = kCards - found;
    EXPECT_GT(missing, 0);
    // Shows that the lost rows form one unbroken run. If 40 to 69 were missing, 69 - 40 + 1 = 30
    // would equal the 30 counted; a row lost elsewhere would widen the span beyond the count.
    EXPECT_EQ(lastMissing - firstMissing + 1, missing) << "only the damaged page's rows are lost";
    long walked = 0;
    // Counts the rows without looking them up by number, so a row left in twice or under an
    // unknown number would make the two counts differ.
    for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
        ++walked;
    table.SelectEnd();
    table.UnlockAndClose();
    EXPECT_EQ(walked, found);

    const auto runs = runFolders(data);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(namesIn(runs[0]), (std::set<std::string>{"card.Backup.db", "card.KEYVIOL.db"}));
    EXPECT_EQ(readAll(runs[0] / "card.Backup.db"), damaged);
}

TEST_F(VoskeryDialogTest, RebuildAllTakesTheFolderTablesByNameAndKeepsEachRunApart) {
    const dbengine::TableDesc desc{{{"Name", 'A', 10}}, 1, "Full Name"};
    // Only b.db and A.DB are to be rebuilt. The other three are sound tables skipped for their
    // names, and the extension counts in either case.
    for (const char *name : {"b.db", "A.DB", "VERIFY.DB", "Backup.DB", "KEYVIOL.db"})
        ASSERT_EQ(dbengine::createTable((data / name).string(), desc), dbengine::kOk) << name;
    fs::create_directories(data / "sub");
    ASSERT_EQ(dbengine::createTable((data / "sub" / "c.db").string(), desc), dbengine::kOk);
    std::ofstream(data / "notes.txt") << "notes";
    std::vector<std::string> shown;
    // The run puts each table's path into the edit, so its changes give the order of the work. Qt
    // signals only a text that differs; the first run ends on b.db, so the second still reports
    // A.DB.
    QObject::connect(dialog->control<QLineEdit>(TVoskery32::IdTable), &QLineEdit::textChanged,
                     [&](const QString &t) { shown.push_back(t.toStdString()); });

    // With or without the closing backslash, the paths must come out with exactly one. The window
    // already exists when the ini is written, so the folder has to be read at the click.
    for (const char *folder : {"C:\\cordex32\\database\\", "C:\\cordex32\\database"}) {
        site.writeIni(std::string("[Commander]\nDataBaseDir=") + folder + "\n");
        shown.clear();
        boxes.boxes.clear();
        click(TVoskery32::IdRebuildAllDatabase);
        EXPECT_EQ(shown, (std::vector<std::string>{"C:\\cordex32\\database\\A.DB", "C:\\cordex32\\database\\b.db"}))
            << folder;
        // One box for the whole run, not one for each table.
        ASSERT_EQ(boxes.boxes.size(), 1u) << folder;
        EXPECT_EQ(boxes.boxes[0].text, "Rebuilding Database Files");
        EXPECT_EQ(boxes.boxes[0].caption, "Completed");
        EXPECT_EQ(text(TVoskery32::IdMessage), "Rebuild was Successful.");
    }
    const auto runs = runFolders(data);
    ASSERT_EQ(runs.size(), 2u) << "each run keeps its own backups";
    // The backup takes the table's name without its extension, so A.DB gives A.Backup.db. No
    // key-violation table appears, as these tables have no rows to clash.
    for (const auto &run : runs)
        EXPECT_EQ(namesIn(run), (std::set<std::string>{"A.Backup.db", "b.Backup.db"})) << run;
    EXPECT_TRUE(fs::exists(data / "sub" / "c.db"));
    EXPECT_TRUE(namesIn(data / "sub") == std::set<std::string>{"c.db"}) << "subfolders are left alone";
}

TEST_F(VoskeryDialogTest, FolderWithoutTablesGivesOnlyTheCompletedBox) {
    click(TVoskery32::IdRebuildAllHistory);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Rebuilding History Files");
    EXPECT_EQ(boxes.boxes[0].caption, "Completed");
    // The run folder is made only when there is something to put in it.
    EXPECT_TRUE(runFolders(history).empty());
}

TEST_F(VoskeryDialogTest, ProgressMovesTheGaugeOfItsPhaseOnly) {
    struct Step {
        int phase, percent;
        std::array<int, 4> gauges; // header, indexes, data, rebuild afterwards
    };
    // Each row gives all four gauges after its step, and values carry over from row to row. Phases
    // 3, 5 and 7 move none, so the 50 from the first step stays alone; 150 is held to 100 and -5
    // to 0.
    const Step steps[] = {
        {8, 50, {0, 0, 0, 50}},  {3, 70, {0, 0, 0, 50}},  {5, 70, {0, 0, 0, 50}},    {7, 70, {0, 0, 0, 50}},
        {2, 30, {0, 0, 30, 50}}, {1, 10, {0, 10, 30, 50}}, {0, 150, {100, 10, 30, 50}}, {8, -5, {100, 10, 30, 0}},
    };
    for (const Step &s : steps) {
        dialog->Progress(s.phase, s.percent);
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(dialog->Gauge(static_cast<TVoskery32::GaugeIndex>(g)).GetValue(), s.gauges[g])
                << "phase " << s.phase << " " << s.percent << ", gauge " << g;
    }
}

TEST_F(VoskeryDialogTest, RebuildRefusesWhileAProgramThatWritesTablesRuns) {
    const fs::path cards = makeCards();
    const std::string before = readAll(cards);
    ipc::InstanceLock server;
    // Holding this lock makes the utility believe the server runs, without starting one.
    ASSERT_EQ(server.acquire("iosem"), ipc::InstanceLock::Result::Acquired);
    choose(cards);
    click(TVoskery32::IdRebuildSingle);
    EXPECT_EQ(text(TVoskery32::IdMessage), "Rebuild was not Successful.");
    // The reason comes first, then the result.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "IOServer is running. Close it before a table is rebuilt.");
    EXPECT_EQ(boxes.boxes[1].text, "Rebuild was not Successful.");
    EXPECT_EQ(boxes.boxes[1].caption, "Table Rebuilding and Verification");
    // Unchanged bytes and no run folder show that the refusal comes before anything is written.
    EXPECT_EQ(readAll(cards), before);
    EXPECT_TRUE(runFolders(data).empty());
    // Released so that the second half meets the engine's own refusal and not this one again.
    server.release();

    // A table another program keeps open and locked is refused by the engine.
    pxCard user("C:\\cordex32\\database");
    ASSERT_TRUE(user.OpenAndLock());
    boxes.boxes.clear();
    // The table chosen before is still in the edit, so only the rebuild is clicked.
    click(TVoskery32::IdRebuildSingle);
    EXPECT_EQ(text(TVoskery32::IdMessage), "Rebuild was not Successful.");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "Voskery -- TU Error");
    EXPECT_NE(boxes.boxes[0].text.find("in use"), std::string::npos) << boxes.boxes[0].text;
    user.UnlockAndClose();
    EXPECT_EQ(readAll(cards), before);
    EXPECT_TRUE(runFolders(data).empty()) << "a run that kept nothing leaves no folder";
}

} // namespace
