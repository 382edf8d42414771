// The Authorized Access report's pages: the criteria block, each kind of line at its indent,
// and the headings a page carries over from the lines before it.
#include "reports/access/access_report.h"

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";

} // namespace

int CAccessView::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    const auto criterion = [&](const std::string &text) { PrintText(dc, line + printed++, text, m_nIndentA); };
    if (!m_strName.empty())
        criterion("Name: " + m_strName);
    if (!m_strCardRange.empty())
        criterion("Card Range: " + m_strCardRange);
    if (m_strAccessGroup != kAll)
        criterion("Access Group: " + m_strAccessGroup);
    if (m_strDoorGroup != kAll)
        criterion("Access Point Group: " + m_strDoorGroup);
    if (m_strDoorGroupText != kAll)
        criterion("Access Point: " + m_strDoorGroupText);
    if (printed == 1)
        criterion("none (show all)");
    return printed + 1;
}

// A line of a kind other than the one before it brings its heading: the door group above its
// doors, the schedule above its intervals.
int CAccessView::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    if (line + 2 >= m_nLinesPerPage)
        return -1;
    const std::string &kind = At(*item, 0);
    const char k = kind.size() == 1 ? kind[0] : '\0';
    const bool changed = k != m_cLastKind;
    m_cLastKind = k;
    switch (k) {
    case '1':
        PrintText(dc, line + 2, "ACCESS GROUP: " + At(*item, 1), 0);
        DrawRule(dc, line + 3, 0);
        return 3;
    case '2':
        m_strDoor = At(*item, 1);
        m_strSchedule = At(*item, 2);
        PrintText(dc, line + 1, "Access Sched: " + m_strDoor + " -> " + m_strSchedule, 0);
        return 2;
    case '3':
    case '4': {
        const std::string heading = k == '3' ? "Access Point Group: " + m_strDoor : "Schedule: " + m_strSchedule;
        if (!changed) {
            PrintText(dc, line, At(*item, 1), m_nIndentB);
            return 1;
        }
        PrintText(dc, line, heading, m_nIndentA);
        PrintText(dc, line + 1, At(*item, 1), m_nIndentB);
        return 2;
    }
    case '5':
        PrintText(dc, line + 1, "Card Group: " + At(*item, 1), m_nIndentA);
        return 2;
    case '6':
        PrintText(dc, line, At(*item, 1), m_nIndentB);
        PrintText(dc, line, At(*item, 2), m_nIndentC);
        PrintText(dc, line, At(*item, 3), m_nIndentD);
        return 1;
    case '7':
        PrintText(dc, line + 1, "Individual Cards: ", m_nIndentA);
        return 2;
    default: return 0;
    }
}

void CAccessView::OnBeginPrinting(ui::PageDevice *dc, CPrintInfo *info) {
    m_pageCarry.clear();
    CCardSortView::OnBeginPrinting(dc, info);
}

// Pagination visits the pages in order and notes what each starts with; a page printed later,
// alone or out of order, starts from that.
void CAccessView::OnPrint(ui::PageDevice *dc, CPrintInfo *info) {
    const std::size_t page = info->m_nCurPage;
    if (page >= 1 && page <= m_pageCarry.size()) {
        const PageCarry &carry = m_pageCarry[page - 1];
        m_cLastKind = carry.lastKind;
        m_strDoor = carry.door;
        m_strSchedule = carry.schedule;
    } else if (page == m_pageCarry.size() + 1) {
        m_pageCarry.push_back({m_cLastKind, m_strDoor, m_strSchedule});
    }
    CCardSortView::OnPrint(dc, info);
}

} // namespace orvessa::reports
