// Page geometry, pagination, the page header and the cells of a report view's pages.
#include "common/timedate.h"
#include "reports/print_view.h"
#include "reports/report_app_state.h"
#include "reports/wait_cursor.h"

#include <climits>
#include <cstdio>

namespace orvessa::reports {

namespace {

// Letter paper (279 mm) is laid out as 265 mm.
constexpr int kLetterLowMm = 275;
constexpr int kLetterHighMm = 280;
constexpr int kLetterUsedMm = 265;
constexpr int kPageSlack = 10;
constexpr int kHeaderLine = 1;
constexpr int kTitleLine = 2;
constexpr int kBodyLine = 4;

const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// a * b / c rounded to the nearest, as the platform's MulDiv.
int MulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p + (p >= 0 ? c / 2 : -c / 2)) / c);
}

bool IsLetterSide(int mm) { return mm > kLetterLowMm && mm < kLetterHighMm; }

// "%B %d, %Y" with English month names whatever the locale, from the suite's clock.
std::string HeaderDate() {
    const timedate now;
    char text[40];
    std::snprintf(text, sizeof text, "%s %02d, %d", kMonths[now.Month() % 12], now.Day(), now.Year());
    return text;
}

} // namespace

void CPrintView::OnBeginPrinting(ui::PageDevice *dc, CPrintInfo *info) {
    m_pageStarts.clear();
    m_nCurLine = 0;
    m_nLastPage = -1;
    const ui::PageGeometry g = dc->geometry();
    m_pFont = std::make_unique<QFont>(ReportFont(g.dpiY));
    const QFont previous = dc->font();
    const ui::FontCell cell = dc->selectFont(*m_pFont);
    m_nLineHeight = std::max(1, cell.lineHeight);
    m_nCharWidth = std::max(1, cell.charWidth);
    int v = g.heightPx;
    int h = g.widthPx;
    if (IsLetterSide(g.paperHeightMm))
        v = MulDiv(kLetterUsedMm, v, g.paperHeightMm);
    else if (IsLetterSide(g.paperWidthMm))
        h = MulDiv(kLetterUsedMm, h, g.paperWidthMm);
    m_nLinesPerPage = (v - kPageSlack) / m_nLineHeight - 1;
    m_nCharsPerLine = (h - kPageSlack) / m_nCharWidth;
    dc->selectFont(previous);
    PrepareReport(dc, info);
    {
        WaitCursor wait;
        for (info->m_nCurPage = 1; m_nLastPage < 0; ++info->m_nCurPage)
            OnPrint(nullptr, info);
    }
    info->m_nCurPage = 1;
    info->SetMaxPage(static_cast<unsigned>(m_nLastPage));
}

void CPrintView::OnPrepareDC(ui::PageDevice *, CPrintInfo *info) {
    if (info)
        info->m_bContinuePrinting = info->m_nCurPage <= static_cast<unsigned>(m_nLastPage);
}

// One page; with no device, the pagination pass that records where each page starts.
void CPrintView::OnPrint(ui::PageDevice *dc, CPrintInfo *info) {
    const unsigned page = info->m_nCurPage;
    if (page <= m_pageStarts.size())
        m_nCurLine = static_cast<int>(m_pageStarts[page - 1]);
    else
        m_pageStarts.push_back(static_cast<std::size_t>(m_nCurLine));
    QFont previous;
    if (dc) {
        previous = dc->font();
        dc->selectFont(*m_pFont);
    }
    int y = PrintPageHeader(dc, static_cast<int>(page), 1);
    for (bool lineOnPage = false;;) {
        const CStringArray *item = GetReportLine(m_pStore.get(), m_nCurLine);
        if (!item) {
            m_nLastPage = static_cast<int>(page);
            break;
        }
        const int n = PrintReportLine(dc, y, 1, item);
        if (n > 0) {
            lineOnPage = true;
            ++m_nCurLine;
            y += n;
            continue;
        }
        // A line that fits no page (page 1 may only have lacked room after the criteria) is
        // printed cut off on a page of its own.
        if (!lineOnPage && page > 1) {
            PrintCutOff(dc, y, item);
            ++m_nCurLine;
        }
        break;
    }
    if (dc)
        dc->selectFont(previous);
}

// The view lays the line out as if the page went on for ever; PrintText keeps to the page.
void CPrintView::PrintCutOff(ui::PageDevice *dc, int line, const CStringArray *item) {
    const int linesPerPage = m_nLinesPerPage;
    m_nClipLines = linesPerPage;
    m_nLinesPerPage = INT_MAX / 2;
    PrintReportLine(dc, line, 1, item);
    m_nLinesPerPage = linesPerPage;
    m_nClipLines = INT_MAX;
}

void CPrintView::OnEndPrinting(ui::PageDevice *, CPrintInfo *) {
    m_bPreview = false;
    ReportApp().m_bPrinting = false;
    m_pFont.reset();
    m_pageStarts.clear();
}

int CPrintView::PrintPageHeader(ui::PageDevice *dc, int page, int) {
    if (dc) {
        PrintText(dc, kHeaderLine, HeaderDate(), 0);
        const std::string pageText = "Page: " + std::to_string(page);
        PrintText(dc, kHeaderLine, pageText, m_nCharsPerLine - static_cast<int>(pageText.size()) - 1);
        PrintText(dc, kTitleLine, m_strTitle, (m_nCharsPerLine - static_cast<int>(m_strTitle.size())) / 2);
    }
    int body = kBodyLine;
    if (page == 1)
        body += PrintCriteria(dc, kBodyLine);
    return body;
}

int CPrintView::PrintText(ui::PageDevice *dc, int line, const std::string &text, int column) {
    if (!dc)
        return 1;
    if (line > m_nLinesPerPage || line > m_nClipLines)
        return 0;
    dc->drawText(column * m_nCharWidth, line * m_nLineHeight, text);
    return 1;
}

void CPrintView::DrawRule(ui::PageDevice *dc, int line, int column) {
    if (!dc || line > m_nLinesPerPage || line > m_nClipLines)
        return;
    dc->drawRule(line * m_nLineHeight, column * m_nCharWidth, m_nCharsPerLine * m_nCharWidth);
}

// SortPositions through CompareLines and SwapLines.
void CPrintView::SortLines(int lo, int hi) {
    auto compare = [this](int i, int j) { return CompareLines(i, j); };
    auto swap = [this](int i, int j) { SwapLines(i, j); };
    SortPositions(lo, hi, compare, swap);
}

} // namespace orvessa::reports
