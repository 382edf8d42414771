// The setup dialogs and the About box on a running ZOG, driven as an operator would: controls
// hidden by the board and the settings, input and standard buttons, scroll bars, the LTE camera's
// boxes, refused misc settings, the port list, series kinds, placement beside the main window.
#include "platform/ui/scroll_bar.h"
#include "tests/board/zog_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <functional>

using namespace orvessa;
using orvessa::test::ZogTest;

namespace {

QAbstractButton *Button(ui::Dialog &d, int id) { return d.control<QAbstractButton>(id); }

void Click(ui::Dialog &d, int id) { QTest::mouseClick(Button(d, id), Qt::LeftButton); }

// Looks for a label first and then for a button, so the id has to belong to one of the two.
std::string Text(ui::Dialog &d, int id) {
    if (auto *label = d.control<QLabel>(id))
        return label->text().toStdString();
    return Button(d, id)->text().toStdString();
}

ui::ScrollBar *Bar(ui::Dialog &d, int id) { return d.control<ui::ScrollBar>(id); }

} // namespace

class ZogDialogTest : public ZogTest {
protected:
    // Runs the dialog of a menu command with a driver; the dialog is cancelled after it.
    void run(int commandId, std::function<void(ui::Dialog &)> driver) {
        bool ran = false;
        ui::queueDialogDriver([&](ui::Dialog &d) {
            ran = true;
            driver(d);
        });
        command(commandId);
        ASSERT_TRUE(ran) << "command " << commandId << " opened no dialog";
    }
};

TEST_F(ZogDialogTest, IrisAndCameraControlsShowOnlyWhereTheyApply) {
    struct Case {
        const char *name, *config, *oem;
        bool iris, camera;
    };
    // The configurations differ in bit 0x08: 0x18 has the iris and 0x10 does not. OEM types 1 and
    // 2 hide the iris controls in spite of that bit, and the camera controls with them.
    const Case cases[] = {{"no iris", "0x10", "0", false, true},
                          {"iris", "0x18", "0", true, true},
                          {"iris, OEM 2", "0x18", "2", false, false},
                          {"iris, OEM 1", "0x18", "1", false, false}};
    for (const Case &c : cases) {
        ASSERT_TRUE(startZog(std::string("[Config]\nOEMType=") + c.oem + "\n",
                             std::string(test::kDisplay32) + "[Record]\nBoardConfig=" + c.config + "\n"))
            << c.name;
        run(4001, [&](ui::Dialog &d) {
            for (int id : {1380, 1381, 1388})
                EXPECT_EQ(!d.control(id)->isHidden(), c.iris) << c.name << ", video setup control " << id;
        });
        run(4002, [&](ui::Dialog &d) {
            for (int id : {1385, 1386, 1389})
                EXPECT_EQ(!d.control(id)->isHidden(), c.iris) << c.name << ", grab setup control " << id;
        });
        run(4121, [&](ui::Dialog &d) {
            for (int id : {1414, 1415, 1416, 1417, 1418})
                EXPECT_EQ(!d.control(id)->isHidden(), c.camera) << c.name << ", camera control " << id;
        });
        // Each case starts the program anew with its own settings, so the finished program and its
        // settings file are cleared away first.
        program.reset();
        std::filesystem::remove(zogIniPath());
    }
}

