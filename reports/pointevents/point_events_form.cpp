// The Point Events report's form: its criteria, the cascading network, point group and point
// lists, the state list, the four period pickers, and the switches kept in the report's section.
#include "reports/pointevents/point_events_report.h"

#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "reports/history/history_range.h"
#include "reports/report_app_state.h"
#include "reports/wait_cursor.h"

#include <QDateTimeEdit>
#include <set>

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";
constexpr int kListWidth = 230;
// A state's word is the string resource at this base plus its code, so code 3 is resource 403.
constexpr int kStateNameBase = 400;
constexpr int kUnknownState = 269;
// The switches are read as texts of at most 4 characters; only "No" clears one.
constexpr std::size_t kSwitchBuffer = 5;

// A missing key reads as "Yes", so the switches start on until they have been saved.
bool ReadSwitch(const char *key) { return ini::profileString(kPointEventsTitle, key, "Yes", kSwitchBuffer) != "No"; }
void WriteSwitch(const char *key, bool on) { ini::writeProfileString(kPointEventsTitle, key, on ? "Yes" : "No"); }

// Both kinds are the same widget, and only the display format decides which half of its date and
// time the user sees and edits.
QDateTimeEdit *MakePicker(bool date) {
    auto *picker = new QDateTimeEdit;
    picker->setDisplayFormat(date ? "MM/dd/yy" : "HH:mm:ss");
    picker->setCalendarPopup(date);
    picker->setAlignment(Qt::AlignRight);
    return picker;
}

// Every value of one field over the rows that meet the conditions, each once.
template <class Record> std::vector<std::string> DistinctValues(pxClass &table, int i, const pxConditions &where = {}) {
    // The vector keeps the order of the table and the set only tells what was seen: A, B, A gives
    // A, B.
    std::vector<std::string> values;
    std::set<std::string> seen;
    Record row;
    // The conditions are passed again on each step, so the whole walk is held to them.
    for (bool found = table.SelectWhere(row, where); found; found = table.SelectNext(row, where))
        if (seen.insert(pxText(row, i)).second)
            values.emplace_back(pxText(row, i));
    table.SelectEnd();
    return values;
}

// "<all>" and the texts into a sorted list, "<all>" selected.
void FillList(ui::ComboBox *list, const std::vector<std::string> &texts) {
    if (!list)
        return;
    // Clearing first makes a refill replace the old texts instead of adding to them.
    list->ClearList();
    QStringList lines{kAll};
    for (const std::string &text : texts)
        lines.append(QString::fromStdString(text));
    list->AddStrings(lines);
    // The list sorts its lines, so "<all>" is found by its text and not assumed to be first.
    list->SetSelIndex(list->FindExactString(kAll));
}

} // namespace

std::vector<std::string> CPointevents::StateWords() {
    std::vector<std::string> words;
    // A code whose resource text is empty adds nothing, so a word's position in the result is not
    // its code.
    auto add = [&words](int code) {
        if (std::string word = res::loadString(kStateNameBase + code); !word.empty())
            words.push_back(std::move(word));
    };
    for (int code = 0; code <= 19; ++code)
        add(code);
    // This code lies outside the run of 0 to 19 and is added by itself, as resource 669.
    add(kUnknownState);
    return words;
}

