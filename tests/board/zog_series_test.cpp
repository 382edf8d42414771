// Series of pictures: manual by the grab item or the remote switch, timed by the series timer's
// ticks, their names past 999 and past 16 bits, a failed save, and a change of the series kind.
#include "tests/board/zog_fixture.h"

using namespace orvessa;
using orvessa::test::ZogTest;

TEST_F(ZogTest, ManualSeriesSavesOnePicturePerGrabItemAndGoesLiveAgain) {
    ASSERT_TRUE(startZog("[Options]\nSeriesGrab=2\n"));
    // The file dialog's answer must be waiting before 4023 opens it. In these tests the number
    // goes with the type: 2 for BMP, 1 for TGA.
    answerFile(site.root() / "SER.BMP", 2);
    command(4023);
    // The base keeps its extension, and the picture number goes in before it: SER.BMP gives
    // SER000.BMP.
    ASSERT_EQ(session().seriesBase, (site.root() / "SER.BMP").string());
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 3; ++i) {
        command(4010);
        pictures.push_back(picture());
        EXPECT_TRUE(session().live) << "live again after picture " << i;
        // Lets time pass between grabs, so that the first two pictures can be told apart below.
        ZOV_WaitMS(500);
    }
    EXPECT_EQ(frame().windowTitle().toStdString(), "Sparvel ZOG Saving Series...");
    for (const char *name : {"SER000.BMP", "SER001.BMP", "SER002.BMP"})
        EXPECT_TRUE(std::filesystem::exists(site.root() / name)) << name;
    // Three grabs make exactly three files, numbered from 0; returning to live saves nothing more.
    EXPECT_FALSE(std::filesystem::exists(site.root() / "SER003.BMP"));
    EXPECT_NE(pictures[0], pictures[1]) << "a fresh grab for each picture";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ZogTest, SeriesNamesGrowPast999AndPast16Bits) {
    ASSERT_TRUE(startZog("[Options]\nSeriesGrab=2\n"));
    answerFile(site.root() / "SER.BMP", 2);
    command(4023);
    command(4010);
    ASSERT_TRUE(std::filesystem::exists(site.root() / "SER000.BMP"));
    const std::string first = test::readFile(site.root() / "SER000.BMP");
    // Set by hand to spare a thousand grabs. The two grabs that follow save as 999 and 1000, so
    // the number advances by itself and three digits are a minimum width, not a limit.
    session().seriesNumber = 999;
    command(4010);
    command(4010);
    EXPECT_TRUE(std::filesystem::exists(site.root() / "SER999.BMP"));
    EXPECT_TRUE(std::filesystem::exists(site.root() / "SER1000.BMP"));
    // The picture should have changed by the next save, or overwriting SER000.BMP with the same
    // content would go unnoticed.
    ZOV_WaitMS(700);
    // 65536 cut to 16 bits is 0, which would name the file SER000.BMP and destroy the first
    // picture.
    session().seriesNumber = 65536;
    command(4010);
    EXPECT_TRUE(std::filesystem::exists(site.root() / "SER65536.BMP"));
    EXPECT_EQ(test::readFile(site.root() / "SER000.BMP"), first) << "picture 65,536 leaves the first alone";
}

TEST_F(ZogTest, TimedSeriesSavesAtOnceAndThenEverySeriesDelayPlusOneTicks) {
    ASSERT_TRUE(startZog("[Options]\nSeriesGrab=1\nSeriesDelay=10\n"));
    answerFile(site.root() / "T.TGA", 1);
    command(4023);
    command(4010);
    EXPECT_TRUE(session().seriesOn);
    EXPECT_TRUE(frame().timerRunning(zog::kSeriesTimer)) << "the series timer runs";
    std::vector<int> savedAt;
    // The first picture is saved inside the grab command, before any tick, so it is found by its
    // file and noted as tick 0.
    if (std::filesystem::exists(site.root() / "T000.TGA"))
        savedAt.push_back(0);
    // Ticks are made by calling the handler directly, so the result doesn't depend on real time.
    // With a delay of 10, saves fall 11 ticks apart: 0, 11, 22; the next would be 33, past the end
    // of the loop.
    for (int tick = 1; tick <= 30; ++tick) {
        // Cleared for each tick, so a save found in the trace belongs to that tick.
        board::clearCallTrace();
        session().OnSeriesTimer();
        if (!calls("ZOV_SaveFile").empty())
            savedAt.push_back(tick);
    }
    EXPECT_EQ(savedAt, (std::vector<int>{0, 11, 22}));
    EXPECT_TRUE(std::filesystem::exists(site.root() / "T002.TGA"));
    EXPECT_TRUE(session().live) << "live between the pictures";
    command(4010);
    EXPECT_FALSE(session().seriesOn) << "the grab item switches a timed series off";
    EXPECT_FALSE(frame().timerRunning(zog::kSeriesTimer));
    EXPECT_EQ(frame().windowTitle().toStdString(), "Sparvel ZOG 320x240");
    board::clearCallTrace();
    // A tick that arrives after the switch-off must do nothing.
    session().OnSeriesTimer();
    EXPECT_TRUE(calls("ZOV_SaveFile").empty()) << "no picture once off";
}

TEST_F(ZogTest, AFailedSeriesSaveEndsTheSeriesWithFileSaveError) {
    ASSERT_TRUE(startZog("[Options]\nSeriesGrab=1\n", std::string(test::kDisplay32) + "[Faults]\nFileWritesFail=1\n"));
    // A timed series saves its first picture at once, so this single command already meets the
    // failing write and no tick is needed.
    command(4010);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "File Save Error");
    EXPECT_EQ(boxes.boxes[0].style, unsigned(ui::BoxIconExclamation));
    EXPECT_FALSE(session().seriesOn);
    EXPECT_FALSE(frame().timerRunning(zog::kSeriesTimer));
    EXPECT_EQ(frame().windowTitle().toStdString(), "Sparvel ZOG 320x240");
    EXPECT_TRUE(session().live) << "live again";
}

TEST_F(ZogTest, TheRemoteSwitchTakesTheNextManualSeriesPicture) {
    ASSERT_TRUE(startZog("[Options]\nSeriesGrab=2\nCheckSwitch=1\n"));
    answerFile(site.root() / "R.BMP", 2);
    command(4023);
    // 0x200 is the port base used when ZOG.INI has no SerialBaseIO, as here.
    ASSERT_TRUE(board::simulation::pressRemoteSwitch(0x200));
    // The switch is polled while events run, so the test waits for the file, up to two seconds,
    // instead of looking straight away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(site.root() / "R000.BMP"); }, 2000));
    EXPECT_TRUE(session().seriesOn);
    EXPECT_TRUE(session().SwitchPollingActive()) << "a manual series polls on without a pause";
}

TEST_F(ZogTest, ASeriesBaseInAFolderWithADotKeepsItsFolder) {
    ASSERT_TRUE(startZog("[Options]\nSeriesGrab=2\n"));
    // The number must go before the extension of the file name, not at the first dot of the path,
    // which could fall inside my.pics.
    std::filesystem::create_directory(site.root() / "my.pics");
    answerFile(site.root() / "my.pics" / "SER.BMP", 2);
    command(4023);
    command(4010);
    EXPECT_TRUE(std::filesystem::exists(site.root() / "my.pics" / "SER000.BMP"));
    EXPECT_TRUE(boxes.boxes.empty());
}
