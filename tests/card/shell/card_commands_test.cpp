// The card program's dialog commands: each privilege-bound one is wired, one whose dialog is not
// built yet says so in one log line and does nothing else; with [Badge] Enabled on but no
// designer to start, the start-up says so once and ends.
#include "tests/card/shell/card_window_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

TEST_F(CardWindowTest, EachCommandStillToComeSaysSoOnceAndDoesNothingElse) {
    CardDataWindow &w = startLoggedOn("ADMIN");
    ui::BoxRecorder boxes;
    for (int id = card::CmCardDefaults; id < card::CmHolidays; ++id) {
        if (id == card::CmOperators || id == card::CmTimeSchedules || id == card::CmCards ||
            id == card::CmAccessGroups || id == card::CmNewCard || id == card::CmCardGroups)
            continue; // built: its list opens
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(w.command(id)) << id;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << id << ": " << log;
        EXPECT_EQ(log.rfind("orvessa: Access Control: ", 0), 0u) << id << ": " << log;
        EXPECT_NE(log.find("is not built yet"), std::string::npos) << id << ": " << log;
    }
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
}

TEST_F(CardWindowTest, WithBadgingEnabledButNoDesignerPathTheStartUpSaysSoOnceAndEnds) {
    writeIni("[Badge]\nEnabled=Y\nBadgeLoading=50\n");
    ui::BoxRecorder boxes;
    CardDataWindow &w = startLoggedOn("ADMIN");
    ASSERT_NE(w.BadgingSettings(), nullptr);
    EXPECT_TRUE(w.BadgingSettings()->GetEnabled());
    ASSERT_TRUE(waitFor([&] { return w.BadgeStartupState() == 6 && !w.timerRunning(CardDataWindow::kBadgeTimerId); }));
    EXPECT_FALSE(w.BadgingBusy());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The path to Cresmark is blank or not in the ini file.");
    EXPECT_EQ(boxes.boxes[0].caption, "Setup missing");
    EXPECT_FALSE(w.timerRunning(CardDataWindow::kBadgeTimerId));
    EXPECT_EQ(enabledCommands().size(), 10u);
    w.EvOperatorChanged(std::string("ADMIN"));
    EXPECT_EQ(w.BadgeStartupState(), 6) << "a later operator starts nothing";
    EXPECT_FALSE(w.timerRunning(CardDataWindow::kBadgeTimerId));
    frame()->close();
    EXPECT_EQ(w.BadgingSettings(), nullptr) << "the link goes at the close";
}