TEST_F(ZogDialogTest, InputButtonsSetTheInputAndWhichAdjustmentsApply) {
    ASSERT_TRUE(startZog());
    run(4001, [&](ui::Dialog &d) {
        struct Step {
            int button;
            int type, source;
            bool saturationAndHue, sharpness, greenSync;
        };
        // The steps share one open dialog, so each must also undo what the one before enabled:
        // sharpness comes on with 1025 and has to go off again with 1026, and GreenSync, on after
        // 1024, goes off with 1025.
        for (const Step &s : {Step{1024, 2, 0, false, false, true}, Step{1025, 0, 1, true, true, false},
                              Step{1026, 1, 1, true, false, false}, Step{1027, 3, 0, false, false, false}}) {
            board::clearCallTrace();
            Click(d, s.button);
            const std::string name = Text(d, s.button);
            EXPECT_TRUE(Button(d, s.button)->isChecked()) << name;
            EXPECT_EQ(session().settings.Type, s.type) << name;
            EXPECT_EQ(session().settings.Source, s.source) << name;
            EXPECT_EQ(ZOV_GetVideoType(), s.type) << name << ": the board's input";
            EXPECT_EQ(d.control(1022)->isEnabled(), s.saturationAndHue) << name << ": saturation";
            EXPECT_EQ(d.control(1023)->isEnabled(), s.saturationAndHue) << name << ": hue";
            EXPECT_EQ(d.control(1391)->isEnabled(), s.sharpness) << name << ": sharpness";
            EXPECT_EQ(d.control(1030)->isEnabled(), s.greenSync) << name << ": GreenSync";
            // The levels are taken from the board after the switch, so the setting, the board and
            // the number shown must agree.
            EXPECT_EQ(session().settings.Brightness, ZOV_GetVideoAdjustments(2)) << name << ": read back";
            EXPECT_EQ(Text(d, 1015), std::to_string(session().settings.Brightness)) << name;
        }
    });
}

TEST_F(ZogDialogTest, EachStandardAndInputKeepsItsOwnGrabLevels) {
    ASSERT_TRUE(startZog("[Flash]\nBrightness=11\nContrast=12\n"));
    run(4001, [&](ui::Dialog &d) {
        // A reference, so the checks below see the levels that each click swaps in.
        auto &grab = session().settings.grab;
        // PAL has no stored levels yet, so it begins with the factory's. The 11 and 12 from the
        // settings file belong to NTSC composite, the input at the start.
        Click(d, 1029);
        EXPECT_EQ(session().settings.Standard, 1);
        EXPECT_EQ(ZOV_GetVideoStandard(), 1);
        EXPECT_EQ(grab.Brightness, ZOV_GetDefaultAdjustment(1, 0, 2)) << "PAL's own, from the factory";
        EXPECT_EQ(grab.Contrast, ZOV_GetDefaultAdjustment(1, 0, 3));
        // Values unlike NTSC's 11 and 12, so that a mix-up of the two sets would show.
        grab.Brightness = 44; // as Grab Setup would set them
        grab.Contrast = 45;
        Click(d, 1028);
        EXPECT_EQ(grab.Brightness, 11) << "NTSC's again";
        EXPECT_EQ(grab.Contrast, 12);
        Click(d, 1029);
        EXPECT_EQ(grab.Brightness, 44) << "PAL's again";
        EXPECT_EQ(grab.Contrast, 45);
        // The input changes while PAL stays chosen: RGB has a set of its own, and the 44 must
        // survive the detour.
        Click(d, 1024);
        EXPECT_EQ(grab.Brightness, ZOV_GetDefaultAdjustment(1, 2, 2)) << "PAL RGB's own";
        Click(d, 1025);
        EXPECT_EQ(grab.Brightness, 44) << "PAL composite's again";
    });
    EXPECT_EQ(session().maximum.clientWidth, 760) << "the largest size follows the standard";
}

