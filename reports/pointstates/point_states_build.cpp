// The Point States report's build (one line per listed point, in the point table's key order)
// and its pages.
#include "reports/criteria_match.h"
#include "reports/pointstates/point_states_report.h"

#include <cstdlib>

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";
constexpr int kRightColumn = 42;
constexpr int kIndent = 5;
constexpr int kOpenCode = 2;
constexpr int kClosedCode = 1;

} // namespace

bool CPointstatesView::BeginReport() {
    m_pStore = std::make_unique<CReportStore>("pst");
    UpdateData(true);
    return true;
}

// One call builds the whole report.
int CPointstatesView::BuildStep(bool) {
    pxPointRecord point;
    for (bool found = m_pPoint->SelectWhere(point); found; found = m_pPoint->SelectNext(point)) {
        if (!MatchText(m_strPointName, point.Text("Name")) || !MatchText(m_strNetwork, point.Text("Network")))
            continue;
        if (m_strPointGroup != kAll && !InChosenGroup(point))
            continue;
        std::string state;
        if (!TypeChosen(point.Text("Type")) || !StateText(point, state))
            continue;
        m_pStore->Add({point.Text("Network"), point.Text("APM"), point.Text("Name"), point.Text("Type"), state});
    }
    m_pPoint->SelectEnd();
    m_pStore->Finish();
    return 2;
}

// The point belongs to a group whose name the chosen group matches; the member rows name the
// point by name, APM, network and type.
bool CPointstatesView::InChosenGroup(const pxPointRecord &point) {
    using G = pxPointGroupRecord;
    const pxConditions member{{G::Index("Point"), point.Text("Name")},
                              {G::Index("APM"), point.Text("APM")},
                              {G::Index("Network"), point.Text("Network")},
                              {G::Index("Type"), point.Text("Type")}};
    for (const std::string &group : ValuesWhere(*m_pGroup, G::Index("Name"), member))
        if (MatchText(m_strPointGroup, group))
            return true;
    return false;
}

bool CPointstatesView::TypeChosen(const std::string &type) const {
    return (type == "Access" && m_bAccessPoints) || (type == "Input" && m_bInputPoints) ||
           (type == "Output" && m_bOutputPoints);
}

// A door's state word; an input or output point's configured name of its state. False for a
// point whose configuration row is missing: it is left out.
bool CPointstatesView::StateText(const pxPointRecord &point, std::string &text) {
    const std::string type = point.Text("Type");
    const int code = std::atoi(point.Text("Current State"));
    if (type == "Input")
        return ConfiguredStateName<pxInputPoint, pxInputPointRecord>(*m_pInput, point, code, text);
    if (type == "Output")
        return ConfiguredStateName<pxOutputPoint, pxOutputPointRecord>(*m_pOutput, point, code, text);
    LoadStateName(text, code);
    return true;
}

template <class Table, class Record>
bool CPointstatesView::ConfiguredStateName(Table &table, const pxPointRecord &point, int code, std::string &text) {
    Record row;
    row.SetText("Name", point.Text("Name"));
    row.SetText("Network", point.Text("Network"));
    row.SetText("APM", point.Text("APM"));
    if (!table.Find(row))
        return false;
    if (code == kOpenCode)
        text = row.Text("Open Name");
    else if (code == kClosedCode)
        text = row.Text("Closed Name");
    else
        LoadStateName(text, code);
    return true;
}

int CPointstatesView::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    if (m_strNetwork != kAll)
        PrintText(dc, line + printed++, "Network: " + m_strNetwork, kIndent);
    if (m_strPointGroup != kAll)
        PrintText(dc, line + printed++, "Point Group: " + m_strPointGroup, kIndent);
    if (m_strPointName != kAll)
        PrintText(dc, line + printed++, "Point Name: " + m_strPointName, kIndent);
    std::string types = "Point Type(s): ";
    if (m_bAccessPoints)
        types += "Access  ";
    if (m_bInputPoints)
        types += "Input  ";
    if (m_bOutputPoints)
        types += "Output";
    PrintText(dc, line + printed++, types, kIndent);
    return printed + 1;
}

// Three lines in two columns and a blank one.
int CPointstatesView::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    if (line + 3 > m_nLinesPerPage)
        return -1;
    const CStringArray &l = *item;
    auto at = [&l](std::size_t i) { return i < l.size() ? l[i] : std::string(); };
    PrintText(dc, line, "Network: " + at(0), 0);
    PrintText(dc, line, "Type : " + at(3), kRightColumn);
    PrintText(dc, line + 1, "APM    : " + at(1), 0);
    PrintText(dc, line + 1, "State: " + at(4), kRightColumn);
    PrintText(dc, line + 2, "Point  : " + at(2), 0);
    return 4;
}

} // namespace orvessa::reports
