// A damaged table file seen through the table layer: the walk stops with the engine's
// damaged-table result, and the operator hears of it once per open, not once per row.
#include "px_fixture.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sqlite3.h>

using namespace pxtest;

class DamagedTableTest : public EngineTableTest {
protected:
    DamagedTableTest() : EngineTableTest("Debug=1\n") {}
};

TEST_F(DamagedTableTest, AWalkStopsAndSaysSoOnce) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    for (int i = 0; i < 40; ++i) {
        pxDoorRecord row(("D" + std::to_string(100 + i)).c_str(), "A", i, i, "F");
        ASSERT_TRUE(door.Insert(row));
    }
    orvessa::dbengine::shutdown();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(doorFile().c_str(), &raw), SQLITE_OK);
    // A text where a number belongs, as a damaged record header can make it.
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE rows SET c3 = 'x' WHERE c1 = 'D120'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    boxes.boxes.clear();
    int rows = 0;
    pxDoorRecord row;
    for (bool found = door.SelectWhere(row); found; found = door.SelectNext(row))
        ++rows;
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kIndexOutOfDate);
    EXPECT_EQ(rows, 20);
    door.SelectEnd();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("damaged"), std::string::npos) << boxes.boxes[0].text;

    // Each further open of the table says it again, once.
    boxes.boxes.clear();
    pxDoorRecord damaged("D120", "A");
    EXPECT_FALSE(door.Find(damaged));
    EXPECT_FALSE(door.Find(damaged));
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

namespace {

void flipBit(const std::string &file, std::size_t offset, int bit) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(offset));
    char byte = 0;
    f.read(&byte, 1);
    byte = static_cast<char>(byte ^ (1 << bit));
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(&byte, 1);
}

// The keys a plain scan of the file's rows table gives (no seek), as the table layer reads them.
std::set<std::string> scannedKeys(const std::string &path, const char *where = "") {
    std::set<std::string> keys;
    sqlite3 *raw = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(raw, ("SELECT c1, c2 FROM rows" + std::string(where)).c_str(), -1, &stmt, nullptr) ==
            SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            const auto *zone = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
            keys.insert(std::string(name ? name : "") + "/" + (zone ? zone : ""));
        }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return keys;
}

} // namespace

// Bit flips in three pages of a table of 6,001 rows: a walk through SelectWhere and SelectNext
// gives every row the file's scan sees, or ends with the table said to be damaged; never a
// walk that skipped thousands of rows and answered success every time.
TEST_F(DamagedTableTest, AWalkOfATableDamagedAtSeveralPagesNeverSkipsRowsQuietly) {
    constexpr int kRows = 6001;
    {
        pxDoor door;
        ASSERT_TRUE(door.Create());
        ASSERT_TRUE(door.BeginChanges());
        for (int i = 1; i <= kRows; ++i) {
            char name[11];
            std::snprintf(name, sizeof name, "R%07d", i);
            pxDoorRecord row(name, i % 2 ? "A" : "B", i, i % 300, "F");
            ASSERT_TRUE(door.Insert(row));
        }
        ASSERT_TRUE(door.EndChanges());
    }
    orvessa::dbengine::shutdown();
    const std::string pristine = doorFile() + ".pristine";
    std::filesystem::copy_file(doorFile(), pristine);
    constexpr std::size_t kPage = 4096;
    const std::size_t pages = std::filesystem::file_size(pristine) / kPage;
    std::mt19937 random(1258);
    int quietlyShort = 0;
    for (int round = 0; round < 60; ++round) {
        std::filesystem::copy_file(pristine, doorFile(), std::filesystem::copy_options::overwrite_existing);
        std::set<std::size_t> hit;
        while (hit.size() < 3)
            hit.insert(2 + random() % (pages - 2));
        std::string where = "bits flipped at";
        for (const std::size_t page : hit) {
            const std::size_t offset = page * kPage + random() % kPage;
            const int bit = static_cast<int>(random() % 8);
            flipBit(doorFile(), offset, bit);
            where += " " + std::to_string(offset) + "." + std::to_string(bit);
        }
        // Without a condition row by row; with one in blocks.
        for (const bool withCondition : {false, true}) {
            pxDoor door;
            pxDoorRecord row;
            const pxConditions conditions = {{3, "300", true}}; // every Level differs from 300
            std::set<std::string> walked;
            for (bool found = door.SelectWhere(row, withCondition ? conditions : pxConditions{}); found;
                 found = door.SelectNext(row, withCondition ? conditions : pxConditions{}))
                walked.insert(row.Key());
            const auto result = door.LastResult();
            door.SelectEnd();
            if (result != orvessa::dbengine::kAtEnd)
                continue; // said so, or could not open the table
            const std::set<std::string> seen = scannedKeys(doorFile(), withCondition ? " WHERE c4 <> 300" : "");
            int lost = 0;
            std::string firstLost;
            for (const auto &key : seen)
                if (!walked.count(key) && lost++ == 0)
                    firstLost = key;
            quietlyShort += lost > 0;
            EXPECT_EQ(lost, 0) << (withCondition ? "with a condition, " : "") << where << ": " << walked.size()
                               << " rows, " << lost << " of the scan's missing from " << firstLost
                               << " on, and the walk said nothing";
        }
        orvessa::dbengine::shutdown();
    }
    EXPECT_EQ(quietlyShort, 0);
}
