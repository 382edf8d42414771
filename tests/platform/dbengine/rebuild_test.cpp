// The table utility's calls on real damaged files: the verify status of each kind of damage,
// and a rebuild that keeps every readable row, sets aside what does not fit, keeps the
// original, and holds the table while it works.
#include "engine_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace orvessa;
using namespace orvessa::test;
namespace fs = std::filesystem;

namespace {

constexpr int kRows = 6001;
// Turns a page number into a file offset: SQLite counts pages from 1, so page p starts at (p - 1)
// * 4096. PropertiesOfATableFile checks that the engine reports the same size; were it to differ,
// the damage below would land in the wrong places.
constexpr int kPageSize = 4096;

// Adding 100000 keeps each key at seven characters, so text order is number order: keyOf(7) is
// "K100007", and a comparison such as c1 < 'K103000' cuts the rows exactly at n = 3000.
std::string keyOf(int n) { return "K" + std::to_string(100000 + n); }

std::string readAll(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for both reading and writing keeps the rest of the file; out alone would truncate it to
// nothing before the write.
void writeAt(const fs::path &file, std::size_t offset, const std::string &bytes) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Goes to the file through plain SQLite, past the engine, and takes several statements separated
// by semicolons. An ASSERT in this helper returns from the helper alone, so the calling test is
// marked failed but runs on.
void rawExec(const std::string &file, const std::string &sql) {
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// Page numbers of one b-tree's pages of a kind ("leaf", "internal"), from SQLite's page statistics.
std::vector<int> pagesOf(const std::string &file, const std::string &tree, const std::string &kind) {
    sqlite3 *raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    sqlite3_stmt *stmt = nullptr;
    // If the prepare fails, for instance in an SQLite built without dbstat, stmt stays null, the
    // loop ends at once and the result is empty. Callers therefore assert the number of pages
    // before they index into it.
    sqlite3_prepare_v2(raw, "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 ORDER BY pageno", -1, &stmt,
                       nullptr);
    sqlite3_bind_text(stmt, 1, tree.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, kind.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<int> pages;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        pages.push_back(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return pages;
}

// Name -> count of every row, through a cursor; the walk's end result beside it.
struct Rows {
    // A name that comes twice takes one entry, so size() is the number of distinct names and a
    // repeated row does not raise it.
    std::map<std::string, double> counts;
    dbengine::Result end = dbengine::kOk;
};
Rows readRows(const std::string &path) {
    Rows rows;
    std::unique_ptr<dbengine::Database> db;
    std::unique_ptr<dbengine::Cursor> c;
    dbengine::Database::open(dbengine::OpenMode::readOnly, db);
    if ((rows.end = db->openTable(path, dbengine::OpenMode::readOnly, c)) != dbengine::kOk)
        return rows;
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    char name[32];
    double count = 0;
    while ((rows.end = c->next(rec.data())) == dbengine::kOk) {
        c->getText(rec.data(), 1, name, sizeof name);
        c->getNumber(rec.data(), 3, count);
        rows.counts[name] = count;
    }
    return rows;
}

// Gives each test a closed, healthy table of kRows rows at path and an empty folder for what a
// rebuild sets aside. Tests damage the file directly, then go through status() or rebuild() and
// read the outcome with readRows().
class RebuildTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        auto c = open();
        ASSERT_EQ(c->beginTransaction(), dbengine::kOk);
        // Count holds n itself, so a surviving row can be checked against its key alone; Level
        // stays within 0 to 299. Row 307 is K100307, "B", 307, 7.
        for (int n = 0; n < kRows; ++n)
            insert(*c, keyOf(n), n % 2 ? "B" : "A", n, n % 300);
        ASSERT_EQ(c->commit(), dbengine::kOk);
        c.reset();
        db.reset();
        dbengine::shutdown();
        aside = (dir / "aside").string();
        fs::create_directory(aside);
    }
    void TearDown() override {
        // Two tests cut the timeout to 100 ms through this global setting; without the reset the
        // tests after them would inherit it.
        dbengine::setBusyTimeout(std::chrono::seconds(10));
        EngineTest::TearDown();
    }

    // A finished check and a healthy table are separate answers. verifyTableStatus is expected to
    // return kOk for damaged and locked files too, with the finding in report.status.
    dbengine::VerifyStatus status(const std::string &file, const dbengine::TableDesc *declared = nullptr) {
        dbengine::VerifyReport report;
        EXPECT_EQ(dbengine::verifyTableStatus(file, declared, report), dbengine::kOk) << dbengine::lastError().message;
        return report.status;
    }
    dbengine::Result rebuild(dbengine::RebuildOutcome &outcome, const dbengine::TableDesc *declared = nullptr,
                             std::function<void(int, int)> progress = {}) {
        dbengine::RebuildRequest request;
        request.declared = declared;
        request.asideFolder = aside;
        request.progress = std::move(progress);
        // The result is kept before shutdown() runs, and the tests read lastError() only after
        // this returns, so the message has to outlive the shutdown.
        const auto r = dbengine::rebuildTable(path, request, outcome);
        dbengine::shutdown();
        return r;
    }
    // The rebuilt file is a table file as createTable makes it: clean, private, with its view.
    void expectSoundTable(const std::string &file) {
        EXPECT_EQ(dbengine::verifyTable(file), dbengine::kOk) << dbengine::lastError().message;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        sqlite3 *raw = nullptr;
        sqlite3_open(file.c_str(), &raw);
        // The view shows the columns c1 to c4 of rows under their field names. The statement
        // cannot be prepared if the view or one column is missing, while a table with no rows
        // passes.
        EXPECT_EQ(sqlite3_exec(raw, "SELECT \"Name\", \"Zone\", \"Count\", \"Level\" FROM \"door\" LIMIT 1", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }

    std::string aside;
};

TEST_F(RebuildTest, VerifyStatusOfEachKindOfDamage) {
    const auto leaves = pagesOf(path, "rows", "leaf");
    ASSERT_GT(leaves.size(), 10u);
    const std::string original = readAll(path);
    auto copyWith = [&](const std::string &name, const std::function<void(const fs::path &)> &damage) {
        const fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << original;
        damage(file);
        return file.string();
    };
    const dbengine::TableDesc declared = doorTable();
    struct Case {
        const char *what;
        std::string file;
        const dbengine::TableDesc *declared;
        dbengine::VerifyStatus expected;
    };
    // In SQLite's page layout the two bytes at offset 3 of a b-tree page hold its cell count, high
    // byte first; 0x7f there claims at least 32512 cells, far more than 4096 bytes can hold. The
    // cut to half rounds down to a whole page: 101 pages become 50. The same erased description
    // gives damaged with a declaration to fill it in and rebuildManually without one.
    const Case cases[] = {
        {"healthy", copyWith("healthy.db", [](const fs::path &) {}), nullptr, dbengine::VerifyStatus::clean},
        {"flipped byte in a data page (its cell count)",
         copyWith("flipped.db",
                  [&](const fs::path &f) { writeAt(f, (leaves[5] - 1) * std::size_t(kPageSize) + 3, "\x7f"); }),
         nullptr, dbengine::VerifyStatus::damaged},
        {"cut to half its pages",
         copyWith("half.db", [&](const fs::path &f) { fs::resize_file(f, original.size() / 2 / kPageSize * kPageSize); }),
         nullptr, dbengine::VerifyStatus::damaged},
        {"cut inside its first page", copyWith("first.db", [](const fs::path &f) { fs::resize_file(f, 1000); }),
         nullptr, dbengine::VerifyStatus::cannotRebuild},
        {"a text file named x.db", [&] {
             std::ofstream(dir / "x.db") << "Name,Zone\nK1,A\n";
             return (dir / "x.db").string();
         }(),
         nullptr, dbengine::VerifyStatus::cannotRebuild},
        {"description row erased, declared (card.db)",
         copyWith("card.db", [](const fs::path &f) { rawExec(f.string(), "DELETE FROM fields WHERE number = 1"); }),
         &declared, dbengine::VerifyStatus::damaged},
        {"description row erased, not declared (foo.db)",
         copyWith("foo.db", [](const fs::path &f) { rawExec(f.string(), "DELETE FROM fields WHERE number = 1"); }),
         nullptr, dbengine::VerifyStatus::rebuildManually},
        {"a cell of the wrong kind",
         copyWith("kind.db", [](const fs::path &f) { rawExec(f.string(), "UPDATE rows SET c3 = 'x' WHERE c1 = 'K100007'"); }),
         nullptr, dbengine::VerifyStatus::damaged},
        {"a text longer than its field",
         copyWith("long.db",
                  [](const fs::path &f) { rawExec(f.string(), "UPDATE rows SET c2 = 'ABCDEFGH' WHERE c1 = 'K100007'"); }),
         nullptr, dbengine::VerifyStatus::damaged},
    };
    for (const Case &c : cases)
        EXPECT_EQ(status(c.file, c.declared), c.expected) << c.what;
}

TEST_F(RebuildTest, VerifyThatCannotGetAtTheFileSaysSo) {
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // The raw connection locks the file for as long as its transaction is open, so the verify has
    // to give up after the short timeout and report notCompleted instead of calling the table
    // damaged.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    dbengine::setBusyTimeout(std::chrono::milliseconds(100));
    EXPECT_EQ(status(path), dbengine::VerifyStatus::notCompleted);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(status(path), dbengine::VerifyStatus::clean);
}

TEST_F(RebuildTest, PropertiesOfATableFile) {
    dbengine::TableProperties p;
    ASSERT_EQ(dbengine::tableProperties(path, p), dbengine::kOk);
    EXPECT_EQ(p.fieldCount, 4);
    EXPECT_EQ(p.recordSize, 11 + 5 + 8 + 2);
    EXPECT_EQ(p.indexCount, 1);
    EXPECT_EQ(p.codePage, 65001);
    EXPECT_EQ(p.blockSize, kPageSize);
    EXPECT_EQ(p.tableLevel, 1);
    EXPECT_GT(p.restructureVersion, 0);
    std::ofstream(dir / "x.db") << "not a table";
    EXPECT_NE(dbengine::tableProperties((dir / "x.db").string(), p), dbengine::kOk);
}

// A leaf page overwritten with a copy of another: its own rows are lost, the copy's rows come
// twice.
TEST_F(RebuildTest, DamagedLeafPageLosesOnlyItsOwnRows) {
    const auto leaves = pagesOf(path, "rows", "leaf");
    ASSERT_GT(leaves.size(), 20u);
    // Leaf 3's bytes form a well-made page, so leaf 12 still parses after the copy; what is wrong
    // is that leaf 12's keys are gone and leaf 3's keys exist twice.
    const std::string page = readAll(path).substr((leaves[3] - 1) * std::size_t(kPageSize), kPageSize);
    writeAt(path, (leaves[12] - 1) * std::size_t(kPageSize), page);
    const std::string damaged = readAll(path);
    ASSERT_EQ(status(path), dbengine::VerifyStatus::damaged);

    std::vector<std::pair<int, int>> phases;
    dbengine::RebuildOutcome outcome;
    ASSERT_EQ(rebuild(outcome, nullptr, [&](int phase, int percent) { phases.push_back({phase, percent}); }),
              dbengine::kOk)
        << dbengine::lastError().message;

    const Rows rows = readRows(path);
    EXPECT_EQ(rows.end, dbengine::kAtEnd);
    expectSoundTable(path);
    // Every row kept is as it was; the missing ones are one page's worth, next to each other.
    int missing = 0, firstMissing = -1, lastMissing = -1;
    for (int n = 0; n < kRows; ++n) {
        auto it = rows.counts.find(keyOf(n));
        if (it != rows.counts.end()) {
            EXPECT_EQ(it->second, n) << keyOf(n);
            continue;
        }
        ++missing;
        lastMissing = n;
        if (firstMissing < 0)
            firstMissing = n;
    }
    EXPECT_GT(missing, 0);
    // One gapless run has as many rows as its span: if 700 to 759 are missing, 759 - 700 + 1 = 60
    // must equal missing. A second lost page elsewhere would widen the span beyond the count.
    EXPECT_EQ(lastMissing - firstMissing + 1, missing) << "only the rows of the damaged page are lost";
    EXPECT_LT(missing, 200);
    EXPECT_EQ(outcome.rowsKept, kRows - missing);
    // The copy's rows are in the key-violation table, as they were.
    ASSERT_FALSE(outcome.keyViolationTable.empty());
    EXPECT_GT(outcome.keyViolations, 0);
    const Rows duplicates = readRows(outcome.keyViolationTable);
    EXPECT_EQ(static_cast<long>(duplicates.counts.size()), outcome.keyViolations);
    EXPECT_EQ(duplicates.end, dbengine::kAtEnd);
    // The original is in the backup, byte for byte.
    EXPECT_EQ(readAll(outcome.backup), damaged);
    EXPECT_EQ(fs::path(outcome.backup).parent_path(), fs::path(aside));

    // Folds the repeated reports of one phase into one entry: (0,0), (0,50), (1,0) gives 0, 1. A
    // phase that came back later would show up again and fail the comparison.
    std::vector<int> order;
    for (auto [phase, percent] : phases)
        if (order.empty() || order.back() != phase)
            order.push_back(phase);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 8}));
    EXPECT_EQ(phases.back(), (std::pair<int, int>{8, 100}));
}

TEST_F(RebuildTest, FileCutShortKeepsTheRowsOfItsRemainingPages) {
    const auto size = fs::file_size(path);
    // Cutting on a page boundary leaves whole pages only, while the header and inner pages still
    // refer to pages past the new end.
    fs::resize_file(path, size / 2 / kPageSize * kPageSize);
    dbengine::RebuildOutcome outcome;
    ASSERT_EQ(rebuild(outcome), dbengine::kOk) << dbengine::lastError().message;
    expectSoundTable(path);
    const Rows rows = readRows(path);
    EXPECT_EQ(rows.end, dbengine::kAtEnd);
    // About half the pages are left, and not every page holds rows, so a third is the floor; the
    // strict upper bound shows that the cut did cost rows.
    EXPECT_GT(rows.counts.size(), std::size_t(kRows) / 3);
    EXPECT_LT(rows.counts.size(), std::size_t(kRows));
}

TEST_F(RebuildTest, ErasedDescriptionIsTakenFromTheDeclaration) {
    rawExec(path, "DELETE FROM fields WHERE number = 1");
    dbengine::RebuildOutcome outcome;
    EXPECT_NE(rebuild(outcome), dbengine::kOk) << "without a declaration the table must be rebuilt by hand";
    EXPECT_TRUE(outcome.backup.empty());
    EXPECT_TRUE(fs::is_empty(aside));
    const dbengine::TableDesc declared = doorTable();
    ASSERT_EQ(rebuild(outcome, &declared), dbengine::kOk) << dbengine::lastError().message;
    expectSoundTable(path);
    EXPECT_EQ(readRows(path).counts.size(), std::size_t(kRows));
}

TEST_F(RebuildTest, RowsThatDoNotFitGoToTheProblemTable) {
    // A hand-edited file: the rows table without its NOT NULL constraints.
    rawExec(path, "PRAGMA writable_schema = ON;"
                  "UPDATE sqlite_schema SET sql = replace(sql, 'NOT NULL', '') WHERE name = 'rows'");
    // Runs on a new connection, which parses the edited schema; the connection that made the edit
    // had already loaded the old constraints. Each row breaks one rule: no value, 7 bytes in a
    // field of 4, 70000 against a short's limit of 32767, and a blob where a number belongs.
    rawExec(path, "UPDATE rows SET c3 = NULL WHERE c1 = 'K100010';"
                  "UPDATE rows SET c2 = 'TOOLONG' WHERE c1 = 'K100020';"
                  "UPDATE rows SET c4 = 70000 WHERE c1 = 'K100030';"
                  "UPDATE rows SET c3 = x'00ff' WHERE c1 = 'K100040'");
    dbengine::RebuildOutcome outcome;
    ASSERT_EQ(rebuild(outcome), dbengine::kOk) << dbengine::lastError().message;
    EXPECT_EQ(outcome.problems, 4);
    EXPECT_EQ(readRows(path).counts.size(), std::size_t(kRows - 4));
    ASSERT_FALSE(outcome.problemTable.empty());
    sqlite3 *raw = nullptr;
    sqlite3_open(outcome.problemTable.c_str(), &raw);
    sqlite3_stmt *stmt = nullptr;
    // The quotes make door.PROBLEM one name; without them SQLite would read it as table PROBLEM in
    // a schema called door. ORDER BY fixes the order that the comparison below relies on.
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT \"Name\", \"Problem\" FROM \"door.PROBLEM\" ORDER BY \"Name\"", -1, &stmt,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(raw);
    std::vector<std::string> seen;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        seen.push_back(std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))) + ": " +
                       reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "K100010: A row has no value in field \"Count\".",
                        "K100020: A row holds a text longer than field \"Zone\" (7 bytes, the field holds 4).",
                        "K100030: A row holds a number beyond a short field in field \"Level\".",
                        "K100040: A row holds a value of the wrong kind in field \"Count\".",
                    }));
}