TEST_F(ZogDialogTest, ABarStepActsAtOnceAndCancelKeepsIt) {
    ASSERT_TRUE(startZog("[VideoInput]\nBrightness=30\n"));
    // The helper run does not hand back how the dialog closed, so this test queues its own driver
    // and reads the close code right after the click on Cancel.
    const int result = [&] {
        int code = -1;
        ui::queueDialogDriver([&](ui::Dialog &d) {
            board::clearCallTrace();
            // A page step and a single step add 3 together, 30 to 33, and each reaches the board
            // at once. The last call carries adjustment 2, brightness, with the final value.
            Bar(d, 1020)->triggerAction(QAbstractSlider::SliderPageStepAdd);
            Bar(d, 1020)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            EXPECT_EQ(Text(d, 1015), "33");
            EXPECT_EQ(calls("ZOV_SetVideoAdjustments").back().args, (std::vector<long long>{2, 33}));
            Click(d, ui::IdCancel);
            code = d.closeCode();
        });
        command(4001);
        return code;
    }();
    EXPECT_EQ(result, ui::IdCancel);
    EXPECT_EQ(session().settings.Brightness, 33) << "Cancel undoes nothing";
    EXPECT_EQ(ZOV_GetVideoAdjustments(2), 33);
    run(4001, [&](ui::Dialog &d) {
        // The trace is cleared after the bar is set to 7, so that only the step towards 8 is
        // judged. It must send nothing to the board.
        Bar(d, 1391)->SetPosition(7);
        board::clearCallTrace();
        Bar(d, 1391)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_TRUE(calls("ZOV_SetVideoAdjustments").empty()) << "sharpness past 7 is ignored";
    });
}

TEST_F(ZogDialogTest, LiveModeStaysOnWhileTheLteCameraIsEnabled) {
    ASSERT_TRUE(startZog("[Config]\nLTE=400\n"));
    run(4121, [&](ui::Dialog &d) {
        board::clearCallTrace();
        Click(d, 1377);
        EXPECT_TRUE(session().settings.EnableLTE);
        EXPECT_TRUE(session().settings.AlwaysLive) << "LTE Enable switches LiveMode on";
        EXPECT_TRUE(Button(d, 1410)->isChecked());
        const auto misc = calls("ZOV_SetMiscParm");
        // Stops here on a wrong count, because the next lines index both calls. The order is
        // fixed: parameter 13 gets the pulse of 400 from the settings, then parameter 12 switches
        // LiveMode on.
        ASSERT_EQ(misc.size(), 2u);
        EXPECT_EQ(misc[0].args, (std::vector<long long>{13, 400}));
        EXPECT_EQ(misc[1].args, (std::vector<long long>{12, 1}));
        // A click flips a check box by itself, so the dialog has to set the mark again as well as
        // keep the setting.
        Click(d, 1410);
        EXPECT_TRUE(session().settings.AlwaysLive) << "cannot be switched off";
        EXPECT_TRUE(Button(d, 1410)->isChecked());
        // Switching the camera off sends a pulse of 0 and leaves LiveMode on; it takes the click
        // on 1410 below to end it.
        Click(d, 1377);
        EXPECT_FALSE(session().settings.EnableLTE);
        EXPECT_EQ(calls("ZOV_SetMiscParm").back().args, (std::vector<long long>{13, 0}));
        Click(d, 1410);
        EXPECT_FALSE(session().settings.AlwaysLive) << "now it can";
        EXPECT_FALSE(Button(d, 1410)->isChecked());
    });
}

TEST_F(ZogDialogTest, AMiscSettingTheBoardRefusesBeepsAndKeepsTheNewValue) {
    ASSERT_TRUE(startZog("", std::string(test::kDisplay32) + "[Faults]\nRefuseMisc=12,13,14\n"));
    // Created after the start, so the count begins with the dialog. The counts below are running
    // totals.
    ui::BeepCounter beeper;
    run(4121, [&](ui::Dialog &d) {
        Click(d, 1377);
        EXPECT_EQ(beeper.beeps, 2) << "LTE pulse and LiveMode refused";
        EXPECT_TRUE(session().settings.EnableLTE);
        EXPECT_TRUE(session().settings.AlwaysLive);
        // Disabling the camera sends one parameter instead of two, so one beep is added: 2 becomes
        // 3. Switching LiveMode off adds the fourth.
        Click(d, 1377);
        EXPECT_EQ(beeper.beeps, 3);
        Click(d, 1410);
        EXPECT_EQ(beeper.beeps, 4);
        EXPECT_FALSE(session().settings.AlwaysLive);
        Click(d, 1417);
        EXPECT_EQ(beeper.beeps, 4) << "the camera type does not beep";
        EXPECT_EQ(session().settings.Camera, 2);
    });
}

