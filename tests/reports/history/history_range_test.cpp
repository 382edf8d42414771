// The history reader over a range of days: days without tables passed over, archived days read
// from private copies (kept live tables read as they are, newer live rows merged in), the copies
// gone at every end of a walk, comments found by key, and a damaged archive stopping the walk.
// The archives are written by the archiver itself.
#include "reports/history/history_range.h"
#include "reports/history/report_period.h"
#include "tests/client/archive/archiver_fixture.h"
#include "tests/support/pg_shared.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;
using namespace orvessa::test;

namespace {

const timedate::Seconds kDay3 = secondsOf(1998, 1, 3);

// Another program that holds a table file write-locked (an open write transaction) when told,
// for a while or until it is let go. Made before any table is opened, so no handle of this
// program crosses into it.
class LockingProgram {
public:
    LockingProgram() {
        dbengine::shutdown();
        if (pipe(orders_) != 0 || pipe(answers_) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(orders_[1]);
            close(answers_[0]);
            Serve();
        }
        close(orders_[0]);
        close(answers_[1]);
    }
    ~LockingProgram() {
        if (pid_ <= 0)
            return;
        close(orders_[1]); // its end
        waitpid(pid_, nullptr, 0);
    }
    // Locks the file, and lets it go after holdMs (-1: when Release is called); true once held.
    bool Lock(const fs::path &file, int holdMs = -1) {
        const std::string order = std::to_string(holdMs) + " " + file.string() + "\n";
        char held = 0;
        return write(orders_[1], order.data(), order.size()) == static_cast<ssize_t>(order.size()) &&
               read(answers_[0], &held, 1) == 1 && held == 'y';
    }
    bool Release() {
        char done = 0;
        return write(orders_[1], "\n", 1) == 1 && read(answers_[0], &done, 1) == 1;
    }

private:
    [[noreturn]] void Serve() {
        std::string line;
        char c;
        while (read(orders_[0], &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            const auto space = line.find(' ');
            const int holdMs = std::atoi(line.substr(0, space).c_str());
            sqlite3 *db = nullptr;
            bool held = sqlite3_open(line.substr(space + 1).c_str(), &db) == SQLITE_OK &&
                        sqlite3_busy_timeout(db, 10000) == SQLITE_OK &&
                        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            line.clear();
            if (write(answers_[1], held ? "y" : "n", 1) != 1)
                break;
            if (holdMs >= 0)
                usleep(static_cast<useconds_t>(holdMs) * 1000);
            else
                while (read(orders_[0], &c, 1) == 1 && c != '\n') {
                }
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            if (holdMs < 0 && write(answers_[1], "r", 1) != 1)
                break;
        }
        _exit(0);
    }

    pid_t pid_ = -1;
    int orders_[2] = {-1, -1}, answers_[2] = {-1, -1};
};

class HistoryRange : public ArchiverSite {
public:
    // The copies' folders go into a temporary folder of the test's own.
    void SetUp() override {
        ArchiverSite::SetUp();
        fs::create_directories(tmp);
        const char *old = std::getenv("TMPDIR");
        oldTmp = old ? old : "";
        hadTmp = old != nullptr;
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp)
            setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ArchiverSite::TearDown();
    }

    std::unique_ptr<pxHistoryRange> Reader(timedate::Seconds first, timedate::Seconds last) {
        auto reader = std::make_unique<pxHistoryRange>(history.string().c_str(), archives.string().c_str(), first);
        reader->SetRange(first, last);
        return reader;
    }

    // "time/handle=state" of every row of the walk, in its order.
    static std::vector<std::string> Walk(pxHistoryRange &reader) {
        std::vector<std::string> rows;
        pxEvHistoryRecord row;
        for (bool more = reader.FindFirst(row); more; more = reader.FindNext(row))
            rows.push_back(std::string(row.Text("hisTimeStampTrig")) + "/" + row.Text("hisEHandle") + "=" +
                           row.Text("hisState"));
        EXPECT_FALSE(reader.IsDayOpen()) << "the walk's end leaves no day open";
        return rows;
    }

