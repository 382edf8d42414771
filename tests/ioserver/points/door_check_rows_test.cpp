// The rows the doors' table checks share: read once for the checks of one moment, read again
// after a change this program made, and another program's change seen from the next moment.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/points/door_check_rows.h"
#include "ioserver/app/timer.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace orvessa::test {
namespace {

// The tick count the fixture feeds to the code under test. It outlives each test and only grows,
// so a later test never starts at a tick an earlier one has used.
std::uint32_t clock = 1000;

class DoorCheckRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are kept in the temporary site's root, which is why tests below can open
        // point.db and accsched.db there with plain SQLite.
        site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n");
        UsingSql = false;
        manager = std::make_unique<pxManager>("IOServer");
        pxPoint().Create();
        pxAccessSchedule().Create();
        pxAccessInterval().Create();
        addPoint("Door1", "N");
        addPoint("Door2", "N");
        addPoint("Door3", "N");
        addPoint("Window", "N", "Input");
        addSchedule("Door1", "AG1");
        addSchedule("Door1   ", "AG2"); // trailing blanks, as a condition on Door matches them
        addSchedule("Door2", "AG3");
        clock += 10000; // a moment of its own
        // The lambda reads the variable at each call, so a test moves time on just by adding to
        // clock; the source need not be set again.
        SetTickSource([] { return clock; });
    }
    void TearDown() override {
        SetTickSource({});
        manager.reset();
    }

    // Network and APM are the same for every row, so the name alone tells the points apart. A
    // failed ASSERT leaves only this helper: it marks the test as failed, but the test runs on.
    static void addPoint(const std::string &name, const char *modified, const char *type = "Access") {
        pxPoint points;
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net");
        row.SetText("APM", "APM1");
        row.SetText("Type", type);
        row.SetText("Modified", modified);
        ASSERT_TRUE(points.Insert(row)) << name;
    }
    // The door name is stored just as given, blanks included, so that SetUp can add a row whose
    // Door differs from the point's name only in its padding.
    static void addSchedule(const std::string &door, const std::string &group) {
        pxAccessSchedule schedules;
        pxAccessScheduleRecord row;
        row.SetText("Door", door);
        row.SetText("Access Group", group);
        row.SetText("Time Schedule", "TS");
        ASSERT_TRUE(schedules.Insert(row)) << door << " " << group;
    }
    // Fills only the fields that name a point row, for Delete and Modify to find it by.
    static std::unique_ptr<pxPointRecord> key(const std::string &name) {
        auto row = std::make_unique<pxPointRecord>();
        row->SetText("Name", name);
        row->SetText("Network", "Net");
        row->SetText("APM", "APM1");
        return row;
    }
    // The shared rows after the checks that read for themselves.
    static const DoorCheckRows *shared() {
        const DoorCheckRows *rows = nullptr;
        // From a fresh moment the first four calls give null and the fifth gives the rows, so five
        // tries are enough. If rows are already shared the first call returns them; null after
        // five means the checks are not sharing.
        for (int i = 0; i < 5 && !rows; ++i)
            rows = DoorCheckRows::ForCheck();
        return rows;
    }

    // Declared before the manager, so it is destroyed after it: members go in reverse order.
    TempSite site;
    std::unique_ptr<pxManager> manager;
};

TEST_F(DoorCheckRowsTest, ManyChecksOfOneMomentShareOneRead) {
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(DoorCheckRows::ForCheck(), nullptr) << "check " << i << " of a moment reads for itself";
    const DoorCheckRows *rows = DoorCheckRows::ForCheck();
    ASSERT_NE(rows, nullptr);
    // Compares the pointers, not the contents: a second read into another object would fail here
    // even with equal rows.
    EXPECT_EQ(DoorCheckRows::ForCheck(), rows) << "the same rows for the rest of the moment";
    const pxPointRecord *door = rows->Point("Door1", "Net", "APM1");
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->Text("Modified"), "N");
    EXPECT_EQ(rows->Point("Door1", "Net", "APM2"), nullptr) << "another key";
    EXPECT_EQ(rows->Point("Window", "Net", "APM1"), nullptr) << "an input's row is no door's";
    EXPECT_EQ(rows->Schedules("Door1").size(), 2u) << "trailing blanks of Door do not count";
    EXPECT_EQ(rows->Schedules("Door2").size(), 1u);
    EXPECT_TRUE(rows->Schedules("Door3").empty());
    EXPECT_TRUE(rows->Intervals("Door1").empty());
}

TEST_F(DoorCheckRowsTest, AChangeOfThisProgramIsReadAtOnce) {
    ASSERT_NE(shared(), nullptr);
    // Goes through the program's own table class, unlike the raw SQLite updates below, and the
    // clock stands still: the rows go out of date by the insert alone.
    addSchedule("Door2", "AG4");
    EXPECT_EQ(DoorCheckRows::ForCheck(), nullptr) << "the rows are out of date: the check reads for itself";
    EXPECT_EQ(DoorCheckRows::ForCheck(), nullptr) << "and so does the rest of the moment";
    // A moment lasts 250 ticks. The next one counts its checks afresh, hence shared() again; Door2
    // then has AG3 from SetUp and AG4 from here.
    clock += 250;
    const DoorCheckRows *rows = shared();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->Schedules("Door2").size(), 2u);
}

