// AcqControl of both builds: frame sizes by standard and screen, input and source with the video
// setup they make, the adjustments on the board's and the relative scale, the capability array,
// the reset, the preview divisor, the codes that write through their pointer, and the codes the
// older build does not have.
#include "tests/programs/glimra/glimra_fixture.h"

#include <array>
#include <cstring>

using namespace orvessa;
using orvessa::test::PluginTest;

namespace {

// The text ends with a newline, so a case can append a further section such as [Record] straight
// after it.
std::string display(int width) { return "[Display]\nWidth=" + std::to_string(width) + "\nHeight=768\nDepth=32\n"; }

// The board adjustment index of an adjustment code.
int boardIndex(std::uint32_t code) { return code == 9 ? 3 : code == 10 ? 2 : code == 15 ? 0 : 1; }

// The board is asked for its standard and video type at the moment of the call, so the result
// follows every change of standard or input. A value taken before control(6, ...) or control(7,
// ...) need not match one taken after.
int factory(std::uint32_t code) {
    return ZOV_GetDefaultAdjustment(ZOV_GetVideoStandard(), ZOV_GetVideoType(), boardIndex(code));
}

} // namespace

TEST_F(PluginTest, StandardSetsTheFrameSizeByScreenAndScaler) {
    struct Case {
        const char *name;
        std::string simulation;
        std::uint32_t code, value;
        std::int32_t answer;
        int width, height;
    };
    // 0x8006 is code 6 with the query bit 0x8000 set, so the value 1 passed with it is ignored and
    // the size stays 640 by 480. An answer of -1 stands for a refusal.
    const Case cases[] = {
        {"query keeps the size", display(1024), 0x8006, 1, 0, 640, 480},
        {"PAL on a wide screen", display(1024), 6, 1, 1, 760, 570},
        {"PAL on a 640-wide screen", display(640), 6, 1, 1, 640, 480},
        {"PAL with scaler revision 0", display(1024) + "[Record]\nScalerRev=0\n", 6, 1, 1, 720, 540},
        {"NTSC", display(1024), 6, 0, 0, 640, 480},
        {"a standard past PAL is refused", display(1024), 6, 2, -1, 640, 480},
    };
    for (const char *build : {test::kGlimra32, test::kGlimraNT})
        for (const Case &c : cases) {
            // A new plug-in and board for each case put the standard back to 0, which the query
            // and refusal rows rely on.
            start(build, c.simulation);
            const std::string what = std::string(build) + ": " + c.name;
            EXPECT_EQ(control(c.code, c.value), c.answer) << what;
            EXPECT_EQ(width(), c.width) << what;
            EXPECT_EQ(height(), c.height) << what;
            // For a change, the answer is the new standard itself, so it doubles as the expected
            // stored value. A refusal answers -1 but must leave the 0 from the start, hence the
            // replacement.
            EXPECT_EQ(control(0x8006), c.answer < 0 ? 0 : c.answer) << what << ": the stored standard";
        }
}

TEST_F(PluginTest, InputAndSourceMakeTheVideoSetup) {
    start();
    // Code 8 answers the source before the call, while codes 6 and 7 answer the value now set:
    // further down, control(7, 1) gives 1 although input 2 was selected.
    EXPECT_EQ(control(8, 1), 0) << "the source before the call";
    EXPECT_EQ(traceText()[0], "ZOV_SetVideoConfig(0, 0, 0, 0)") << "input 0 exchanges sources 0 and 1";
    EXPECT_EQ(control(8, 0), 1);
    EXPECT_EQ(control(7, 2), 2);
    EXPECT_EQ(control(0x8008), 0);
    board::clearCallTrace();
    EXPECT_EQ(control(7, 1), 1);
    // The whole sequence is compared, so order counts: the video setup comes first, then a read
    // and a write for each of the board's adjustments 2, 3, 0 and 1.
    EXPECT_EQ(joined(traceText()), "ZOV_SetVideoConfig(2, 0, 0, 0)\n"
                                   "ZOV_GetVideoAdjustments(2)\nZOV_SetVideoAdjustments(2, 32)\n"
                                   "ZOV_GetVideoAdjustments(3)\nZOV_SetVideoAdjustments(3, 32)\n"
                                   "ZOV_GetVideoAdjustments(0)\nZOV_SetVideoAdjustments(0, 32)\n"
                                   "ZOV_GetVideoAdjustments(1)\nZOV_SetVideoAdjustments(1, 32)\n")
        << "input 1 (type 2) takes the source as it is, then the host's last adjustments (the NTSC "
           "factory values the host reset to)";
    // Cleared again so that the empty trace below proves that neither the refused input nor the
    // query after it touched the board's setup.
    board::clearCallTrace();
    EXPECT_EQ(control(7, 4), -1) << "no fifth input";
    EXPECT_EQ(control(0x8007), 1) << "the input is unchanged";
    EXPECT_TRUE(traceText().empty()) << joined(traceText());
    EXPECT_EQ(control(7, 3), 3) << "the fourth input maps to type 0";
    EXPECT_EQ(ZOV_GetVideoType(), 0);
}