    fs::path tmp = site.root() / "tmp";
    std::string oldTmp;
    bool hadTmp = false;

    static std::string Key(timedate::Seconds at, const std::string &handle) { return std::to_string(at) + "/" + handle; }

    // A day's history of n "Logon" rows of one handle, every two seconds from its midnight, in
    // one run; the first `commented` rows marked as having a comment.
    void FillDay(timedate::Seconds day, int n, const char *handle, int commented = 0) const {
        pxEvHistory table(day, history.string().c_str());
        table.Create();
        ASSERT_TRUE(table.BeginChanges());
        for (int i = 0; i < n; ++i) {
            pxEvHistoryRecord row;
            row.SetText("hisTimeStampTrig", std::to_string(day + 2 * i));
            row.SetText("hisEHandle", handle);
            row.SetText("hisState", "Logon");
            if (commented > 0)
                row.SetText("hisComment", i < commented ? "Y" : "N");
            ASSERT_TRUE(table.Insert(row));
        }
        ASSERT_TRUE(table.EndChanges());
    }

    // Every file of the history folder whose name begins with "x" (the copies' old names).
    std::vector<std::string> StrayCopies() const {
        std::vector<std::string> stray;
        for (const std::string &name : folderNames(history))
            if (name[0] == 'x')
                stray.push_back(name);
        return stray;
    }
};

TEST_F(HistoryRange, DaysWithoutTablesArePassedOver) {
    addHistory(kDay2 + 60, "2", "apm failed");
    addHistory(kDay2 + 30, "1", "Logon");
    addHistory(kDay3 + 5, "3", "Logoff");
    const auto reader = Reader(kDay1, kDay3);
    EXPECT_EQ(Walk(*reader), (std::vector<std::string>{Key(kDay2 + 30, "1") + "=Logon", Key(kDay2 + 60, "2") + "=apm failed",
                                                       Key(kDay3 + 5, "3") + "=Logoff"}));
    EXPECT_TRUE(reader->Failure().empty());

    // A day between two others without a table, and a range of one day without any.
    addHistory(kDay1 + 1, "0", "restarted");
    fs::remove(history / "hi010298.db");
    EXPECT_EQ(Walk(*reader), (std::vector<std::string>{Key(kDay1 + 1, "0") + "=restarted", Key(kDay3 + 5, "3") + "=Logoff"}));
    const auto empty = Reader(kDay2, kDay2);
    EXPECT_TRUE(Walk(*empty).empty());
}

// "Keep History Files": the live table holds every row; nothing is extracted.
TEST_F(HistoryRange, DayArchivedWithTheLiveTablesKeptIsReadLive) {
    addHistory(kDay1 + 10, "1", "Logon", "first comment");
    ASSERT_TRUE(archiveHistory(true));
    ASSERT_TRUE(fs::exists(archives / "hi010198.zip"));
    addHistory(kDay1 + 20, "2", "Logoff");
    const auto reader = Reader(kDay1, kDay1);
    pxEvHistoryRecord row;
    ASSERT_TRUE(reader->FindFirst(row));
    EXPECT_FALSE(reader->ExtractedHistory());
    EXPECT_TRUE(reader->CopyFolder().empty());
    pxEvCommentRecord comment;
    EXPECT_TRUE(reader->FindComment(comment, {{0, std::to_string(kDay1 + 10)}, {1, "1"}}));
    EXPECT_STREQ(comment.Text("commCommentText"), "first comment");
    ASSERT_TRUE(reader->FindNext(row));
    EXPECT_STREQ(row.Text("hisState"), "Logoff");
    EXPECT_FALSE(reader->FindNext(row));
}

// Archived without keeping the files, then written again: the archived rows and the new ones,
// each key once, the live row winning; comments of both found.
TEST_F(HistoryRange, ArchivedDayWithNewerLiveRowsIsMerged) {
    addHistory(kDay1 + 10, "1", "Logon", "archived comment");
    addHistory(kDay1 + 20, "2", "apm failed");
    ASSERT_TRUE(archiveHistory(false));
    ASSERT_FALSE(fs::exists(history / "hi010198.db"));
    addHistory(kDay1 + 20, "2", "apm returned to normal", "live comment");
    addHistory(kDay1 + 30, "3", "Logoff");
    const auto reader = Reader(kDay1, kDay2);
    pxEvHistoryRecord row;
    std::vector<std::string> rows;
    std::map<std::string, std::string> comments;
    for (bool more = reader->FindFirst(row); more; more = reader->FindNext(row)) {
        EXPECT_TRUE(reader->ExtractedHistory());
        ASSERT_FALSE(reader->CopyFolder().empty());
        EXPECT_TRUE(fs::exists(reader->CopyFolder() / "hi010198.db"));
        EXPECT_EQ(fs::status(reader->CopyFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_TRUE(StrayCopies().empty());
        rows.push_back(std::string(row.Text("hisEHandle")) + "=" + row.Text("hisState"));
        pxEvCommentRecord comment;
        if (reader->FindComment(comment, {{0, row.Text("hisTimeStampTrig")}, {1, row.Text("hisEHandle")}}))
            comments[row.Text("hisEHandle")] = comment.Text("commCommentText");
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"1=Logon", "2=apm returned to normal", "3=Logoff"}));
    EXPECT_EQ(comments, (std::map<std::string, std::string>{{"1", "archived comment"}, {"2", "live comment"}}));
    EXPECT_TRUE(reader->Failure().empty());
    // The live tables are as they were: the merge went into the copy only.
    EXPECT_EQ(historyRows(history / "hi010198.db").size(), 2u);
}

// A day only in its archive, and the copies gone at every end: the last FindNext, CloseDay
// after an early stop, and the reader's end. Two readers of one day each have their own copy.
TEST_F(HistoryRange, CopiesArePrivateAndGoAtEveryEnd) {
    addHistory(kDay1 + 10, "1", "Logon");
    addHistory(kDay1 + 20, "2", "Logoff");
    ASSERT_TRUE(archiveHistory(false));
    auto first = Reader(kDay1, kDay1), second = Reader(kDay1, kDay1);
    pxEvHistoryRecord a, b;
    ASSERT_TRUE(first->FindFirst(a));
    ASSERT_TRUE(second->FindFirst(b));
    const fs::path one = first->CopyFolder(), two = second->CopyFolder();
    ASSERT_FALSE(one.empty());
    EXPECT_NE(one, two);
    EXPECT_TRUE(StrayCopies().empty());

    first->CloseDay(); // an early stop
    EXPECT_FALSE(fs::exists(one));
    EXPECT_FALSE(first->FindNext(a));
    ASSERT_TRUE(second->FindNext(b));
    EXPECT_STREQ(b.Text("hisEHandle"), "2");
    EXPECT_FALSE(second->FindNext(b)); // the last one
    EXPECT_FALSE(fs::exists(two));

    ASSERT_TRUE(second->FindFirst(b));
    const fs::path three = second->CopyFolder();
    ASSERT_TRUE(fs::exists(three));
    second.reset(); // the reader's end
    EXPECT_FALSE(fs::exists(three));
    EXPECT_TRUE(folderNames(tmp).empty());
}

// Copies a reader of an ended program left (a crash) go when a reader next makes one; those of a
// running program stay.
TEST_F(HistoryRange, CopiesOfAnEndedProgramAreRemoved) {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const fs::path ended = tmp / ("kindrel-history-" + std::to_string(child) + "-AbCdEf");
    const fs::path running = tmp / ("kindrel-history-" + std::to_string(getppid()) + "-GhIjKl");
    for (const fs::path &f : {ended, running}) {
        fs::create_directories(f);
        writeFile(f / "hi010198.db", "left");
    }
    addHistory(kDay1 + 10, "1", "Logon");
    ASSERT_TRUE(archiveHistory(false));
    const auto reader = Reader(kDay1, kDay1);
    pxEvHistoryRecord row;
    ASSERT_TRUE(reader->FindFirst(row));
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_EQ(reader->CopyFolder().filename().string().rfind("kindrel-history-" + std::to_string(getpid()) + "-", 0), 0u);
}

// The station writes today's history while a report reads it: another program inserts rows
// between those being read. The walk goes on to its end without a failure, in key order, each
// row once, every row that was there before it began among them.
TEST_F(HistoryRange, AnotherProgramWritesTheDayWhileItIsRead) {
    constexpr int kRows = 3000;
    ASSERT_NO_FATAL_FAILURE(FillDay(kDay1, kRows, "0"));
    dbengine::shutdown(); // the writer below opens handles of its own
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        close(ready[0]);
        pxEvHistory table(kDay1, history.string().c_str());
        for (int i = 0; i < kRows; ++i) {
            pxEvHistoryRecord row;
            row.SetText("hisTimeStampTrig", std::to_string(kDay1 + 2 * (kRows - 1 - i) + 1));
            row.SetText("hisEHandle", "1");
            row.SetText("hisState", "Logoff");
            if (!table.Insert(row))
                _exit(1);
            if (i == 10 && write(ready[1], "x", 1) != 1)
                _exit(2);
        }
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer started";
    close(ready[0]);
    const auto reader = Reader(kDay1, kDay1);
    std::vector<std::pair<long long, std::string>> keys;
    pxEvHistoryRecord row;
    for (bool more = reader->FindFirst(row); more; more = reader->FindNext(row))
        keys.emplace_back(std::atoll(row.Text("hisTimeStampTrig")), row.Text("hisEHandle"));
    int status = -1;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(reader->Failure().empty()) << reader->Failure();
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        return std::to_string(a.first) + "/" + a.second < std::to_string(b.first) + "/" + b.second;
    }));
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "each row once";
    int before = 0;
    for (const auto &[stamp, handle] : keys)
        before += handle == "0";
    EXPECT_EQ(before, kRows);
}