TEST_F(ZogDialogTest, TheSerialAddressListOffersTheEightPortBases) {
    ASSERT_TRUE(startZog("[Options]\nSerialBaseIO=0x240\n"));
    run(4121, [&](ui::Dialog &d) {
        auto *ports = d.control<QComboBox>(1300);
        // The bases lie 0x20 apart: entry 2 is 0x200 + 2 * 0x20 = 0x240, and entry 7 is 0x2E0. A
        // wrong count ends the driver before the entries are read.
        ASSERT_EQ(ports->count(), 8);
        EXPECT_EQ(ports->itemText(0), "0x200");
        EXPECT_EQ(ports->itemText(7), "0x2e0");
        EXPECT_EQ(ports->currentIndex(), 2) << "0x240";
        // The choice takes effect at once, without closing the dialog.
        ports->setCurrentIndex(7);
        EXPECT_EQ(session().settings.SerialBaseIO, 0x2E0);
        Click(d, 1345);
        EXPECT_TRUE(session().SwitchPollingActive()) << "Remote Grab polls the switch";
        Click(d, 1345);
        EXPECT_FALSE(session().SwitchPollingActive());
    });
}

TEST_F(ZogDialogTest, ANewSeriesKindStopsARunningSeries) {
    ASSERT_TRUE(startZog("[Options]\nSeriesGrab=1\n"));
    // The file answer is prepared before the commands that need it. The assertion below makes sure
    // a series is running; otherwise the checks that it stops would pass for nothing.
    answerFile(site.root() / "S.BMP", 2);
    command(4023);
    command(4010);
    ASSERT_TRUE(session().seriesOn);
    run(4121, [&](ui::Dialog &d) {
        EXPECT_TRUE(Button(d, 1367)->isChecked());
        // Choosing the other kind must clear the flag and stop the timer too, as well as store
        // kind 2.
        Click(d, 1368);
        EXPECT_FALSE(session().seriesOn);
        EXPECT_FALSE(frame().timerRunning(zog::kSeriesTimer));
        EXPECT_EQ(session().settings.SeriesGrab, 2);
    });
}

TEST_F(ZogDialogTest, ScaleVideoKeepsACentreForEachMode) {
    ASSERT_TRUE(startZog("[Options]\nXCenter=5\nYCenter=6\n"));
    run(4120, [&](ui::Dialog &d) {
        EXPECT_EQ(Text(d, 1320), "5");
        // With scaling off the dialog changes to a second centre, which starts at 0, and the 5 and
        // 6 from the settings file are put aside.
        Click(d, 1372);
        EXPECT_FALSE(session().settings.ScaleVideo);
        EXPECT_EQ(Text(d, 1320), "0") << "unscaled video's own centre";
        // This is the vertical bar: a page step moves it by 2 and leaves the horizontal centre at
        // 0.
        Bar(d, 1330)->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(calls("ZOV_SetVideoCenter").back().args, (std::vector<long long>{0, 2}));
        EXPECT_EQ(calls("ZOV_SetVideoWindow").back().args[4], 0) << "placed unscaled";
        // Back in scaled mode, the step made in the other mode must not have touched the 5 and 6.
        Click(d, 1372);
        EXPECT_EQ(Text(d, 1320), "5");
        EXPECT_EQ(Text(d, 1340), "6");
    });
}

