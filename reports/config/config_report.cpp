// The System Configuration report's form: its criteria and how choosing a network or an APM
// narrows the lists. Each list holds "<all>", "<none>", then the names in sorted order.
#include "reports/config/config_report.h"

#include "platform/ui/list_controls.h"
#include "reports/report_app_state.h"
#include "reports/wait_cursor.h"

#include <functional>
#include <set>

namespace orvessa::reports {

namespace {

// Sets up the criteria form and keeps its three lists in step with each other. A change of network
// or APM clears the report, reads the choices into the bound strings, then rescans the tables to
// refill the dependent lists. The strings are not updated by a refill, so they can lag behind the
// boxes until the next UpdateData(true), which BeginReport also calls before a build. The choices
// made here are the patterns by which the build step picks its rows.
constexpr const char *kAll = "<all>";
constexpr const char *kNone = "<none>";
constexpr int kListWidth = 230;

// An empty choice counts as a name too.
bool IsName(const std::string &choice) { return choice != kAll && choice != kNone; }

// The Name of every row that passes the test, read by a scan of the whole table.
template <class Record>
std::vector<std::string> NamesWhere(pxClass &table, const std::function<bool(const Record &)> &test) {
    std::vector<std::string> names;
    Record row;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        if (test(row))
            names.emplace_back(row.Text("Name"));
    table.SelectEnd();
    return names;
}

template <class Record> bool Any(const Record &) { return true; }

} // namespace

// Static, since the constructor hands the result to the base class before the view's own members
// exist.
ui::DialogResource CConfigView::Form() {
    using ui::ControlKind;
    return {kFormId,
            kConfigTitle,
            {
                {ui::IdNone, ControlKind::GroupBox, "Search Criteria:"},
                {ui::IdNone, ControlKind::Label, "Network:"},
                {kNetworkList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "APM:"},
                {kApmList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Point:"},
                {kPointList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::EndGroup},
            }};
}

CConfigView::CConfigView(QWidget *parent, const char *folder)
    : CPrintView(parent, Form()), m_pNetwork(std::make_unique<pxNetwork>(folder)),
      m_pApm(std::make_unique<pxAPM>(folder)), m_pApm4420k(std::make_unique<pxAPM4420k>(folder)),
      m_pApm4420p(std::make_unique<pxAPM4420p>(folder)), m_pApm4420e(std::make_unique<pxAPM4420e>(folder)),
      m_pApm4420(std::make_unique<pxAPM4420>(folder)), m_pApm4410(std::make_unique<pxAPM4410>(folder)),
      m_pPoint(std::make_unique<pxPoint>(folder)), m_pAccessPoint(std::make_unique<pxAccessPoint>(folder)) {
    ReadFontSettings(kConfigTitle);
    // The bindings must be in place before the first UpdateData(true), which fills these strings
    // from the boxes.
    transferBuffer().bind(kApmList, m_strApm);
    transferBuffer().bind(kNetworkList, m_strNetwork);
    transferBuffer().bind(kPointList, m_strPoint);
    respond(kNetworkList, ui::Notify::SelectionChanged, [this] { OnNetworkChanged(); });
    respond(kApmList, ui::Notify::SelectionChanged, [this] { OnApmChanged(); });
    respond(kPointList, ui::Notify::SelectionChanged, [this] { ClearReport(); });
    for (int list : {kNetworkList, kApmList, kPointList})
        respond(list, ui::Notify::Changed, [this] { ClearReport(); });
}

CConfigView::~CConfigView() { ReportApp().ReportViewDestroyed(kConfigTitle); }

void CConfigView::OnInitialUpdate() {
    WaitCursor wait;
    CPrintView::OnInitialUpdate();
    // Filling comes first, so that the read after it finds "<all>" selected in each list.
    FillLists(false, false);
    UpdateData(true);
}

// The names, each once and in sorted order, under "<all>" and "<none>"; "<none>" or "<all>"
// selected.
void CConfigView::FillList(int id, const std::vector<std::string> &names, bool selectNone) {
    auto *box = control<ui::ComboBox>(id);
    if (!box)
        return;
    // Names can recur, for instance the same APM name on two networks. The set only drops repeats;
    // the order comes from the box's sorted style.
    std::set<std::string> seen;
    QStringList texts;
    for (const std::string &name : names)
        if (seen.insert(name).second)
            texts.append(QString::fromStdString(name));
    box->ClearList();
    box->AddStrings(texts);
    box->InsertString(kNone, 0);
    box->InsertString(kAll, 0);
    box->SetSelIndex(selectNone ? 1 : 0);
}

void CConfigView::FillLists(bool networkNone, bool apmNone) {
    FillList(kNetworkList, NamesWhere<pxNetworkRecord>(*m_pNetwork, Any<pxNetworkRecord>), networkNone);
    FillList(kApmList, NamesWhere<pxAPMRecord>(*m_pApm, Any<pxAPMRecord>), apmNone);
    FillList(kPointList, NamesWhere<pxPointRecord>(*m_pPoint, Any<pxPointRecord>), false);
}

// The APMs and points of the chosen network; for "<all>" or "<none>" every list afresh.
void CConfigView::FillForNetwork(bool apmNone) {
    if (!IsName(m_strNetwork)) {
        FillLists(m_strNetwork == kNone, apmNone);
        return;
    }
    const std::string network = m_strNetwork;
    FillList(kApmList,
             NamesWhere<pxAPMRecord>(*m_pApm, [&](const pxAPMRecord &r) { return network == r.Text("Network"); }),
             apmNone);
    FillList(kPointList,
             NamesWhere<pxPointRecord>(*m_pPoint, [&](const pxPointRecord &r) { return network == r.Text("Network"); }),
             false);
}

void CConfigView::OnNetworkChanged() {
    WaitCursor wait;
    ClearReport();
    UpdateData(true);
    // The APM goes back to "<all>", as the one chosen before may not belong to the new network.
    FillForNetwork(false);
}

// The points of the chosen APM (of the chosen network); "<all>" or "<none>" gives the
// network's lists back.
void CConfigView::OnApmChanged() {
    WaitCursor wait;
    ClearReport();
    UpdateData(true);
    if (!IsName(m_strApm)) {
        FillForNetwork(m_strApm == kNone);
        return;
    }
    const std::string apm = m_strApm, network = m_strNetwork;
    FillList(kPointList, NamesWhere<pxPointRecord>(*m_pPoint, [&](const pxPointRecord &r) {
                 return apm == r.Text("APM") && (!IsName(network) || network == r.Text("Network"));
             }),
             false);
}

} // namespace orvessa::reports