TEST_F(PluginTest, OlderBuildHasNoSourceAndTakesTheSourceFromTheInput) {
    start(test::kGlimraNT);
    EXPECT_EQ(control(8, 1), -1);
    board::clearCallTrace();
    control(7, 1);
    EXPECT_EQ(traceText()[0], "ZOV_SetVideoConfig(2, 0, 0, 0)");
    EXPECT_EQ(traceText()[2], "ZOV_SetVideoAdjustments(3, 32)")
        << "contrast first, the host's middle as type 2's factory value\n" << joined(traceText());
    board::clearCallTrace();
    control(7, 2);
    // The third argument is the source. With code 8 refused, it comes from the input alone: input
    // 1 gave source 0, input 2 gives source 1.
    EXPECT_EQ(traceText()[0], "ZOV_SetVideoConfig(1, 0, 1, 0)");
}

TEST_F(PluginTest, AdjustmentsOnTheBoardsScaleAnswerTheValueBefore) {
    start();
    // This is the NTSC value. After control(6, 1) the board is on PAL, so the checks after the
    // reset call factory() again instead of using this variable.
    const int brightness = factory(10);
    EXPECT_EQ(control(10, 20), brightness) << "the board's value before";
    EXPECT_EQ(ZOV_GetVideoAdjustments(2), 20);
    EXPECT_EQ(control(0x800A, 40), 20) << "a query answers and changes nothing";
    EXPECT_EQ(ZOV_GetVideoAdjustments(2), 20);
    control(6, 1);
    EXPECT_EQ(ZOV_GetVideoAdjustments(2), 20) << "the host's value comes back after the video setup";
    char text[8] = {};
    board::clearCallTrace();
    // 0x802A is code 42 as a query: it still writes the name and answers its length, 5, without
    // the terminating zero.
    EXPECT_EQ(control(0x802A, 0, text), 5);
    EXPECT_STREQ(text, "Reset");
    EXPECT_TRUE(calls("ZOV_SetVideoAdjustments").empty()) << "a query resets nothing";
    EXPECT_EQ(control(42, 0, text), 5);
    EXPECT_EQ(ZOV_GetVideoAdjustments(2), factory(10)) << "reset to the PAL factory value";
    // Contrast was not changed by this test, but the one reset covers it as well as brightness.
    EXPECT_EQ(ZOV_GetVideoAdjustments(3), factory(9));
}

TEST_F(PluginTest, CapabilityArrayWithinTheHostsEntries) {
    load();
    // The host offers 64 entries, each holding a marker beforehand, so a 0 the plug-in wrote can
    // be told from an entry it left alone.
    ASSERT_EQ(host->open(64), 0);
    const auto &caps = host->capabilities();
    for (const int n : {6, 8, 9, 10, 12, 15, 16, 18, 42, 45, 56, 57, 58, 59, 60, 62})
        EXPECT_EQ(caps[n], 1) << "entry " << n;
    for (const int n : {11, 21, 26})
        EXPECT_EQ(caps[n], 0) << "entry " << n;
    // The bits are added to what the host had there, not stored over it: 7 is binary 111, one bit
    // for each input.
    EXPECT_EQ(caps[7], acqhost::kUntouched | 7) << "three inputs added";
    for (const int n : {1, 2, 3, 4, 5, 13, 14, 17, 19, 20, 22, 43, 44, 46, 61, 63})
        EXPECT_EQ(caps[n], acqhost::kUntouched) << "entry " << n;
    EXPECT_EQ(control(10, 20), factory(10)) << "a host that gives the ranges works on the board's scale";

    host->close();
    // load() replaces the host object, so the checks from here on ask the new host for its array
    // instead of using caps.
    load();
    ASSERT_EQ(host->open(10), 0);
    for (int n = 10; n < 64; ++n)
        EXPECT_EQ(host->capabilities()[n], acqhost::kUntouched) << "entry " << n << " is past the host's 10";
    // Entry 9 is the last one inside an array of 10, so this shows that the limit does not cut off
    // one entry too many.
    EXPECT_EQ(host->capabilities()[9], 1);
    EXPECT_EQ(host->capabilities()[8], 1);
}

