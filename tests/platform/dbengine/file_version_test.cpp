// A table file's version, for readers that keep rows: it stays while nothing changed the rows
// and moves with any change that did, this program's, another connection's, or another file
// put in the table's place; a file that cannot tell says so.
#include "engine_fixture.h"
#include "platform/dbengine/write_count.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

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

// Whether another program would find a lock on these bytes of the file (asked from a child).
bool lockedForOthers(const std::string &file, off_t start, off_t length) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(EngineTest, LookingAtAFileLeavesTheLocksOfItsOpenConnectionsInPlace) {
    // SQLite's locks of a connection this program keeps open: the shared lock on the file in
    // write-ahead logging and the -shm's "in use" byte. Lose them, and another program's last
    // close would take the file for unused and remove the -wal under this program's feet.
    const struct {
        std::string file;
        off_t start, length;
    } locks[] = {{path, 0x40000002, 510}, {path + "-shm", 128, 1}};
    insert(*open(), "Door", "A", 1);
    for (const auto &lock : locks)
        ASSERT_TRUE(lockedForOthers(lock.file, lock.start, lock.length)) << lock.file << ", before";
    for (int look = 0; look < 2; ++look) {
        FileVersion version;
        ASSERT_TRUE(dbengine::fileVersion(path, version));
        for (const auto &lock : locks)
            EXPECT_TRUE(lockedForOthers(lock.file, lock.start, lock.length)) << lock.file << ", after look " << look;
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