// Another program keeps a day's table busy past the engine's time-out: wherever the walk meets
// it (opening the first day, crossing into a later day, reading on in a day, looking up a
// comment), the walk stops with the day named and never answers as if the rows had ended; the
// rows it gave are the range's first ones, in order. Both walks, FindNext's and ReadRows'.
TEST_F(HistoryRange, ADayKeptBusyStopsTheWalkNamingTheDay) {
    constexpr int kRows = 2000; // more than any read-ahead holds: the walk goes back to the file
    for (const timedate::Seconds day : {kDay1, kDay2}) {
        ASSERT_NO_FATAL_FAILURE(FillDay(day, kRows, "1", 2));
        pxEvComment comments(day, history.string().c_str());
        comments.Create();
        for (int i = 0; i < 2; ++i) {
            pxEvCommentRecord c;
            c.SetText("commTimeStampTrig", std::to_string(day + 2 * i));
            c.SetText("commEHandle", "1");
            c.SetText("commCommentText", "noted");
            ASSERT_TRUE(comments.Insert(c));
        }
    }
    const fs::path hi1 = history / "hi010198.db", hi2 = history / "hi010298.db", co1 = history / "co010198.db";
    LockingProgram other;

    // Every row of the walk as "time", looking up the comment of each row that has one (the
    // first two); after the first row, `after` runs (it may lock a file).
    auto walk = [&](bool readRows, const std::function<void()> &after) {
        std::vector<std::string> rows;
        auto reader = Reader(kDay1, kDay2);
        pxEvHistoryRecord row;
        auto take = [&] {
            rows.push_back(row.Text("hisTimeStampTrig"));
            pxEvCommentRecord comment;
            if (std::string(row.Text("hisComment")) == "Y" &&
                !reader->FindComment(comment, {{0, row.Text("hisTimeStampTrig")}, {1, "1"}}))
                rows.back() += " without its comment";
            if (rows.size() == 1)
                after();
            return true;
        };
        if (readRows)
            reader->ReadRows(row, true, take);
        else
            for (bool more = reader->FindFirst(row); more; more = reader->FindNext(row))
                take();
        EXPECT_FALSE(reader->IsDayOpen());
        return std::make_pair(rows, reader->Failure());
    };
    std::vector<std::string> all;
    for (const timedate::Seconds day : {kDay1, kDay2})
        for (int i = 0; i < kRows; ++i)
            all.push_back(std::to_string(day + 2 * i));
    ASSERT_EQ(walk(false, [] {}).first, all);

    struct Case {
        const char *what;
        fs::path file;
        bool fromTheStart;
        const char *day;
        std::size_t rowsBefore; // npos: some, fewer than all
    } cases[] = {
        {"the first day's table, at the walk's start", hi1, true, "01/01/98", 0},
        {"a later day's table", hi2, true, "01/02/98", kRows},
        {"the day's table, read on", hi1, false, "01/01/98", std::string::npos},
        {"the day's comments", co1, false, "01/01/98", std::string::npos},
    };
    dbengine::setBusyTimeout(std::chrono::milliseconds(200));
    for (const Case &c : cases)
        for (const bool readRows : {false, true}) {
            const std::string what = std::string(c.what) + (readRows ? " (ReadRows)" : " (FindNext)");
            SCOPED_TRACE(what);
            dbengine::shutdown(); // no idle handle keeps the longer time-out
            if (c.fromTheStart) {
                ASSERT_TRUE(other.Lock(c.file)) << what;
            }
            const auto [rows, failure] = walk(readRows, [&] {
                if (!c.fromTheStart) {
                    ASSERT_TRUE(other.Lock(c.file)) << what;
                }
            });
            ASSERT_TRUE(other.Release()) << what;
            EXPECT_NE(failure.find(c.day), std::string::npos) << what << ": " << failure;
            if (c.rowsBefore != std::string::npos) {
                EXPECT_EQ(rows.size(), c.rowsBefore) << what;
            }
            EXPECT_LT(rows.size(), all.size()) << what;
            EXPECT_TRUE(std::equal(rows.begin(), rows.end(), all.begin(),
                                   [](const std::string &got, const std::string &want) { return got.rfind(want, 0) == 0; }))
                << what << ": the first rows of the range, in order";
        }
    dbengine::setBusyTimeout(std::chrono::seconds(10));

    // Held for less than the time-out, the file is waited for: every row, no failure.
    dbengine::shutdown();
    for (const bool readRows : {false, true}) {
        ASSERT_TRUE(other.Lock(hi1, 300));
        const auto [rows, failure] = walk(readRows, [] {});
        EXPECT_EQ(rows, all) << (readRows ? "ReadRows" : "FindNext");
        EXPECT_EQ(failure, "");
    }
}