TEST_F(PluginTest, WithoutRangeEntriesTheAdjustmentsAreRelative) {
    load();
    // An array of 56 ends at entry 55, just short of the range entries, and that is what switches
    // the adjustments to the relative scale.
    ASSERT_EQ(host->open(56), 0);
    for (int n = 56; n <= 62; ++n)
        EXPECT_EQ(host->capabilities()[n], acqhost::kUntouched) << "entry " << n;
    for (const std::uint32_t code : {9u, 10u, 15u, 16u}) {
        // With a factory value of 32, a relative 100 asks for 32 + 50 = 82, which the board's
        // limit cuts to 63.
        const int top = std::min(factory(code) + 50, 63);
        EXPECT_EQ(control(0x8000 | code), 50) << "code " << code << ": the factory value is the middle";
        EXPECT_EQ(control(code, 100), 50) << "code " << code;
        EXPECT_EQ(ZOV_GetVideoAdjustments(boardIndex(code)), top) << "code " << code << ": default + 50, at most 63";
        // The answer is worked out from the board's value, not from the 100 asked for: 63 - 32 +
        // 50 = 81.
        EXPECT_EQ(control(code, 0), std::min(top - factory(code) + 50, 100)) << "code " << code;
        EXPECT_EQ(ZOV_GetVideoAdjustments(boardIndex(code)), std::max(factory(code) - 50, 0)) << "code " << code;
    }
    char text[8] = {};
    // The loop left each adjustment at its lowest value, so the reset has something to undo.
    control(42, 0, text);
    EXPECT_EQ(ZOV_GetVideoAdjustments(2), factory(10)) << "reset on the relative scale puts the factory value back";
    EXPECT_EQ(control(0x800A), 50);
}

TEST_F(PluginTest, OlderBuildCapabilitiesAndRelativeScale) {
    load(test::kGlimraNT);
    ASSERT_EQ(host->open(64), 0);
    const auto &caps = host->capabilities();
    for (const int n : {6, 9, 10, 12, 15, 16, 18})
        EXPECT_EQ(caps[n], 1) << "entry " << n;
    for (const int n : {8, 11, 21, 26})
        EXPECT_EQ(caps[n], 0) << "entry " << n;
    for (int n = 42; n < 64; ++n)
        EXPECT_EQ(caps[n], acqhost::kUntouched) << "entry " << n;
    // This host does give the range entries, yet the answer is the middle of the relative scale,
    // unlike the newer build, which would answer the board's value.
    EXPECT_EQ(control(0x800A), 50) << "always relative";
    control(10, 100);
    EXPECT_EQ(ZOV_GetVideoAdjustments(2), std::min(factory(10) + 50, 63));
}

TEST_F(PluginTest, PreviewDivisorSetsThePassThroughSize) {
    start();
    control(6, 1);
    EXPECT_EQ(control(45, 7), 1) << "the index before";
    std::int32_t w = 0, h = 0;
    plugin().AcqHardPassThruOpen(&w, &h);
    EXPECT_EQ(w, 760) << "index 1: the frame width";
    // The answer is still 1, so the 7 passed before did not become the index.
    EXPECT_EQ(control(45, 3), 1);
    plugin().AcqHardPassThruOpen(&w, &h);
    // Index 3 gives a quarter of the PAL width, 760 / 4 = 190. The height is 141, one less than
    // 570 / 4 cut to a whole number.
    EXPECT_EQ(std::pair(w, h), std::pair(190, 141));
    EXPECT_EQ(control(0x802D, 4), 3) << "a query keeps the index";
}

