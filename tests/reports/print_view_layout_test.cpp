// Report pages as cells: header, criteria, pagination, page geometry from the printer, lines
// that do not fit, and the same page text on a recorder and in a PDF file.
#include "reports/print_view.h"
#include "tests/reports/report_test_support.h"
#include "tests/support/pdf_tools.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <sstream>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace {

struct Cell {
    int page, line, column;
    std::string text;
};

void ExpectCells(const ui::TextRecorder &recorder, const std::vector<Cell> &cells) {
    for (const Cell &c : cells) {
        bool found = false;
        for (const ui::RecordedText &t : recorder.texts())
            found = found || (t.page == c.page && t.line == c.line && t.column == c.column && t.text == c.text);
        EXPECT_TRUE(found) << "\"" << c.text << "\" at page " << c.page << " line " << c.line << " column "
                           << c.column;
    }
}

} // namespace

// The report font of every machine: "Courier New" is Liberation Mono, whose average width is
// its advance, so cells and text line up.
TEST(ReportLayout, CourierNewIsTheMetricCompatibleLiberationMono) {
    QFont font("Courier New");
    font.setPixelSize(200);
    EXPECT_EQ(QFontInfo(font).family().toStdString(), "Liberation Mono");
    const QFontMetrics metrics(font);
    EXPECT_EQ(metrics.averageCharWidth(), 120);
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("Page: 12")), 8 * 120);
}

TEST(ReportLayout, ReportWithoutLinesIsOnePageOfHeaderAndCriteria) {
    ReportSite site;
    CSampleView view(nullptr, {});
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    EXPECT_EQ(recorder.pages(), 1);
    EXPECT_TRUE(recorder.finished());
    EXPECT_EQ(view.LastPage(), 1);
    ExpectCells(recorder, {
                              {1, 1, 0, kHeaderDate},
                              {1, 1, 92, "Page: 1"},
                              {1, 2, 43, "Sample Report"},
                              {1, 4, 0, "Search Criteria:"},
                              {1, 5, 5, "none (show all)"},
                          });
    EXPECT_EQ(recorder.texts().size(), 5u);
    EXPECT_EQ(recorder.documentName(), "Sample Report");
}

// Two page lines a row; page 1 loses three lines to the criteria.
TEST(ReportLayout, PagesNumberedAtTheRightEdge) {
    ReportSite site;
    CSampleView view(nullptr, Rows(150));
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    ASSERT_EQ(recorder.pages(), 12);
    ExpectCells(recorder, {{12, 1, 91, "Page: 12"}, {12, 1, 0, kHeaderDate}, {9, 1, 92, "Page: 9"}});
    ExpectCells(recorder, {{1, 7, 0, "Name: row 0"}, {1, 7, 42, "Number: 0"}, {1, 27, 0, "Name: row 10"},
                           {2, 4, 0, "Name: row 11"}, {12, 20, 0, "Name: row 149"}});
    EXPECT_EQ(view.countedLines, 150 + 11) << "pagination once: each row, and each page's refused row";
}

TEST(ReportLayout, PrintsThePagesAskedFor) {
    ReportSite site;
    CSampleView view(nullptr, Rows(150));
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder, 11, 20);
    ASSERT_EQ(recorder.pages(), 2);
    ExpectCells(recorder, {{1, 1, 91, "Page: 11"}, {2, 1, 91, "Page: 12"}, {1, 4, 0, "Name: row 128"}});
}

// Blocks of five page lines (name, three notes, blank) never split across pages.
TEST(ReportLayout, LineThatDoesNotFitMovesWholeToTheNextPage) {
    ReportSite site;
    CSampleView view(nullptr, Rows(40, 3));
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    ASSERT_GT(recorder.pages(), 2);
    for (int i = 0; i < 40; ++i) {
        const std::string row = "row " + std::to_string(i);
        const ui::RecordedText *name = nullptr;
        for (const auto &t : recorder.texts())
            if (t.text == "Name: " + row)
                name = &t;
        ASSERT_NE(name, nullptr) << row;
        for (const auto &t : recorder.texts())
            if (t.text.find("of " + row) != std::string::npos && t.text.size() == t.text.find("of " + row) + 3 + row.size()) {
                EXPECT_EQ(t.page, name->page) << t.text;
                EXPECT_LE(t.line, 29) << t.text;
            }
    }
    // Page 1: criteria to line 6, rows at 7, 12, 17, 22; the next would end on line 30.
    ExpectCells(recorder, {{1, 22, 0, "Name: row 3"}, {1, 25, 5, "note 2 of row 3"}, {2, 4, 0, "Name: row 4"}});
}

