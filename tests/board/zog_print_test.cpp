// Printing the picture: where it goes on the page for each scaling choice, a PDF file chosen in
// Print Setup read back with poppler's tools, the status dialog and its Cancel, no printer at all.
#include "board/zog_printing.h"
#include "tests/board/zog_fixture.h"
#include "tests/support/pdf_tools.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPrinterInfo>
#include <QTimer>

using namespace orvessa;
using orvessa::test::ZogTest;

namespace {

// The Print Status dialog while a job runs, or nullptr.
ui::Dialog *StatusDialog() {
    // The search goes by resource id and visibility instead of a kept pointer, so one call can
    // show both that the dialog is up during a job and that none is left afterwards.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ui::Dialog *>(w); d && d->resourceId() == 130 && d->isVisible())
            return d;
    return nullptr;
}

std::string LabelText(ui::Dialog *d, int id) { return d->control<QLabel>(id)->text().toStdString(); }

} // namespace

TEST(ZogPrintDestination, EachChoicePlacesThePictureOnThePage) {
    struct Case {
        const char *name;
        zog::PrintPage page;
        int width, height, choice;
        zog::ZogRect expected;
    };
    // A page is its width and height in printer pixels, then the dots per inch across and down.
    // The last two matter when they differ, as in the 300 by 600 case.
    const zog::PrintPage a4at600{4960, 7016, 600, 600}, a4at1200{9921, 14031, 1200, 1200};
    // Aspect example: 320 x 240 on 4960 x 7016 gets height 4960 * 240 / 320 = 3720 and top (7016 -
    // 3720) / 2 = 1648. Halves are cut: (4960 - 877) / 2 gives 2041. At 1200 dpi, 9921 * 240 *
    // 1200 = 2,857,248,000 passes the signed 32-bit limit. With 300 by 600 dpi the height doubles,
    // from 1000 to 2000, to keep the shape on paper.
    const Case cases[] = {
        {"no scaling: one printer pixel per picture pixel", a4at600, 320, 240, 0, {0, 0, 320, 240}},
        {"aspect, wide picture: full width, centred vertically", a4at600, 320, 240, 1, {0, 1648, 4960, 3720}},
        {"aspect, tall picture: full height, centred horizontally", a4at600, 100, 800, 1, {2041, 0, 877, 7016}},
        {"aspect at 1200 dpi: products past 32 bits", a4at1200, 320, 240, 1, {0, 3295, 9921, 7440}},
        {"aspect with pixels twice as tall as wide", {2000, 3000, 300, 600}, 200, 100, 1, {0, 500, 2000, 2000}},
        {"fill the page", a4at600, 320, 240, 2, {0, 0, 4960, 7016}},
    };
    for (const Case &c : cases) {
        const zog::ZogRect r = zog::PrintDestination(c.page, c.width, c.height, c.choice);
        EXPECT_EQ(r, c.expected) << c.name << ": got " << r.x << ", " << r.y << ", " << r.width << " x " << r.height;
    }
}

class ZogPrintTest : public ZogTest {
protected:
    // Print Setup answered with a PDF file, then Print with a scaling choice and OK; duringJob
    // runs once the job lets the windows work.
    void printToPdf(const std::filesystem::path &pdf, int choiceButton, std::function<void()> duringJob = {}) {
        // Answers are queued before the command that opens their dialog. 4024 stores the PDF file
        // as the session's print target, which 4025 then prints to, so the two commands can't be
        // swapped.
        ui::queueCommonDialogAnswer({ui::CommonDialog::PrintSetup, pdf.string(), std::nullopt});
        command(4024);
        ui::queueDialogDriver([choiceButton, duringJob](ui::Dialog &d) {
            // Buttons 100, 101 and 102 stand for scaling choices 0, 1 and 2. The choice has to be
            // clicked before OK, which ends the dialog.
            QTest::mouseClick(d.control<QAbstractButton>(choiceButton), Qt::LeftButton);
            QTest::mouseClick(d.control<QAbstractButton>(ui::IdOk), Qt::LeftButton);
            // A zero timer fires at the next pass of the event loop, so duringJob meets the
            // windows of the running job and not the scaling dialog this driver is still working.
            if (duringJob)
                QTimer::singleShot(0, duringJob);
        });
        command(4025);
    }
};

