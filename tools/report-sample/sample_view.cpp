/*
 * Builds and prints a report from rows held in memory, filtered by a name pattern and a number
 * range. BeginReport() makes a new store and fetches the criteria, then BuildStep() is called
 * until it answers 2, adding the matching rows to the store. m_nNextRow carries the position from
 * one step to the next. The print methods turn criteria and stored lines into text and answer how
 * many lines they took.
 */
#include "tools/report-sample/sample_view.h"

#include "reports/criteria_match.h"

namespace orvessa::reports {

namespace {
constexpr int kValueColumn = 42;
constexpr int kIndent = 5;
} // namespace

ui::DialogResource CSampleView::Form() {
    return {kFormId,
            kTitle,
            {
                {ui::IdNone, ui::ControlKind::GroupBox, "Sample Info:"},
                {ui::IdNone, ui::ControlKind::Label, "Name:"},
                {kNameEdit, ui::ControlKind::Edit, "", ui::StyleNone, 40},
                {ui::IdNone, ui::ControlKind::Label, "Number:"},
                {kNumberEdit, ui::ControlKind::Edit, "", ui::StyleNone, 40},
                {ui::IdNone, ui::ControlKind::EndGroup},
            }};
}

CSampleView::CSampleView(QWidget *parent, std::vector<SampleRow> rows)
    : CPrintView(parent, Form()), m_rows(std::move(rows)) {
    ReadFontSettings(kTitle);
    transferBuffer().bind(kNameEdit, m_strName);
    transferBuffer().bind(kNumberEdit, m_strNumber);
    // A finished report belongs to the criteria it was built with, so an edit to either field
    // clears it.
    respond(kNameEdit, ui::Notify::Changed, [this] { ClearReport(); });
    respond(kNumberEdit, ui::Notify::Changed, [this] { ClearReport(); });
}

bool CSampleView::BeginReport() {
    m_pStore = std::make_unique<CReportStore>("smp");
    UpdateData(true);
    return true;
}

// Answers 1 while rows remain and 2 once the store is finished. With five rows and maxRowsPerStep
// 2, and slices long enough, the steps take 2, 2 and 1 rows and answer 1, 1 and 2.
int CSampleView::BuildStep(bool first) {
    ++buildSteps;
    if (first) {
        ++firstSteps;
        m_nNextRow = 0;
    }
    if (onBuildStep)
        onBuildStep(first);
    for (int taken = 0; m_nNextRow < m_rows.size();) {
        const SampleRow &row = m_rows[m_nNextRow++];
        if (MatchText(m_strName, row.name) && MatchNumberRange(m_strNumber, row.number)) {
            CStringArray line{row.name, row.number};
            line.insert(line.end(), row.notes.begin(), row.notes.end());
            m_pStore->Add(std::move(line));
        }
        // Checked after a row is taken, so even a used-up slice moves the build on by one row.
        // Rows that do not match count too.
        const bool stepDone = SliceUsedUp() || (maxRowsPerStep > 0 && ++taken >= maxRowsPerStep);
        if (stepDone && m_nNextRow < m_rows.size())
            return 1;
    }
    m_pStore->Finish();
    return 2;
}

int CSampleView::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    if (!m_strName.empty())
        PrintText(dc, line + printed++, "Name: " + m_strName, kIndent);
    if (!m_strNumber.empty())
        PrintText(dc, line + printed++, "Number: " + m_strNumber, kIndent);
    // Only the heading has been printed, so no criterion is set.
    if (printed == 1)
        PrintText(dc, line + printed++, "none (show all)", kIndent);
    // The extra one is the blank line after the block: 3 without criteria, 4 with both.
    return printed + 1;
}

int CSampleView::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    if (!dc)
        ++countedLines;
    // Name and number share a line, so the text takes one line less than the item has entries: two
    // notes make 4 entries and 3 lines, and the answer is 4 with the blank line. Entries 0 and 1
    // must exist.
    const int n = static_cast<int>(item->size()) - 1;
    // Refused before anything is printed, so an entry is never split over two pages.
    if (line + n > m_nLinesPerPage)
        return -1;
    PrintText(dc, line, "Name: " + (*item)[0], 0);
    PrintText(dc, line, "Number: " + (*item)[1], kValueColumn);
    for (std::size_t k = 2; k < item->size(); ++k)
        PrintText(dc, line + static_cast<int>(k) - 1, (*item)[k], kIndent);
    return n + 1;
}

} // namespace orvessa::reports