// The usable height (or width) of Letter paper is 265 mm; A4 and anything not within 275-280 mm
// uses the whole printable area.
TEST(ReportLayout, PageGeometryFromThePrinter) {
    struct Case {
        const char *name;
        int widthMm, heightMm;
        int linesPerPage, charsPerLine;
    };
    // 10 pixels a millimetre and a 10 x 10 pixel cell.
    const Case cases[] = {
        {"A4", 210, 297, 295, 209},
        {"Letter", 216, 279, 263, 215},
        {"Letter across", 279, 216, 214, 264},
        {"275 mm", 210, 275, 273, 209},
        {"276 mm", 210, 276, 263, 209},
        {"280 mm", 210, 280, 278, 209},
    };
    ReportSite site;
    for (const Case &c : cases) {
        ui::PageGeometry g{c.widthMm * 10, c.heightMm * 10, 254, 254, c.widthMm, c.heightMm};
        ui::TextRecorder recorder(g);
        recorder.setFixedCell({10, 10, 8});
        CSampleView view(nullptr, Rows(3));
        PrintTo(view, recorder);
        ASSERT_TRUE(recorder.finished()) << c.name;
        EXPECT_EQ(view.LinesPerPage(), c.linesPerPage) << c.name;
        EXPECT_EQ(view.CharsPerLine(), c.charsPerLine) << c.name;
    }
}

// An eleven-line block in a font so large that a page holds fewer lines is printed cut off at
// the top of a page of its own, and the report goes on.
TEST(ReportLayout, LineTallerThanAPageIsPrintedCutOffOnAPageOfItsOwn) {
    ReportSite site("", "[Sample Report]\nFontSize=60\n");
    std::vector<SampleRow> rows = Rows(3);
    for (int n = 0; n < 10; ++n)
        rows[1].notes.push_back("tall note " + std::to_string(n));
    CSampleView view(nullptr, rows);
    ui::TextRecorder recorder({2480, 3508, 300, 300, 210, 297}); // A4 at 300 dpi, the font as measured
    PrintTo(view, recorder);
    ASSERT_TRUE(recorder.finished());
    ASSERT_LT(view.LinesPerPage(), 4 + 11) << "the block must not fit an empty page";
    ASSERT_EQ(recorder.pages(), 3);
    ExpectCells(recorder, {{1, 1, 0, kHeaderDate}, {2, 4, 0, "Name: row 1"}, {2, 5, 5, "tall note 0"},
                           {3, 4, 0, "Name: row 2"}});
    int lastLine = 0;
    for (const auto &t : recorder.texts())
        if (t.page == 2)
            lastLine = std::max(lastLine, t.line);
    EXPECT_EQ(lastLine, view.LinesPerPage()) << "cut off at the page's last line";
    EXPECT_EQ(FindText(recorder, 1, "Name: row 1"), nullptr) << "page 1 had no room after the criteria";
}

// Page starts above 65,535 lines.
TEST(ReportLayout, ReportsOfMoreThan65535Lines) {
    ReportSite site;
    CSampleView view(nullptr, Rows(70000));
    auto recorder = CellRecorder(100, 29);
    PrintTo(view, recorder);
    // 11 rows on page 1, 13 on each page after it.
    ASSERT_EQ(recorder.pages(), 5385);
    ExpectCells(recorder, {{5385, 4, 0, "Name: row 69990"}, {5385, 22, 0, "Name: row 69999"},
                           {5043, 4, 0, "Name: row 65544"}});
}

namespace {

// The page's lines without blank ones, runs of blanks as one.
std::vector<std::string> Words(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        std::string word, joined;
        while (in >> word)
            joined += (joined.empty() ? "" : " ") + word;
        if (!joined.empty())
            out.push_back(joined);
    }
    return out;
}

std::vector<std::vector<std::string>> PdfPages(const std::string &text) {
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    for (char c : text) {
        if (c == '\f') {
            pages.back().push_back(line);
            line.clear();
            pages.emplace_back();
        } else if (c == '\n') {
            pages.back().push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    while (!pages.empty() && Words(pages.back()).empty())
        pages.pop_back();
    return pages;
}

} // namespace

TEST(ReportLayout, SamePageTextOnTheRecorderAndInThePdf) {
    ReportSite site;
    orvessa::test::TempDir dir;
    const QSizeF a4(210, 297);
    CSampleView view(nullptr, Rows(45, 1));
    const auto pdf = dir / "sample.pdf";

    auto measuring = ui::openPrintOutput(ui::PrintTarget::toPdf((dir / "unused.pdf").string()), a4);
    ASSERT_TRUE(measuring);
    ui::PageDevice &printer = measuring->device();
    ui::TextRecorder recorder(printer.geometry(), [&printer](const QFont &f) { return printer.selectFont(f); });
    PrintTo(view, recorder);

    ui::PrintDialogAnswer toPdf;
    toPdf.target = ui::PrintTarget::toPdf(pdf.string());
    toPdf.paperMm = a4;
    ui::queuePrintDialogAnswer(toPdf);
    view.PrintReport();
    Settle();

    ASSERT_GE(recorder.pages(), 2);
    ASSERT_EQ(orvessa::test::pdfPages(pdf), recorder.pages());
    const auto pdfPages = PdfPages(orvessa::test::pdfText(pdf));
    ASSERT_EQ(static_cast<int>(pdfPages.size()), recorder.pages());
    for (int p = 1; p <= recorder.pages(); ++p)
        EXPECT_EQ(Words(pdfPages[p - 1]), Words(recorder.pageLines(p))) << "page " << p;
    EXPECT_EQ(view.firstSteps, 1) << "the second print used the built report";
}