TEST_F(ZogPrintTest, APdfChosenInPrintSetupHoldsThePicture) {
    ASSERT_TRUE(startZog());
    command(4010);
    // Taken after the grab has frozen the picture. A live picture could change between this copy
    // and the print, and the exact comparison below would fail.
    const QImage shown = frame().View()->picture();
    const auto pdf = site.root() / "picture.pdf";
    // Stays empty if no status dialog is found during the job, which then fails the comparison
    // with the four expected texts.
    std::vector<std::string> status;
    printToPdf(pdf, 101, [&] {
        if (ui::Dialog *d = StatusDialog())
            status = {d->windowTitle().toStdString(), LabelText(d, 401), LabelText(d, 402), LabelText(d, 403)};
    });
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_EQ(test::pdfPages(pdf), 1);
    EXPECT_EQ(status, (std::vector<std::string>{"Print Status", "Printing 'Sparvel ZOG'", "on PDF on " + pdf.string(),
                                                "Sending bitmap to printer..."}));
    const auto pictures = test::pdfPictures(pdf);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].width, 320);
    EXPECT_EQ(pictures[0].height, 240);
    // The page size comes in millimetres. An A4 page 210 mm wide is 8.27 inches, so 320 pixels
    // across its full width give about 38.7 pixels per inch.
    const double pageInches = test::pdfPageSize(pdf).width / 25.4;
    EXPECT_NEAR(pictures[0].xPpi, 320 / pageInches, 1.0) << "the page's width";
    // The second argument is a prefix: the first picture found is written to out-000.png.
    ASSERT_TRUE(test::pdfExtractPictures(pdf, site.root() / "out"));
    const QImage printed(QString::fromStdString((site.root() / "out-000.png").string()));
    // The size is asserted first because the loop below reads pixels by fixed coordinates.
    ASSERT_EQ(printed.size(), QSize(320, 240));
    // Keeps the largest difference over blue, green and red (shifts 0, 8 and 16; alpha is left
    // out), so a bad print gives one failure instead of up to 230,400.
    int worst = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int(printed.pixel(x, y) >> shift & 0xFF) -
                                                 int(shown.pixel(x, y) >> shift & 0xFF)));
    EXPECT_EQ(worst, 0) << "the frozen picture, as the window shows it";
    EXPECT_FALSE(StatusDialog()) << "the status dialog goes with the job";
}

TEST_F(ZogPrintTest, NoScalingPrintsOnePrinterPixelPerPicturePixel) {
    ASSERT_TRUE(startZog());
    const auto pdf = site.root() / "small.pdf";
    printToPdf(pdf, 100);
    const auto pictures = test::pdfPictures(pdf);
    ASSERT_EQ(pictures.size(), 1u);
    // With one printer pixel per picture pixel, the picture's resolution equals the printer's: 320
    // pixels cover 320 / 1200 = 0.27 inch.
    EXPECT_NEAR(pictures[0].xPpi, 1200, 1) << "at the printer's resolution";
    EXPECT_EQ(session().printScaling, 0);
}

TEST_F(ZogPrintTest, CancelInThePrintStatusDialogAbortsTheJob) {
    ASSERT_TRUE(startZog());
    const auto pdf = site.root() / "cancelled.pdf";
    // Shows that Cancel was really clicked. A job that never started would leave no file either,
    // and the check on the PDF alone would pass.
    bool pressed = false;
    printToPdf(pdf, 102, [&] {
        if (ui::Dialog *d = StatusDialog()) {
            QTest::mouseClick(d->control<QAbstractButton>(ui::IdCancel), Qt::LeftButton);
            pressed = true;
        }
    });
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "nothing printed";
    EXPECT_TRUE(boxes.boxes.empty()) << "and nothing said";
}

TEST_F(ZogPrintTest, CancelInPrintScalingEndsTheCommandWithTheChoiceKept) {
    ASSERT_TRUE(startZog());
    // Emptied after start-up, so that the check for ZOV_ScreenToDIB covers the print command
    // alone.
    board::clearCallTrace();
    ui::queueDialogDriver([](ui::Dialog &d) {
        EXPECT_EQ(d.windowTitle(), "Print Scaling");
        EXPECT_TRUE(d.control<QAbstractButton>(101)->isChecked()) << "scale with aspect at start";
        QTest::mouseClick(d.control<QAbstractButton>(102), Qt::LeftButton);
        QTest::mouseClick(d.control<QAbstractButton>(ui::IdCancel), Qt::LeftButton);
    });
    command(4025);
    EXPECT_EQ(session().printScaling, 2) << "a button sets the choice at once";
    // Cancel ends the command before the picture is fetched from the board, but the freeze made
    // ahead of the dialog stays.
    EXPECT_TRUE(calls("ZOV_ScreenToDIB").empty());
    EXPECT_FALSE(session().live) << "Print froze the picture";
}

TEST_F(ZogPrintTest, WithoutAnyPrinterNothingIsPrintedAndNothingSaid) {
    // No PDF is chosen in this test, so a default printer on the machine would receive a real job.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    ASSERT_TRUE(startZog());
    bool statusShown = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        QTest::mouseClick(d.control<QAbstractButton>(ui::IdOk), Qt::LeftButton);
        QTimer::singleShot(0, [&] { statusShown = StatusDialog() != nullptr; });
    });
    command(4025);
    // If the command returns without running events, the zero timer is still pending. It has to
    // fire here, while statusShown, which it writes by reference, exists.
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(statusShown);
    EXPECT_FALSE(session().printer) << "no printer settings kept";
}

TEST_F(ZogPrintTest, PrintSetupCancelledKeepsThePrinterAndGoesOnLive) {
    ASSERT_TRUE(startZog());
    ui::queueCommonDialogAnswer({ui::CommonDialog::PrintSetup, (site.root() / "a.pdf").string(), std::nullopt});
    command(4024);
    ASSERT_TRUE(session().printer);
    // An answer without a file name stands for Cancel. The printer stored by the first, accepted
    // dialog must survive it.
    ui::queueCommonDialogAnswer({ui::CommonDialog::PrintSetup, std::nullopt, std::nullopt, false});
    command(4024);
    ASSERT_TRUE(session().printer);
    EXPECT_EQ(session().printer->target.pdfFile, (site.root() / "a.pdf").string());
    EXPECT_TRUE(session().live);
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
}
