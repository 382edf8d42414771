// The Point States report's form: its criteria, the lists and how choosing a network or a
// point group narrows them, and the point type switches kept in the report's section.
#include "reports/pointstates/point_states_report.h"

#include "common/strlist.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "reports/report_app_state.h"
#include "reports/wait_cursor.h"

#include <set>

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";
constexpr int kListWidth = 230;
// The switches are read as texts of at most 4 characters; only "No" clears one.
constexpr std::size_t kSwitchBuffer = 5;

bool ReadSwitch(const char *key) { return ini::profileString(kPointStatesTitle, key, "Yes", kSwitchBuffer) != "No"; }
// Writes the exact "No" that ReadSwitch tests for, so a type cleared at closing comes back
// cleared. A key never written reads as "Yes", which leaves the type chosen.
void WriteSwitch(const char *key, bool on) { ini::writeProfileString(kPointStatesTitle, key, on ? "Yes" : "No"); }

// Every value of one field, over all rows of the table.
template <class Record> std::vector<std::string> AllValues(pxClass &table, int field) {
    std::vector<std::string> values;
    Record row;
    // Each value is copied into its own string before SelectNext reads the next row into the same
    // record. Repeated values stay in; FillList drops them.
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        values.emplace_back(pxText(row, field));
    table.SelectEnd();
    return values;
}

} // namespace

