// The card program's dialog commands: each privilege-bound one is wired, one whose dialog is not
// built yet says so in one log line and does nothing else; with [Badge] Enabled on, nothing of
// the badge designer starts or closes yet.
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

TEST_F(CardWindowTest, WithBadgingEnabledTheDesignerNeitherStartsNorHoldsTheCommandsYet) {
    writeIni("[Badge]\nEnabled=Y\nBadgeLoading=500\n");
    ::testing::internal::CaptureStderr();
    CardDataWindow &w = startLoggedOn("ADMIN");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[Badge] Enabled is on, but this build does not drive the badge designer yet"),
              std::string::npos)
        << log;
    ASSERT_NE(w.BadgingSettings(), nullptr);
    EXPECT_TRUE(w.BadgingSettings()->GetEnabled());
    EXPECT_EQ(w.BadgeStartupState(), 0);
    EXPECT_FALSE(w.BadgingBusy());
    EXPECT_FALSE(w.timerRunning(CardDataWindow::kBadgeTimerId));
    EXPECT_EQ(enabledCommands().size(), 10u);
    w.EvOperatorChanged(std::string("ADMIN"));
    EXPECT_EQ(w.BadgeStartupState(), 0) << "a later operator starts nothing either";
    frame()->close();
    EXPECT_EQ(w.BadgingSettings(), nullptr) << "the link goes at the close";
}
