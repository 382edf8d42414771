// ZOG.INI as the grab application reads and writes it.
#include "tests/board/zog_fixture.h"

#include <QMenuBar>

using namespace orvessa;
using orvessa::test::ZogTest;

TEST_F(ZogTest, SettingsReadWithDefaultsThatFollowEarlierValues) {
    struct Case {
        const char *name, *ini, *simulation;
        int type, source, serialBase;
    };
    // Board configuration 0x50 makes the simulated board a Wendrel, which needs an 8-bit display
    // to start.
    const char *wendrel = "[Display]\nWidth=1024\nHeight=768\nDepth=8\n[Record]\nBoardConfig=0x50\n";
    // The default source depends on the type read before it: 0 for type 2, otherwise 1. A source
    // above 1 is cut to 1, except on the model, which keeps 3 and forces the type to 0. The port
    // base is read as hexadecimal with or without 0x, so 220 means 0x220. Text that is no number
    // gives 0, not the default: Source=yes reads 0 where a missing key would read 1.
    const Case cases[] = {
        {"RGB without a source", "[VideoInput]\nType=2\n", test::kDisplay32, 2, 0, 0x200},
        {"S-video without a source", "[VideoInput]\nType=1\n", test::kDisplay32, 1, 1, 0x200},
        {"source above 1", "[VideoInput]\nType=0\nSource=3\n", test::kDisplay32, 0, 1, 0x200},
        {"model ignores the type", "[VideoInput]\nType=2\nSource=3\n", wendrel, 0, 3, 0x200},
        {"port base without prefix", "[Options]\nSerialBaseIO=220\n", test::kDisplay32, 0, 1, 0x220},
        {"port base with prefix", "[Options]\nSerialBaseIO=0x2e0\n", test::kDisplay32, 0, 1, 0x2e0},
        {"garbage reads 0", "[VideoInput]\nType=RGB\nSource=yes\n[Options]\nSerialBaseIO=zz\n", test::kDisplay32, 0, 0,
         0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(startZog(c.ini, c.simulation)) << c.name;
        EXPECT_EQ(session().settings.Type, c.type) << c.name;
        EXPECT_EQ(session().settings.Source, c.source) << c.name;
        EXPECT_EQ(session().settings.SerialBaseIO, c.serialBase) << c.name;
        // The program is ended and its file removed, so no key of this case can reach the next
        // one.
        program.reset();
        std::filesystem::remove(zogIniPath());
    }
}

TEST_F(ZogTest, FactoryAdjustmentsAreTheDefaultsOfTheStandardAndType) {
    ASSERT_TRUE(startZog("[VideoInput]\nStandard=1\nType=1\nHue=40\n"));
    const auto &s = session().settings;
    // Brightness is adjustment 2 and contrast 3. Neither is in the file, so both take the board's
    // default for standard 1 and type 1; Hue is in the file and wins over its default.
    EXPECT_EQ(s.Brightness, ZOV_GetDefaultAdjustment(1, 1, 2));
    EXPECT_EQ(s.Contrast, ZOV_GetDefaultAdjustment(1, 1, 3));
    EXPECT_EQ(s.grab.Brightness, ZOV_GetDefaultAdjustment(1, 1, 2));
    EXPECT_EQ(s.Hue, 40);
    EXPECT_EQ(ZOV_GetVideoAdjustments(0), 40) << "applied to the board";
    EXPECT_EQ(ZOV_GetVideoStandard(), 1);
}

TEST_F(ZogTest, SaveSettingsWritesEveryKeyAndTheVideoWindowsSize) {
    ASSERT_TRUE(startZog("[Options]\nSerialBaseIO=200\nBaud=9600\n[Flash]\nCustomFlashName=Strobe X\n"));
    // Kept to show that the command really rewrote the file.
    const auto before = test::readFile(zogIniPath());
    command(4027);
    const std::string saved = test::readFile(zogIniPath());
    EXPECT_NE(saved, before);
    // Values come back in the program's own form: SerialBaseIO=200 is written as 0x200. Keys
    // missing from the file, such as Align and IrisDelay, are written too.
    for (const char *line : {"SerialBaseIO=0x200", "Baud=9600", "CustomFlashName=Strobe X", "Saturation=", "ScaleVideo=1",
                             "OEMName=Sparvel ZOG", "WinWidth=320", "WinHeight=240", "Align=2", "IrisDelay=2000"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
    EXPECT_EQ(saved.find("Filter="), std::string::npos) << "the filter is written only on the model";
    EXPECT_LT(saved.find("IrisDelay="), saved.find("CustomFlashType=")) << "custom flash keys last in [Flash]";
    // Filled by the board; element 2 is the width of the video.
    std::int16_t video[4] = {};
    ZOV_GetVideoRect(2, video);
    const auto outer = frame().frameGeometry();
    // Position and size are measured differently: WinX is the left edge of the outer frame, while
    // WinWidth is the width of the video inside it.
    EXPECT_NE(saved.find("WinX=" + std::to_string(outer.x())), std::string::npos) << "the outer left edge";
    EXPECT_NE(saved.find("WinWidth=" + std::to_string(video[2])), std::string::npos);
}

TEST_F(ZogTest, ModelSavesItsSaturationUnderFilter) {
    const std::string simulation = "[Display]\nWidth=1024\nHeight=768\nDepth=8\n[Record]\nBoardConfig=0x50\n";
    // Saturation and Filter get different values so that the checks can tell which key was read
    // and which was written.
    ASSERT_TRUE(startZog("[VideoInput]\nType=2\nSaturation=11\nFilter=21\n", simulation));
    EXPECT_EQ(session().settings.Type, 0);
    EXPECT_EQ(session().settings.Saturation, 21) << "the filter value";
    EXPECT_EQ(ZOV_GetVideoAdjustments(9), 21) << "adjustment 9 on the model";
    command(4027);
    const std::string saved = test::readFile(zogIniPath());
    EXPECT_NE(saved.find("Filter=21"), std::string::npos) << saved;
    // The model writes its value under Filter, so a stored Saturation of 11 survives for a board
    // that uses it.
    EXPECT_NE(saved.find("Saturation=11"), std::string::npos) << "the stored saturation is left as it was";
}

TEST_F(ZogTest, ARunWithoutSaveSettingsLeavesTheFileAlone) {
    // A rewrite would show in the text: the port base would gain its 0x prefix. The comparison
    // below therefore covers the whole file, byte for byte.
    const std::string ini = "; hand-made\n[Options]\nSerialBaseIO=200\nQFactor=garbage\n";
    ASSERT_TRUE(startZog(ini));
    command(4010);
    command(4010);
    // Gives the window a new position, which must not reach the file unasked.
    frame().move(40, 40);
    settle();
    command(4026);
    settle();
    // The program is ended before the file is read, so a write during shutdown would be caught as
    // well.
    program.reset();
    EXPECT_EQ(test::readFile(zogIniPath()), ini);
    EXPECT_FALSE(std::filesystem::exists(site.root() / "NEW.INI"));
}

TEST_F(ZogTest, WithoutAFileSaveSettingsMakesOneInTheSiteFolder) {
    ASSERT_TRUE(startZog());
    EXPECT_FALSE(std::filesystem::exists(zogIniPath())) << "reading makes no file";
    command(4027);
    EXPECT_NE(test::readFile(zogIniPath()).find("[Window]"), std::string::npos);
}
