// What the server tells of itself: the statistics caption, and the database error boxes of
// its checker of table results.
#include "common/nstring.h"
#include "ioserver/app/table_set.h"
#include "ioserver/windows/diagnostics.h"
#include "platform/ini/ini.h"
#include "tests/ioserver/app/server_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace orvessa::test {
namespace {

// The memory figure is set to the right in five places: 512 reads "  512", 4096 reads " 4096" and
// 65536 fills the field. The strings figure has a rule of its own: two digits get one blank before
// them, while one digit and three digits get none.
TEST(ServerStatistics, CaptionLinePadsAsTheOperatorsKnowIt) {
    struct Case {
        const char *name;
        // A sum of bits: 1 asks for the strings, 2 for both queue figures and 4 for the memory, so
        // 5 gives strings and memory and 7 all three groups. With 0 the caption is the plain
        // title.
        int what;
        long strings, holding, packets, bytes;
        const char *caption;
    };
    const Case cases[] = {
        {"all three groups", 7, 57, 0, 3, 512, " Strs: 57 HQS:0 PQS:3  Mem:  512"},
        {"nothing asked for", 0, 57, 0, 3, 512, "IOServer"},
        {"strings only, one digit", 1, 7, 0, 0, 0, " Strs:7"},
        {"strings, three digits", 1, 123, 0, 0, 0, " Strs:123"},
        {"queues only", 2, 0, 12, 300, 0, " HQS:12 PQS:300"},
        {"memory, four digits", 4, 0, 0, 0, 4096, "  Mem: 4096"},
        {"memory, five digits", 4, 0, 0, 0, 65536, "  Mem:65536"},
        {"strings and memory", 5, 10, 0, 0, 100, " Strs: 10  Mem:  100"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatisticsCaption(c.what, c.strings, c.holding, c.packets, c.bytes), c.caption) << c.name;
}

TEST(ServerStatistics, EveryStringAllocationRewritesTheCaptionWithItsFigures) {
    ServerRig rig("ShowStringsHowOften=1\nShowStringsWhat=7");
    IOServerWindow &w = rig.start();
    // A named object, so that it lives to the end of the test. A temporary would be let go before
    // the counts are read below, and the caption could then differ from them.
    const nstring made("a new text");
    const std::string caption = w.windowTitle().toStdString();
    for (const char *part : {" Strs:", " HQS:0", " PQS:0", "  Mem:"})
        EXPECT_NE(caption.find(part), std::string::npos) << caption << " lacks \"" << part << "\"";
    // Nothing was made or let go since the caption was written: its figures are today's.
    const StringCounts counts = CurrentStringCounts();
    // Parses from just behind the label. strtol skips the padding blanks and stops at the first
    // character that is no digit, so " Strs: 57 HQS:0" yields 57.
    auto figureAfter = [&](const std::string &label) {
        return std::strtol(caption.c_str() + caption.find(label) + label.size(), nullptr, 10);
    };
    EXPECT_GT(counts.strings, 0);
    EXPECT_EQ(figureAfter(" Strs:"), counts.strings) << caption;
    EXPECT_EQ(figureAfter("  Mem:"), counts.bytes) << caption;
}

TEST(ServerStatistics, NothingAskedForGivesThePlainTitleAndCountingStaysOff) {
    {
        // The rig lives in a block of its own because the check after it needs the window gone,
        // and the second rig must not overlap the first.
        ServerRig rig("ShowStringsHowOften=3\nShowStringsWhat=0");
        IOServerWindow &w = rig.start();
        // Three strings match the interval of 3 set above. With fewer, the title could be plain
        // merely because no rewrite had come due.
        for (int i = 0; i < 3; ++i)
            nstring made("text");
        EXPECT_EQ(w.windowTitle().toStdString(), "IOServer");
        EXPECT_TRUE(StringCountingOn());
    }
    EXPECT_FALSE(StringCountingOn()) << "off again once the window goes";
    ServerRig rig;
    rig.start();
    EXPECT_FALSE(StringCountingOn()) << "off while \"ShowStringsHowOften\" is 0";
}

TEST(ServerDatabaseErrors, EverydayCodesNeverShowOthersOnlyWithCommanderDebug) {
    struct Case {
        const char *name;
        dbengine::Result code;
        // What the checker returns: 0 for success and 1 for each error code here, whether or not a
        // box is shown.
        int answer;
        bool boxWithDebug;
    };
    const Case cases[] = {
        {"success", 0, 0, false},
        {"end of table 8705", 0x2201, 1, false},
        {"beginning of table 8706", 0x2202, 1, false},
        {"record deleted 8708", 0x2204, 1, false},
        {"record not found 8710", 0x2206, 1, false},
        {"key violation 9729", 0x2601, 1, false},
        {"lock not held 10024", 0x2728, 1, false},
        {"record changed 8713", 0x2209, 1, true},
        {"damaged table 12034", 0x2F02, 1, true},
    };
    for (bool debug : {false, true}) {
        ServerRig rig;
        // Written before the start. The pass without debug leaves the value empty instead of
        // writing "0", so an empty value has to count as off.
        ini::writeProfileString("Commander", "Debug", debug ? "1" : "");
        rig.start();
        pxNetwork table;
        for (const Case &c : cases) {
            // Emptied for each case, so that the size checked below is this case's own and
            // boxes[0] cannot be a box left by an earlier code.
            rig.boxes.boxes.clear();
            EXPECT_EQ(ReportDatabaseError(table, c.code, 77), c.answer) << c.name;
            const bool shown = debug && c.boxWithDebug;
            ASSERT_EQ(rig.boxes.boxes.size(), shown ? 1u : 0u) << c.name << (debug ? " with" : " without") << " Debug";
            if (shown) {
                // The 77 is the line number handed to the checker, and the last word names the
                // table object that was passed in.
                EXPECT_EQ(rig.boxes.boxes[0].caption, "BDE Error in Line: 77 -- IOServer - network") << c.name;
                EXPECT_EQ(rig.boxes.boxes[0].style & ui::BoxIconMask, ui::BoxIconExclamation) << c.name;
                EXPECT_FALSE(rig.boxes.boxes[0].text.empty()) << c.name;
            }
        }
    }
}

// A table of the set that cannot be opened is told at start, through the server's own
// checker; the server starts all the same.
TEST(ServerDatabaseErrors, ATableThatCannotBeOpenedIsToldAtStartAndTheServerRuns) {
    ServerRig rig;
    ini::writeProfileString("Commander", "Debug", "1");
    std::filesystem::path holiday;
    // Looks the file up by its stem, so the test does not depend on the table's file extension.
    // The file is there before the server starts.
    for (const auto &entry : std::filesystem::directory_iterator(rig.site.root()))
        if (entry.path().stem() == "holiday")
            holiday = entry.path();
    // Without a file to remove, the start would be an ordinary one and the rest would test
    // nothing.
    ASSERT_FALSE(holiday.empty());
    std::filesystem::remove(holiday);
    IOServerWindow &w = rig.start();
    bool told = false;
    // Other boxes may come up as well, and the front of the caption carries a line number, so only
    // its ending is compared.
    for (const auto &box : rig.boxes.boxes)
        told = told || box.caption.ends_with("-- IOServer - holiday");
    EXPECT_TRUE(told) << "a box names the table";
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(ServerTables.Holiday, nullptr) << "the table object is there, if unusable";
}

} // namespace
} // namespace orvessa::test
