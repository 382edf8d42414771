// The holiday rows as the holiday list changes them, and the APM rows the reload step marks,
// on table files and on the SQL server: flags change in place, a row another station deleted is
// never made again from its name, the old panel models are left alone, and any number of APMs
// is marked and queued.
#include "card/schedules/holiday_rows.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "tests/card/schedules/holiday_rows_helpers.h"
#include "tests/dbshell/shell/shell_fixture.h"

#include <sqlite3.h>

#include <optional>

using namespace orvessa;
using shelltest::Engine;
using namespace orvessa::test::holidays;

namespace {

class HolidayRowsTest : public shelltest::ShellTablesTest {
protected:
    void SetUp() override {
        ShellTablesTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(pxHoliday().Create());
        ASSERT_TRUE(pxAPM().Create());
        sender = std::make_unique<ConfigDispatch>();
        queue = std::make_unique<TDispatchQueue>(*sender);
    }
    void TearDown() override {
        queue.reset();
        sender.reset();
        ShellTablesTest::TearDown();
    }

    // Every command the queue sends until it runs empty, as "verb path".
    std::vector<std::string> drain() {
        queue->Commit();
        std::vector<std::string> sent;
        for (int tick = 0; tick < 100 && queue->Send(1, false); ++tick) {
            const auto now = receivedVerbs();
            sent.insert(sent.end(), now.begin(), now.end());
        }
        const auto last = receivedVerbs();
        sent.insert(sent.end(), last.begin(), last.end());
        return sent;
    }

    std::unique_ptr<ConfigDispatch> sender;
    std::unique_ptr<TDispatchQueue> queue;
};

} // namespace

TEST_P(HolidayRowsTest, ListChangesRewriteTheFlagsInPlace) {
    struct Case {
        const char *what;
        const char *list1, *list2;
        std::function<HolidayWrite(pxHoliday &)> change;
        const char *after;
    };
    const Case cases[] = {
        {"mirror 1 into 2", "Y", "N", [](pxHoliday &t) { return MirrorHoliday(t, "H", 1); }, "Y/Y"},
        {"mirror 2 into 1", "", "Y", [](pxHoliday &t) { return MirrorHoliday(t, "H", 2); }, "Y/Y"},
        {"move 1 to 2", "Y", "N", [](pxHoliday &t) { return MoveHoliday(t, "H", 1); }, "/Y"},
        {"move 2 to 1", "N", "Y", [](pxHoliday &t) { return MoveHoliday(t, "H", 2); }, "Y/"},
        {"delete a mirrored one from list 1", "Y", "Y", [](pxHoliday &t) { return RemoveHolidayFromList(t, "H", 1); },
         "N/Y"},
        {"delete a mirrored one from list 2", "Y", "Y", [](pxHoliday &t) { return RemoveHolidayFromList(t, "H", 2); },
         "Y/N"},
        {"delete from its only list", "Y", "N", [](pxHoliday &t) { return RemoveHolidayFromList(t, "H", 1); },
         "gone"},
        {"delete where the other flag is not \"Y\"", "", "Y", [](pxHoliday &t) { return RemoveHolidayFromList(t, "H", 2); },
         "gone"},
    };
    for (const Case &c : cases) {
        pxHolidayRecord old;
        old.SetText("Name", "H");
        pxHoliday().Delete(old);
        addHoliday("H", c.list1, c.list2);
        addHoliday("Other", "Y", "N");
        pxHoliday table;
        EXPECT_EQ(c.change(table), HolidayWrite::done) << c.what;
        EXPECT_EQ(flags("H"), c.after) << c.what;
        EXPECT_EQ(flags("Other"), "Y/N") << c.what;
        pxHolidayRecord other;
        other.SetText("Name", "Other");
        pxHoliday().Delete(other);
    }
}

// Mend: another station deleted the holiday after the lists were filled; nothing is written,
// least of all a row made from the name alone.
TEST_P(HolidayRowsTest, ARowAnotherStationDeletedIsNeverMadeAgain) {
    pxHoliday table;
    EXPECT_EQ(MoveHoliday(table, "Gone", 1), HolidayWrite::missing);
    EXPECT_EQ(MirrorHoliday(table, "Gone", 2), HolidayWrite::missing);
    EXPECT_EQ(RemoveHolidayFromList(table, "Gone", 1), HolidayWrite::missing);
    EXPECT_EQ(pxHoliday().RecordCount(), 0);
}

