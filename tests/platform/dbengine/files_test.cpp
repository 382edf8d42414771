#include "engine_fixture.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;
using namespace orvessa::test;
using dbengine::kOk;

namespace {

// Opens a table read-write and read-only, reads it, verifies it; returns the results seen.
std::vector<dbengine::Result> tryEverything(const std::string &path) {
    std::unique_ptr<dbengine::Database> db;
    dbengine::Database::open(dbengine::OpenMode::readWrite, db);
    std::vector<dbengine::Result> results;
    for (auto mode : {dbengine::OpenMode::readWrite, dbengine::OpenMode::readOnly}) {
        std::unique_ptr<dbengine::Cursor> c;
        dbengine::Result r = db->openTable(path, mode, c);
        if (r == kOk) {
            std::vector<std::uint8_t> rec(c->properties().recordSize);
            while ((r = c->next(rec.data())) == kOk) {
            }
        }
        results.push_back(r);
    }
    results.push_back(dbengine::verifyTable(path));
    return results;
}

// True when the text holds one of the |-separated words.
bool mentionsAnyOf(const std::string &text, const std::string &words) {
    for (std::size_t start = 0;;) {
        const auto bar = words.find('|', start);
        if (text.find(words.substr(start, bar - start)) != std::string::npos)
            return true;
        if (bar == std::string::npos)
            return false;
        start = bar + 1;
    }
}

} // namespace

TEST(BadTableFiles, FailClearlyAndAreLeftAsTheyWere) {
    TempDir dir;
    // A table with enough rows to fill several pages, to damage in different ways.
    const std::string good = (dir / "good.db").string();
    ASSERT_EQ(dbengine::createTable(good, {{{"Id", 'A', 8}, {"Text", 'A', 200}}, 1, ""}), kOk);
    {
        std::unique_ptr<dbengine::Database> db;
        dbengine::Database::open(dbengine::OpenMode::readWrite, db);
        std::unique_ptr<dbengine::Cursor> c;
        ASSERT_EQ(db->openTable(good, dbengine::OpenMode::readWrite, c), kOk);
        std::vector<std::uint8_t> rec(c->properties().recordSize);
        c->beginTransaction();
        for (int i = 0; i < 300; ++i) {
            c->initRecord(rec.data());
            c->putText(rec.data(), 1, std::to_string(100000 + i));
            c->putText(rec.data(), 2, std::string(150, 'a' + i % 26));
            ASSERT_EQ(c->insert(rec.data()), kOk);
        }
        ASSERT_EQ(c->commit(), kOk);
    }
    dbengine::shutdown();
    const std::string goodBytes = readFile(good);
    ASSERT_GT(goodBytes.size(), 40000u);

    struct Case {
        const char *name;
        std::string bytes;
        dbengine::Result open, verify;
        const char *message;
    };
    std::string corrupt = goodBytes;
    for (std::size_t page = 2; page < 6; ++page) // break the headers of a few tree pages
        for (std::size_t i = page * 4096; i < page * 4096 + 12; ++i)
            corrupt[i] = '\xFF';
    const Case cases[] = {
        {"text file", std::string(3000, 'x'), dbengine::kFailure, dbengine::kFailure, "not a database"},
        {"empty file", "", dbengine::kFailure, dbengine::kFailure, "not a table file"},
        {"truncated", goodBytes.substr(0, goodBytes.size() / 2), dbengine::kIndexOutOfDate, dbengine::kIndexOutOfDate,
         "truncated|malformed"},
        {"damaged page", corrupt, dbengine::kIndexOutOfDate, dbengine::kIndexOutOfDate, "integrity"},
    };
    for (const auto &c : cases) {
        const std::string path = (dir / (std::string(c.name) + ".db")).string();
        writeFile(path, c.bytes);
        const auto results = tryEverything(path);
        // The damaged page is found when a row on it is read, or by the integrity check.
        if (std::string(c.name) != "damaged page") {
            EXPECT_EQ(results[0], c.open) << c.name;
            EXPECT_EQ(results[1], c.open) << c.name;
        } else {
            EXPECT_EQ(results[0], dbengine::kIndexOutOfDate) << c.name;
        }
        EXPECT_EQ(results[2], c.verify) << c.name;
        EXPECT_TRUE(mentionsAnyOf(dbengine::lastError().message, c.message))
            << c.name << ": " << dbengine::lastError().message;
        EXPECT_EQ(readFile(path), c.bytes) << c.name << " was changed";
        EXPECT_EQ(dbengine::createTable(path, {{{"Id", 'A', 8}}, 1, ""}), dbengine::kTableExists) << c.name;
    }
    EXPECT_EQ(dbengine::verifyTable(good), kOk);
}

