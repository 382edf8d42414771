// A damaged table file seen through the table layer: the walk stops with the engine's
// damaged-table result, and the operator hears of it once per open, not once per row.
#include "px_fixture.h"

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
