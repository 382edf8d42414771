/*
 * Lists operators with their rights, narrowed by a name pattern and a chosen user id. The form's
 * edit and list are bound to the transfer buffer, and a change in either calls ClearReport.
 * BeginReport must come before BuildStep, since it makes the store and reads the criteria that the
 * table walk uses. A stored line is positional (user id, name, then one word or nine), so the
 * decoding of the mask and the page layout have to agree on that order.
 */
#include "reports/operator/operator_report.h"

#include "reports/app/report_table.h"
#include "reports/criteria_match.h"
#include "reports/report_app_state.h"

namespace orvessa::reports {

namespace {

constexpr int kNameColumn = 42;
constexpr int kIndent = 5;
constexpr const char *kAllPrivileges = "All Privileges";
constexpr const char *kAll = "<all>";
// Bits 16 and 17, the ninth pair: 3 << 16 is 0x30000.
constexpr long kMasterBits = 0x30000;

// The labels are padded to one width so that the words after them line up in print.
struct RightPair {
    const char *label;
    const char *higher; // the word of values 2 and 3
};

// Bit pairs from the lowest: Administration in bits 0-1 ... Master in 16-17.
constexpr RightPair kPairs[] = {
    {"Administration: ", "Edit"}, {"Points        : ", "Command"}, {"Cards         : ", "Edit"},
    {"Misc          : ", "Edit"}, {"Events        : ", "Clear"},   {"Configuration : ", "Edit"},
    {"Reports       : ", "Print"}, {"Network       : ", "Connect"}, {"Master        : ", "Edit"},
};
// Index of the Events row in kPairs, whose value 1 reads "Ack" instead of "View"; it must follow
// if the rows are reordered.
constexpr int kEventsPair = 4;

} // namespace

CStringArray OperatorRightWords(long mask) {
    // Either Master bit overrides the other pairs, so below this test the ninth word is always
    // "None".
    if (mask & kMasterBits)
        return {kAllPrivileges};
    CStringArray words;
    for (int i = 0; i < 9; ++i) {
        // Mask 0x201 gives 1 for pair 0 ("View"), 2 for pair 4 ("Clear") and 0 for the rest
        // ("None").
        const long value = (mask >> (2 * i)) & 3;
        if (value == 0)
            words.emplace_back("None");
        else if (value == 1)
            words.emplace_back(i == kEventsPair ? "Ack" : "View");
        else
            words.emplace_back(kPairs[i].higher);
    }
    return words;
}

ui::DialogResource COperator::Form() {
    using ui::ControlKind;
    return {kFormId,
            kOperatorReportTitle,
            {
                {ui::IdNone, ControlKind::GroupBox, "Operator Info:"},
                {ui::IdNone, ControlKind::Label, "Name:"},
                {kNameEdit, ControlKind::Edit, "", ui::StyleNone, kNameLimit},
                {ui::IdNone, ControlKind::Label, "ID:"},
                {kIdList, ControlKind::ListBox, "", ui::StyleNone, 0, 0, 96},
                {ui::IdNone, ControlKind::EndGroup},
            }};
}

COperator::COperator(QWidget *parent, const char *folder)
    : CPrintView(parent, Form()), m_pTable(std::make_unique<pxOperator>(folder)) {
    ReadFontSettings(kOperatorReportTitle);
    transferBuffer().bind(kNameEdit, m_strName);
    transferBuffer().bind(kIdList, m_ids);
    respond(kNameEdit, ui::Notify::Changed, [this] { ClearReport(); });
    respond(kIdList, ui::Notify::SelectionChanged, [this] { ClearReport(); });
}

COperator::~COperator() { ReportApp().ReportViewDestroyed(kOperatorReportTitle); }

// The list: "<all>", then every operator's user id in table order; "<all>" selected.
void COperator::OnInitialUpdate() {
    CPrintView::OnInitialUpdate();
    m_ids.items = {kAll};
    pxOperatorRecord row;
    for (bool found = m_pTable->SelectWhere(row); found; found = m_pTable->SelectNext(row))
        m_ids.items.emplace_back(row.Text("UserId"));
    m_pTable->SelectEnd();
    // Index 0 is "<all>" because it was put in before the rows.
    m_ids.selected = 0;
    UpdateData(false);
}

void COperator::ReadCriteria() {
    UpdateData(true);
    // A selection outside the list gives an empty id instead of an index past its end.
    const bool chosen = m_ids.selected >= 0 && m_ids.selected < static_cast<int>(m_ids.items.size());
    m_strId = chosen ? m_ids.items[static_cast<std::size_t>(m_ids.selected)] : std::string();
}

bool COperator::BeginReport() {
    m_pStore = std::make_unique<CReportStore>("op");
    ReadCriteria();
    return true;
}

// One slice builds the whole report.
int COperator::BuildStep(bool) {
    pxOperatorRecord row;
    for (bool found = m_pTable->SelectWhere(row); found; found = m_pTable->SelectNext(row)) {
        const std::string userId = row.Text("UserId"), name = row.Text("Name");
        // Both tests must pass; the id, "<all>" included, goes through the same pattern match as
        // the name.
        if (!MatchText(m_strName, name) || !MatchText(m_strId, userId))
            continue;
        CStringArray line{userId, name};
        const CStringArray words = OperatorRightWords(MaskOf(row.Number("Privilege Mask")));
        line.insert(line.end(), words.begin(), words.end());
        m_pStore->Add(std::move(line));
    }
    m_pTable->SelectEnd();
    m_pStore->Finish();
    return 2;
}

int COperator::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    const bool byName = !m_strName.empty();
    if (byName)
        PrintText(dc, line + printed++, "Name: " + m_strName, kIndent);
    // "none (show all)" appears only when neither criterion narrows the report. That case prints
    // two lines and returns 3, the extra one being the blank line after the block.
    if (m_strId != kAll)
        PrintText(dc, line + printed++, "Operator Id: " + m_strId, kIndent);
    else if (!byName)
        PrintText(dc, line + printed++, "none (show all)", kIndent);
    return printed + 1;
}

int COperator::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    const CStringArray &l = *item;
    const bool all = l.size() > 2 && l[2] == kAllPrivileges;
    // The lines the block prints: 2 with all privileges, else the id line and nine rights, as 11
    // fields - 1 = 10. The blank line is left out of the fit test, so a block may end on the
    // page's last line.
    const int n = all ? 2 : static_cast<int>(l.size()) - 1;
    if (line + n > m_nLinesPerPage)
        return -1;
    PrintText(dc, line, "Operator ID:" + l[0], 0);
    PrintText(dc, line, "Name:" + l[1], kNameColumn);
    if (all) {
        PrintText(dc, line + 1, kAllPrivileges, kIndent);
    } else {
        // Field 2 belongs to pair 0 and goes on the line below the id; the second bound keeps a
        // longer line from reading past kPairs.
        for (std::size_t i = 2; i < l.size() && i - 2 < std::size(kPairs); ++i)
            PrintText(dc, line + static_cast<int>(i) - 1, kPairs[i - 2].label + l[i], kIndent);
    }
    return n + 1;
}

} // namespace orvessa::reports
