// A table file's version, for readers that keep rows: it stays while nothing changed the rows
// and moves with any change that did, this program's, another connection's, or another file
// put in the table's place; a file that cannot tell says so.
#include "engine_fixture.h"
#include "platform/dbengine/page_recovery.h"
#include "tests/support/file_locks.h"
#include "platform/dbengine/write_count.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sqlite3.h>

namespace orvessa::test {
namespace {

namespace fs = std::filesystem;
using dbengine::FileVersion;

// Statements on a connection of its own, as another program's.
void foreign(const std::string &path, const char *sql) {
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

TEST_F(EngineTest, AFileVersionMovesWithEveryChangeOfTheRowsAndOnlyThen) {
    struct Case {
        const char *name;
        std::function<void()> act;
        bool moves;
    };
    const Case cases[] = {
        {"nothing done", [] {}, false},
        {"a walk of this program", [this] { walk(*open()); }, false},
        {"an insert of this program", [this] { insert(*open(), "Gate", "B"); }, true},
        {"another connection's update", [this] { foreign(path, "UPDATE rows SET c3 = 7"); }, true},
        {"another connection's change undone", [this] { foreign(path, "BEGIN; UPDATE rows SET c3 = 9; ROLLBACK;"); },
         false},
        {"an update as the log starts over",
         [this] { foreign(path, "PRAGMA wal_checkpoint(RESTART); UPDATE rows SET c3 = 10"); }, true},
        {"an update of the same size right after another", [this] { foreign(path, "UPDATE rows SET c3 = 11"); },
         true},
        {"another file in its place",
         [this] {
             const std::string other = (dir / "other.db").string();
             ASSERT_EQ(dbengine::createTable(other, doorTable()), dbengine::kOk);
             ASSERT_TRUE(dbengine::renameOverFile(other, path));
         },
         true},
    };
    insert(*open(), "Door", "A", 1);
    // Written and held open by this program (write-ahead logging), and at rest (a rollback journal).
    int held = 0;
    for (const bool atRest : {false, true}) {
        for (const Case &c : cases) {
            const std::string name = std::string(c.name) + (atRest ? ", at rest" : ", while open");
            if (atRest)
                dbengine::shutdown();
            else
                insert(*open(), "Held", std::to_string(++held));
            FileVersion before, after;
            ASSERT_TRUE(dbengine::fileVersion(path, before)) << name;
            c.act();
            ASSERT_TRUE(dbengine::fileVersion(path, after)) << name;
            EXPECT_EQ(before != after, c.moves) << name;
        }
    }
}

TEST_F(EngineTest, LookingAtAFileLeavesTheLocksOfItsOpenConnectionsInPlace) {
    insert(*open(), "Door", "A", 1);
    ASSERT_EQ(missingConnectionLocks(path), "") << "before";
    for (int look = 0; look < 2; ++look) {
        FileVersion version;
        ASSERT_TRUE(dbengine::fileVersion(path, version));
        EXPECT_EQ(missingConnectionLocks(path), "") << "after look " << look;
    }
}

TEST_F(EngineTest, VerifyAndRebuildLeaveTheLocksOfThisProgramsOpenConnectionsInPlace) {
    // The table utility looks at a table's properties, then verifies it: the pool keeps the
    // connection of the look while verify reads the header. A rebuild refused as busy leaves
    // the cursor that kept it busy.
    const fs::path aside = dir / "aside";
    fs::create_directories(aside);
    struct Case {
        const char *name;
        bool cursorOpen;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the engine's read of a file's first bytes (the archive kit's look for a table)", false,
         [&] {
             char start[16];
             long long size = 0;
             ASSERT_TRUE(dbengine::readFileStart(path, start, sizeof start, size));
             EXPECT_EQ(std::string(start, 15), "SQLite format 3");
             EXPECT_EQ(size, static_cast<long long>(fs::file_size(path)));
         }},
        {"the header read of verify and rebuild", false,
         [&] { EXPECT_TRUE(dbengine::detail::readFileHeader(path).tableFile); }},
        {"verify after a look at the properties", false,
         [&] {
             dbengine::TableProperties properties;
             ASSERT_EQ(dbengine::tableProperties(path, properties), dbengine::kOk);
             dbengine::VerifyReport report;
             ASSERT_EQ(dbengine::verifyTableStatus(path, nullptr, report), dbengine::kOk);
             EXPECT_EQ(report.status, dbengine::VerifyStatus::clean);
         }},
        {"verify while a cursor has the table open", true,
         [&] {
             dbengine::VerifyReport report;
             ASSERT_EQ(dbengine::verifyTableStatus(path, nullptr, report), dbengine::kOk);
         }},
        {"a rebuild refused while a cursor has the table open", true,
         [&] {
             dbengine::setBusyTimeout(std::chrono::milliseconds(100));
             dbengine::RebuildRequest request;
             request.asideFolder = aside.string();
             dbengine::RebuildOutcome outcome;
             EXPECT_NE(dbengine::rebuildTable(path, request, outcome), dbengine::kOk);
             dbengine::setBusyTimeout(std::chrono::seconds(10)); // the default
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        std::unique_ptr<dbengine::Cursor> cursor = open();
        insert(*cursor, "Door", std::to_string(++n)); // in write-ahead logging now
        if (!c.cursorOpen)
            cursor.reset(); // back in the pool, still open
        ASSERT_EQ(missingConnectionLocks(path), "") << c.name << ", before";
        c.act();
        EXPECT_EQ(missingConnectionLocks(path), "") << c.name;
        cursor.reset();
        dbengine::shutdown();
    }
}

TEST_F(EngineTest, AFileThatCannotTellItsVersionSaysSo) {
    FileVersion version;
    EXPECT_FALSE(dbengine::fileVersion((dir / "none.db").string(), version)) << "no file";
    const std::string text = (dir / "text.db").string();
    std::ofstream(text) << "not a table file at all, only some text in it";
    EXPECT_FALSE(dbengine::fileVersion(text, version)) << "no SQLite file";
    // Write-ahead logging does not count its commits in the file.
    foreign(path, "PRAGMA journal_mode = WAL");
    EXPECT_FALSE(dbengine::fileVersion(path, version)) << "a file in write-ahead logging";
}

} // namespace
} // namespace orvessa::test
