// The Card Events report's form: its criteria, the network, door and event type lists, the four
// period pickers, and the switches kept in the report's section.
#include "reports/cardevents/card_events_report.h"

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
// The text of an event code has the string id 400 + code, so codes 2048 to 2057 use ids 2448 to
// 2457.
constexpr int kStateNameBase = 400;
constexpr int kFirstCardEvent = 2048;
constexpr int kLastCardEvent = 2057;
// The switches are read as texts of at most 4 characters; only "No" clears one.
constexpr std::size_t kSwitchBuffer = 5;

// A key that is missing falls back to "Yes", so both switches start out on.
bool ReadSwitch(const char *key) { return ini::profileString(kCardEventsTitle, key, "Yes", kSwitchBuffer) != "No"; }
void WriteSwitch(const char *key, bool on) { ini::writeProfileString(kCardEventsTitle, key, on ? "Yes" : "No"); }

// The picker is made without a parent; the constructor hands it to the form through adoptControl.
QDateTimeEdit *MakePicker(bool date) {
    auto *picker = new QDateTimeEdit;
    picker->setDisplayFormat(date ? "MM/dd/yy" : "HH:mm:ss");
    // Only the date pickers drop down a calendar.
    picker->setCalendarPopup(date);
    picker->setAlignment(Qt::AlignRight);
    return picker;
}

// "<all>" and the texts into a sorted list, "<all>" selected.
void FillList(ui::ComboBox *list, const std::vector<std::string> &texts) {
    if (!list)
        return;
    list->ClearList();
    QStringList lines{kAll};
    for (const std::string &text : texts)
        lines.append(QString::fromStdString(text));
    list->AddStrings(lines);
    // The list sorts its lines, so the place of "<all>" is looked up, not assumed to be the first.
    list->SetSelIndex(list->FindExactString(kAll));
}

} // namespace

// Codes without a string in the resources are left out, so the list can be shorter than the code
// range. The word chosen here later becomes the pattern that Passes tests against the row's
// hisState.
std::vector<std::string> CCardeventsView::EventWords() {
    std::vector<std::string> words;
    for (int code = kFirstCardEvent; code <= kLastCardEvent; ++code)
        if (std::string word = res::loadString(kStateNameBase + code); !word.empty())
            words.push_back(std::move(word));
    return words;
}