TEST_F(DoorCheckRowsTest, AnotherProgramsChangeIsReadInTheNextMoment) {
    ASSERT_NE(shared(), nullptr);
    // A connection of the test's own stands in for the other program: the update goes past the
    // table classes, so nothing in this process is told of it.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((site.root() / "point.db").c_str(), &db), SQLITE_OK);
    // The file's columns are named from c1 while Index counts from 0, hence the + 1.
    const std::string sql = "UPDATE rows SET c" + std::to_string(pxPointRecord::Index("Modified") + 1) +
                            " = 'Y' WHERE c1 = 'Door1'";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    // The last tick of the moment in which the rows were read. The very first call must still
    // return them, with the old value.
    clock += 249;
    const DoorCheckRows *same = DoorCheckRows::ForCheck();
    ASSERT_NE(same, nullptr);
    EXPECT_STREQ(same->Point("Door1", "Net", "APM1")->Text("Modified"), "N") << "read a moment ago";
    // 249 + 1 = 250 ticks since the read: the moment is over and the file is looked at again.
    clock += 1;
    const DoorCheckRows *rows = shared();
    ASSERT_NE(rows, nullptr);
    EXPECT_STREQ(rows->Point("Door1", "Net", "APM1")->Text("Modified"), "Y");
}

// Each table is read again only when its file changed: here another program's change of the
// schedules, while the point rows stand as they were read.
TEST_F(DoorCheckRowsTest, OnlyAChangedTableIsReadAgain) {
    ASSERT_NE(shared(), nullptr);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((site.root() / "accsched.db").c_str(), &db), SQLITE_OK);
    // Moves the AG1 row from Door1 to Door2. Door1 goes from two schedules to one (AG2) and Door2
    // from one to two (AG3 and AG1).
    const std::string sql = "UPDATE rows SET c" + std::to_string(pxAccessScheduleRecord::Index("Door") + 1) +
                            " = 'Door2' WHERE c" + std::to_string(pxAccessScheduleRecord::Index("Access Group") + 1) +
                            " = 'AG1'";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    clock += 250;
    const DoorCheckRows *rows = shared();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->Schedules("Door1").size(), 1u);
    EXPECT_EQ(rows->Schedules("Door2").size(), 2u);
    // The point rows must still be found by key after the schedules alone were read again.
    const pxPointRecord *door = rows->Point("Door2", "Net", "APM1");
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->Text("Name"), "Door2");
    EXPECT_EQ(rows->Point("Window", "Net", "APM1"), nullptr);
}

// The rows are kept from moment to moment and read into again: rows that came, went or changed
// meanwhile leave every key at its own row.
TEST_F(DoorCheckRowsTest, TheNextMomentsRowsFollowTheTableWhateverCameOrWent) {
    // Fills the rows with Door1 to Door3 first, so that the next read goes over older content
    // instead of starting empty.
    ASSERT_NE(shared(), nullptr);
    addPoint("Door0", "Y"); // before every other key
    ASSERT_TRUE(pxPoint().Delete(*key("Door2")));
    // Door3 keeps its row in the table but stops being a door, a different way to leave the shared
    // rows than Door2's deletion.
    ASSERT_TRUE(pxPoint().Modify(*key("Door3"), [](pxRecord &current) {
        pxSetText(current, pxPointRecord::Index("Type"), "Input");
        return true;
    }));
    clock += 250;
    const DoorCheckRows *rows = shared();
    ASSERT_NE(rows, nullptr);
    // Both the name and Modified are checked: a key left pointing at a neighbour's row would still
    // return a record, but with the other door's values.
    for (const char *name : {"Door0", "Door1"}) {
        const pxPointRecord *door = rows->Point(name, "Net", "APM1");
        ASSERT_NE(door, nullptr) << name;
        EXPECT_STREQ(door->Text("Name"), name);
        EXPECT_STREQ(door->Text("Modified"), name == std::string("Door0") ? "Y" : "N") << name;
    }
    EXPECT_EQ(rows->Point("Door2", "Net", "APM1"), nullptr) << "deleted";
    EXPECT_EQ(rows->Point("Door3", "Net", "APM1"), nullptr) << "no door's row any more";

    // The last row gone: the rows before it are the same.
    ASSERT_TRUE(pxPoint().Delete(*key("Door1")));
    clock += 250;
    // The pointer is fetched anew for each moment; the one from the moment before is not relied
    // on.
    rows = shared();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->Point("Door1", "Net", "APM1"), nullptr) << "deleted";
    const pxPointRecord *door = rows->Point("Door0", "Net", "APM1");
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->Text("Name"), "Door0");
}

TEST_F(DoorCheckRowsTest, OnTheSqlServerEveryCheckReadsForItself) {
    UsingSql = true;
    const DoorCheckRows *rows = shared();
    // Put back before the check and before TearDown, since the flag is global and would otherwise
    // carry over into whatever runs next.
    UsingSql = false;
    EXPECT_EQ(rows, nullptr);
}

} // namespace
} // namespace orvessa::test
