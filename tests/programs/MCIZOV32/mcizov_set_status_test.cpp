// Set and status: the board's adjustments on the MCI scale, the input, the device's own settings,
// range errors that stop the run, and live video switched on and off.
#include "tests/programs/MCIZOV32/mcizov_fixture.h"

namespace orvessa::test {
namespace {

// Checks both directions between MCI commands and the board: a value set by command is read from
// the board or its call trace, and a value put into the board is read by command. Adjustments are
// scaled on the way, while the driver's own settings come back as they were given. SetUp opens the
// device without a Config entry and without showing the window, so every test starts from the
// defaults, with no live video.
class SetStatusTest : public McizovTest {
protected:
    void SetUp() override {
        McizovTest::SetUp();
        ASSERT_EQ(send("open overlay alias v"), "1");
    }
};

TEST_F(SetStatusTest, AdjustmentsReadAndWriteOnTheMciScale) {
    struct Case {
        const char *item;
        int index;
        int factor;
    };
    const Case cases[] = {{"hue", 0, 4}, {"brightness", 2, 4}, {"contrast", 3, 4}, {"saturation", 1, 4},
                          {"sharpness", 6, 32}};
    for (const Case &c : cases) {
        ZOV_SetVideoAdjustments(c.index, 20);
        EXPECT_EQ(send(std::string("status v ") + c.item), std::to_string(20 * c.factor)) << c.item;
        // The largest value that still gives 20: for hue 20 x 4 + 3 = 83, for sharpness 20 x 32 +
        // 31 = 671.
        send(std::string("set v ") + c.item + " " + std::to_string(20 * c.factor + c.factor - 1));
        EXPECT_EQ(ZOV_GetVideoAdjustments(c.index), 20) << c.item << ": the division drops the remainder";
        // One step beyond -1: for hue -5 / 4 is -1, where rounding down would give -2.
        send(std::string("set v ") + c.item + " -" + std::to_string(c.factor + 1));
        EXPECT_EQ(ZOV_GetVideoAdjustments(c.index), -1) << c.item << ": the division goes toward zero";
    }
}

TEST_F(SetStatusTest, ARangeErrorStopsTheRunWithTheItemsBeforeItApplied) {
    ZOV_SetVideoAdjustments(0, 5);
    // Hue is applied as 40 / 4 = 10, then standard 2 is out of range and ends the run. There is no
    // undo for hue, and the items after standard keep the defaults checked below.
    EXPECT_EQ(error("set v hue 40 standard 2 type 1 fieldrep 1 autowin 0"), mci::kErrorOutOfRange);
    EXPECT_EQ(ZOV_GetVideoAdjustments(0), 10) << "hue comes before standard";
    EXPECT_EQ(send("status v type"), "0");
    EXPECT_EQ(send("status v fieldrep"), "0");
    EXPECT_EQ(send("status v autowin"), "14");

    struct Case {
        const char *command;
        int error;
    };
    // Standard takes 0 and 1; type, source and grabalign take values up to 15, with 16 refused.
    // The flash settings are not held to such a limit, as 99 and 65535 pass. The rows share one
    // device, so accepted values stay in force for the rows after them.
    const Case cases[] = {
        {"set v standard 1", 0},         {"set v standard 2", mci::kErrorOutOfRange},
        {"set v standard -1", mci::kErrorOutOfRange},
        {"set v type 15", 0},            {"set v type 16", mci::kErrorOutOfRange},
        {"set v source 15", 0},          {"set v source 16", mci::kErrorOutOfRange},
        {"set v grabalign 15", 0},       {"set v grabalign 16", mci::kErrorOutOfRange},
        {"set v flashtype 99", 0},       {"set v flashdelay 65535", 0},
        {"set v time format ms", mci::kErrorUnsupportedFunction},
        {"set v audio all", mci::kErrorUnsupportedFunction},
        {"set v door open", mci::kErrorUnsupportedFunction},
        {"set v door closed", mci::kErrorUnsupportedFunction},
        {"set v", mci::kErrorMissingParameter},
        {"set v video", mci::kErrorMissingParameter},
        {"set v video on off", mci::kErrorFlagsNotCompatible},
    };
    for (const Case &c : cases)
        EXPECT_EQ(error(c.command), c.error) << c.command;
}

TEST_F(SetStatusTest, InputSettingsReachTheBoardAndTheDeviceKeepsItsOwn) {
    send("set v standard 1 type 2 source 0");
    EXPECT_EQ(send("status v standard"), "1");
    EXPECT_EQ(send("status v type"), "2");
    EXPECT_EQ(send("status v source"), "0");
    const auto configs = calls("ZOV_SetVideoConfig");
    ASSERT_GE(configs.size(), 3u);
    // The board's order differs from the command's: type 2 comes first and standard 1 second. The
    // last call carries all the new settings together.
    EXPECT_EQ(configs.back(), "ZOV_SetVideoConfig(2, 1, 0, 0)");

    send("set v flashtype 2 flashdelay 259 grabalign 2 fieldrep 1 autowin 6");
    EXPECT_EQ(send("status v flashtype"), "2");
    EXPECT_EQ(send("status v flashdelay"), "259");
    EXPECT_EQ(send("status v grabalign"), "2");
    EXPECT_EQ(send("status v fieldrep"), "1");
    EXPECT_EQ(send("status v autowin"), "6");
    // The autowin word goes last, and the leading 1 attaches the window.
    EXPECT_EQ(calls("ZOV_AutoWindow").back(), "ZOV_AutoWindow(1, 0, 0, 0, 0, 6)");
    send("set v autowin 0");
    EXPECT_EQ(calls("ZOV_AutoWindow").back(), "ZOV_AutoWindow(0, 0, 0, 0, 0, 0)") << "a word of 0 detaches";

    // Onefield reads back as 1 although 5 was given, and iris reads back as 0 although the board
    // received 7.
    send("set v iris 7 onefield 5");
    EXPECT_EQ(calls("ZOV_SetIrisLevel").back(), "ZOV_SetIrisLevel(7)");
    EXPECT_EQ(send("status v onefield"), "1");
    EXPECT_EQ(send("status v iris"), "0");
    EXPECT_EQ(send("status v videolock"), "1");
    EXPECT_EQ(error("status v position"), mci::kErrorUnsupportedFunction);
    EXPECT_EQ(error("status v length"), mci::kErrorUnsupportedFunction);
    EXPECT_EQ(error("status v number of tracks"), mci::kErrorUnsupportedFunction);
    EXPECT_EQ(error("status v hue start"), mci::kErrorUnsupportedFunction);
    // "track" only qualifies another item; alone it names nothing to report, so a parameter is
    // lacking, while hue with "start" is refused as unsupported.
    EXPECT_EQ(error("status v track 1"), mci::kErrorMissingParameter);
}

TEST_F(SetStatusTest, TheSettingsStoredInSystemIniAreNotChangedBySet) {
    send("set v standard 1 flashtype 2");
    send("close v");
    // The close is the last chance for the driver to write its settings, and the section still
    // does not exist after it.
    EXPECT_EQ(readFile(site.root() / "SYSTEM.INI").find("SparvelMCI"), std::string::npos);
    ASSERT_EQ(send("open overlay alias v"), "1");
    // The flash type set before the close is gone and the default is back.
    EXPECT_EQ(send("status v flashtype"), "0");
}

TEST_F(SetStatusTest, TheRemoteSwitchIsReadAsASignedNumber) {
    EXPECT_EQ(send("status v switch"), "-1");
    ASSERT_TRUE(board::simulation::pressRemoteSwitch(0x200));
    EXPECT_EQ(send("status v switch"), "0");
}

TEST_F(SetStatusTest, VideoOnRunsOnlyInAShownWindowAndVideoOffStops) {
    // The command is accepted without an error although no video starts, so a caller learns of it
    // from the status and not from the answer.
    send("set v video on");
    EXPECT_EQ(ZOV_GetLiveStatus(), 0) << "the window is hidden";
    EXPECT_EQ(send("status v video"), "false");
    displayWindow()->show();
    // Given again once the window is visible, the same command starts the video.
    send("set v video on");
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
    EXPECT_EQ(send("status v video"), "true");
    // Set before the stop because the alignment goes with it: the 2 is the second argument of
    // ZOV_VideoLive below.
    send("set v grabalign 2");
    send("set v video off");
    EXPECT_EQ(ZOV_GetLiveStatus(), 0);
    EXPECT_EQ(send("status v video"), "false");
    EXPECT_EQ(calls("ZOV_VideoLive").back(), "ZOV_VideoLive(0, 2)");
}

} // namespace
} // namespace orvessa::test
