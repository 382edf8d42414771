/*
 * Checks which requests to play a sound are accepted, mostly through a hook that records them in
 * place of real playback. The fixture installs the hook before each test and puts the earlier one
 * back afterwards; the last test removes it to reach the real player.
 */
#include "platform/sound/sound.h"
#include "tests/support/temp_site.h"
#include "tests/support/wave_file.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = sound::setSoundHook([this](const sound::SoundRequest &r) {
            heard.push_back(r.kind == sound::SoundRequest::Kind::Beep ? "beep" : "play " + r.path);
        });
    }
    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { sound::setSoundHook(previous); }

    test::TempSite site;
    sound::SoundHook previous;
    std::vector<std::string> heard;
};

} // namespace

TEST_F(SoundTest, AFileOfTheSiteDrivePlaysAndABeepBeeps) {
    const auto wave = site.root() / "c" / "sounds" / "alarm.wav";
    test::writeWaveFile(wave);
    EXPECT_TRUE(sound::playFile("C:\\sounds\\alarm.wav"));
    EXPECT_TRUE(sound::playFile(wave.string())) << "a host path as given";
    sound::beep();
    EXPECT_EQ(heard, (std::vector<std::string>{"play " + wave.string(), "play " + wave.string(), "beep"}));
}

TEST_F(SoundTest, AMissingFileIsNotPlayed) {
    EXPECT_FALSE(sound::playFile("C:\\sounds\\none.wav"));
    EXPECT_FALSE(sound::playFile(""));
    EXPECT_FALSE(sound::playFile(site.root().string())) << "a folder is no sound";
    // A refused file is turned down before the hook is called, so nothing is recorded.
    EXPECT_TRUE(heard.empty());
}

TEST_F(SoundTest, WithoutTheHookTheFileIsStartedAndTheCallReturns) {
    sound::setSoundHook({});
    const auto wave = site.root() / "long.wav";
    test::writeWaveFile(wave, 3000);
    EXPECT_TRUE(sound::playFile(wave.string()));
    EXPECT_TRUE(sound::playFile(wave.string())) << "again, over the one still playing";
    // Runs the event loop for 50 ms, so that events of the playback are handled while the file is
    // still playing.
    QTest::qWait(50);
    sound::beep();
}