TEST_F(HistoryRange, FindCommentAnswersOnlyForTheExactKey) {
    addHistory(kDay1 + 10, "1", "Logon", "a comment");
    addHistory(kDay1 + 10, "2", "Logon");
    addHistory(kDay1 + 11, "1", "Logon", "another");
    const auto reader = Reader(kDay1, kDay1);
    pxEvHistoryRecord row;
    ASSERT_TRUE(reader->FindFirst(row));
    pxEvCommentRecord comment;
    const std::string t = std::to_string(kDay1 + 10);
    EXPECT_FALSE(reader->FindComment(comment, {{0, t}, {1, "2"}})) << "an event without a comment";
    EXPECT_FALSE(reader->FindComment(comment, {{0, t}, {1, "0"}}));
    EXPECT_FALSE(reader->FindComment(comment, {{0, std::to_string(kDay1 + 12)}, {1, "1"}})) << "past the last row";
    EXPECT_FALSE(reader->FindComment(comment, {})) << "no pairs";
    ASSERT_TRUE(reader->FindComment(comment, {{0, t}, {1, "1"}}));
    EXPECT_STREQ(comment.Text("commCommentText"), "a comment");
    ASSERT_TRUE(reader->FindComment(comment, {{0, std::to_string(kDay1 + 11)}, {1, "1"}}));
    EXPECT_STREQ(comment.Text("commCommentText"), "another");
    // A day without a comment table.
    addHistory(kDay2 + 1, "9", "Logoff");
    const auto plain = Reader(kDay2, kDay2);
    ASSERT_TRUE(plain->FindFirst(row));
    EXPECT_FALSE(plain->FindComment(comment, {{0, std::to_string(kDay2 + 1)}, {1, "9"}}));
}

