// The board calls on the simulated board: start, the information record byte for byte, the
// display's pixel formats, faults the simulation file asks for, the remote switch across
// processes, a damaged simulation file.
#include "platform/board/board_record.h"
#include "platform/board/zov.h"
#include "tests/platform/board/board_fixture.h"

#include <QWidget>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace orvessa;
using orvessa::test::BoardTest;

namespace {

// Puts the number together from its highest byte down, so the lowest address holds the lowest
// byte. Bytes 07 02 give 0x02 first, then 0x02 << 8 | 0x07 = 0x0207. A size above 4 would push the
// first bytes out of the result.
std::uint32_t bytesAt(const std::uint8_t *record, int offset, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | record[offset + i];
    return v;
}

} // namespace

TEST_F(BoardTest, InformationRecordIsLaidOutByteForByte) {
    startBoard("[Record]\nLibVer=31\nBetaVer=2\nDebugStat=3\nBusType=4\nVGAMem=1024\nSClk=45\nBWidthLim=1\n"
               "BIOSVer=0x0207\nBoardConfig=0x58\nBoardRev=0x4103\nSerialNum=0x01020304\nScalerRev=9\n");
    std::uint8_t record[68];
    // The filling is not zero, so a padding or reserved byte that the call leaves unwritten fails
    // the checks for zero below.
    std::memset(record, 0xEE, sizeof record);
    ASSERT_EQ(ZOV_GetVersionInfo(record), 0);
    struct Field {
        const char *name;
        int offset, size;
        std::uint32_t value;
    };
    // Offsets are written out as numbers and not taken from a struct, so a shift in the layout
    // cannot move the expectation along with it.
    const Field golden[] = {{"LibVer", 0, 2, 31},          {"BetaVer", 2, 2, 2},          {"DebugStat", 4, 2, 3},
                            {"BusType", 6, 2, 4},          {"VGAMem", 8, 2, 1024},        {"SClk", 10, 2, 45},
                            {"BWidthLim", 12, 2, 1},       {"BIOSVer", 14, 2, 0x0207},    {"BoardConfig", 16, 4, 0x58},
                            {"BoardRev", 20, 2, 0x4103},   {"SerialNum", 24, 4, 0x01020304}, {"ScalerRev", 28, 2, 9}};
    for (const Field &f : golden)
        EXPECT_EQ(bytesAt(record, f.offset, f.size), f.value) << f.name << " at byte " << f.offset;
    // BoardRev ends at byte 22 and the four-byte SerialNum starts at 24, a multiple of its size.
    EXPECT_EQ(bytesAt(record, 22, 2), 0u) << "padding before SerialNum";
    for (int i = 30; i < 68; ++i)
        EXPECT_EQ(record[i], 0) << "reserved byte " << i;
}

TEST_F(BoardTest, StartFollowsTheSimulationFile) {
    struct Case {
        const char *name, *simulation;
        int detect;
        // The results expected from ZOV_Init calls made one after another.
        std::vector<int> inits;
    };
    const Case cases[] = {
        {"present", "", 0, {0, 0}},
        {"absent", "[Board]\nPresent=0\n", -1, {-1, -1}},
        {"refuses twice", "[Board]\nInitFailures=2\n", 0, {-1, -1, 0}},
    };
    for (const Case &c : cases) {
        startBoard(c.simulation);
        // Detection comes before the starts and must not use up a refusal: with InitFailures=2 the
        // board is found, two starts fail and the third succeeds.
        EXPECT_EQ(ZOV_Detect(0), c.detect) << c.name;
        for (std::size_t i = 0; i < c.inits.size(); ++i)
            EXPECT_EQ(ZOV_Init(), c.inits[i]) << c.name << ", ZOV_Init number " << i + 1;
    }
}

