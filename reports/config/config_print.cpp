// The System Configuration report's pages: the section heading under every page header (the
// section the page starts in), a heading where a new section starts, and the blocks of
// labelled values in two columns.
#include "reports/config/config_report.h"

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";
constexpr int kRightColumn = 42;
constexpr int kIndent = 5;
constexpr int kHeadingLines = 2;
// A line of a kind the printer does not know (none is ever built).
constexpr int kUnknownKindLines = 200;

char KindOf(const CStringArray &line) { return line.empty() || line[0].empty() ? '\0' : line[0][0]; }

const char *SectionHeading(char kind) {
    switch (kind) {
    case 'a': return "APM Data";
    case 'p': return "Point Data";
    default: return "Network Data";
    }
}

// The page lines a block takes, its blank last line included.
int BlockLines(const CStringArray &line) {
    switch (KindOf(line)) {
    case 'a': return line.size() <= 11 ? 6 : 7;
    case 'n': return 7;
    case 'p': return 5;
    default: return kUnknownKindLines;
    }
}

} // namespace

bool CConfigView::OnPreparePrinting(CPrintInfo *info) {
    m_cLastSection = 'n';
    return CPrintView::OnPreparePrinting(info);
}

// A page goes on with the section of its first line.
int CConfigView::PrintPageHeader(ui::PageDevice *dc, int page, int flag) {
    const int body = CPrintView::PrintPageHeader(dc, page, flag);
    if (page == 1) {
        m_cLastSection = 'n';
    } else if (const CStringArray *first = GetReportLine(m_pStore.get(), m_nCurLine)) {
        m_cLastSection = KindOf(*first);
    }
    PrintSectionHeading(dc, body, m_cLastSection);
    return body + kHeadingLines;
}

void CConfigView::PrintSectionHeading(ui::PageDevice *dc, int line, char kind) {
    PrintText(dc, line, SectionHeading(kind), 0);
    DrawRule(dc, line + 1, 0);
}

int CConfigView::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    const int before = printed;
    if (m_strNetwork != kAll)
        PrintText(dc, line + printed++, "Network: " + m_strNetwork, kIndent);
    if (m_strApm != kAll)
        PrintText(dc, line + printed++, "APM: " + m_strApm, kIndent);
    if (m_strPoint != kAll)
        PrintText(dc, line + printed++, "Point: " + m_strPoint, kIndent);
    if (printed == before)
        PrintText(dc, line + printed++, "none (show all)", kIndent);
    return printed + 1;
}

// A block that would reach the page's last line goes to the next page; the first APM or point
// block of its section prints the section's heading first.
int CConfigView::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    const CStringArray &l = *item;
    const char kind = KindOf(l);
    const bool newSection = kind != m_cLastSection;
    const int needed = BlockLines(l) + (newSection ? kHeadingLines : 0);
    if (line + needed >= m_nLinesPerPage)
        return -1;
    int at = line;
    if (newSection && (kind == 'a' || kind == 'p')) {
        PrintSectionHeading(dc, at, kind);
        m_cLastSection = kind;
        at += kHeadingLines;
    }
    switch (kind) {
    case 'n': PrintNetworkBlock(dc, at, l); break;
    case 'a': PrintApmBlock(dc, at, l); break;
    case 'p': PrintPointBlock(dc, at, l); break;
    default: break;
    }
    return needed;
}

void CConfigView::PrintNetworkBlock(ui::PageDevice *dc, int line, const CStringArray &l) {
    PrintText(dc, line, "Name    : " + At(l, 1), 0);
    PrintText(dc, line, "Type : " + At(l, 2), kRightColumn);
    PrintText(dc, line + 1, "Protocol: " + At(l, 3), 0);
    PrintText(dc, line + 1, "Area : " + At(l, 4), kRightColumn);
    PrintText(dc, line + 2, "SiteCode: " + At(l, 5), 0);
    PrintText(dc, line + 2, "Baud : " + At(l, 7), kRightColumn);
    PrintText(dc, line + 3, "COM port: " + At(l, 8), 0);
    PrintText(dc, line + 3, "Phone: " + At(l, 9), kRightColumn);
    PrintText(dc, line + 4, "Schedule: " + At(l, 6), 0);
    PrintText(dc, line + 5, "Descript: " + At(l, 10), 0);
}

void CConfigView::PrintApmBlock(ui::PageDevice *dc, int line, const CStringArray &l) {
    PrintText(dc, line, "Net : " + At(l, 1), 0);
    PrintText(dc, line, "Type       : " + At(l, 2), kRightColumn);
    PrintText(dc, line + 1, "Name: " + At(l, 3), 0);
    PrintText(dc, line + 1, "Dual Door  : " + At(l, 4), kRightColumn);
    PrintText(dc, line + 2, "Addr: " + At(l, 5), 0);
    PrintText(dc, line + 2, "Egress     : " + At(l, 6), kRightColumn);
    PrintText(dc, line + 3, "Card Capacity: " + At(l, 7), 0);
    PrintText(dc, line + 3, "Exit Keypad: " + At(l, 8), kRightColumn);
    PrintText(dc, line + 4, "Card Format  : " + At(l, 9), 0);
    PrintText(dc, line + 4, "Anti-Pass. : " + At(l, 10), kRightColumn);
    if (l.size() >= 12)
        PrintText(dc, line + 5, "Buffer Size  : " + At(l, 11), 0);
    if (l.size() >= 13)
        PrintText(dc, line + 5, "Add'l Site Codes: " + At(l, 12), kRightColumn);
}

void CConfigView::PrintPointBlock(ui::PageDevice *dc, int line, const CStringArray &l) {
    PrintText(dc, line, "Net  : " + At(l, 1), 0);
    PrintText(dc, line, "Type : " + At(l, 5), kRightColumn);
    PrintText(dc, line + 1, "Name : " + At(l, 3), 0);
    PrintText(dc, line + 1, "Pnt #: " + At(l, 4), kRightColumn);
    PrintText(dc, line + 2, "APM  : " + At(l, 2), 0);
    PrintText(dc, line + 2, "ILock: " + At(l, 6), kRightColumn);
    PrintText(dc, line + 3, "Sched: " + At(l, 7), 0);
    PrintText(dc, line + 3, "Shunt: " + At(l, 8), kRightColumn);
}

} // namespace orvessa::reports