// Static because the constructor hands the form to the base class before the view's own members
// exist. The control ids here must be the ones the constructor binds and responds to.
ui::DialogResource CPointstatesView::Form() {
    using ui::ControlKind;
    return {kFormId,
            kPointStatesTitle,
            {
                {ui::IdNone, ControlKind::GroupBox, "Search Criteria:"},
                {ui::IdNone, ControlKind::Label, "Network:"},
                {kNetworkList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Point Group:"},
                {kPointGroupList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Point Name:"},
                {kPointNameList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::GroupBox, "Point Types:"},
                {kDoorBox, ControlKind::CheckBox, "Door"},
                {kInputBox, ControlKind::CheckBox, "Input", ui::StyleBeside},
                {kOutputBox, ControlKind::CheckBox, "Output", ui::StyleBeside},
                {ui::IdNone, ControlKind::EndGroup},
            }};
}

CPointstatesView::CPointstatesView(QWidget *parent, const char *folder)
    : CPrintView(parent, Form()), m_pNetwork(std::make_unique<pxNetwork>(folder)),
      m_pGroupType(std::make_unique<pxPointGroupType>(folder)), m_pGroup(std::make_unique<pxPointGroup>(folder)),
      m_pPoint(std::make_unique<pxPoint>(folder)), m_pInput(std::make_unique<pxInputPoint>(folder)),
      m_pOutput(std::make_unique<pxOutputPoint>(folder)) {
    // The stored switches go into the members before the binding, so that UpdateData(false) below
    // shows them in the check boxes instead of the defaults.
    m_bAccessPoints = ReadSwitch("AccessPoints");
    m_bInputPoints = ReadSwitch("InputPoints");
    m_bOutputPoints = ReadSwitch("OutputPoints");
    ReadFontSettings(kPointStatesTitle);
    transferBuffer().bind(kNetworkList, m_strNetwork);
    transferBuffer().bind(kPointNameList, m_strPointName);
    transferBuffer().bind(kPointGroupList, m_strPointGroup);
    transferBuffer().bind(kDoorBox, m_bAccessPoints);
    transferBuffer().bind(kInputBox, m_bInputPoints);
    transferBuffer().bind(kOutputBox, m_bOutputPoints);
    UpdateData(false);
    // The handlers are attached after the first transfer to the controls. Network and group have
    // handlers of their own because they refill other lists as well as dropping the build.
    respond(kNetworkList, ui::Notify::SelectionChanged, [this] { OnNetworkChanged(); });
    respond(kPointGroupList, ui::Notify::SelectionChanged, [this] { OnPointGroupChanged(); });
    respond(kPointNameList, ui::Notify::SelectionChanged, [this] { ClearReport(); });
    // A build holds only the lines its criteria let through, so a changed type needs a new build
    // and not just a new print.
    for (int box : {kDoorBox, kInputBox, kOutputBox})
        respond(box, ui::Notify::Clicked, [this] { ClearReport(); });
    for (int list : {kNetworkList, kPointNameList, kPointGroupList})
        respond(list, ui::Notify::Changed, [this] { ClearReport(); });
}

CPointstatesView::~CPointstatesView() {
    // A click on a check box only clears the report and leaves the members as they were. Without
    // this transfer the last clicks would be missing from the switches written below.
    UpdateData(true);
    WriteSwitch("AccessPoints", m_bAccessPoints);
    WriteSwitch("InputPoints", m_bInputPoints);
    WriteSwitch("OutputPoints", m_bOutputPoints);
    ReportApp().ReportViewDestroyed(kPointStatesTitle);
}

void CPointstatesView::OnInitialUpdate() {
    WaitCursor wait;
    CPrintView::OnInitialUpdate();
    FillAllLists();
    // Takes the "<all>" just selected in each list into the three strings. They start empty, and
    // the code that tests for kAll would treat an empty string as a real choice.
    UpdateData(true);
}

// "<all>" and the names, each once, in the list's sorted order; "<all>" is selected wherever
// the sort put it (a name such as "1st Floor" sorts before it).
void CPointstatesView::FillList(int id, std::vector<std::string> names) {
    auto *box = control<ui::ComboBox>(id);
    if (!box)
        return;
    // Seeding the set with "<all>" keeps a row of that very name from adding a second one. The
    // names "A", "B", "A" give "<all>", "A", "B".
    std::set<std::string> seen{kAll};
    QStringList texts{kAll};
    for (const std::string &name : names)
        if (seen.insert(name).second)
            texts.append(QString::fromStdString(name));
    box->ClearList();
    box->AddStrings(texts);
    box->SetSelIndex(box->FindExactString(kAll));
}

std::vector<std::string> CPointstatesView::ValuesWhere(pxClass &table, int field, const pxConditions &conditions) {
    StringList list;
    table.GetFieldValuesWhere(list, field, conditions);
    std::vector<std::string> values;
    // Next() hands out the current text and also steps on, so the loop has no step of its own.
    // InChosenGroup uses this method too, to get the groups of one point.
    for (list.Restart(); list.HasCurrent();)
        values.emplace_back(list.Next().Text());
    return values;
}

void CPointstatesView::FillAllLists() {
    FillList(kNetworkList, AllValues<pxNetworkRecord>(*m_pNetwork, pxNetworkRecord::Index("Name")));
    // The full group list comes from the group type table, while the narrowed lists are read from
    // the member rows, which carry the network and the point.
    FillList(kPointGroupList, AllValues<pxPointGroupTypeRecord>(*m_pGroupType, pxPointGroupTypeRecord::Index("Name")));
    FillList(kPointNameList, AllValues<pxPointRecord>(*m_pPoint, pxPointRecord::Index("Name")));
}

// The group and point name lists of the chosen network; all three lists for "<all>".
void CPointstatesView::FillNetworkLists() {
    if (m_strNetwork == kAll) {
        FillAllLists();
        return;
    }
    // The group table has one row per member, so a group with three points in this network comes
    // back three times and FillList shows it once.
    FillList(kPointGroupList, ValuesWhere(*m_pGroup, pxPointGroupRecord::Index("Name"),
                                          {{pxPointGroupRecord::Index("Network"), m_strNetwork}}));
    FillList(kPointNameList,
             ValuesWhere(*m_pPoint, pxPointRecord::Index("Name"), {{pxPointRecord::Index("Network"), m_strNetwork}}));
}

void CPointstatesView::OnNetworkChanged() {
    WaitCursor wait;
    ClearReport();
    // FillNetworkLists goes by m_strNetwork, so the new choice must be read first. The refill sets
    // group and point name back to "<all>" in the controls only; their strings follow at the next
    // UpdateData(true), which BeginReport does before a build.
    UpdateData(true);
    FillNetworkLists();
}

// A group narrows the point names to its members (of the chosen network); "<all>" gives the
// network's lists back.
void CPointstatesView::OnPointGroupChanged() {
    WaitCursor wait;
    ClearReport();
    UpdateData(true);
    if (m_strPointGroup == kAll) {
        FillNetworkLists();
        return;
    }
    // The group list is not refilled on this path, so the chosen group stays selected. With
    // network "<all>" the name is the only condition, and groups of the same name in several
    // networks give their points together.
    pxConditions members{{pxPointGroupRecord::Index("Name"), m_strPointGroup}};
    if (m_strNetwork != kAll)
        members.push_back({pxPointGroupRecord::Index("Network"), m_strNetwork});
    FillList(kPointNameList, ValuesWhere(*m_pGroup, pxPointGroupRecord::Index("Point"), members));
}

} // namespace orvessa::reports