// A damaged or unreadable archive stops the walk with the day named; no copy is left.
TEST_F(HistoryRange, DamagedArchiveStopsTheWalkNamingTheDay) {
    addHistory(kDay1 + 10, "1", "Logon");
    addHistory(kDay2 + 10, "2", "Logon");
    ASSERT_TRUE(archiveHistory(false));
    addHistory(kDay3 + 10, "3", "Logoff");
    const std::string zip = (archives / "hi010298.zip").string();
    const std::string whole = readFile(zip);
    ASSERT_FALSE(whole.empty());
    std::string flipped = whole;
    for (std::size_t i = 60; i < 160 && i < flipped.size(); ++i)
        flipped[i] = static_cast<char>(~flipped[i]);
    struct Case {
        const char *what;
        std::string bytes;
        fs::perms mode;
    } cases[] = {
        {"garbage", "this is no zip archive", fs::perms::owner_read | fs::perms::owner_write},
        {"a member damaged", flipped, fs::perms::owner_read | fs::perms::owner_write},
        {"cut short", whole.substr(0, whole.size() / 2), fs::perms::owner_read | fs::perms::owner_write},
        {"unreadable", whole, fs::perms::none},
    };
    for (const Case &c : cases) {
        fs::permissions(zip, fs::perms::owner_read | fs::perms::owner_write);
        writeFile(zip, c.bytes);
        fs::permissions(zip, c.mode);
        if (c.mode == fs::perms::none && ::access(zip.c_str(), R_OK) == 0)
            continue; // root reads it anyway
        const auto reader = Reader(kDay1, kDay3);
        pxEvHistoryRecord row;
        ASSERT_TRUE(reader->FindFirst(row)) << c.what;
        EXPECT_STREQ(row.Text("hisEHandle"), "1");
        EXPECT_FALSE(reader->FindNext(row)) << c.what;
        EXPECT_NE(reader->Failure().find("01/02/98"), std::string::npos) << c.what << ": " << reader->Failure();
        EXPECT_FALSE(reader->IsDayOpen()) << c.what;
        EXPECT_FALSE(reader->FindNext(row)) << c.what << ": the walk does not go on to the third day";
        EXPECT_TRUE(StrayCopies().empty()) << c.what;
        EXPECT_TRUE(folderNames(tmp).empty()) << c.what;
    }
    fs::permissions(zip, fs::perms::owner_read | fs::perms::owner_write);
}

