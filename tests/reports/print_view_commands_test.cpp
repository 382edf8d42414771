// The Print, Print Preview and Fonts commands of a report view: rights, the application's
// printing flag, the build in slices with its dialog, and builds that must not print.
#include "reports/build_report_dlg.h"
#include "reports/print_view.h"
#include "tests/reports/report_test_support.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;
namespace fs = std::filesystem;

namespace {

CBuildReportDlg *BuildDialog() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<CBuildReportDlg *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

std::vector<std::string> BoxTexts(const ui::BoxRecorder &boxes) {
    std::vector<std::string> out;
    for (const auto &b : boxes.boxes)
        out.push_back("[" + b.caption + "] " + b.text);
    return out;
}

} // namespace

TEST(ReportCommands, PrintNeedsThePrintRightAndPreviewDoesNot) {
    ReportSite site;
    ReportApp().m_nPrivilegeMask = kAllRights & ~0x2000;
    CSampleView view(nullptr, Rows(30));
    EXPECT_FALSE(view.OnUpdateFilePrint());
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    EXPECT_EQ(recorder.documents(), 0);
    EXPECT_EQ(view.buildSteps, 0) << "refused before any build";
    EXPECT_EQ(ui::pendingPrintDialogAnswers(), 1u);
    ui::clearPrintDialogAnswers();

    bool printEnabled = true;
    int pages = 0;
    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        printEnabled = ui::previewPrintAction(preview)->isEnabled();
        pages = ui::previewPageCount(preview);
        ui::previewPrintAction(preview)->trigger(); // disabled: does nothing
    });
    EXPECT_TRUE(view.Command(ID_FILE_PRINT_PREVIEW));
    Settle();
    EXPECT_FALSE(printEnabled);
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(view.IsBuilt());
    EXPECT_FALSE(ReportApp().m_bPrinting);
    EXPECT_TRUE(site.boxes.boxes.empty()) << BoxTexts(site.boxes).front();
}

// The preview's Print button runs the view's Print command: the print dialog, then the pages,
// from the report already built.
TEST(ReportCommands, PreviewPrintButtonPrintsTheBuiltReport) {
    ReportSite site;
    CSampleView view(nullptr, Rows(30));
    auto recorder = CellRecorder(100, 29);
    bool printingDuringPreview = false;
    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        printingDuringPreview = ReportApp().m_bPrinting;
        ASSERT_TRUE(ui::previewPrintAction(preview)->isEnabled());
        ui::PrintDialogAnswer answer;
        answer.recorder = &recorder;
        ui::queuePrintDialogAnswer(answer);
        ui::previewPrintAction(preview)->trigger();
    });
    view.PreviewReport();
    Settle();
    EXPECT_TRUE(printingDuringPreview);
    EXPECT_EQ(recorder.pages(), 3);
    EXPECT_TRUE(recorder.finished());
    EXPECT_EQ(view.firstSteps, 1);
    EXPECT_FALSE(ReportApp().m_bPrinting);
}

// Set while the report is built and printed, cleared when the job ends: also when the print
// dialog is cancelled, so the program does not stay "printing" for ever.
TEST(ReportCommands, PrintingFlagLastsExactlyAsLongAsTheJob) {
    ReportSite site;
    CSampleView view(nullptr, Rows(5));
    bool flagWhileBuilding = false;
    view.onBuildStep = [&](bool) { flagWhileBuilding = ReportApp().m_bPrinting; };
    ui::PrintDialogAnswer cancel;
    cancel.accept = false;
    ui::queuePrintDialogAnswer(cancel);
    view.PrintReport();
    Settle();
    EXPECT_TRUE(flagWhileBuilding);
    EXPECT_TRUE(view.IsBuilt()) << "a cancelled print dialog keeps the built report";
    EXPECT_FALSE(ReportApp().m_bPrinting);

    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    EXPECT_EQ(recorder.pages(), 1);
    EXPECT_EQ(view.firstSteps, 1) << "Print of a built report does not build again";
    EXPECT_FALSE(ReportApp().m_bPrinting);
}

