/*
 * Tests the rules inside the single pages: controls that check, grey or fill one another, and how
 * odd stored values are read and written back. Most tests open an INI text, select the page's tab,
 * work its controls and look at the controls again before OK stores them. The printer test queues
 * its dialog answers in advance, and the loops test builds real tables on disk before the dialog
 * opens.
 */
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "custlib/edit_list.h"
#include "tests/custlib/prefs_fixture.h"

#include <QPrinterInfo>
#include <QTest>
#include <filesystem>

using namespace orvessa;
using namespace orvessa::prefs_ids;

class PrefsPages : public test::PrefsDialogTest {};

TEST_F(PrefsPages, ALowerBeepBringsTheHigherOnes) {
    open("[Commander Prefs]\nEvBeep=\n");
    selectTab(1);
    // Checking a priority also checks the ones above it, so this single click turns on all four.
    click(BeepLow);
    for (int id : {BeepUrgent, BeepHigh, BeepMedium, BeepLow})
        EXPECT_TRUE(checked(id)) << id;
    click(BeepUrgent);
    EXPECT_FALSE(checked(BeepUrgent));
    for (int id : {BeepHigh, BeepMedium, BeepLow})
        EXPECT_TRUE(checked(id)) << "unchecking a higher beep leaves the lower ones: " << id;
    // High and Low remain after this. The first click on High below unchecks it; the second checks
    // it again and so brings back Urgent, but not Medium, which is lower.
    click(BeepMedium);
    EXPECT_FALSE(checked(BeepMedium));
    EXPECT_FALSE(checked(BeepUrgent)) << "unchecking brings nothing";
    click(BeepHigh);
    click(BeepHigh);
    EXPECT_TRUE(checked(BeepUrgent));
    EXPECT_FALSE(checked(BeepMedium));
}

TEST_F(PrefsPages, EachPriorityKeepsItsOwnColour) {
    // The numbers hold red in the lowest byte, then green, then blue: 255 is red and 14745600 is
    // 0xE10000, a blue. 123 belongs to no button.
    open("[Commander Prefs]\nEvColor Urgent=255\nEvColor High=14745600\nEvColor Medium=123\n");
    selectTab(1);
    EXPECT_TRUE(checked(RedRadio));
    choose(ColorCombo, 1);
    EXPECT_TRUE(checked(BlueRadio));
    // The radios always stand for the priority chosen in the box, so this changes High and leaves
    // Urgent at 255.
    click(GreenRadio);
    choose(ColorCombo, 2);
    for (int id : {RedRadio, BlueRadio, GreenRadio, YellowRadio, BlackRadio})
        EXPECT_FALSE(checked(id)) << "a colour none of the buttons has: " << id;
    click(YellowRadio);
    choose(ColorCombo, 0);
    EXPECT_TRUE(checked(RedRadio));
    pressOk();
    EXPECT_EQ(key("Commander Prefs", "EvColor Urgent"), "255");
    EXPECT_EQ(key("Commander Prefs", "EvColor High"), "32768");
    // Yellow is red and green together, 255 + 65280 = 65535, and replaces the 123 that no button
    // could show.
    EXPECT_EQ(key("Commander Prefs", "EvColor Medium"), "65535");
    EXPECT_EQ(key("Commander Prefs", "EvColor Low"), "0");

    // The same 123 left all radios clear when its priority was picked from the box above; for the
    // priority shown on opening, black is checked instead.
    open("[Commander Prefs]\nEvColor Urgent=123\n");
    EXPECT_TRUE(checked(BlackRadio)) << "on opening, any other colour shows as black";
}