TEST_F(RebuildTest, DeletedRowsDoNotComeBack) {
    // Without secure deletion the freed pages keep their old rows.
    rawExec(path, "PRAGMA secure_delete = OFF; DELETE FROM rows WHERE c1 < 'K103000'");
    ASSERT_GT(pagesOf(path, "rows", "leaf").size(), 0u);
    dbengine::RebuildOutcome outcome;
    ASSERT_EQ(rebuild(outcome), dbengine::kOk) << dbengine::lastError().message;
    // Keys K100000 to K102999 were deleted, so 3001 rows remain. More would mean that rows were
    // read from freed pages.
    EXPECT_EQ(readRows(path).counts.size(), std::size_t(kRows - 3000));
    // An old copy of a live row, left behind on a freed page, would be set aside as a second row
    // with the same key.
    EXPECT_EQ(outcome.keyViolations, 0);
}

TEST_F(RebuildTest, TableInUseIsRefusedAndLeftAlone) {
    const std::string before = readAll(path);
    std::unique_ptr<dbengine::Database> user;
    dbengine::Database::open(dbengine::OpenMode::readWrite, user);
    ASSERT_EQ(user->acquirePersistentLock(path), dbengine::kOk);
    dbengine::RebuildOutcome outcome;
    EXPECT_NE(rebuild(outcome), dbengine::kOk);
    EXPECT_NE(dbengine::lastError().message.find("in use"), std::string::npos) << dbengine::lastError().message;
    EXPECT_EQ(readAll(path), before);
    EXPECT_TRUE(fs::is_empty(aside));
}

