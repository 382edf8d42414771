// The queue's rows in table "schduler", on table files and on the SQL server: the row a command
// makes, fields too long for their columns, the purge of a connect from one read and in one
// run of deletes, a retry counted in one step, and rows another program removed meanwhile.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/commands/command_queue.h"
#include "tests/support/pg_shared.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

enum class Engine { tables, sql };
// Becomes the suffix of the test names, where googletest takes only letters, digits and
// underscores.
std::string engineName(const ::testing::TestParamInfo<Engine> &info) {
    return info.param == Engine::tables ? "TableFiles" : "SqlServer";
}

constexpr timedate::Seconds kNow = 1700000000;
constexpr timedate::Seconds kHour = 3600;

class CommandQueueTest : public ::testing::TestWithParam<Engine> {
protected:
    // The order matters: the database is emptied and the ini file written before the manager is
    // made, UsingSql is set before any table object exists, and the table is created before the
    // queue is built on it.
    void SetUp() override {
        // Skipping leaves SetUp at once, but TearDown still runs; its resets do nothing on the
        // pointers that are still null.
        if (GetParam() == Engine::sql && !sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
        std::string ini = "[Commander]\nDataBaseDir=" + site.root().string() + "\n";
        if (GetParam() == Engine::sql) {
            emptySqlDatabase();
            ini += sqlIniSection();
        }
        site.writeIni(ini);
        UsingSql = GetParam() == Engine::sql;
        manager = std::make_unique<pxManager>("IOServer");
        // A temporary object is enough, since what it creates is the stored table and not the
        // object.
        ASSERT_TRUE(pxScheduler().Create());
        table = std::make_unique<pxScheduler>();
        queue = std::make_unique<CommandQueue>(*table);
    }
    // Takes things down in reverse: the queue was built on *table and must go before it, and the
    // manager goes last. UsingSql is a global, so it is put back for the tests that follow.
    void TearDown() override {
        queue.reset();
        table.reset();
        manager.reset();
        UsingSql = false;
    }

    // Dereferences the result unchecked, so use it only with a target and code that fit their
    // columns.
    static pxSchedulerRecord rowFor(const std::string &target, int code, timedate::Seconds time, int priority = 1) {
        return *QueueRowFor(target, NMessage(code, "OP", 0, time, priority), kNow);
    }
    // Another program's view of the table: its own table object.
    static std::vector<std::string> tableAddresses() {
        pxScheduler other;
        pxSchedulerRecord row;
        std::vector<std::string> out;
        for (bool found = other.SelectWhere(row); found; found = other.SelectNext(row))
            out.emplace_back(row.Text("Address"));
        other.SelectEnd();
        // Sorted, so that a comparison does not depend on the order in which an engine returns the
        // rows.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The rows as the queue holds them. Compared with tableAddresses, they show whether the queue
    // and the stored table still agree.
    std::vector<std::string> queueAddresses() const {
        std::vector<std::string> out;
        for (const pxSchedulerRecord &row : queue->Rows())
            out.emplace_back(row.Text("Address"));
        std::sort(out.begin(), out.end());
        return out;
    }

    TempSite site;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<pxScheduler> table;
    std::unique_ptr<CommandQueue> queue;
};

TEST_P(CommandQueueTest, ACommandsRowHoldsItAsDecimalTextsAndTurnsBackIntoTheSameCommand) {
    // Code 17, text, number -42, due in a minute, priority 2; the expiry is set apart, five
    // minutes after the time.
    NMessage message(17, "ADMIN", -42, kNow + 60, 2);
    message.expiry = kNow + 360;
    const std::optional<pxSchedulerRecord> row = QueueRowFor("Plant@Gate@Door3", message, kNow);
    ASSERT_TRUE(row.has_value());
    ASSERT_TRUE(queue->Add(*row));
    pxScheduler other;
    // A copy of the whole row serves as the key, so Find succeeds only if the fields were stored
    // exactly as they were made.
    pxSchedulerRecord read(*row);
    ASSERT_TRUE(other.Find(read)) << "keyed on all ten fields";
    EXPECT_STREQ(read.Text("Network"), "Plant");
    EXPECT_STREQ(read.Text("Long Param"), "-42");
    // A command that has not failed yet has an empty count, not "0".
    EXPECT_STREQ(read.Text("Retry Count"), "");
    const NMessage back = QueuedMessage(read);
    EXPECT_EQ(back.code, 17);
    EXPECT_EQ(back.text, "ADMIN");
    EXPECT_EQ(back.number, -42);
    EXPECT_EQ(back.time, kNow + 60);
    EXPECT_EQ(back.expiry, kNow + 360);
    EXPECT_EQ(back.priority, 2);
    EXPECT_TRUE(back.secondText.empty()) << "the second text is not kept";
}

TEST_P(CommandQueueTest, AFieldLongerThanItsColumnMakesNoRow) {
    struct {
        const char *what;
        std::string target;
        NMessage message;
        // The column that the refusal must name.
        const char *field; // nullptr: fits
    } const cases[] = {
        {"all at their widths", "N@" + std::string(92, 'a'), NMessage(2, std::string(30, 't'), 99999999999, kNow, 9), nullptr},
        {"an address of 95", "N@" + std::string(93, 'a'), NMessage(2, "t", 0, kNow, 1), "Address"},
        {"a network part of 31", std::string(31, 'n'), NMessage(2, "t", 0, kNow, 1), "Network"},
        {"a text of 31", "N", NMessage(2, std::string(31, 't'), 0, kNow, 1), "String Param"},
        {"a number of 12 digits", "N", NMessage(2, "t", 100000000000, kNow, 1), "Long Param"},
        {"a priority of 10", "N", NMessage(2, "t", 0, kNow, 10), "Priority"},
    };
    for (const auto &c : cases) {
        std::string why;
        const auto row = QueueRowFor(c.target, c.message, kNow, &why);
        if (!c.field) {
            EXPECT_TRUE(row.has_value()) << c.what << ": " << why;
            continue;
        }
        EXPECT_FALSE(row.has_value()) << c.what;
        // The reason has to quote the name of the column, so that the reader learns which field
        // was too long.
        EXPECT_NE(why.find(std::string("\"") + c.field + "\""), std::string::npos) << c.what << ": " << why;
    }
}

TEST_P(CommandQueueTest, AConnectsPurgeTakesOnlyItsNetworksOldAndConfigurationRows) {
    const struct {
        const char *target;
        int code;
        timedate::Seconds time;
        // Whether the row must survive the purge for network "Dial".
        bool kept;
    } rows[] = {
        {"Dial@A", 23, kNow - 60, false},            // configuration
        {"Dial@A@Old", 17, kNow - 13 * kHour, false}, // unlock over 12 hours ago
        {"Dial@A@Edge", 17, kNow - 12 * kHour, true}, // exactly 12 hours ago
        {"Dial@A@Recent", 2, kNow - kHour, true},
        {"Dial@A@Ahead", 72, kNow + kHour, true}, // disable, still ahead
        {"Dial@A@Now", 72, kNow, false},
        {"Yard@Y@P", 23, kNow - 60, true}, // another network's
    };
    std::vector<std::string> kept, all;
    for (const auto &r : rows) {
        ASSERT_TRUE(queue->Add(rowFor(r.target, r.code, r.time)));
        all.emplace_back(r.target);
        if (r.kept)
            kept.emplace_back(r.target);
    }
    std::sort(kept.begin(), kept.end());
    std::sort(all.begin(), all.end());
    // Reload returns the earliest time among the rows it leaves. This first call also proves that
    // all seven rows were there before the purge.
    EXPECT_EQ(queue->Reload({}, kNow), kNow - 13 * kHour) << "no network: nothing purged, the earliest time";
    EXPECT_EQ(tableAddresses(), all);
    // With the 13-hour row gone, the one of exactly 12 hours is the earliest left.
    EXPECT_EQ(queue->Reload("Dial", kNow), kNow - 12 * kHour);
    EXPECT_EQ(tableAddresses(), kept);
    EXPECT_EQ(queueAddresses(), kept);
}

TEST_P(CommandQueueTest, ARetryIsCountedInOneStepAndARowRemovedMeanwhileStaysRemoved) {
    pxSchedulerRecord row = rowFor("Plant@Gate", 2, kNow);
    ASSERT_TRUE(queue->Add(row));
    // CountFailure writes the new count into row as well, so the same object still matches its
    // stored row on the second round.
    for (const char *count : {"1", "2"}) {
        ASSERT_TRUE(queue->CountFailure(row));
        EXPECT_STREQ(row.Text("Retry Count"), count);
        EXPECT_EQ(tableAddresses(), std::vector<std::string>{"Plant@Gate"}) << "one row, never two, never none";
    }
    EXPECT_TRUE(queue->StillQueued(row));
    // Deletes through a copy and another table object: row keeps its contents for the checks
    // below, and the queue is not told of the removal.
    pxSchedulerRecord removed(row);
    ASSERT_TRUE(pxScheduler().Delete(removed)) << "as an operator removes it at a station";
    EXPECT_FALSE(queue->StillQueued(row));
    // With the stored row gone, the failure must be reported as not counted; inserting the row
    // with a higher count would revive a command that somebody cancelled.
    EXPECT_FALSE(queue->CountFailure(row));
    EXPECT_TRUE(tableAddresses().empty()) << "counting a failure does not bring it back";
}

// Runs every test above once per engine, so both have to show the same behaviour.
INSTANTIATE_TEST_SUITE_P(Engines, CommandQueueTest, ::testing::Values(Engine::tables, Engine::sql), engineName);

} // namespace
} // namespace orvessa::test