TEST_F(PrefsPages, DoubleClickActionByName) {
    const std::pair<const char *, int> stored[] = {{"NoAction", DcNoAction}, {"AckClear", DcAckClear},
                                                   {"Comment", DcComment},   {"Instructions", DcInstructions},
                                                   {"Graphic", DcGraphic},   {"CardGraphic", DcCardGraphic},
                                                   {"Bogus", DcNoAction}};
    for (const auto &[name, radio] : stored) {
        open(std::string("[Commander Prefs]\nEvDoubleClick=") + name + "\n");
        EXPECT_TRUE(checked(radio)) << name;
    }
    // Goes on with the dialog of the last round, whose stored name was the unknown one; OK
    // replaces it with a proper name.
    selectTab(1);
    click(DcInstructions);
    pressOk();
    EXPECT_EQ(key("Commander Prefs", "EvDoubleClick"), "Instructions");
}

TEST_F(PrefsPages, AutoAcknowledgeTakesDigitsOnly) {
    open("[Commander Prefs]\nEvAutoAck=15\n");
    selectTab(1);
    auto *edit = c<QLineEdit>(AutoAckEdit);
    EXPECT_EQ(edit->text(), "15");
    edit->clear();
    edit->setFocus();
    // Real key events are sent because the filter works on typing. The letter, the minus and the
    // point drop out, leaving 45123456, and the limit of five keeps 45123.
    QTest::keyClicks(edit, "4a-5.123456");
    EXPECT_EQ(edit->text(), "45123") << "five digits at most";
    pressOk();
    EXPECT_EQ(key("Commander Prefs", "EvAutoAck"), "45123");
}

TEST_F(PrefsPages, EventLogPrinterIsSetUpAndRemembered) {
    const std::string pdf = (site.root() / "eventlog.pdf").string();
    // The value has three parts split by commas, as in "Old,Driver,Port" below; here the first two
    // are empty and the last one is the output file.
    open("[Commander Prefs]\nEvLogDevice=," + std::string(",") + pdf + "\n");
    selectTab(1);
    // The answer must be queued before the click that brings up the dialog. The last field decides
    // between confirming and cancelling.
    ui::queueCommonDialogAnswer({ui::CommonDialog::PrintSetup, std::nullopt, std::nullopt, true});
    click(PrintSetupButton);
    EXPECT_EQ(key("Commander Prefs", "EvLogDevice"), ",," + pdf) << "the preselected printer, confirmed";

    ui::queueCommonDialogAnswer({ui::CommonDialog::PrintSetup, std::nullopt, std::nullopt, false});
    // The file is changed under the open dialog, and the button works from the file as it is at
    // the click, not as it was at opening.
    site.writeIni("[Commander Prefs]\nEvLogDevice=Old,Driver,Port\n");
    click(PrintSetupButton);
    EXPECT_EQ(key("Commander Prefs", "EvLogDevice"), "Old,Driver,Port") << "cancelled";

    // What follows needs an empty setting and no default printer, so it is skipped on a machine
    // that has one.
    if (!QPrinterInfo::defaultPrinterName().isEmpty())
        GTEST_SKIP() << "this machine has a default printer";
    site.writeIni("");
    ui::BoxRecorder boxes;
    ui::queueCommonDialogAnswer({ui::CommonDialog::PrintSetup, std::nullopt, std::nullopt, true});
    click(PrintSetupButton);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "No Default printer.  Use control panel to install and select a default printer.");
    EXPECT_EQ(boxes.boxes[0].caption, "Commander");
    // Even with a confirming answer in the queue, nothing is stored when there is no printer to
    // start from.
    EXPECT_EQ(key("Commander Prefs", "EvLogDevice"), "<missing>");
}

