// Printing without a dialog: pages of the asked size reach a PDF file with their text; what
// cannot be printed is refused with its reason.
#include "platform/ui/printing.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_site.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// The page number handed to paintPage starts at 0 while the printed text starts at 1, so the two
// pages read "Card page 1" and "Card page 2".
ui::PrintJob twoCards() {
    ui::PrintJob job;
    job.title = "Cards";
    job.pageMm = {85.6, 54};
    job.pages = 2;
    job.paintPage = [](QPainter &painter, const QRectF &sheet, int page) {
        painter.drawRect(sheet.adjusted(10, 10, -10, -10));
        painter.drawText(sheet, Qt::AlignCenter, QStringLiteral("Card page %1").arg(page + 1));
    };
    return job;
}

} // namespace

TEST(Printing, PagesOfTheAskedSizeReachThePdfWithTheirText) {
    test::TempDir dir;
    // The same card lying and standing: a swap of width and height would miss by more than 30 mm.
    // Both rounds write to the same path, so the second has to replace the first file.
    for (const QSizeF size : {QSizeF(85.6, 54), QSizeF(54, 85.6)}) {
        const auto pdf = dir / "cards.pdf";
        ui::PrintJob job = twoCards();
        job.pageMm = size;
        std::string error;
        ASSERT_TRUE(ui::printPages(ui::PrintTarget::toPdf(pdf.string()), job, &error)) << error;
        EXPECT_EQ(test::pdfPages(pdf), 2);
        const auto page = test::pdfPageSize(pdf);
        // The tolerance leaves room for sizes rounded to whole points of about 0.353 mm: 85.6 mm
        // is 242.65 points, and 243 points are 85.73 mm, 0.13 off.
        EXPECT_NEAR(page.width, size.width(), 0.2) << "wide " << size.width();
        EXPECT_NEAR(page.height, size.height(), 0.2) << "wide " << size.width();
        const std::string text = test::pdfText(pdf);
        EXPECT_NE(text.find("Card page 1"), std::string::npos) << text;
        EXPECT_NE(text.find("Card page 2"), std::string::npos) << text;
    }
}

TEST(Printing, RefusesWhatCannotBePrintedAndSaysWhy) {
    test::TempDir dir;
    struct Case {
        const char *name;
        ui::PrintTarget target;
        ui::PrintJob job;
        const char *error;
    };
    ui::PrintJob noSize = twoCards();
    // One side of zero is enough for the page to count as having no size.
    noSize.pageMm = {0, 54};
    ui::PrintJob noPainter = twoCards();
    noPainter.paintPage = nullptr;
    const Case cases[] = {
        {"printer that does not exist", ui::PrintTarget::toPrinter("No Such Printer 7"), twoCards(),
         "no printer \"No Such Printer 7\""},
        {"folder that does not exist", ui::PrintTarget::toPdf((dir / "missing" / "x.pdf").string()), twoCards(),
         "cannot print to PDF file"},
        {"page of no size", ui::PrintTarget::toPdf((dir / "a.pdf").string()), noSize, "the page has no size"},
        {"nothing to paint", ui::PrintTarget::toPdf((dir / "b.pdf").string()), noPainter, "nothing to print"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(ui::printPages(c.target, c.job, &error)) << c.name;
        // Only the start of the message is compared, so a reason may go on with details such as
        // the path.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    }
    // These two targets lie in a folder that exists, so a missing file means the job was refused
    // before leaving anything behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.pdf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.pdf"));
}

TEST(Printing, AJobThatStopsGoingOnLeavesNoPdf) {
    test::TempDir dir;
    const auto pdf = dir / "stopped.pdf";
    for (int stopAt : {1, 2, 3}) {
        ui::PrintJob job = twoCards();
        int asked = 0;
        // The answer turns false at call number stopAt: 1 stops before the first page, 2 between
        // the pages, and 3 after both are painted but before the job is completed. Even that last
        // stop must leave no file.
        job.keepGoing = [&] { return ++asked < stopAt; };
        std::string error;
        EXPECT_FALSE(ui::printPages(ui::PrintTarget::toPdf(pdf.string()), job, &error)) << "stopped at " << stopAt;
        EXPECT_EQ(error, "aborted");
        EXPECT_FALSE(std::filesystem::exists(pdf)) << "stopped at " << stopAt;
    }
    ui::PrintJob job = twoCards();
    int asked = 0;
    // Always true, and counts the calls. This run reuses the path of the stopped jobs and passes
    // no error string, which is optional.
    job.keepGoing = [&] { return ++asked > 0; };
    ASSERT_TRUE(ui::printPages(ui::PrintTarget::toPdf(pdf.string()), job));
    EXPECT_EQ(asked, 3) << "before each of two pages and before the end";
    EXPECT_EQ(test::pdfPages(pdf), 2);
}