TEST_F(BoardTest, ScreenKeepsTheDisplaysPixelFormat) {
    for (int depth : {8, 15, 16, 24, 32}) {
        startBoard("[Display]\nWidth=800\nHeight=600\nDepth=" + std::to_string(depth) + "\n");
        EXPECT_EQ(board::displayFacts().bitsPerPixel, depth);
        // The shift binds tighter than the mask, so this takes bits 8 to 15 of the mode.
        EXPECT_EQ(ZOV_GetDisplayMode(0) >> 8 & 0xFF, depth) << "display mode at " << depth;
        // Rounds up to whole bytes: 15 bits give 22 / 8 = 2, and 24 bits give 31 / 8 = 3.
        const int bpp = (depth + 7) / 8;
        // Rows follow each other without padding, so seven pixels at 24 bits take 21 bytes and the
        // three rows 63.
        std::vector<std::uint8_t> written(static_cast<std::size_t>(7 * 3 * bpp)), read(written.size());
        for (std::size_t i = 0; i < written.size(); ++i)
            written[i] = static_cast<std::uint8_t>(i * 37 + 11);
        if (depth == 32)
            for (std::size_t i = 3; i < written.size(); i += 4)
                written[i] = 0xFF; // the unused byte of a 32-bit pixel reads as 0xFF
        // A 15-bit pixel leaves its top bit unused, so that bit is cleared in the second byte of
        // each pair before the comparison.
        if (depth == 15)
            for (std::size_t i = 1; i < written.size(); i += 2)
                written[i] &= 0x7F;
        // The last argument chooses the direction, 0 to the screen and 1 back from it. Columns 795
        // to 801 are asked for on a screen 800 wide; both calls must accept that, and five columns
        // can be compared.
        ASSERT_EQ(ZOV_CopyRect(795, 10, 7, 3, written.data(), 0, 0), 0);
        ASSERT_EQ(ZOV_CopyRect(795, 10, 7, 3, read.data(), 0, 1), 0);
        for (int row = 0; row < 3; ++row)
            for (int x = 0; x < 5 * bpp; ++x) // columns 800 and 801 are off the screen
                EXPECT_EQ(read[row * 7 * bpp + x], written[row * 7 * bpp + x]) << depth << " bits, row " << row;
    }
}

TEST_F(BoardTest, ConvertsBetweenPixelFormats) {
    struct Case {
        const char *name;
        int from, to;
        std::uint32_t in, out;
    };
    // Full channels stay full in both directions: the five red bits of 0x7C00 become 0xFF. The
    // palette value 0xE0 has its top three bits set for red, and 0x03 its low two for blue.
    const Case cases[] = {
        {"15-bit white", 15, 32, 0x7FFF, 0xFFFFFF},  {"15-bit red", 15, 32, 0x7C00, 0xFF0000},
        {"16-bit green", 16, 32, 0x07E0, 0x00FF00},  {"24-bit bytes", 24, 32, 0x123456, 0x123456},
        {"palette red", 8, 32, 0xE0, 0xFF0000},      {"to palette", 32, 8, 0x0000FF, 0x03},
        {"to 565", 32, 16, 0xFF00FF, 0xF81F},        {"to 555", 32, 15, 0x00FF00, 0x03E0},
    };
    for (const Case &c : cases) {
        std::uint32_t out = 0;
        ASSERT_EQ(ZOV_ConvertPixels(1, c.from, c.to, &c.in, &out, 0), 0) << c.name;
        // Compares only the bytes that belong to the target format; the fourth byte of a 32-bit
        // pixel is left out.
        const std::uint32_t mask = c.to == 8 ? 0xFF : c.to <= 16 ? 0xFFFF : 0xFFFFFF;
        EXPECT_EQ(out & mask, c.out) << c.name;
    }
    std::uint32_t in = 0, out = 0;
    EXPECT_EQ(ZOV_ConvertPixels(1, 12, 32, &in, &out, 0), -1) << "unknown depth";
}