TEST_F(PrefsPages, BadgingRulesGreyAndCheckTogether) {
    open("[Badge]\nExists=Y\nEnabled=N\nPicture Only=N\n");
    selectTab(2);
    for (int id : {VideoEnableCheck, ShowPictureCheck, BadgePathEdit, TemplateList, TemplateEdit})
        EXPECT_TRUE(enabled(id)) << id;
    for (int id : {VideoCameraRadio, TwainRadio, BitmapRadio, DesignerPathEdit})
        EXPECT_FALSE(enabled(id)) << "only with video capture: " << id;

    // Video capture includes showing the picture, so that box is checked and then greyed: the user
    // cannot take it away while capture is on.
    click(VideoEnableCheck);
    EXPECT_TRUE(checked(ShowPictureCheck));
    EXPECT_FALSE(enabled(ShowPictureCheck));
    for (int id : {VideoCameraRadio, TwainRadio, BitmapRadio, DesignerPathEdit})
        EXPECT_TRUE(enabled(id)) << id;

    // Badging was on, so this turns it off, which clears both dependent boxes and greys the rest
    // of the page.
    click(ExistsCheck);
    EXPECT_FALSE(checked(VideoEnableCheck));
    EXPECT_FALSE(checked(ShowPictureCheck));
    for (int id : {VideoEnableCheck, ShowPictureCheck, BadgePathEdit, TemplateList, TemplateEdit, VideoCameraRadio,
                   DesignerPathEdit})
        EXPECT_FALSE(enabled(id)) << id;
    // Coming back to a page enables its controls, so the greying has to be applied again after
    // that.
    selectTab(0);
    selectTab(2);
    EXPECT_FALSE(enabled(VideoEnableCheck)) << "still greyed after a page change";
    EXPECT_TRUE(enabled(ExistsCheck));
    pressOk();
    EXPECT_EQ(key("Badge", "Exists"), "N");
    EXPECT_EQ(key("Badge", "Enabled"), "N");
    EXPECT_EQ(key("Badge", "Picture Only"), "N");
}

TEST_F(PrefsPages, VideoSourceByNumber) {
    // Numbers outside 0 to 2 fall back to the camera.
    const std::pair<const char *, int> videos[] = {
        {"0", VideoCameraRadio}, {"1", TwainRadio}, {"2", BitmapRadio}, {"7", VideoCameraRadio}, {"-1", VideoCameraRadio}};
    for (const auto &[video, radio] : videos) {
        open(std::string("[Badge]\nExists=Y\nEnabled=Y\nVideo=") + video + "\n");
        EXPECT_TRUE(checked(radio)) << video;
        pressOk();
        // The ids of the three radios follow one another, so the distance from the first is the
        // stored number. A stored 7 shows the camera and is written back as 0.
        EXPECT_EQ(key("Badge", "Video"), std::to_string(radio - VideoCameraRadio)) << video;
    }
}