// A day's table that is there but damaged stops the walk with the day and its file named, never
// read as a day without rows: at the walk's start or on crossing into it, its history or its
// comments, both walks. A day without tables is still passed over.
TEST_F(HistoryRange, ADamagedDayStopsTheWalkNamingTheDay) {
    struct Damage {
        const char *what;
        std::function<void(const fs::path &)> hurt;
        bool damaged; // the engine finds it damaged (else: no table file at all)
    } damages[] = {
        {"its header overwritten",
         [](const fs::path &f) {
             std::string bytes = readFile(f);
             for (std::size_t i = 100; i < 164; ++i)
                 bytes[i] = static_cast<char>(~bytes[i]);
             writeFile(f, bytes);
         },
         true},
        {"cut short", [](const fs::path &f) { fs::resize_file(f, fs::file_size(f) / 3); }, true},
        {"no table file", [](const fs::path &f) { writeFile(f, std::string(8192, 'x')); }, false},
    };
    struct Where {
        const char *what;
        timedate::Seconds day;
        const char *prefix, *date;
        std::size_t rowsBefore;
    } places[] = {
        {"the first day's history", kDay1, "hi", "01/01/98", 0},
        {"a later day's history", kDay3, "hi", "01/03/98", 300},
        {"a day's comments", kDay3, "co", "01/03/98", 300},
    };
    for (const Damage &d : damages)
        for (const Where &w : places)
            for (const bool readRows : {false, true}) {
                const std::string what =
                    std::string(d.what) + ", " + w.what + (readRows ? " (ReadRows)" : " (FindNext)");
                SCOPED_TRACE(what);
                dbengine::shutdown();
                for (const std::string &name : folderNames(history))
                    fs::remove(history / name);
                ASSERT_NO_FATAL_FAILURE(FillDay(kDay1, 300, "1"));
                ASSERT_NO_FATAL_FAILURE(FillDay(kDay3, 300, "1", 1));
                addHistory(kDay3 + 1, "2", "Logon", "noted");
                dbengine::shutdown();
                const fs::path file = history / (DailyTableName(w.prefix, pxDayOf(w.day)) + ".db");
                d.hurt(file);
                auto reader = Reader(kDay1, kDay3); // the day between has no tables
                std::size_t rows = 0;
                pxEvHistoryRecord row;
                if (readRows)
                    reader->ReadRows(row, true, [&] { return ++rows, true; });
                else
                    for (bool more = reader->FindFirst(row); more; more = reader->FindNext(row))
                        ++rows;
                EXPECT_EQ(rows, w.rowsBefore);
                EXPECT_NE(reader->Failure().find(w.date), std::string::npos) << reader->Failure();
                EXPECT_NE(reader->Failure().find(file.string()), std::string::npos) << reader->Failure();
                if (d.damaged) {
                    EXPECT_NE(reader->Failure().find("damaged"), std::string::npos) << reader->Failure();
                }
                EXPECT_FALSE(reader->IsDayOpen());
            }
}

