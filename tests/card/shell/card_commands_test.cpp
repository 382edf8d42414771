// The card program's dialog commands: each privilege-bound one is wired, the defaults commands open
// their dialogs; with [Badge] Enabled on but no designer to start, the start-up says so once and ends.
#include "tests/card/shell/card_window_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

// Opens two defaults dialogs by command and checks their resource ids and captions, then follows a
// badge start-up that has no designer path. Dialogs are met by a driver queued before the command,
// and boxes by a recorder made before the logon.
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
        // The error output is captured around the command, because a command without a dialog
        // would report "not built yet" there.
        EXPECT_TRUE(w.command(c.command)) << c.command;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(seen, c.dialog) << c.command;
        EXPECT_EQ(caption, c.caption) << c.command;
        EXPECT_EQ(log.find("not built yet"), std::string::npos) << c.command << ": " << log;
    }
    EXPECT_TRUE(boxes.boxes.empty());
    // No driver left over means that both dialogs really opened.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
}

TEST_F(CardWindowTest, WithBadgingEnabledButNoDesignerPathTheStartUpSaysSoOnceAndEnds) {
    // Enabled is on but the Cresmark key is absent, which is what the expected box reports.
    writeIni("[Badge]\nEnabled=Y\nBadgeLoading=50\n");
    ui::BoxRecorder boxes;
    CardDataWindow &w = startLoggedOn("ADMIN");
    ASSERT_NE(w.BadgingSettings(), nullptr);
    EXPECT_TRUE(w.BadgingSettings()->GetEnabled());
    // Waits for the timer as well as the state, so that no later tick can add a second box.
    ASSERT_TRUE(waitFor([&] { return w.BadgeStartupState() == 6 && !w.timerRunning(CardDataWindow::kBadgeTimerId); }));
    EXPECT_FALSE(w.BadgingBusy());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The path to Cresmark is blank or not in the ini file.");
    EXPECT_EQ(boxes.boxes[0].caption, "Setup missing");
    EXPECT_FALSE(w.timerRunning(CardDataWindow::kBadgeTimerId));
    EXPECT_EQ(enabledCommands().size(), 10u);
    // The same event with the start-up already at its end: the state stays 6 and the timer stays
    // off.
    w.EvOperatorChanged(std::string("ADMIN"));
    EXPECT_EQ(w.BadgeStartupState(), 6) << "a later operator starts nothing";
    EXPECT_FALSE(w.timerRunning(CardDataWindow::kBadgeTimerId));
    frame()->close();
    EXPECT_EQ(w.BadgingSettings(), nullptr) << "the link goes at the close";
}