TEST_F(ZogDialogTest, ResetTakesTheFactoryValues) {
    ASSERT_TRUE(startZog("[VideoInput]\nBrightness=9\nSharpness=5\n[Flash]\nBrightness=3\nFDelay=9\nLDelay=200\n"));
    run(4001, [&](ui::Dialog &d) {
        // Reset acts while the dialog is open: the setting, the board and the number shown change
        // together. Sharpness goes from 5 to 0.
        Click(d, 1010);
        EXPECT_EQ(session().settings.Brightness, ZOV_GetDefaultAdjustment(0, 0, 2));
        EXPECT_EQ(session().settings.Sharpness, 0);
        EXPECT_EQ(ZOV_GetVideoAdjustments(2), ZOV_GetDefaultAdjustment(0, 0, 2)) << "applied";
        EXPECT_EQ(Text(d, 1015), std::to_string(ZOV_GetDefaultAdjustment(0, 0, 2)));
    });
    // The same button id resets the grab values here. The stored delays, 9 and 200, differ from
    // the factory's 1 and 0, so a reset that did nothing would fail.
    run(4002, [&](ui::Dialog &d) {
        Click(d, 1010);
        EXPECT_EQ(session().settings.grab.Brightness, ZOV_GetDefaultAdjustment(0, 0, 2));
        EXPECT_EQ(session().settings.grab.FDelay, 1);
        EXPECT_EQ(session().settings.grab.LDelay, 0);
        EXPECT_EQ(Text(d, 1014), "0");
    });
}

TEST_F(ZogDialogTest, GrabSetupFlashAndAlign) {
    ASSERT_TRUE(startZog("[Flash]\nCustomFlashType=7\nCustomFlashName=Xenon\nAlign=1\n"));
    run(4002, [&](ui::Dialog &d) {
        EXPECT_EQ(Text(d, 1008), "Xenon");
        EXPECT_TRUE(Button(d, 1006)->isChecked());
        EXPECT_TRUE(Button(d, 1102)->isChecked()) << "Odd";
        board::clearCallTrace();
        // The setting takes 2 for this button, not the 7 of the custom flash type. The board is
        // told through parameter 5, which is 1 for this flash and 0 after the click on 1009.
        Click(d, 1008);
        EXPECT_EQ(session().settings.grab.Type, 2);
        EXPECT_EQ(calls("ZOV_SetMiscParm").back().args, (std::vector<long long>{5, 1}));
        Click(d, 1009);
        EXPECT_EQ(calls("ZOV_SetMiscParm").back().args, (std::vector<long long>{5, 0}));
        Click(d, 1103);
        EXPECT_EQ(session().settings.grab.Align, 2);
    });
}

TEST_F(ZogDialogTest, TheWendrelModelOffersFourCompositeInputsAndAFilter) {
    ASSERT_TRUE(startZog("", "[Display]\nWidth=1024\nHeight=768\nDepth=8\n[Record]\nBoardConfig=0x50\n"));
    run(4001, [&](ui::Dialog &d) {
        for (int id : {1023, 1393, 1018, 1391, 1392, 1390, 1030})
            EXPECT_TRUE(d.control(id)->isHidden()) << id;
        EXPECT_EQ(Text(d, 1394), "Filter");
        EXPECT_EQ(Text(d, 1026), "Comp 3");
        // On the other boards this button gives type 1 and source 1. Here the type stays 0,
        // composite, and the source alone tells the inputs apart.
        Click(d, 1026);
        EXPECT_EQ(session().settings.Source, 2);
        EXPECT_EQ(session().settings.Type, 0);
        board::clearCallTrace();
        // The bar that adjusts saturation elsewhere drives adjustment 9 on this model.
        Bar(d, 1022)->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(calls("ZOV_SetVideoAdjustments").back().args[0], 9) << "the filter";
    });
}