TEST_F(PrefsPages, TemplateLinesEditInPlace) {
    // Only some templates are stored; the others must still have their line, with nothing after
    // the label.
    open("[Badge]\nExists=Y\nTemplate1=Contractor\nTemplate5=Security Staff\nTemplate31=Last shown\n");
    selectTab(2);
    auto *list = c<ui::ListBox>(TemplateList);
    ASSERT_EQ(list->GetCount(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(list->GetString(i).startsWith(QString::asprintf("Template %02d : ", i))) << i;
    EXPECT_EQ(list->GetString(31), "Template 31 : Last shown");

    // Selecting a line brings its label and text into the fields beside the list, and typing there
    // rewrites the selected line while the selection stays.
    selectLine(TemplateList, 5);
    EXPECT_EQ(text(TemplateLabel), "Template 05 : ");
    EXPECT_EQ(text(TemplateEdit), "Security Staff");
    type(TemplateEdit, "Guard");
    EXPECT_EQ(list->GetString(5), "Template 05 : Guard") << "changed at once";
    EXPECT_EQ(list->GetSelIndex(), 5);

    selectLine(TemplateList, 1);
    EXPECT_EQ(text(TemplateEdit), "Contractor");
    type(TemplateEdit, "");
    // With no line selected the label goes back to template 00 and the edit is empty. The text
    // typed for the other lines must not be lost by this.
    selectLine(TemplateList, -1);
    EXPECT_EQ(text(TemplateLabel), "Template 00 : ");
    EXPECT_EQ(text(TemplateEdit), "");
    pressOk();
    EXPECT_EQ(key("Badge", "Template5"), "Guard");
    EXPECT_EQ(key("Badge", "Template1"), "<missing>") << "a cleared template does not come back";
    EXPECT_EQ(key("Badge", "Template31"), "Last shown");
}

TEST_F(PrefsPages, TemplateLineEditedInTheListKeepsItsLabel) {
    open("[Badge]\nExists=Y\nTemplate2=Visitor\n");
    selectTab(2);
    auto *list = c<TEditList>(TemplateList);
    selectLine(TemplateList, 2);
    list->StartEdit();
    // Taken after StartEdit, since it is the edit that lies over the selected line.
    TEditListBoxLine &line = list->EditLine();
    line.setCursorPosition(0);
    // Shift+End from position 0 tries to select the whole line, label included; the typed text
    // must still replace only what follows the label.
    QTest::keyClick(&line, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(&line, "Day Pass");
    list->EndEdit();
    EXPECT_EQ(list->GetString(2), "Template 02 : Day Pass") << "the label cannot be typed over";
    EXPECT_EQ(text(TemplateEdit), "Day Pass") << "the template edit follows the list";
    type(TemplateEdit, "Day Pass 2");
    EXPECT_EQ(list->GetString(2), "Template 02 : Day Pass 2");
    pressOk();
    EXPECT_EQ(key("Badge", "Template2"), "Day Pass 2");
}

TEST_F(PrefsPages, PathsAreCutToTheirFields) {
    open("[Badge]\nExists=Y\nEnabled=Y\n");
    selectTab(2);
    // Two limits apply in turn: the edit keeps 128 of the 300 characters, and the setting keeps
    // 127 of those.
    type(BadgePathEdit, QString(300, 'p'));
    EXPECT_EQ(text(BadgePathEdit).size(), 128);
    pressOk();
    EXPECT_EQ(key("Badge", "BadgePath"), std::string(127, 'p')) << "the setting holds 127";
}

TEST_F(PrefsPages, DefaultConnectedLoopsFromTheTables) {
    // Drive C: of the INI path is the folder "c" under the site root, so C:\Data must exist there
    // before the tables are created.
    std::filesystem::create_directories(site.root() / "c" / "Data");
    site.writeIni("[Commander]\nDataBaseDir=C:\\Data\n");
    pxManager manager("Commander");
    {
        // The block closes both tables before the dialog reads them; the manager outside it stays
        // alive for the whole test.
        pxNetwork networks;
        ASSERT_TRUE(networks.Create());
        for (const char *name : {"Warehouse", "Main Building", "Garage"}) {
            pxNetworkRecord row;
            row.SetText("Name", name);
            ASSERT_TRUE(networks.Insert(row)) << name;
        }
        pxComport ports;
        ASSERT_TRUE(ports.Create());
        for (const char *id : {"COM1", "COM2", "COM3"}) {
            pxComportRecord row;
            row.SetText("Id", id);
            ASSERT_TRUE(ports.Insert(row)) << id;
        }
    }
    // COM3 names its loop in lower case and still matches "Garage". COM9 is not in the port table,
    // so its loop stays unselected.
    const std::string ini = "[Commander]\nDataBaseDir=C:\\Data\n[IOServer]\nCOM1=Main Building\nCOM3=garage\nCOM9=Warehouse\n";
    open(ini);
    auto *loops = c<ui::ListBox>(ConnectedLoopsList);
    ASSERT_EQ(loops->GetCount(), 3);
    EXPECT_EQ(loops->GetString(0), "Garage");
    EXPECT_EQ(loops->GetString(1), "Main Building");
    EXPECT_EQ(loops->GetString(2), "Warehouse");
    EXPECT_EQ(loops->GetSelIndexes(), (std::vector<int>{0, 1})) << "COM9 is no port of the table";

    // Adds Warehouse to the selection, so the list now differs from the file and a write-back
    // would be noticed.
    tickLine(ConnectedLoopsList, 2);
    EXPECT_EQ(loops->GetSelCount(), 3);
    pressOk();
    EXPECT_NE(test::readFile(site.ini()).find("[IOServer]\nCOM1=Main Building\nCOM3=garage\nCOM9=Warehouse\n"),
              std::string::npos)
        << "shown, not written back";
}