TEST_F(PluginTest, CodesThatWriteThroughTheirPointer) {
    start();
    struct Case {
        std::uint32_t code;
        std::array<std::int32_t, 4> written;
    };
    const Case cases[] = {{56, {0, 3, -9, -9}}, {57, {0, 63, -9, -9}}, {58, {0, 63, -9, -9}}, {59, {0, 63, -9, -9}},
                          {60, {0, 63, -9, -9}}, {62, {0, 0, 0, 7}},     {63, {1, 4, -9, -9}}};
    for (const Case &c : cases) {
        // The -9 marks integers the code must not write. Comparing all four values also catches a
        // code that writes more than its own.
        std::array<std::int32_t, 4> values{-9, -9, -9, -9};
        EXPECT_EQ(control(c.code, 0, values.data()), 0) << "code " << c.code;
        EXPECT_EQ(values, c.written) << "code " << c.code;
        EXPECT_EQ(control(c.code, 0, nullptr), -1) << "code " << c.code << " without a pointer";
    }
    std::int32_t pair[2] = {0x1FF, 0x10D};
    EXPECT_EQ(control(18, 0, pair), 0);
    EXPECT_EQ(pair[0], 0xFF);
    EXPECT_EQ(pair[1], 0x0D);
    // The pair keeps the low byte, 0x0D, while the board gets only its low three bits, 5. The
    // query below therefore answers 0x0D and not the board's 5.
    EXPECT_EQ(ZOV_GetVideoAdjustments(6), 0x0D & 7) << "sharpness from the second value";
    std::int32_t asked[2] = {0, 0};
    control(0x8012, 0, asked);
    EXPECT_EQ(asked[1], 0x0D) << "a query gives the pair kept";
    char name[16] = {};
    EXPECT_EQ(control(5, 0, name), 7);
    EXPECT_STREQ(name, "Sparvel");
    EXPECT_EQ(control(3), 0x4002);
    EXPECT_EQ(control(22), 0);
    EXPECT_EQ(control(29), 0);
    // 0x8040 is code 64 as a query: the query bit does not make an unknown code acceptable.
    for (const std::uint32_t unknown : {4u, 11u, 17u, 30u, 43u, 61u, 64u, 0x8040u})
        EXPECT_EQ(control(unknown), -1) << "code " << unknown;
}

TEST_F(PluginTest, GreyModeAndTriggerAnswerTheFlagBefore) {
    for (const char *build : {test::kGlimra32, test::kGlimraNT}) {
        start(build);
        EXPECT_EQ(control(13, 1), 0) << build;
        EXPECT_EQ(ZOV_GetVideoAdjustments(7), 1) << build << ": composite mono on";
        // The 0 passed with this query is ignored, which the next call shows by still answering 1.
        EXPECT_EQ(control(0x800D, 0), 1) << build;
        EXPECT_EQ(control(13, 0), 1) << build;
        EXPECT_EQ(ZOV_GetVideoAdjustments(7), 0) << build;
        EXPECT_EQ(control(12, 1), 0) << build;
        EXPECT_EQ(control(12, 0), 1) << build;
    }
}

TEST_F(PluginTest, OlderBuildCodes) {
    start(test::kGlimraNT);
    char buffer[64] = {};
    std::int32_t record[4] = {};
    EXPECT_EQ(control(42, 0, buffer), -1);
    EXPECT_EQ(control(45, 2), -1);
    EXPECT_EQ(control(56, 0, record), -1);
    EXPECT_EQ(control(30), -1);
    EXPECT_EQ(control(3), 2);
    EXPECT_EQ(control(5, 0, buffer), 11);
    EXPECT_STREQ(buffer, "Sparvel VGA");
    // The board is given a value with higher bits set, so the 6 read back after code 18 shows that
    // the old value is replaced whole, not merged.
    ZOV_SetVideoAdjustments(6, 0x35);
    std::int32_t pair[2] = {0x1AB, 0x106};
    EXPECT_EQ(control(18, 0, pair), 0);
    EXPECT_EQ(ZOV_GetVideoAdjustments(6), 6);
    EXPECT_EQ(pair[0], 0xAB);
    EXPECT_EQ(pair[1], 0x06);
    // Here a query does not return the pair set before: the first value is the caller's own, cut
    // to its low byte (0x123 to 0x23), and only the second is filled in.
    std::int32_t asked[2] = {0x123, 0x777};
    control(0x8012, 0, asked);
    EXPECT_EQ(asked[0], 0x23);
    EXPECT_EQ(asked[1], 6) << "a query gives the board's sharpness";
}
