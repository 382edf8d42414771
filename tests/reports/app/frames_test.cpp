// The main frame's commands and the report frames: what the menus enable for which rights,
// where a report window opens and how it comes back, help.
#include "platform/ui/common_dialogs.h"
#include "reports/app/report_dialogs.h"
#include "reports/app/report_tables.h"
#include "reports/print_view.h"
#include "tests/reports/app/app_fixture.h"
#include "tools/report-sample/sample_view.h"

#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPrinterInfo>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace {

// Drives the main frame by its commands and checks the results in the menus, the report windows,
// the settings file and the recorded boxes and help requests. Most tests write their settings
// first, log on, and then issue commands. Two tests put in their own report windows, and for that
// they split the start into Make and InitInstance. The tests for engine errors and for rights call
// the functions directly, without an application.
class Frames : public ReportAppTest {
protected:
    Frames() {
        // The second mask is 0x1D7FF, the full one without 0x2000 and 0x800; the third has no
        // report's bit.
        site.addOperators({{"op1", "one", 0x1FFFF},
                           {"noprint", "np", 0x1FFFF & ~0x2800},
                           {"viewer", "v", 0x1000}});
    }
    void LogOn(const std::string &userId, const std::string &password, const std::vector<std::string> &args = {}) {
        // The logon dialog appears during Start, so its driver must be waiting by then. The
        // arguments go to the application as its command line; "9" there opens the Operator report
        // at once.
        ui::queueDialogDriver([=](ui::Dialog &dialog) { TypeLogon(dialog, userId, password); });
        ASSERT_TRUE(Start(args));
    }
    CRptChildFrame *OpenOperatorReport() {
        Frame().command(kReports[RptOperator].commandId);
        // Null when the command opened nothing, so callers check the frame before they use it.
        CMainDoc *doc = app->OpenDocument(RptOperator);
        return doc ? doc->GetFrame() : nullptr;
    }
};

} // namespace

TEST_F(Frames, MenuHoldsTheTenReportsAndEnablesThoseBuiltThatTheRightsAllow) {
    LogOn("op1", "one");
    QMenu *reportsMenu = Frame().popupMenu(1);
    ASSERT_NE(reportsMenu, nullptr);
    std::vector<std::string> texts;
    for (QAction *a : reportsMenu->actions())
        texts.push_back(a->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"&Cardholder", "&Authorized Access", "Card S&tates", "Card &Difference",
                                               "&Point States", "Card &Events", "Point E&vents", "Syste&m Events",
                                               "&Operator", "&System"}));
    // Even the full mask leaves Card States and Card Difference disabled: a right is not enough
    // without a window to open.
    for (int i = 0; i < kReportCount; ++i)
        EXPECT_EQ(Enabled(kReports[static_cast<std::size_t>(i)].commandId),
                  i == RptOperator || i == RptPointStates || i == RptSystem || i == RptCardholder ||
                  i == RptAccess || i == RptSystemEvents ||
                  i == RptCardEvents || i == RptPointEvents)
            << kReports[static_cast<std::size_t>(i)].title << ": only reports whose windows are built";
    // These three commands act on the active report and so wait for one; Print Setup and the
    // archives do not.
    EXPECT_FALSE(Enabled(ID_FILE_PRINT)) << "no report open";
    EXPECT_FALSE(Enabled(ID_FILE_PRINT_PREVIEW));
    EXPECT_FALSE(Enabled(ID_FORMAT_FONTS));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT_SETUP));
    EXPECT_TRUE(Enabled(ID_ARCHIVE)) << "reports from archives";
    ASSERT_NE(OpenOperatorReport(), nullptr);
    EXPECT_TRUE(Enabled(ID_FILE_PRINT));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT_PREVIEW));
    EXPECT_TRUE(Enabled(ID_FORMAT_FONTS));
    // The menu will not open a report twice; a station's code, by contrast, may ask for an open
    // one again.
    EXPECT_FALSE(Enabled(kReports[RptOperator].commandId)) << "open";
    ASSERT_NE(Frame().gadgetAction(kReports[RptOperator].commandId), nullptr);
    EXPECT_FALSE(Frame().gadgetAction(kReports[RptOperator].commandId)->isEnabled()) << "the tool bar follows";
    Stop();

    LogOn("viewer", "v");
    for (int i = 0; i < kReportCount; ++i)
        EXPECT_FALSE(Enabled(kReports[static_cast<std::size_t>(i)].commandId)) << "0x1000 alone opens no report";
    EXPECT_FALSE(Enabled(ID_FILE_PRINT_SETUP)) << "without 0x800";
    Stop();

    // Print needs 0x2000; Print Preview does not (a sample view stands in for the Cardholder report).
    ui::queueDialogDriver([](ui::Dialog &dialog) { TypeLogon(dialog, "noprint", "np"); });
    // Make and InitInstance are called separately here, because the substitute windows have to be
    // registered after the application exists and before it runs.
    Make({});
    // The first function makes the frame, the second makes the view inside that frame.
    app->SetReportWindows(RptCardholder, {[] { return new CRptChildFrame("Cardholder Report"); },
                                          [](CRptChildFrame *frame) -> CPrintView * {
                                              return new CSampleView(frame, {{"row", "1", {}}});
                                          }});
    ASSERT_TRUE(app->InitInstance());
    Frame().command(kReports[RptCardholder].commandId);
    ASSERT_NE(app->OpenDocument(RptCardholder), nullptr);
    EXPECT_FALSE(Enabled(ID_FILE_PRINT));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT_PREVIEW));
}

