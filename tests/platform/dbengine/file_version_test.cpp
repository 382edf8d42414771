// A table file's version, for readers that keep rows: it stays while nothing changed the rows
// and moves with any change that did, this program's, another connection's, or another file
// put in the table's place; a file that cannot tell says so.
#include "engine_fixture.h"
#include "platform/dbengine/write_count.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sqlite3.h>

namespace orvessa::test {
namespace {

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