// A criteria change discards the built report and its spill folder; the next Print builds.
TEST(ReportCommands, CriteriaChangeDiscardsTheBuild) {
    ReportSite site("FileSize=10\n");
    CSampleView view(nullptr, Rows(60));
    view.OnInitialUpdate();
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    ASSERT_TRUE(view.IsBuilt());
    ASSERT_NE(view.GetStore(), nullptr);
    const fs::path folder = view.GetStore()->GetSpillFolder();
    ASSERT_TRUE(fs::exists(folder / "0.smp"));
    ASSERT_EQ(view.GetStore()->GetChunkCount(), 6);

    view.control<QLineEdit>(CSampleView::kNameEdit)->setText("row 1*");
    EXPECT_FALSE(view.IsBuilt());
    EXPECT_EQ(view.GetStore(), nullptr);
    EXPECT_FALSE(fs::exists(folder));

    PrintTo(view, recorder);
    EXPECT_EQ(view.firstSteps, 2);
    EXPECT_NE(FindText(recorder, 1, "Name: row 1*"), nullptr);
    EXPECT_NE(FindText(recorder, 1, "Name: row 19"), nullptr);
    EXPECT_EQ(FindText(recorder, 1, "Name: row 2"), nullptr);
}

// A long build returns to the window after about a slice, so Esc during it ends it: the report
// is thrown away with a message and nothing prints.
TEST(ReportCommands, BuildCancelledWithEscapeIsDiscarded) {
    ReportSite site("Slice=5\n");
    constexpr std::size_t kRows = 300000;
    CSampleView view(nullptr, Rows(kRows));
    std::size_t rowsReadAtEscape = 0;
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        for (int i = 0; i < 2000 && view.buildSteps < 3; ++i)
            QTest::qWait(2);
        ASSERT_EQ(dialog.resourceId(), CBuildReportDlg::kResourceId);
        rowsReadAtEscape = view.RowsRead();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    EXPECT_GE(view.buildSteps, 3);
    EXPECT_LT(rowsReadAtEscape, kRows) << "each step returned with rows left";
    EXPECT_EQ(recorder.documents(), 0);
    EXPECT_EQ(ui::pendingPrintDialogAnswers(), 1u) << "no print dialog";
    EXPECT_FALSE(view.IsBuilt());
    EXPECT_EQ(view.GetStore(), nullptr);
    EXPECT_FALSE(ReportApp().m_bPrinting);
    EXPECT_EQ(BoxTexts(site.boxes),
              std::vector<std::string>{"[Report Manager] The report was not finished, so nothing was printed."});
}

TEST(ReportCommands, BuildWithoutItsTimerIsDiscarded) {
    ReportSite site("Slice=0\n");
    CSampleView view(nullptr, Rows(10));
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    EXPECT_EQ(view.buildSteps, 0);
    EXPECT_EQ(recorder.documents(), 0);
    EXPECT_FALSE(view.IsBuilt());
    EXPECT_FALSE(ReportApp().m_bPrinting);
    EXPECT_EQ(BoxTexts(site.boxes), std::vector<std::string>{"[Report Manager] Unable to create required timer."});
}

// A full disk during the build: no report, a message, nothing printed.
TEST(ReportCommands, BuildWhoseSpillFileCannotBeWrittenIsAbandoned) {
    ReportSite site("FileSize=20\n");
    CSampleView view(nullptr, Rows(100));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(recorder.documents(), 0);
    EXPECT_FALSE(view.IsBuilt());
    EXPECT_FALSE(ReportApp().m_bPrinting);
    ASSERT_EQ(site.boxes.boxes.size(), 1u);
    EXPECT_EQ(site.boxes.boxes[0].caption, "Report Manager");
    EXPECT_EQ(site.boxes.boxes[0].text.rfind("The report could not be built, so nothing was printed: cannot write", 0),
              0u)
        << site.boxes.boxes[0].text;
}

