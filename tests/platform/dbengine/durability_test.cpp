// What a committed change survives: a writer killed at any moment loses no commit it reported,
// leaves every table whole and openable, and a table at rest is one file again.
#include "tests/platform/dbengine/engine_fixture.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvessa::test {
namespace {

using dbengine::kOk;

// The "Total" row counts the "R" rows; each step adds rows and moves the count in one
// transaction, so a table where they differ has half a commit.
class Writer {
public:
    Writer(const std::string &path, int report) : path_(path), report_(report) {}

    [[noreturn]] void run() {
        std::unique_ptr<dbengine::Database> db;
        std::unique_ptr<dbengine::Cursor> c;
        if (dbengine::Database::open(dbengine::OpenMode::readWrite, db) != kOk ||
            db->openTable(path_, dbengine::OpenMode::readWrite, c) != kOk)
            ::_exit(2);
        std::vector<std::uint8_t> rec(c->properties().recordSize);
        for (long total = count(*c, rec);;) {
            const int rows = total % 3 == 0 ? 3 : 1;
            if (c->beginTransaction() != kOk)
                ::_exit(3);
            for (int i = 0; i < rows; ++i) {
                c->initRecord(rec.data());
                const std::string name = "R" + std::to_string(total + i);
                c->putText(rec.data(), 1, name);
                c->putText(rec.data(), 2, "Z");
                if (c->insert(rec.data()) != kOk)
                    ::_exit(4);
            }
            total += rows;
            c->initRecord(rec.data());
            c->putText(rec.data(), 1, "Total");
            c->putText(rec.data(), 2, "Z");
            if (c->seekKey(0, rec.data(), rec.data()) != kOk)
                ::_exit(5);
            c->putNumber(rec.data(), 3, static_cast<double>(total));
            if (c->modifyCurrent(rec.data()) != kOk || c->commit() != kOk)
                ::_exit(6);
            // Reported only once committed: what a panel is told is stored.
            if (::write(report_, &total, sizeof total) != static_cast<ssize_t>(sizeof total))
                ::_exit(7);
        }
    }

    static long count(dbengine::Cursor &c, std::vector<std::uint8_t> &rec) {
        c.initRecord(rec.data());
        c.putText(rec.data(), 1, "Total");
        c.putText(rec.data(), 2, "Z");
        double total = -1;
        if (c.seekKey(0, rec.data(), rec.data()) == kOk)
            c.getNumber(rec.data(), 3, total);
        return static_cast<long>(total);
    }

private:
    std::string path_;
    int report_;
};

TEST_F(EngineTest, AWriterKilledAtAnyMomentLosesNoReportedCommitAndLeavesTheTableWhole) {
    insert(*open(), "Total", "Z", 0);
    std::mt19937 random(20261224);
    long reported = 0;
    for (int round = 0; round < 20; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        dbengine::shutdown(); // no connection crosses the fork
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            Writer(path, pipeFds[1]).run();
        }
        ::close(pipeFds[1]);
        // Half the rounds another program's idle handle stays open on the table meanwhile.
        if (round % 2 == 1)
            walk(*open(dbengine::OpenMode::readOnly));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 80)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself, status " << status;
        for (long n = 0; ::read(pipeFds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);)
            reported = n;
        ::close(pipeFds[0]);

        ASSERT_EQ(dbengine::verifyTable(path), kOk) << "round " << round << ": " << dbengine::lastError().message;
        auto c = open();
        ASSERT_TRUE(c) << "round " << round << ": " << dbengine::lastError().message;
        std::vector<std::uint8_t> rec(c->properties().recordSize);
        const long total = Writer::count(*c, rec);
        long rows = 0;
        c->setToBegin();
        while (c->next(rec.data()) == kOk)
            ++rows;
        EXPECT_GE(total, reported) << "round " << round << ": a reported commit was lost";
        EXPECT_EQ(rows, total + 1) << "round " << round << ": half a transaction is in the table";
    }
    EXPECT_GT(reported, 20) << "the writer hardly ran: the test proves little";

    // At rest: the one file, in a rollback journal, whole.
    dbengine::shutdown();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "ok");
    sqlite3_finalize(stmt);
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "delete");
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

TEST_F(EngineTest, ATableIsOneFileAgainOnceItsLastProgramClosesIt) {
    const auto files = [this] { return std::distance(std::filesystem::directory_iterator(dir.path()), {}); };
    insert(*open(), "Gate", "A");
    EXPECT_EQ(files(), 3) << "written and open: the table, its -wal and -shm";
    // A reader that closes while the writer's handle is open leaves them for the writer.
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "SELECT count(*) FROM rows", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    EXPECT_EQ(dbengine::syncTable(path), kOk) << dbengine::lastError().message;
    auto c = open(dbengine::OpenMode::readOnly);
    EXPECT_EQ(walk(*c), "Gate/A ");
    c.reset();
    dbengine::shutdown();
    EXPECT_EQ(files(), 1);
    // A program that only reads never changes the file.
    const auto before = std::filesystem::last_write_time(path);
    EXPECT_EQ(walk(*open(dbengine::OpenMode::readOnly)), "Gate/A ");
    EXPECT_EQ(dbengine::syncTable(path), kOk) << "a table at rest has nothing to sync";
    dbengine::shutdown();
    EXPECT_EQ(files(), 1);
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

} // namespace
} // namespace orvessa::test