TEST_P(HolidayRowsTest, TheReloadMarksAndQueuesThePanelsThatKeepHolidays) {
    for (const char *type : {"4410", "4420", "4420e", "4420p", "4420k"})
        addApm(std::string("A") + type, type);
    addApm("Busy", "4420e", "Y");
    pxAPM apms;
    ASSERT_TRUE(AnyApmToReload(apms));
    const HolidayReload reload = MarkApmsForHolidays(apms, queue.get());
    EXPECT_EQ(reload.marked, (std::vector<std::string>{"Net@A4420e", "Net@A4420k", "Net@A4420p"}));
    EXPECT_TRUE(reload.failed.empty());
    EXPECT_TRUE(reload.queued);
    for (const char *name : {"A4420e", "A4420p", "A4420k", "Busy"})
        EXPECT_EQ(apmModified(name), "Y") << name;
    for (const char *name : {"A4410", "A4420"})
        EXPECT_EQ(apmModified(name), "N") << name << " is left alone";
    EXPECT_EQ(drain(), (std::vector<std::string>{"modified Net@A4420e", "modified Net@A4420k", "modified Net@A4420p"}))
        << "nothing for Busy, already marked, nor for the old models";
}

TEST_P(HolidayRowsTest, DownloadsAtTheNextConnectionWithNoNetworkInUseOnlyMark) {
    writeIni("[Database Prefs]\nWhen=Next\n");
    addNetwork("Net", "N");
    for (const char *type : {"4420e", "4420p", "4420k"})
        addApm(std::string("A") + type, type);
    pxAPM apms;
    const HolidayReload reload = MarkApmsForHolidays(apms, queue.get());
    EXPECT_EQ(reload.marked.size(), 3u);
    EXPECT_FALSE(reload.queued);
    for (const char *name : {"A4420e", "A4420p", "A4420k"})
        EXPECT_EQ(apmModified(name), "Y") << name;
    EXPECT_EQ(queue->PathCount(), 0u);
    EXPECT_TRUE(drain().empty());
}

// Mend: the work list has no room limit; 25 panels are all marked and all queued.
TEST_P(HolidayRowsTest, AnyNumberOfPanelsIsMarkedAndQueued) {
    for (int i = 1; i <= 25; ++i)
        addApm("P" + std::string(i < 10 ? "0" : "") + std::to_string(i), "4420e");
    pxAPM apms;
    const HolidayReload reload = MarkApmsForHolidays(apms, queue.get());
    EXPECT_EQ(reload.marked.size(), 25u);
    queue->Commit();
    EXPECT_EQ(queue->PathCount(), 25u);
    EXPECT_FALSE(AnyApmToReload(apms));
}

INSTANTIATE_TEST_SUITE_P(Engines, HolidayRowsTest, ::testing::Values(Engine::tables, Engine::sql),
                         shelltest::engineName);

namespace {

// Another program in the middle of a write on the table file: it reads, but no write gets in.
class TableWriter {
public:
    explicit TableWriter(const std::string &path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~TableWriter() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3 *db_ = nullptr;
};

// A table file keeps the busy timeout it was first opened with: a short one from the start.
class HolidayRowsOnFilesTest : public HolidayRowsTest {
protected:
    void SetUp() override {
        dbengine::setBusyTimeout(std::chrono::milliseconds(100));
        HolidayRowsTest::SetUp();
    }
    void TearDown() override {
        HolidayRowsTest::TearDown();
        dbengine::setBusyTimeout(std::chrono::seconds(10));
    }
};

} // namespace

// Mend: a flag that cannot be written leaves the row as it was: the row is neither lost nor
// made twice, and the failure is told as a failure.
TEST_P(HolidayRowsOnFilesTest, AFailedWriteLeavesTheRowAsItWas) {
    addHoliday("H", "Y", "Y");
    addApm("A", "4420e");
    pxHoliday table;
    pxAPM apms;
    HolidayReload reload;
    {
        TableWriter holidays(pxHoliday().FullPath());
        TableWriter panels(pxAPM().FullPath());
        EXPECT_EQ(MoveHoliday(table, "H", 1), HolidayWrite::failed);
        EXPECT_EQ(RemoveHolidayFromList(table, "H", 1), HolidayWrite::failed);
        reload = MarkApmsForHolidays(apms, queue.get());
    }
    EXPECT_EQ(flags("H"), "Y/Y");
    EXPECT_TRUE(reload.marked.empty());
    EXPECT_EQ(reload.failed, std::vector<std::string>{"Net@A"});
    EXPECT_NE(reload.error, 0);
    EXPECT_EQ(apmModified("A"), "N");
    queue->Commit();
    EXPECT_EQ(queue->PathCount(), 0u) << "nothing queued for a panel not marked";
}

INSTANTIATE_TEST_SUITE_P(TableFiles, HolidayRowsOnFilesTest, ::testing::Values(Engine::tables),
                         shelltest::engineName);
