/*
 * Checks when table failures reach the operator as message boxes. The fixture puts an unreadable
 * file where the door table belongs, so a lookup fails at the open, and the settings text passed
 * to the constructor decides whether that failure is shown. The last test swaps in a real table,
 * where ordinary misses must stay silent.
 */
#include "px_fixture.h"

using namespace pxtest;

class DebugTest : public EngineTableTest {
protected:
    explicit DebugTest(const std::string &ini = "Debug=1\nReopened=1\n[Client]\nDebug=1\nTrace=1\n")
        : EngineTableTest(ini) {}
    // A table file that is not a database: opening it fails with the engine's general code.
    void SetUp() override {
        EngineTableTest::SetUp();
        orvessa::test::writeFile(doorFile(), std::string(3000, 'x'));
    }
};

// Keeps the unreadable file, so the lookup fails as in DebugTest and only the settings differ.
class QuietTest : public DebugTest {
protected:
    QuietTest() : DebugTest("Debug=0\n") {}
};

TEST_F(QuietTest, DebugOffShowsNothing) {
    pxDoor door;
    pxDoorRecord row("Dock", "A");
    EXPECT_FALSE(door.Find(row));
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kFailure);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(pxSettings().debug);
    EXPECT_FALSE(pxSettings().trace);
}

TEST_F(DebugTest, DebugOnShowsTheEngineMessageWithItsCallSite) {
    EXPECT_TRUE(pxSettings().debug);
    EXPECT_TRUE(pxSettings().trace);
    EXPECT_EQ(pxSettings().traceFile, "C:\\PXTRACE.LOG");
    pxDoor door;
    pxDoorRecord row("Dock", "A");
    EXPECT_FALSE(door.Find(row));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const auto &box = boxes.boxes[0];
    // Only the two ends of the caption are compared; what stands between them may vary.
    EXPECT_TRUE(box.caption.starts_with("BDE Error in Line: ")) << box.caption;
    EXPECT_TRUE(box.caption.ends_with(" -- C:\\Data\\door.db")) << box.caption;
    EXPECT_EQ(box.text, "file is not a database\r\n    Table: C:\\Data\\door.db\r\n    Operation: open");
    EXPECT_EQ(box.style.icon, orvessa::msgbox::Icon::warning);

    // The boxes are not cleared, so the same failing lookup adds a second one, at index 1.
    SetClientBuild(true);
    EXPECT_FALSE(door.Find(row));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[1].caption.ends_with(" -- Client - C:\\Data\\door.db")) << boxes.boxes[1].caption;
    EXPECT_STREQ(DbLibApplicationName(), "Client");
}

TEST_F(DebugTest, EverydayResultsStaySilentEvenInDebug) {
    // Create does not replace an existing file, so the unreadable one must go first.
    std::filesystem::remove(doorFile());
    pxDoor door;
    ASSERT_TRUE(door.Create());
    pxDoorRecord row("Dock", "A");
    ASSERT_TRUE(door.Insert(row));
    EXPECT_FALSE(door.Insert(row));     // duplicate key
    pxDoorRecord missing("Gate", "A");
    EXPECT_FALSE(door.Find(missing));   // key not found
    EXPECT_FALSE(door.Delete(missing));
    EXPECT_TRUE(door.SelectWhere(row)); // ... to the end of the table
    EXPECT_FALSE(door.SelectNext(row));
    door.SelectEnd();
    EXPECT_TRUE(boxes.boxes.empty());

    // With "Reopened" also on, opening an open table says so.
    ASSERT_TRUE(door.Open(0));
    // The first Open adds no box; this one, with the table still open, adds the single box
    // expected.
    ASSERT_TRUE(door.Open(0));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "ReOpened");
    EXPECT_EQ(boxes.boxes[0].caption, "C:\\Data\\door.db");
    door.Close();
}