// A stored X of -20 opens at 0; a report closed where it was moved to opens there again.
TEST_F(Frames, ReportWindowKeepsItsPlaceInItsSection) {
    // Written before the logon so that the values are in place when the report opens. Both are
    // negative, and each is raised to 0 separately.
    WriteIni("", "[Operator Report]\nX=-20\nY=-5\n");
    LogOn("op1", "one");
    CRptChildFrame *report = OpenOperatorReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->pos(), QPoint(0, 0));
    EXPECT_EQ(report->windowTitle().toStdString(), "Operator Report");
    EXPECT_FALSE(report->windowFlags() & Qt::WindowMaximizeButtonHint);
    report->move(150, 80);
    EXPECT_TRUE(report->close());
    // The closing is given time to finish before the document and the stored place are checked.
    Settle();
    EXPECT_EQ(app->OpenDocument(RptOperator), nullptr);
    EXPECT_EQ(Ini("Operator Report", "X"), "150");
    EXPECT_EQ(Ini("Operator Report", "Y"), "80");
    // A report closed while not minimised stores 9, whereas a stored 2 brings it back minimised.
    EXPECT_EQ(Ini("Operator Report", "Show"), "9");
    EXPECT_TRUE(EnabledOnceSettled(kReports[RptOperator].commandId)) << "closed, it can be opened again";
    report = OpenOperatorReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->pos(), QPoint(150, 80));
}

// A stored show state of 2 opens the report minimised, also when a station asks again.
TEST_F(Frames, StoredMinimisedReportStaysMinimised) {
    WriteIni("", "[Operator Report]\nShow=2\n");
    LogOn("op1", "one", {"9"});
    // No menu command is needed, as the start-up argument has already opened the report.
    CRptChildFrame *report = app->OpenDocument(RptOperator)->GetFrame();
    EXPECT_TRUE(report->isMinimized());
    report->showNormal();
    // The window is back to normal size here, yet the request minimises it again: the stored state
    // counts, not the present one.
    app->OnShowReport('9');
    EXPECT_TRUE(report->isMinimized());
}

TEST_F(Frames, HelpGoesToTheActiveReportOrTheContents) {
    LogOn("op1", "one");
    // Has to exist before the first command, as it collects the requests in the order they are
    // made. The first three come with no report open and the fourth with the Operator report
    // active, so the same ID_HELP gives Contents first and Context last.
    ui::HelpRecorder help;
    Frame().command(ID_HELP);
    Frame().command(ID_HELP_SEARCH);
    Frame().command(ID_HELP_USING);
    ASSERT_NE(OpenOperatorReport(), nullptr);
    Frame().command(ID_HELP);
    ASSERT_EQ(help.requests.size(), 4u);
    EXPECT_EQ(help.requests[0].command, ui::HelpCommand::Contents);
    EXPECT_EQ(help.requests[0].file, "znd_help.hlp");
    EXPECT_EQ(help.requests[1].command, ui::HelpCommand::PartialKey);
    EXPECT_EQ(help.requests[2].command, ui::HelpCommand::HelpOnHelp);
    EXPECT_EQ(help.requests[3].command, ui::HelpCommand::Context);
    EXPECT_EQ(help.requests[3].context, 0xE003u);
}