ui::DialogResource CPointevents::Form() {
    using ui::ControlKind;
    // The pickers' places; the view puts its date and time pickers there.
    auto picker = [](int id) { return ui::ControlDef(id, ControlKind::Edit, "", ui::StyleNone, 10); };
    return {kFormId,
            kPointEventsTitle,
            {
                {ui::IdNone, ControlKind::GroupBox, "Search Criteria:"},
                {ui::IdNone, ControlKind::Label, "Network:"},
                {kNetworkList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Point Group:"},
                {kGroupList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Point Name:"},
                {kPointList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Point State:"},
                {kStateList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Start Date:"},
                picker(kStartDate),
                {ui::IdNone, ControlKind::Label, "Start Time:"},
                picker(kStartTime),
                {ui::IdNone, ControlKind::Label, "End Date:"},
                picker(kEndDate),
                {ui::IdNone, ControlKind::Label, "End Time:"},
                picker(kEndTime),
                {ui::IdNone, ControlKind::GroupBox, "Point Type:"},
                {kDoorBox, ControlKind::CheckBox, "Door"},
                {kInputBox, ControlKind::CheckBox, "Input", ui::StyleBeside},
                {kOutputBox, ControlKind::CheckBox, "Output", ui::StyleBeside},
                {ui::IdNone, ControlKind::GroupBox, "Operator Action:"},
                {kAcknowledgedBox, ControlKind::CheckBox, "Acknowledged"},
                {kUnacknowledgedBox, ControlKind::CheckBox, "Unacknowledged", ui::StyleBeside},
                {ui::IdNone, ControlKind::EndGroup},
            }};
}

// The switches are read from the settings before UpdateData(false) shows them in the boxes. The
// lists are filled later, in OnInitialUpdate.
CPointevents::CPointevents(QWidget *parent, const char *folder, const char *historyFolder, const char *archiveFolder)
    : CPrintView(parent, Form()), m_pNetwork(std::make_unique<pxNetwork>(folder)),
      m_pHistory(std::make_unique<pxHistoryRange>(historyFolder, archiveFolder, -1)),
      m_pGroup(std::make_unique<pxPointGroup>(folder)), m_pGroupType(std::make_unique<pxPointGroupType>(folder)),
      m_pPoint(std::make_unique<pxPoint>(folder)) {
    m_bAccessPoints = ReadSwitch("AccessPoints");
    m_bInputPoints = ReadSwitch("InputPoints");
    m_bOutputPoints = ReadSwitch("OutputPoints");
    m_bAcknowledged = ReadSwitch("Acknowledged");
    m_bUnacknowledged = ReadSwitch("Unacknowledged");
    ReadFontSettings(kPointEventsTitle);
    for (int id : {kStartDate, kStartTime, kEndDate, kEndTime}) {
        QDateTimeEdit *picker = MakePicker(id == kStartDate || id == kEndDate);
        // The picker goes in under the id that Form() gave its place, and Picker() later finds it
        // by that id.
        adoptControl(id, picker);
        // Connected from here on, so dates and times set by code, as in OnInitialUpdate, also
        // reach ClearReport when they change the value.
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { ClearReport(); });
    }
    // The box captioned "Door" drives the switch for points whose type is "Access".
    transferBuffer().bind(kDoorBox, m_bAccessPoints);
    transferBuffer().bind(kAcknowledgedBox, m_bAcknowledged);
    transferBuffer().bind(kInputBox, m_bInputPoints);
    transferBuffer().bind(kNetworkList, m_strNetwork);
    transferBuffer().bind(kOutputBox, m_bOutputPoints);
    transferBuffer().bind(kPointList, m_strPointName);
    transferBuffer().bind(kGroupList, m_strPointGroup);
    transferBuffer().bind(kStateList, m_strPointState);
    transferBuffer().bind(kUnacknowledgedBox, m_bUnacknowledged);
    UpdateData(false);
    // The network and group lists have handlers of their own because other lists depend on them;
    // the remaining controls only clear the report.
    respond(kNetworkList, ui::Notify::SelectionChanged, [this] { OnNetworkChanged(); });
    respond(kGroupList, ui::Notify::SelectionChanged, [this] { OnGroupChanged(); });
    for (int box : {kDoorBox, kAcknowledgedBox, kUnacknowledgedBox, kInputBox, kOutputBox})
        respond(box, ui::Notify::Clicked, [this] { ClearReport(); });
    for (int list : {kPointList, kStateList})
        respond(list, ui::Notify::SelectionChanged, [this] { ClearReport(); });
}

CPointevents::~CPointevents() {
    // Called here so that the switches are saved even if nobody called OnDestroy before; after an
    // earlier call it does nothing.
    OnDestroy();
    m_pHistory->CloseDay();
}

QDateTimeEdit *CPointevents::Picker(int id) const { return control<QDateTimeEdit>(id); }

void CPointevents::OnInitialUpdate() {
    WaitCursor wait;
    // One reading of the clock serves the texts and the pickers, so they cannot fall on different
    // sides of a minute or of midnight.
    const timedate now;
    char text[32];
    // The strings copy the text, so the buffer can be used again for the time.
    m_strStartDate = m_strEndDate = now.Format(text, sizeof text, "%m/%d/%y");
    m_strEndTime = now.Format(text, sizeof text, "%H:%M");
    CPrintView::OnInitialUpdate();
    FillAllLists();
    FillList(control<ui::ComboBox>(kStateList), StateWords());
    // Month() counts from 0 and QDate from 1, hence the + 1.
    const QDate today(now.Year(), now.Month() + 1, now.Day());
    // The period first offered runs from midnight today to the end of the current minute.
    if (QDateTimeEdit *start = Picker(kStartTime))
        start->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    // At 14:23:10 the picker shows 14:23:59. The build takes the start of that minute and adds 59
    // seconds, so the whole minute is included.
    if (QDateTimeEdit *end = Picker(kEndTime))
        end->setDateTime(QDateTime(today, QTime(now.Hour(), now.Minute(), 59, 999)));
    for (int id : {kStartDate, kEndDate})
        if (QDateTimeEdit *date = Picker(id))
            date->setDate(today);
    // Brings the "<all>" selections just made in the lists back into the members.
    UpdateData(true);
}

// The full group list comes from the group type table, while the list for one network comes from
// the point group rows. A group without a row in the chosen network is therefore offered only
// under "<all>".
void CPointevents::FillAllLists() {
    FillList(control<ui::ComboBox>(kNetworkList), DistinctValues<pxNetworkRecord>(*m_pNetwork, pxNetworkRecord::Index("Name")));
    FillList(control<ui::ComboBox>(kGroupList), DistinctValues<pxPointGroupTypeRecord>(*m_pGroupType, pxPointGroupTypeRecord::Index("Name")));
    // A point name used in two networks is listed once.
    FillList(control<ui::ComboBox>(kPointList), DistinctValues<pxPointRecord>(*m_pPoint, pxPointRecord::Index("Name")));
}

// The group and point lists of one network ("<all>": every list from the start).
void CPointevents::FillNetworkLists(const std::string &network) {
    // This branch refills the network list as well, while the one below leaves it and its
    // selection alone.
    if (network == kAll) {
        FillAllLists();
        return;
    }
    FillList(control<ui::ComboBox>(kGroupList),
             DistinctValues<pxPointGroupRecord>(*m_pGroup, pxPointGroupRecord::Index("Name"), {{pxPointGroupRecord::Index("Network"), network}}));
    FillList(control<ui::ComboBox>(kPointList),
             DistinctValues<pxPointRecord>(*m_pPoint, pxPointRecord::Index("Name"), {{pxPointRecord::Index("Network"), network}}));
}

void CPointevents::OnNetworkChanged() {
    WaitCursor wait;
    ClearReport();
    UpdateData(true);
    // The member is set from the list's own selection, since the refill below depends on it.
    if (auto *networks = control<ui::ComboBox>(kNetworkList))
        m_strNetwork = networks->GetSelString().toStdString();
    FillNetworkLists(m_strNetwork);
    // The refill has put the group and point lists back to "<all>". Without this second read the
    // members would keep the old group and point until the next transfer.
    UpdateData(true);
}

void CPointevents::OnGroupChanged() {
    WaitCursor wait;
    ClearReport();
    UpdateData(true);
    if (auto *groups = control<ui::ComboBox>(kGroupList))
        m_strPointGroup = groups->GetSelString().toStdString();
    // With a network chosen, this offers that network's groups and points again; with "<all>"
    // there too, every list is refilled.
    if (m_strPointGroup == kAll) {
        // As a change to the network chosen: the group list is refilled too.
        FillNetworkLists(m_strNetwork);
    } else {
        // The points offered are those of the chosen group and, unless the network is "<all>", of
        // that network only. The group list is not refilled here, so its selection stays.
        pxConditions where{{pxPointGroupRecord::Index("Name"), m_strPointGroup}};
        if (m_strNetwork != kAll)
            where.push_back({pxPointGroupRecord::Index("Network"), m_strNetwork});
        FillList(control<ui::ComboBox>(kPointList), DistinctValues<pxPointGroupRecord>(*m_pGroup, pxPointGroupRecord::Index("Point"), where));
    }
    // The point list now stands at "<all>", and the point member has to follow it.
    UpdateData(true);
}

void CPointevents::OnDestroy() {
    // Both the destructor and an outside caller may come here; the flag lets the saving and the
    // notice to the application happen once.
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    // Takes the last state of the boxes, so the controls must still exist at this point.
    UpdateData(true);
    // The keys must match those the constructor reads, or a switch would come back as "Yes" next
    // time.
    WriteSwitch("AccessPoints", m_bAccessPoints);
    WriteSwitch("InputPoints", m_bInputPoints);
    WriteSwitch("OutputPoints", m_bOutputPoints);
    WriteSwitch("Acknowledged", m_bAcknowledged);
    WriteSwitch("Unacknowledged", m_bUnacknowledged);
    ReportApp().ReportViewDestroyed(kPointEventsTitle);
}

} // namespace orvessa::reports