TEST_F(ZogDialogTest, SetupDialogsGoBesideTheMainWindowAndStayOffIt) {
    struct Case {
        const char *name, *window;
        enum { Right, Left, Corner } where;
    };
    // The screen is 1024 wide. A window at 660 leaves too little on its right but enough on its
    // left. One at 300 with a width of 480 leaves 300 on the left and at most 244 on the right,
    // and neither is enough.
    const Case cases[] = {{"room on the right", "WinX=8\nWinY=8\n", Case::Right},
                          {"room on the left only", "WinX=660\nWinY=40\n", Case::Left},
                          {"no room either side", "WinX=300\nWinY=40\nWinWidth=480\nWinHeight=360\n", Case::Corner}};
    for (const Case &c : cases) {
        ASSERT_TRUE(startZog(std::string("[Window]\n") + c.window, "[Display]\nWidth=1024\nHeight=768\nDepth=32\n"))
            << c.name;
        run(4001, [&](ui::Dialog &d) {
            const QRect main = frame().frameGeometry(), dialog = d.frameGeometry();
            switch (c.where) {
            case Case::Right:
                // QRect's right() is the last column inside the rectangle, so 1 is added to get
                // past it and 2 for the gap: a window from 8 to 407 puts the dialog at 410.
                EXPECT_EQ(dialog.topLeft(), QPoint(main.right() + 1 + 2, main.top())) << c.name;
                break;
            case Case::Left:
                EXPECT_EQ(dialog.right() + 1 + 2, main.left()) << c.name;
                EXPECT_EQ(dialog.top(), main.top()) << c.name;
                break;
            case Case::Corner:
                // With no room on either side the main window itself moves, which gathers the free
                // width on its right for the dialog.
                EXPECT_EQ(main.topLeft(), QPoint(0, 0)) << c.name << ": the main window goes to the corner";
                EXPECT_EQ(dialog.left(), main.right() + 1 + 2) << c.name;
                break;
            }
            EXPECT_FALSE(dialog.intersects(main)) << c.name;
            const QPoint placed = d.pos();
            // The position is compared straight after the move, so the dialog must be put back at
            // once. The second move, 30 down, stays beside the window and is kept.
            d.move(main.center());
            EXPECT_EQ(d.pos(), placed) << c.name << ": a move onto the main window is put back";
            d.move(placed + QPoint(0, 30));
            EXPECT_EQ(d.pos(), placed + QPoint(0, 30)) << c.name << ": elsewhere it moves";
        });
        program.reset();
        std::filesystem::remove(zogIniPath());
    }
}

TEST_F(ZogDialogTest, SetupDialogsStartLiveVideoWhenTheyOpen) {
    ASSERT_TRUE(startZog());
    // Live video is stopped first, so the status of 1 seen in the dialog can only come from its
    // opening.
    ZOV_VideoLive(0, 2); // as a menu left it
    run(4120, [&](ui::Dialog &) { EXPECT_EQ(ZOV_GetLiveStatus(), 1); });
}

TEST_F(ZogDialogTest, AboutShowsTheNameAndVersionWhileLiveVideoRests) {
    ASSERT_TRUE(startZog("[Config]\nOEMName=Acme Grab\n[Window]\nWinX=100\nWinY=100\nWinWidth=600\nWinHeight=450\n"));
    run(4020, [&](ui::Dialog &d) {
        EXPECT_EQ(Text(d, 500), "Acme Grab 3.10");
        EXPECT_EQ(ZOV_GetLiveStatus(), 0) << "live video rests while About is open";
        // The dialog's frame is in screen coordinates, so the view's corner is mapped to them
        // before the centres are compared. The tolerance of 1 allows for QRect rounding the centre
        // of an even size.
        const QRect client(frame().View()->mapToGlobal(QPoint(0, 0)), frame().View()->size());
        EXPECT_LE(std::abs(d.frameGeometry().center().x() - client.center().x()), 1) << "centred over the client";
        EXPECT_LE(std::abs(d.frameGeometry().center().y() - client.center().y()), 1);
    });
    // Checked after the command has returned, when the dialog is closed.
    EXPECT_EQ(ZOV_GetLiveStatus(), 1) << "and runs again after";
}