// The constructor calls this for its base class, before the view's own members exist, so it must
// keep to constants. The ids used here are the ones the constructor binds and attaches handlers
// to.
ui::DialogResource CCardeventsView::Form() {
    using ui::ControlKind;
    // The pickers' places; the view puts its date and time pickers there.
    auto picker = [](int id) { return ui::ControlDef(id, ControlKind::Edit, "", ui::StyleNone, 10); };
    return {kFormId,
            kCardEventsTitle,
            {
                {ui::IdNone, ControlKind::GroupBox, "Search Criteria:"},
                {ui::IdNone, ControlKind::Label, "Name:"},
                {kNameEdit, ControlKind::Edit, "", ui::StyleNone, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Card Range:"},
                {kCardRangeEdit, ControlKind::Edit, "", ui::StyleNone, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Network:"},
                {kNetworkList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Door:"},
                {kDoorList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Event Type:"},
                {kEventTypeList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "Start Date:"},
                picker(kStartDate),
                {ui::IdNone, ControlKind::Label, "Start Time:"},
                picker(kStartTime),
                {ui::IdNone, ControlKind::Label, "End Date:"},
                picker(kEndDate),
                {ui::IdNone, ControlKind::Label, "End Time:"},
                picker(kEndTime),
                {ui::IdNone, ControlKind::GroupBox, "Operator Action:"},
                {kAcknowledgedBox, ControlKind::CheckBox, "Acknowledged"},
                {kUnacknowledgedBox, ControlKind::CheckBox, "Unacknowledged", ui::StyleBeside},
                {ui::IdNone, ControlKind::EndGroup},
            }};
}

// The switches are read first, so that UpdateData(false) can show them in the check boxes. The
// edit, box and list handlers are attached after that transfer, so the first filling of those
// controls does not reach them.
CCardeventsView::CCardeventsView(QWidget *parent, const char *folder, const char *historyFolder,
                                 const char *archiveFolder)
    : CPrintView(parent, Form()), m_pHistory(std::make_unique<pxHistoryRange>(historyFolder, archiveFolder, -1)),
      m_pNetwork(std::make_unique<pxNetwork>(folder)), m_pAccessPoint(std::make_unique<pxAccessPoint>(folder)) {
    m_bAcknowledged = ReadSwitch("Acknowledged");
    m_bUnacknowledged = ReadSwitch("Unacknowledged");
    ReadFontSettings(kCardEventsTitle);
    for (int id : {kStartDate, kStartTime, kEndDate, kEndTime}) {
        QDateTimeEdit *picker = MakePicker(id == kStartDate || id == kEndDate);
        adoptControl(id, picker);
        // A built report no longer fits once a criterion changes, so every change of a picker
        // discards it. The handlers for the edits, boxes and lists below follow the same rule.
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { ClearReport(); });
    }
    // Each binding ties a control to the member that holds its value. UpdateData(true) copies from
    // the controls into the members, and UpdateData(false) copies the other way.
    transferBuffer().bind(kDoorList, m_strAccessPoint);
    transferBuffer().bind(kAcknowledgedBox, m_bAcknowledged);
    transferBuffer().bind(kCardRangeEdit, m_strCardRange);
    transferBuffer().bind(kNameEdit, m_strName);
    transferBuffer().bind(kNetworkList, m_strNetwork);
    transferBuffer().bind(kUnacknowledgedBox, m_bUnacknowledged);
    transferBuffer().bind(kEventTypeList, m_strEventType);
    UpdateData(false);
    for (int edit : {kNameEdit, kCardRangeEdit})
        respond(edit, ui::Notify::Changed, [this] { ClearReport(); });
    for (int box : {kAcknowledgedBox, kUnacknowledgedBox})
        respond(box, ui::Notify::Clicked, [this] { ClearReport(); });
    for (int list : {kDoorList, kEventTypeList}) {
        respond(list, ui::Notify::SelectionChanged, [this] { ClearReport(); });
        respond(list, ui::Notify::Changed, [this] { ClearReport(); });
    }
    // The network has its own selection handler because the door list depends on it; that handler
    // also clears the report.
    respond(kNetworkList, ui::Notify::SelectionChanged, [this] { OnNetworkChanged(); });
    respond(kNetworkList, ui::Notify::Changed, [this] { ClearReport(); });
}

// OnDestroy may already have run when the window closed; its flag makes this second call harmless.
// The history day is closed here in either case.
CCardeventsView::~CCardeventsView() {
    OnDestroy();
    m_pHistory->CloseDay();
}

QDateTimeEdit *CCardeventsView::Picker(int id) const { return control<QDateTimeEdit>(id); }

void CCardeventsView::OnInitialUpdate() {
    WaitCursor wait;
    // The clock is read once, so the texts and the pickers agree even if midnight or a new minute
    // passes while the lists are filled.
    const timedate now;
    char text[32];
    m_strStartDate = m_strEndDate = now.Format(text, sizeof text, "%m/%d/%y");
    m_strEndTime = now.Format(text, sizeof text, "%H:%M");
    CPrintView::OnInitialUpdate();
    std::vector<std::string> networks;
    pxNetworkRecord network;
    const int name = pxNetworkRecord::Index("Name");
    // An empty condition list selects every network. SelectWhere fetches the first row, SelectNext
    // the following ones, and SelectEnd closes the selection after the loop.
    for (bool found = m_pNetwork->SelectWhere(network, {}); found; found = m_pNetwork->SelectNext(network, {}))
        networks.emplace_back(pxText(network, name));
    m_pNetwork->SelectEnd();
    FillList(control<ui::ComboBox>(kNetworkList), networks);
    FillDoorList(kAll);
    FillList(control<ui::ComboBox>(kEventTypeList), EventWords());
    // Month() counts from 0 and QDate counts from 1, so January is passed as 0 + 1.
    const QDate today(now.Year(), now.Month() + 1, now.Day());
    // The default period begins at midnight today.
    if (QDateTimeEdit *start = Picker(kStartTime))
        start->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    // The end covers the whole current minute: opened at 14:37:20, the picker shows 14:37:59.
    // BeginReport likewise takes the minute's start and adds 59 seconds.
    if (QDateTimeEdit *end = Picker(kEndTime))
        end->setDateTime(QDateTime(today, QTime(now.Hour(), now.Minute(), 59, 999)));
    for (int id : {kStartDate, kEndDate})
        if (QDateTimeEdit *date = Picker(id))
            date->setDate(today);
    // Filling the lists selected "<all>" in the controls only; this brings the selections and the
    // period into the members that the build and the printed criteria use.
    UpdateData(true);
}

// The door list: the Name of every access point of the network (every one for "<all>"), each
// once, "<all>" on top and selected.
void CCardeventsView::FillDoorList(const std::string &network) {
    std::vector<std::string> doors;
    std::set<std::string> seen;
    pxAccessPointRecord row;
    const int name = pxAccessPointRecord::Index("Name");
    // For "<all>" the conditions stay empty and the access points of every network are read.
    pxConditions where;
    if (network != kAll)
        where.push_back({pxAccessPointRecord::Index("Network"), network});
    // The same conditions go to both calls, so the later rows are filtered like the first. The set
    // lets a name through only once: two access points called "Main" give a single line.
    for (bool found = m_pAccessPoint->SelectWhere(row, where); found; found = m_pAccessPoint->SelectNext(row, where))
        if (seen.insert(pxText(row, name)).second)
            doors.emplace_back(pxText(row, name));
    m_pAccessPoint->SelectEnd();
    FillList(control<ui::ComboBox>(kDoorList), doors);
}

// The order matters: the old report goes first, then the criteria are read, and only then is the
// door list rebuilt for the new network.
void CCardeventsView::OnNetworkChanged() {
    WaitCursor wait;
    ClearReport();
    UpdateData(true);
    // The network is taken straight from the list's selection and replaces what the transfer put
    // into the member.
    if (auto *networks = control<ui::ComboBox>(kNetworkList))
        m_strNetwork = networks->GetSelString().toStdString();
    FillDoorList(m_strNetwork);
    // Rebuilding the door list has set it back to "<all>". Without this second transfer the member
    // would keep the previous network's door and go on filtering by it.
    UpdateData(true);
}

// Saves the two switches and tells the application that this report's view is gone. The flag is
// set before the work, so this happens once, whether the window or the destructor gets here first.
void CCardeventsView::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    // The boxes are read before the switches are written, so the user's last clicks are saved.
    UpdateData(true);
    WriteSwitch("Acknowledged", m_bAcknowledged);
    WriteSwitch("Unacknowledged", m_bUnacknowledged);
    ReportApp().ReportViewDestroyed(kCardEventsTitle);
}

} // namespace orvessa::reports