// On the SQL server: a day without a table is passed over, but a query the server refuses on a
// day's table that is there stops the walk with the day named, at the start or on crossing into
// it, both walks.
class HistoryRangeOnTheSqlServer : public HistoryRange {
public:
    void SetUp() override {
        if (!sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
        HistoryRange::SetUp();
        manager.reset();
        emptySqlDatabase();
        writeIni(sqlIniSection());
        UsingSql = true;
        manager = std::make_unique<pxManager>("Commander");
    }
    void TearDown() override {
        manager.reset();
        pxSqlConnections() = pxConnections{};
        UsingSql = false;
        HistoryRange::TearDown();
    }
    static void Execute(const std::string &statement) {
        auto &pg = sharedCluster();
        auto admin = sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "test"});
        ASSERT_TRUE(admin);
        ASSERT_GE(admin->execute(statement), 0) << statement;
    }
};

TEST_F(HistoryRangeOnTheSqlServer, ARefusedQueryStopsTheWalkAndAMissingDayIsPassedOver) {
    ASSERT_NO_FATAL_FAILURE(FillDay(kDay2, 3, "1"));
    ASSERT_NO_FATAL_FAILURE(FillDay(kDay3, 3, "1"));
    ASSERT_TRUE(pxEvHistory(kDay2).UsesSql());
    const auto before = Reader(kDay1, kDay3);
    EXPECT_EQ(Walk(*before).size(), 6u) << "the first day has no table";
    EXPECT_EQ(before->Failure(), "");

    struct Case {
        const char *what, *table, *date;
        std::size_t rowsBefore;
    } cases[] = {
        {"a later day", "hi010398", "01/03/98", 3},
        {"the first day with a table", "hi010298", "01/02/98", 0},
    };
    for (const Case &c : cases)
        for (const bool readRows : {false, true}) {
            const std::string what = std::string(c.what) + (readRows ? " (ReadRows)" : " (FindNext)");
            SCOPED_TRACE(what);
            Execute("ALTER TABLE \"" + std::string(c.table) + "\" RENAME COLUMN \"hisState\" TO \"hisStateGone\"");
            auto reader = Reader(kDay1, kDay3);
            std::size_t rows = 0;
            pxEvHistoryRecord row;
            if (readRows)
                reader->ReadRows(row, true, [&] { return ++rows, true; });
            else
                for (bool more = reader->FindFirst(row); more; more = reader->FindNext(row))
                    ++rows;
            EXPECT_EQ(rows, c.rowsBefore);
            EXPECT_NE(reader->Failure().find(c.date), std::string::npos) << reader->Failure();
            Execute("ALTER TABLE \"" + std::string(c.table) + "\" RENAME COLUMN \"hisStateGone\" TO \"hisState\"");
        }
}

} // namespace