TEST_F(RebuildTest, NoOneReadsTheTableWhileItIsRebuilt) {
    // The reader runs inside the rebuild's own progress call, so the rebuild cannot go on until
    // the reader gives up; the short timeout keeps that wait brief.
    dbengine::setBusyTimeout(std::chrono::milliseconds(100));
    bool tried = false;
    dbengine::RebuildOutcome outcome;
    ASSERT_EQ(rebuild(outcome, nullptr,
                      [&](int phase, int) {
                          if (phase != dbengine::kRebuildPhaseData || tried)
                              return;
                          tried = true;
                          std::unique_ptr<dbengine::Database> reader;
                          std::unique_ptr<dbengine::Cursor> c;
                          dbengine::Database::open(dbengine::OpenMode::readOnly, reader);
                          EXPECT_NE(reader->openTable(path, dbengine::OpenMode::readOnly, c), dbengine::kOk)
                              << "a reader waits and fails while the table is held";
                      }),
              dbengine::kOk);
    // Without this the test would pass even if the data phase were never reported and no reader
    // had tried.
    EXPECT_TRUE(tried);
    EXPECT_EQ(readRows(path).counts.size(), std::size_t(kRows));
}

TEST_F(RebuildTest, NotATableFileIsNeverTouched) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "Name,Zone\n";
    dbengine::RebuildOutcome outcome;
    EXPECT_NE(rebuild(outcome), dbengine::kOk);
    EXPECT_EQ(readAll(path), "Name,Zone\n");
    EXPECT_TRUE(fs::is_empty(aside));
}

} // namespace