// Print Setup keeps the printer as name, make and model, output file; the reports print there.
TEST_F(Frames, PrintSetupKeepsTheChosenPrinter) {
    const std::string pdf = (Root() / "setup.pdf").string();
    // The two empty fields before the path are the name and the make and model, so only the output
    // file is set.
    WriteIni("PrintDevice=,," + pdf + "\n");
    LogOn("op1", "one");
    EXPECT_EQ(app->m_printDevice.pdfFile, pdf);
    ui::queueCommonDialogAnswer({ui::CommonDialog::PrintSetup, std::nullopt, std::nullopt, true});
    Frame().command(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(Ini("Report Manager", "PrintDevice"), ",," + pdf);
    ui::queueCommonDialogAnswer({ui::CommonDialog::PrintSetup, std::nullopt, std::nullopt, false});
    // The file is changed behind the running application, which still holds the PDF path. If a
    // cancelled dialog saved anything, it would overwrite \"Old,Driver,\" with what the
    // application holds.
    WriteIni("PrintDevice=Old,Driver,\n");
    Frame().command(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(Ini("Report Manager", "PrintDevice"), "Old,Driver,") << "cancelled";
}

// With no printer set up at all, start-up and Print Setup say so.
TEST_F(Frames, NoPrinterSetUpIsReported) {
    // The messages depend on the machine having no printer, which the test cannot arrange for
    // itself.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    WriteIni("PrintDevice=\n");
    LogOn("op1", "one");
    const std::string none = "No printers are currently installed.  Use control panel to install a printer.";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{none});
    // Cleared so that the next list holds only the boxes of the Print Setup command, which repeats
    // the start-up message and adds one of its own.
    boxes.boxes.clear();
    ui::queueCommonDialogAnswer({ui::CommonDialog::PrintSetup, std::nullopt, std::nullopt, true});
    Frame().command(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              none, "No Default printer.  Use control panel to install and select a default printer."}));
    // The setting stays empty although the queued answer accepts the dialog.
    EXPECT_EQ(Ini("Report Manager", "PrintDevice"), "");
}

