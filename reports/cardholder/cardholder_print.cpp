// The Cardholder report's pages: the criteria block, the line layout and the sections.
#include "reports/cardholder/cardholder_report.h"

#include <algorithm>

namespace orvessa::reports {

namespace {

// Lays the built lines out on the page. PrepareReport has to run first, since it works out the
// misc headings and the height of one cardholder, by which PrintReportLine decides whether an item
// still fits. PrintItem then reads the fields by position, in the order AddLine stored them, so
// the two must change together.
constexpr const char *kAll = "<all>";
constexpr const char *kNone = "<none>";
constexpr int kCriteriaIndent = 5;
constexpr int kShortNameColumn = 11;
constexpr int kSecondColumn = 42;
constexpr std::size_t kTwoPerLineWidth = 11;

// Counts UTF-8 characters by leaving out continuation bytes (binary 10xxxxxx): "Büro" has five
// bytes but counts as 4, which keeps padded headings aligned.
std::size_t Characters(const std::string &text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

// Lines per cardholder: the name line, the PIN and period line, the misc lines; misc labels
// of up to 11 characters go two to a line.
void CCardView::PrepareReport(ui::PageDevice *, CPrintInfo *) {
    // Set afresh on each call, so preparing twice does not add the misc lines twice. PIN and
    // period share one line, hence 2 for either or both.
    m_nLinesPerItem = m_bShowPIN || m_bShowLtdUse ? 2 : 1;
    if (!m_bMiscNeeded)
        return;
    std::size_t width = 0;
    for (int field : m_miscColumns)
        width = std::max(width, Characters(m_strMiscLabel[static_cast<std::size_t>(field - 1)]));
    for (int field : m_miscColumns) {
        const std::string &label = m_strMiscLabel[static_cast<std::size_t>(field - 1)];
        // Pads to the widest label so the colons line up: with a width of 8, "Dept" becomes "Dept
        // :".
        m_strMiscHeading[static_cast<std::size_t>(field - 1)] = label + std::string(width - Characters(label), ' ') + ":";
    }
    const int columns = static_cast<int>(m_miscColumns.size());
    m_bTwoMiscPerLine = width <= kTwoPerLineWidth;
    // Three misc columns take (3 + 1) / 2 = 2 lines in pairs, or 3 lines when a label is longer
    // than 11 characters.
    m_nLinesPerItem += m_bTwoMiscPerLine ? (columns + 1) / 2 : columns;
}

// Gives the section that begins exactly at this position, or -1. The binary search works because
// TakeRow records the starts in rising order. With starts 0, 12 and 30, position 12 gives 1 and
// position 13 gives -1.
int CCardView::SectionAt(int position) const {
    const auto at = std::lower_bound(m_pGroupStarts.begin(), m_pGroupStarts.end(), static_cast<std::size_t>(position));
    return at != m_pGroupStarts.end() && *at == static_cast<std::size_t>(position)
               ? static_cast<int>(at - m_pGroupStarts.begin())
               : -1;
}

int CCardView::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    const int blank = LongForm() ? 1 : 0; // between cardholders
    const int section = m_bSections && m_nCurLine >= 0 ? SectionAt(m_nCurLine) : -1;
    if (section >= 0) {
        // The heading comes with its first cardholder whole, or both go to the next page.
        if (line + 2 + m_nLinesPerItem >= m_nLinesPerPage)
            return -1;
        PrintText(dc, line + 1, "CARD GROUP: " + m_pGroupNames[static_cast<std::size_t>(section)], 0);
        DrawRule(dc, line + 2, 0);
        PrintItem(dc, line + 3, *item);
        return 3 + m_nLinesPerItem + blank;
    }
    if (line + m_nLinesPerItem >= m_nLinesPerPage)
        return -1;
    PrintItem(dc, line, *item);
    return m_nLinesPerItem + blank;
}

void CCardView::PrintItem(ui::PageDevice *dc, int line, const CStringArray &item) {
    const std::string &number = At(item, 0), &name = At(item, 1);
    if (!LongForm()) {
        PrintText(dc, line, number, 0);
        PrintText(dc, line, name, kShortNameColumn);
        return;
    }
    if (m_nSortBy == 1) {
        PrintText(dc, line, "Name   : " + name, 0);
        PrintText(dc, line, "Number : " + number, kSecondColumn);
    } else {
        PrintText(dc, line, "Number : " + number, 0);
        PrintText(dc, line, "Name   : " + name, kSecondColumn);
    }
    // Fields 0 and 1 are number and name. The period is field 3 behind a PIN but field 2 without
    // one, and next ends at the first misc value.
    std::size_t next = 2;
    int miscLine = line + 1;
    if (m_bShowPIN || m_bShowLtdUse) {
        if (m_bShowPIN)
            PrintText(dc, line + 1, "PIN    : " + At(item, next++), 0);
        if (m_bShowLtdUse)
            PrintText(dc, line + 1, "Ltd Use: " + At(item, next++), m_bShowPIN ? kSecondColumn : 0);
        miscLine = line + 2;
    }
    PrintMisc(dc, miscLine, item, next);
}

// Each misc column as its heading and value: one to a line, or two, at columns 0 and 42.
void CCardView::PrintMisc(ui::PageDevice *dc, int line, const CStringArray &item, std::size_t first) {
    // In pairs, k = 0 and 1 share row 0 and k = 2 starts row 1. The heading is found by field
    // number, the value by k, because a line holds only the columns shown.
    for (std::size_t k = 0; k < m_miscColumns.size(); ++k) {
        const std::string text = m_strMiscHeading[static_cast<std::size_t>(m_miscColumns[k] - 1)] + At(item, first + k);
        const int row = static_cast<int>(m_bTwoMiscPerLine ? k / 2 : k);
        const int column = m_bTwoMiscPerLine && k % 2 == 1 ? kSecondColumn : 0;
        PrintText(dc, line + row, text, column);
    }
}

int CCardView::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    const auto criterion = [&](const std::string &text) { PrintText(dc, line + printed++, text, kCriteriaIndent); };
    if (!m_strName.empty())
        criterion("Name: " + m_strName);
    if (!m_strCardRange.empty())
        criterion("Card Range: " + m_strCardRange);
    if (m_strCardGroup != kAll)
        criterion("Card Group: " + m_strCardGroup);
    if (m_strMiscField != kNone)
        criterion("Misc Field: " + m_strMiscField + "   Misc Range: " + m_strMiscRange);
    if (!(m_bLost && m_bSuspended && m_bActive && m_bInactive))
        criterion(std::string("Card Status: ") + (m_bLost ? "Lost " : "") + (m_bSuspended ? "Suspended " : "") +
                  (m_bActive ? "Active " : "") + (m_bInactive ? "Inactive " : ""));
    else if (printed == 1)
        criterion("none (show all)");
    // Sections need no rule here, as each group heading draws its own. With two criteria lines the
    // rule goes at line + 3 and 4 is returned; in sections 3 is returned.
    int rule = 0;
    if (!m_bSections) {
        DrawRule(dc, line + printed + 1, 0);
        rule = 1;
    }
    return printed + rule + 1;
}

} // namespace orvessa::reports