TEST(BadTableFiles, ADatabaseThatIsNoTableAndAMissingFile) {
    TempDir dir;
    const std::string foreign = (dir / "foreign.db").string();
    sqlite3 *db = nullptr;
    sqlite3_open(foreign.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto results = tryEverything(foreign);
    EXPECT_EQ(results[0], dbengine::kFailure);
    EXPECT_NE(dbengine::lastError().message.find("not a table file"), std::string::npos);

    results = tryEverything((dir / "none.db").string());
    EXPECT_EQ(results[0], dbengine::kFailure);
    EXPECT_NE(dbengine::lastError().message.find("does not exist"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));
}

// A table file whose own description was damaged (by hand or by a bad copy): a missing
// field name, an impossible width, a missing index name. Each is refused at open, never a crash.
TEST(BadTableFiles, ADamagedDescriptionIsRefused) {
    TempDir dir;
    const std::string header = "PRAGMA application_id = " + std::to_string(0x4F525654) +
                               "; CREATE TABLE fields (number INTEGER PRIMARY KEY, name TEXT, type TEXT, "
                               "width INTEGER, key INTEGER); CREATE TABLE info (name TEXT, value TEXT); ";
    struct Case {
        const char *name;
        std::string sql;
    };
    const Case cases[] = {
        {"no field name", "INSERT INTO fields VALUES (1, NULL, 'A', 5, 1); CREATE TABLE rows (c1);"},
        {"no type", "INSERT INTO fields VALUES (1, 'x', NULL, 5, 1); CREATE TABLE rows (c1);"},
        {"huge width", "INSERT INTO fields VALUES (1, 'x', 'A', 2000000000, 1); "
                       "INSERT INTO fields VALUES (2, 'y', 'A', 2000000000, 0); CREATE TABLE rows (c1, c2);"},
        {"negative width", "INSERT INTO fields VALUES (1, 'x', 'A', -3, 1); CREATE TABLE rows (c1);"},
        {"no index name", "INSERT INTO fields VALUES (1, 'x', 'A', 5, 1); INSERT INTO info VALUES ('index', NULL); "
                          "CREATE TABLE rows (c1);"},
    };
    for (const auto &c : cases) {
        const std::string path = (dir / (std::string(c.name) + ".db")).string();
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, (header + c.sql).c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << c.name;
        sqlite3_close(db);
        const std::string before = readFile(path);
        const auto results = tryEverything(path);
        if (std::string(c.name) == "no index name") {
            EXPECT_EQ(results[0], dbengine::kAtEnd) << c.name << ": the index name is only a name";
        } else {
            EXPECT_EQ(results[0], dbengine::kIndexOutOfDate) << c.name;
            EXPECT_NE(dbengine::lastError().message.find("damaged"), std::string::npos)
                << c.name << ": " << dbengine::lastError().message;
        }
        EXPECT_EQ(readFile(path), before) << c.name << " was changed";
    }
}

// One process inserts 1,000 rows while this one walks the table again and again: every walk
// sees whole rows in key order without an error, and in the end every row is there.
TEST_F(EngineTest, OneProcessInsertsWhileAnotherIterates) {
    constexpr int kRows = 1000;
    dbengine::shutdown(); // no idle handle may cross the fork
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<dbengine::Database> own;
        dbengine::Database::open(dbengine::OpenMode::readWrite, own);
        std::unique_ptr<dbengine::Cursor> c;
        int failures = own->openTable(path, dbengine::OpenMode::readWrite, c) != kOk;
        std::vector<std::uint8_t> rec(c ? c->properties().recordSize : 0);
        for (int i = 0; c && i < kRows; ++i) {
            const int n = (i * 7919) % kRows; // not in key order
            c->initRecord(rec.data());
            c->putText(rec.data(), 1, "K" + std::to_string(10000 + n));
            c->putText(rec.data(), 2, std::to_string(n % 97));
            c->putNumber(rec.data(), 3, n);
            c->putShort(rec.data(), 4, n % 300);
            failures += c->insert(rec.data()) != kOk;
        }
        _exit(failures == 0 ? 0 : 1);
    }

    auto c = open(dbengine::OpenMode::readOnly);
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    int walks = 0, seen = 0, status = 0;
    bool childDone = false;
    while (true) {
        childDone = childDone || waitpid(child, &status, WNOHANG) == child;
        c->setToBegin();
        std::string previous;
        seen = 0;
        dbengine::Result r;
        while ((r = c->next(rec.data())) == kOk) {
            const std::string name = text(*c, rec.data(), 1);
            double count = 0;
            std::int16_t level = 0;
            c->getNumber(rec.data(), 3, count);
            c->getShort(rec.data(), 4, level);
            const int n = std::stoi(name.substr(1)) - 10000;
            ASSERT_GT(name, previous) << "walk " << walks;
            ASSERT_EQ(count, n) << name;
            ASSERT_EQ(text(*c, rec.data(), 2), std::to_string(n % 97)) << name;
            ASSERT_EQ(level, n % 300) << name;
            previous = name;
            ++seen;
        }
        ASSERT_EQ(r, dbengine::kAtEnd) << dbengine::lastError().message;
        ++walks;
        if (childDone)
            break;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the inserting process saw failures";
    EXPECT_EQ(seen, kRows);
    EXPECT_GT(walks, 2);
}

// A program that commits row after row without a pause leaves the file free only for moments
// between its commits; a reader waiting for the file still gets in within the busy time-out,
// at every read of walk after walk.
TEST_F(EngineTest, AReaderGetsInBetweenTheCommitsOfANonstopWriter) {
    dbengine::shutdown(); // no idle handle may cross the fork
    int started[2], stop[2];
    ASSERT_EQ(pipe(started), 0);
    ASSERT_EQ(pipe2(stop, O_NONBLOCK), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(started[0]);
        std::unique_ptr<dbengine::Database> own;
        dbengine::Database::open(dbengine::OpenMode::readWrite, own);
        std::unique_ptr<dbengine::Cursor> c;
        if (own->openTable(path, dbengine::OpenMode::readWrite, c) != kOk)
            _exit(1);
        std::vector<std::uint8_t> rec(c->properties().recordSize);
        char byte;
        for (int i = 0; read(stop[0], &byte, 1) != 1; ++i) {
            c->initRecord(rec.data());
            c->putText(rec.data(), 1, "K" + std::to_string(100000 + i));
            c->putText(rec.data(), 2, "A");
            if (c->insert(rec.data()) != kOk)
                _exit(1);
            if (i == 20 && write(started[1], "x", 1) != 1)
                _exit(2);
        }
        _exit(0);
    }
    close(started[1]);
    char byte = 0;
    ASSERT_EQ(read(started[0], &byte, 1), 1) << "the writer started";
    dbengine::setBusyTimeout(std::chrono::seconds(1));
    auto c = open(dbengine::OpenMode::readOnly);
    ASSERT_TRUE(c);
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    long rows = 0;
    for (int walk = 0; walk < 20; ++walk) {
        c->setToBegin();
        dbengine::Result r;
        long seen = 0;
        while ((r = c->next(rec.data())) == kOk)
            ++seen;
        EXPECT_EQ(r, dbengine::kAtEnd) << "walk " << walk << " after " << seen << " rows: " << dbengine::lastError().message;
        if (r != dbengine::kAtEnd)
            break;
        EXPECT_GE(seen, rows) << "walk " << walk << ": rows are only added";
        rows = seen;
    }
    dbengine::setBusyTimeout(std::chrono::seconds(10));
    ASSERT_EQ(write(stop[1], "x", 1), 1);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer saw failures";
    EXPECT_GT(rows, 20);
}

// A program killed while it creates tables leaves its private half-made files; the next
// creation, or the first open in that folder by another program, removes those of programs
// that no longer run, and nothing else.
TEST(AbandonedCreations, AreRemovedOnceTheirProgramIsGone) {
    TempDir dir;
    const auto folder = dir.path();
    dbengine::shutdown();
    const pid_t creator = fork();
    ASSERT_GE(creator, 0);
    if (creator == 0) {
        for (int i = 0;; ++i)
            dbengine::createTable((folder / ("t" + std::to_string(i) + ".db")).string(), doorTable());
    }
    usleep(200 * 1000);
    kill(creator, SIGKILL);
    waitpid(creator, nullptr, 0);

    const pid_t gone = fork(); // a process number that no longer runs
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(getpid());
    const std::vector<std::string> removed{"door.db.new-" + dead + "-0", "door.db.new-" + dead + "-0-journal"};
    // A live program's half-made file of another table: this process's own creation of door.db
    // names its file "door.db.new-<pid>-<n>", whatever n earlier tests in the process reached.
    const std::vector<std::string> kept{"reader.db.new-" + alive + "-3", "door.db.new-x-1", "notes.new-" + dead, "plain.txt"};
    auto make = [&](const std::vector<std::string> &names) {
        for (const auto &name : names)
            std::ofstream(folder / name) << "x";
    };
    auto leftovers = [&] {
        std::string seen;
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".new-") != std::string::npos && name.find(alive) == std::string::npos &&
                name != "door.db.new-x-1" && name != "notes.new-" + dead)
                seen += name + " ";
        }
        return seen;
    };

    make(removed);
    make(kept);
    ASSERT_EQ(dbengine::createTable((folder / "door.db").string(), doorTable()), kOk);
    EXPECT_EQ(leftovers(), "") << "after a creation";
    for (const auto &name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;

    // A folder this program has not opened a table in yet: the first open sweeps it.
    TempDir other;
    const auto otherFolder = other.path();
    std::filesystem::copy_file(folder / "door.db", otherFolder / "door.db");
    for (const auto &name : removed)
        std::ofstream(otherFolder / name) << "x";
    std::unique_ptr<dbengine::Database> db;
    std::unique_ptr<dbengine::Cursor> cursor;
    ASSERT_EQ(dbengine::Database::open(dbengine::OpenMode::readOnly, db), kOk);
    ASSERT_EQ(db->openTable((otherFolder / "door.db").string(), dbengine::OpenMode::readOnly, cursor), kOk);
    for (const auto &name : removed)
        EXPECT_FALSE(std::filesystem::exists(otherFolder / name)) << name;
}