// Engine failures show only with [Commander] "Debug", as the bare code in lowercase hexadecimal.
TEST(ReportTableAccess, EngineFailuresShowOnlyInDebugModeAsTheirCode) {
    orvessa::test::StationSite site;
    ui::routeLowerLayerBoxes();
    pxManager manager("Commander");
    pxOperator table;
    // The result does not depend on the box: each nonzero code gives 1, shown or not, and 0 gives
    // 0. \"1\" and \"Y\" turn the boxes on, \"0\" and an empty value leave them off. The code
    // 0x2202 stays silent even in debug mode, though it still counts as a failure.
    struct Case {
        const char *debug;
        dbengine::Result code;
        int result;
        const char *box;
    } cases[] = {
        {"1", 0x2F02, 1, "2f02"}, {"Y", 0x3F00, 1, "3f00"}, {"0", 0x2F02, 1, nullptr},
        {"", 0x2F02, 1, nullptr}, {"1", 0x2202, 1, nullptr}, {"1", 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        // The setting changes between calls while table and manager stay the same, so it must be
        // read anew for each error.
        site.writeIni(std::string("Debug=") + c.debug + "\n");
        // A new recorder for each case keeps the boxes of earlier cases out of the count.
        ui::BoxRecorder boxes;
        EXPECT_EQ(ReportManagerEngineError(table, c.code, 1), c.result) << c.debug << " " << c.code;
        if (!c.box) {
            EXPECT_TRUE(boxes.boxes.empty()) << "Debug=" << c.debug << " code " << c.code;
            continue;
        }
        ASSERT_EQ(boxes.boxes.size(), 1u) << "Debug=" << c.debug << " code " << c.code;
        EXPECT_EQ(boxes.boxes[0].text, c.box);
        EXPECT_EQ(boxes.boxes[0].caption, "BDE Error");
    }
}

// The About box and the progress window open centred on the main window.
TEST_F(Frames, AboutAndProgressWindowsOpenAtTheMainWindowsCentre) {
    LogOn("op1", "one");
    // Measures whole frames, borders included. Each half is rounded down by itself, so the sum
    // must be done in this form to match to the pixel: a main window at 100 and 801 wide with a
    // dialog 301 wide gives 100 + 400 - 150 = 350.
    auto centred = [&](const QWidget &w) {
        const QRect m = Frame().frameGeometry(), own = w.frameGeometry();
        return own.topLeft() == QPoint(m.left() + m.width() / 2 - own.width() / 2, m.top() + m.height() / 2 - own.height() / 2);
    };
    bool aboutCentred = false;
    std::string aboutTitle;
    // The dialog can be measured only while it is open, so the driver takes title and place first
    // and then presses OK to end it.
    ui::queueDialogDriver([&](ui::Dialog &about) {
        aboutTitle = about.windowTitle().toStdString();
        aboutCentred = centred(about);
        about.notify(ui::IdOk, ui::Notify::Clicked);
    });
    Frame().command(ID_APP_ABOUT);
    EXPECT_EQ(aboutTitle, "About Velcor Access");
    EXPECT_TRUE(aboutCentred);

    // Unlike the About box, this window needs no driver: Create shows it and returns, and the test
    // goes on to set its texts and read them back from the labels.
    CProgressDlg progress(&Frame());
    progress.setWindowTitle("Deleting Files...");
    ASSERT_TRUE(progress.Create());
    progress.SetFileText("Deleting C:\\Archive\\card.db");
    progress.SetPercentText("25%");
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(centred(progress));
    EXPECT_EQ(progress.control<QLabel>(IDC_PROGRESS_FILE)->text().toStdString(), "Deleting C:\\Archive\\card.db");
    EXPECT_EQ(progress.control<QLabel>(IDC_PROGRESS_PERCENT)->text().toStdString(), "25%");
}

// Which reports an operator change closes: nothing for the whole mask, else the Operator report
// and every report whose bit the mask lacks.
TEST(ReportRights, OperatorChangeClosesTheReportsWhoseRightIsGone) {
    // The lists are compared in order, and that order is the menu's. 0x3FFFF has every bit of the
    // full mask and one more, yet it closes the Operator report: only exactly 0x1FFFF spares it.
    // 0x1004 keeps the two point reports through bit 0x4. 0x1411 is the reverse: 0x1, 0x10 and
    // 0x400 between them keep all the others except Operator.
    struct Case {
        long mask;
        std::vector<int> closed;
    } cases[] = {
        {0x1FFFF, {}},
        {0x3FFFF, {RptOperator}},
        {0x1004, {RptCardholder, RptAccess, RptCardStates, RptCardDifference, RptCardEvents, RptSystemEvents,
                  RptOperator, RptSystem}},
        {0x1411, {RptPointStates, RptPointEvents, RptOperator}},
        {0x1000, {RptCardholder, RptAccess, RptCardStates, RptCardDifference, RptPointStates, RptCardEvents,
                  RptPointEvents, RptSystemEvents, RptOperator, RptSystem}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportsClosedFor(c.mask), c.closed) << std::hex << "mask 0x" << c.mask;
    // The mask arrives as a floating-point number. 131071 is 0x1FFFF exactly, -1 keeps its sign,
    // and 1e12 stops at the largest 32-bit value instead of wrapping round to unrelated rights.
    EXPECT_EQ(MaskOf(131071.0), 0x1FFFF);
    EXPECT_EQ(MaskOf(-1.0), -1);
    EXPECT_EQ(MaskOf(1e12), 0x7FFFFFFF) << "held to 32 bits";
}

// A report whose frame cannot be made stays closed, with the class library's message.
TEST_F(Frames, ReportWhoseWindowCannotBeMadeStaysClosed) {
    ui::queueDialogDriver([](ui::Dialog &dialog) { TypeLogon(dialog, "op1", "one"); });
    Make({});
    // The frame function returns null, which stands for a window that could not be made. It must
    // be registered before InitInstance, as in the print test above.
    app->SetReportWindows(RptCardholder, {[]() -> CRptChildFrame * { return nullptr; },
                                          [](CRptChildFrame *) -> CPrintView * { return nullptr; }});
    ASSERT_TRUE(app->InitInstance());
    Frame().command(kReports[RptCardholder].commandId);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Failed to create empty document.");
    EXPECT_EQ(boxes.boxes[0].caption, "ReportMan");
    EXPECT_EQ(app->OpenDocument(RptCardholder), nullptr);
    // The failed attempt leaves nothing behind that counts as open, so the command can be tried
    // again.
    EXPECT_TRUE(Enabled(kReports[RptCardholder].commandId));
}