TEST_F(BoardTest, FaultsOfTheSimulationFile) {
    startBoard("[Faults]\nCaptureRefused=1\nAutoWindowFails=1\nRefuseMisc=12,13\nFileWritesFail=1\n");
    QWidget window;
    std::int32_t values[8] = {};
    EXPECT_EQ(ZOV_AllocCapture(640, 480, 24, 1), -1) << "capture surface";
    EXPECT_EQ(ZOV_AutoWindow(&window, 0, 0, 0, 0, 0x0E8E), -1) << "auto-window";
    EXPECT_EQ(ZOV_SetMiscParm(12, 1), -1) << "misc 12";
    EXPECT_EQ(ZOV_SetMiscParm(13, 500), -1) << "misc 13";
    EXPECT_EQ(ZOV_GetMiscParm(13, values), -1) << "misc 13 read";
    EXPECT_EQ(ZOV_SetMiscParm(14, 2), 0) << "misc 14 is not refused";
    // Here 0 reports the failure, whereas 0 from ZOV_SetMiscParm just above means success.
    EXPECT_EQ(ZOV_WriteProfileString("Config", "Camera", "2", "ZOG.INI"), 0) << "profile write";
    EXPECT_FALSE(std::filesystem::exists(site.root() / "ZOG.INI"));
    std::uint8_t pixels[4 * 4 * 4] = {};
    EXPECT_NE(ZOV_SaveFile((site.root() / "x.bmp").c_str(), 0, 0, 4, 4, 24, 0, pixels, -1), 0) << "image save";
    EXPECT_FALSE(std::filesystem::exists(site.root() / "x.bmp"));
}

TEST_F(BoardTest, DamagedSimulationFileGivesTheDefaultBoardAndSaysSo) {
    struct Case {
        const char *name;
        std::string text;
        const char *said;
    };
    // The length is given because the text holds a zero byte, where a plain literal would end: 18
    // bytes of settings, four odd bytes and " garbage" make 30. Its Present=0 is readable but must
    // not count, as the whole file is dropped.
    const Case cases[] = {
        {"binary", std::string("[Board]\nPresent=0\n\0\x01\xff\xfe garbage", 30), "damaged"},
        {"not a number", "[Board]\nPresent=maybe\n[Display]\nDepth=twelve\n", "Present=\"maybe\""},
        {"no such depth", "[Display]\nDepth=12\n", "Depth=12"},
    };
    for (const Case &c : cases) {
        orvessa::test::writeFile(site.root() / "ZOVSIM.INI", c.text);
        // Capturing starts before the reset and ends after the detection, so the message is caught
        // whichever of the two reads the file.
        testing::internal::CaptureStderr();
        board::simulation::reset();
        EXPECT_EQ(ZOV_Detect(0), 0) << c.name << ": the default board is present";
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(said.find("ZOVSIM.INI"), std::string::npos) << c.name << " names the file";
    }
}

TEST_F(BoardTest, RemoteSwitchPressFromAnotherProcessIsTakenOnce) {
    EXPECT_EQ(ZOV_CheckSwitch(0x200, 0), -1) << "nothing pressed yet";
    const pid_t child = fork();
    // _exit ends the child without the test program's cleanup or a second flush of its buffered
    // output. Its status is 0 only if both presses were recorded.
    if (child == 0)
        _exit(board::simulation::pressRemoteSwitch(0x220) && board::simulation::pressRemoteSwitch(0x220) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Asking at another port base must not use up a press: both are still there for 0x220
    // afterwards.
    EXPECT_EQ(ZOV_CheckSwitch(0x200, 0), -1) << "another port base";
    EXPECT_EQ(ZOV_CheckSwitch(0x220, 0), 0) << "first press";
    EXPECT_EQ(ZOV_CheckSwitch(0x220, 0), 0) << "second press";
    EXPECT_EQ(ZOV_CheckSwitch(0x220, 0), -1) << "each press is taken once";
}
