/*
 * Gives each test a new table file and the helpers to fill it and read it back. SetUp creates the
 * table and opens db, open hands out cursors on it, and row builds the buffer that insert stores
 * through a cursor. walk turns the contents into one string for comparison.
 */
#pragma once
// A private folder with one small keyed table: (Name A10, Zone A4) key, Count N, Level S.
#include "platform/dbengine/dbengine.h"
#include "tests/support/temp_site.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace orvessa::test {

// The 2 makes the first two fields the key together, so Door/1 and Door/2 can both be stored.
inline dbengine::TableDesc doorTable() {
    return {{{"Name", 'A', 10}, {"Zone", 'A', 4}, {"Count", 'N', 0}, {"Level", 'S', 0}}, 2, "Full Name"};
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = (dir / "door.db").string();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests use db without
        // checking it.
        ASSERT_EQ(dbengine::createTable(path, doorTable()), dbengine::kOk) << dbengine::lastError().message;
        ASSERT_EQ(dbengine::Database::open(dbengine::OpenMode::readWrite, db), dbengine::kOk);
    }
    // Closes the connections that returned cursors left in the pool, while dir still exists.
    void TearDown() override { dbengine::shutdown(); }

    std::unique_ptr<dbengine::Cursor> open(dbengine::OpenMode mode = dbengine::OpenMode::readWrite) {
        std::unique_ptr<dbengine::Cursor> cursor;
        // ASSERT_EQ needs a function returning void, so a failed open is only recorded and the
        // test runs on with whatever cursor holds.
        EXPECT_EQ(db->openTable(path, mode, cursor), dbengine::kOk) << dbengine::lastError().message;
        return cursor;
    }
    std::vector<std::uint8_t> row(dbengine::Cursor &c, const std::string &name, const std::string &zone,
                                  double count = 0, long level = 0) {
        std::vector<std::uint8_t> rec(c.properties().recordSize);
        c.initRecord(rec.data());
        // Field numbers start at 1, in the order of doorTable.
        EXPECT_EQ(c.putText(rec.data(), 1, name), dbengine::kOk);
        EXPECT_EQ(c.putText(rec.data(), 2, zone), dbengine::kOk);
        EXPECT_EQ(c.putNumber(rec.data(), 3, count), dbengine::kOk);
        EXPECT_EQ(c.putShort(rec.data(), 4, level), dbengine::kOk);
        return rec;
    }
    void insert(dbengine::Cursor &c, const std::string &name, const std::string &zone, double count = 0,
                long level = 0) {
        auto rec = row(c, name, zone, count, level);
        // A failure here leaves only this helper; the calling test continues.
        ASSERT_EQ(c.insert(rec.data()), dbengine::kOk) << dbengine::lastError().message;
    }
    static std::string text(dbengine::Cursor &c, const std::uint8_t *rec, int field) {
        char buf[64];
        EXPECT_EQ(c.getText(rec, field, buf, sizeof buf), dbengine::kOk);
        return buf;
    }
    // Names and zones of every row, in cursor order from the start.
    static std::string walk(dbengine::Cursor &c) {
        std::vector<std::uint8_t> rec(c.properties().recordSize);
        std::string seen;
        // Moves the caller's cursor, which is left past the last row read.
        c.setToBegin();
        while (c.next(rec.data()) == dbengine::kOk)
            seen += text(c, rec.data(), 1) + "/" + text(c, rec.data(), 2) + " ";
        // Each row ends in a blank: Ctr/A and Dock/B give "Ctr/A Dock/B ", an empty table "".
        return seen;
    }

    // Declared first so that it is destroyed last, after db.
    TempDir dir;
    std::string path;
    std::unique_ptr<dbengine::Database> db;
};

} // namespace orvessa::test