// A person with the sqlite3 tool reads a table by its own name and field names.
TEST(TableFileView, ShowsRowsByTableAndFieldNames) {
    TempDir dir;
    const dbengine::TableDesc desc{{{"Card Number", 'A', 10}, {"Say \"hi\"", 'A', 4}, {"Count", 'N', 0}}, 1, "Full"};
    for (const char *name : {"card", "rows"}) {
        const std::string path = (dir.path() / (std::string(name) + ".db")).string();
        ASSERT_EQ(dbengine::createTable(path, desc), kOk) << name;
        std::unique_ptr<dbengine::Database> db;
        std::unique_ptr<dbengine::Cursor> c;
        ASSERT_EQ(dbengine::Database::open(dbengine::OpenMode::readWrite, db), kOk);
        ASSERT_EQ(db->openTable(path, dbengine::OpenMode::readWrite, c), kOk);
        std::vector<std::uint8_t> rec(c->properties().recordSize);
        c->initRecord(rec.data());
        c->putText(rec.data(), 1, "0042");
        c->putText(rec.data(), 2, "ab");
        c->putNumber(rec.data(), 3, 7);
        ASSERT_EQ(c->insert(rec.data()), kOk);
    }
    dbengine::shutdown();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir.path() / "card.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT * FROM \"card\"", -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    ASSERT_EQ(sqlite3_column_count(stmt), 3);
    EXPECT_STREQ(sqlite3_column_name(stmt, 0), "Card Number");
    EXPECT_STREQ(sqlite3_column_name(stmt, 1), "Say \"hi\"");
    EXPECT_STREQ(sqlite3_column_name(stmt, 2), "Count");
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "0042");
    EXPECT_EQ(sqlite3_column_double(stmt, 2), 7);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    // A table named like the file's own parts has no view, and works as any other.
    EXPECT_EQ(dbengine::verifyTable((dir.path() / "rows.db").string()), kOk);

    // A table kept in a file of another name (the badge table beside the designer's database)
    // reads by the table's name.
    const std::string velcor = (dir.path() / "velcor.db").string();
    ASSERT_EQ(dbengine::createTable(velcor, desc, "badge"), kOk);
    ASSERT_EQ(sqlite3_open_v2(velcor.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "SELECT \"Card Number\" FROM \"badge\"", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// A table switched to WAL with the sqlite3 tool while a program has it open: the rows written
// there since are read, by the connection opened before the switch and by one opened after.
TEST_F(EngineTest, AFileSwitchedToWalByTheToolIsReadWhole) {
    auto cursor = open();
    insert(*cursor, "Ctr", "A", 1, 1);
    cursor.reset(); // its connection waits in the pool, opened while the file kept a journal
    sqlite3 *tool = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &tool, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(tool, "PRAGMA journal_mode = WAL; INSERT INTO rows VALUES ('Dock', 'B', 5, 2)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(tool);
    ASSERT_TRUE(std::filesystem::exists(path + "-wal")) << "the tool's connection keeps the rows in the WAL";
    for (const char *connection : {"opened before the switch", "opened after it"}) {
        cursor = open(dbengine::OpenMode::readOnly);
        ASSERT_TRUE(cursor) << connection;
        EXPECT_EQ(walk(*cursor), "Ctr/A Dock/B ") << connection;
        auto key = row(*cursor, "Dock", "B");
        std::vector<std::uint8_t> found(cursor->properties().recordSize);
        ASSERT_EQ(cursor->seekKey(2, key.data(), found.data()), kOk) << connection;
        double count = 0;
        cursor->getNumber(found.data(), 3, count);
        EXPECT_EQ(count, 5) << connection;
        cursor.reset();
        dbengine::shutdown();
    }
    sqlite3_close(tool);
}

// Whether this program has a descriptor open on the file.
bool openHere(const std::string &file) {
    for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(fd.path(), ec) == file)
            return true;
    }
    return false;
}

TEST_F(EngineTest, ThePoolKeepsTheConnectionsReturnedLastAndClosesTheOneReturnedLongestAgo) {
    constexpr int kKept = 256;
    const auto table = [&](int n) { return (dir / ("door" + std::to_string(n) + ".db")).string(); };
    const auto use = [&](int n) {
        std::unique_ptr<dbengine::Cursor> c;
        ASSERT_EQ(db->openTable(table(n), dbengine::OpenMode::readOnly, c), kOk);
    };
    for (int n = 0; n < kKept + 2; ++n)
        ASSERT_EQ(dbengine::createTable(table(n), doorTable()), kOk);
    for (int n = 0; n < kKept; ++n)
        use(n);
    use(0); // returned last now
    use(kKept);
    EXPECT_FALSE(openHere(table(1))) << "returned longest ago";
    for (const int n : {0, 2, kKept - 1, kKept})
        EXPECT_TRUE(openHere(table(n))) << n;
    use(2);
    use(kKept); // already idle: borrowed and returned, nothing closed
    EXPECT_TRUE(openHere(table(3)));
    use(kKept + 1);
    EXPECT_FALSE(openHere(table(3))) << "the next returned longest ago";
    for (const int n : {0, 2, 4, kKept, kKept + 1})
        EXPECT_TRUE(openHere(table(n))) << n;
    // Two connections to one table at once both go back to the pool.
    std::unique_ptr<dbengine::Cursor> first, second;
    ASSERT_EQ(db->openTable(table(5), dbengine::OpenMode::readOnly, first), kOk);
    ASSERT_EQ(db->openTable(table(5), dbengine::OpenMode::readOnly, second), kOk);
    first.reset();
    second.reset();
    EXPECT_FALSE(openHere(table(4))) << "the second made room as well";
    EXPECT_TRUE(openHere(table(5)));
    EXPECT_TRUE(openHere(table(6)));
    dbengine::shutdown();
    for (const int n : {0, 5, kKept + 1})
        EXPECT_FALSE(openHere(table(n))) << n << ", after shutdown";
}
