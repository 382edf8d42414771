// The card program's dialog commands: the defaults commands open their dialogs; with [Badge]
// Enabled on, nothing of the badge designer starts or closes yet.
#include "tests/card/shell/card_window_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

TEST_F(CardWindowTest, TheDefaultsCommandsOpenTheirDialogs) {
    CardDataWindow &w = startLoggedOn("ADMIN");
    ui::BoxRecorder boxes;
    struct Case {
        int command, dialog;
        const char *caption;
    };
    for (const Case &c : {Case{card::CmCardDefaults, 700, " Def Card"},
                          Case{card::CmMiscFieldNames, 604, " Def Setup Miscellaneous Fields"}}) {
        int seen = 0;
        std::string caption;
        ui::queueDialogDriver([&](ui::Dialog &d) {
            seen = d.resourceId();
            caption = d.windowTitle().toStdString();
        });
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(w.command(c.command)) << c.command;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(seen, c.dialog) << c.command;
        EXPECT_EQ(caption, c.caption) << c.command;
        EXPECT_EQ(log.find("not built yet"), std::string::npos) << c.command << ": " << log;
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