// Whatever random damage does to a file (bits flipped, a run of garbage), a rebuild never
// crashes: it gives a sound table holding no row the original did not have, or it fails and
// leaves the original as it was.
TEST_F(RebuildTest, RandomDamageGivesASoundTableOrLeavesTheFileAlone) {
    const std::string healthy = readAll(path);
    const dbengine::TableDesc declared = doorTable();
    // A fixed seed gives the same damage in each run, so the round number in a failure message is
    // enough to repeat it.
    std::mt19937 random(20261218);
    for (int round = 0; round < 60; ++round) {
        std::string damaged = healthy;
        if (round % 2) {
            // 1 to 8 flips, all at offset 100 or later, which spares SQLite's 100-byte file
            // header. The garbage of the even rounds may start at 0 and hit it.
            for (int flips = 1 + static_cast<int>(random() % 8); flips > 0; --flips)
                damaged[100 + random() % (damaged.size() - 100)] ^= static_cast<char>(1 << (random() % 8));
        } else {
            // 1 to 600 bytes, cut at the end of the file: with at 10 bytes before the end, length
            // is at most 10.
            const std::size_t at = random() % damaged.size(), length = std::min<std::size_t>(1 + random() % 600, damaged.size() - at);
            for (std::size_t i = 0; i < length; ++i)
                damaged[at + i] = static_cast<char>(random());
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        fs::remove_all(aside);
        fs::create_directory(aside);
        dbengine::RebuildOutcome outcome;
        const dbengine::Result r = rebuild(outcome, &declared);
        const std::string where = "round " + std::to_string(round);
        if (r != dbengine::kOk) {
            EXPECT_EQ(readAll(path), damaged) << where << ": a failed rebuild changed the file";
            continue;
        }
        expectSoundTable(path);
        const Rows rows = readRows(path);
        EXPECT_EQ(rows.end, dbengine::kAtEnd) << where;
        EXPECT_LE(static_cast<long>(rows.counts.size()), kRows) << where;
    }
}
