// The history reader over a range of days: days without tables passed over, archived days read
// from private copies (kept live tables read as they are, newer live rows merged in), the copies
// gone at every end of a walk, comments found by key, and a damaged archive stopping the walk.
// The archives are written by the archiver itself.
#include "reports/history/history_range.h"
#include "reports/history/report_period.h"
#include "tests/client/archiver_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;
using namespace orvessa::test;

namespace {

const timedate::Seconds kDay3 = secondsOf(1998, 1, 3);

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
    {
        pxEvHistory table(kDay1, history.string().c_str());
        table.Create();
        ASSERT_TRUE(table.BeginChanges());
        for (int i = 0; i < kRows; ++i) {
            pxEvHistoryRecord row;
            row.SetText("hisTimeStampTrig", std::to_string(kDay1 + 2 * i));
            row.SetText("hisEHandle", "0");
            row.SetText("hisState", "Logon");
            ASSERT_TRUE(table.Insert(row));
        }
        ASSERT_TRUE(table.EndChanges());
    }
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