// A spill file gone between the build and the print: the job stops with a message and leaves
// no PDF file that looks whole.
TEST(ReportCommands, PrintWhoseSpillFileWentStopsWithAMessage) {
    ReportSite site("FileSize=10\n");
    orvessa::test::TempDir dir;
    CSampleView view(nullptr, Rows(60));
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    ASSERT_TRUE(recorder.finished());
    fs::remove(view.GetStore()->GetSpillFolder() / "0.smp");

    ui::PrintDialogAnswer toPdf;
    toPdf.target = ui::PrintTarget::toPdf((dir / "report.pdf").string());
    ui::queuePrintDialogAnswer(toPdf);
    view.PrintReport();
    Settle();
    EXPECT_FALSE(fs::exists(dir / "report.pdf"));
    EXPECT_FALSE(ReportApp().m_bPrinting);
    ASSERT_EQ(site.boxes.boxes.size(), 1u);
    EXPECT_EQ(site.boxes.boxes[0].text.rfind("The report could not be printed in full: cannot open", 0), 0u)
        << site.boxes.boxes[0].text;
}

// The dialog counts ticks in dashes, wrapping to none after 34, and sits centred on the main
// window.
TEST(ReportCommands, BuildDialogCountsTicksAndSitsCentred) {
    ReportSite site;
    QWidget main;
    main.setGeometry(100, 80, 801, 601);
    main.show();
    ReportApp().m_pMainWnd = &main;
    CSampleView view(nullptr, Rows(40));
    view.maxRowsPerStep = 1;
    std::vector<std::string> progress;
    QPoint mainCentre, dialogCentre;
    view.onBuildStep = [&](bool) {
        CBuildReportDlg *dialog = BuildDialog();
        ASSERT_NE(dialog, nullptr);
        progress.push_back(dialog->control<QLabel>(CBuildReportDlg::kProgressId)->text().toStdString());
        mainCentre = main.frameGeometry().center();
        dialogCentre = dialog->frameGeometry().center();
    };
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    ASSERT_EQ(progress.size(), 40u);
    for (std::size_t i = 0; i < progress.size(); ++i)
        EXPECT_EQ(progress[i], std::string((i + 1) % 35, '-')) << "tick " << i + 1;
    EXPECT_LE((mainCentre - dialogCentre).manhattanLength(), 2);
    EXPECT_TRUE(recorder.finished());
}

// The font dialog's choice goes to the report's section and into the next job; the built
// report stays.
TEST(ReportCommands, FontsCommandKeepsTheChoiceInTheSettings) {
    ReportSite site;
    CSampleView view(nullptr, Rows(3));
    EXPECT_EQ(view.FaceName(), "Courier New");
    EXPECT_EQ(view.FontSize(), 12);
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);

    ui::queueFontDialogAnswer(std::nullopt);
    EXPECT_TRUE(view.Command(ID_FORMAT_FONTS));
    EXPECT_EQ(orvessa::test::readFile(site.site.ini()).find("FontSize"), std::string::npos) << "cancel writes nothing";

    ui::queueFontDialogAnswer(ui::FontChoice{"Liberation Serif", 105, true, true});
    view.Command(ID_FORMAT_FONTS);
    EXPECT_EQ(view.FaceName(), "Liberation Serif");
    EXPECT_EQ(view.FontSize(), 10);
    EXPECT_EQ(view.FontType(), 0x300u);
    EXPECT_TRUE(view.IsBuilt());
    CSampleView reopened(nullptr, {});
    EXPECT_EQ(reopened.FaceName(), "Liberation Serif");
    EXPECT_EQ(reopened.FontSize(), 10);
    EXPECT_EQ(reopened.FontType(), 0x300u);
}