// A history time names its minute: every second of a minute gives that minute's text, the next
// second the next minute's, across days and years, whichever order they are asked in.
TEST(HistoryTimeTextTest, EverySecondOfAMinuteNamesThatMinute) {
    auto direct = [](timedate::Seconds seconds) {
        timedate t;
        t.SetSeconds(seconds);
        char text[17];
        return std::string(t.Format(text, sizeof text, "%H:%M %m/%d/%y "));
    };
    timedate firstOfJanuary(0, 0, 0, 1, 2025);
    const timedate::Seconds newYear = firstOfJanuary.StartOfDay(); // 00:00 on 1/1/25
    const timedate::Seconds cases[] = {newYear - 61, newYear - 60, newYear - 1, newYear, newYear + 59, newYear + 60,
                                       newYear + 30, newYear - 1, newYear + 86399, newYear + 86400};
    for (const timedate::Seconds at : cases)
        EXPECT_EQ(orvessa::reports::HistoryTimeText(std::to_string(at).c_str()), direct(at)) << at;
    EXPECT_EQ(orvessa::reports::HistoryTimeText(std::to_string(newYear - 1).c_str()), "23:59 12/31/24 ");
    EXPECT_EQ(orvessa::reports::HistoryTimeText(std::to_string(newYear).c_str()), "00:00 01/01/25 ");
}

// A build's time texts: each text stays as it was through the next call, whether that call
// meets a kept minute or makes room for a new one (a line holds its trigger's and its
// acknowledgement's texts together).
TEST(HistoryTimeTextTest, ABuildsTimeTextStaysThroughTheNextCall) {
    timedate firstOfJanuary(0, 0, 0, 1, 2025);
    const timedate::Seconds newYear = firstOfJanuary.StartOfDay();
    const timedate::Seconds walk[] = {newYear,       newYear + 60,  newYear + 61, newYear + 5,    newYear + 120,
                                      newYear + 180, newYear + 125, newYear + 30, newYear + 3600, newYear - 1};
    orvessa::reports::HistoryTimes times;
    std::string_view before = times.Text(std::to_string(walk[0]).c_str());
    std::string beforeText = orvessa::reports::HistoryTimeText(std::to_string(walk[0]).c_str());
    for (std::size_t i = 1; i < std::size(walk); ++i) {
        const std::string_view now = times.Text(std::to_string(walk[i]).c_str());
        EXPECT_EQ(before, beforeText) << "the text of " << walk[i - 1] << " after asking for " << walk[i];
        beforeText = orvessa::reports::HistoryTimeText(std::to_string(walk[i]).c_str());
        EXPECT_EQ(now, beforeText) << walk[i];
        before = now;
    }
}
