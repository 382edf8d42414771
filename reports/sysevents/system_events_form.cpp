// The System Events report's form: its criteria, the network, APM and state lists, the four
// period pickers, and the switches and states kept in the report's section.
#include "reports/sysevents/system_events_report.h"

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
constexpr const char *kNone = "<none>";
constexpr int kListWidth = 230;
// A state's name is the string resource at 400 plus its code, so code 256 reads string 656.
constexpr int kStateNameBase = 400;
// The switches are read as texts of at most 4 characters; only "No" clears one.
constexpr std::size_t kSwitchBuffer = 5;
// "States" is read as a text of at most 124 characters.
constexpr std::size_t kStatesBuffer = 125;

// A missing entry counts as "Yes", so a report without saved settings starts with both boxes
// ticked.
bool ReadSwitch(const char *key) { return ini::profileString(kSystemEventsTitle, key, "Yes", kSwitchBuffer) != "No"; }
void WriteSwitch(const char *key, bool on) { ini::writeProfileString(kSystemEventsTitle, key, on ? "Yes" : "No"); }

// Every value of one field over all rows, each once, in the order first met.
template <class Record> std::vector<std::string> DistinctValues(pxClass &table, int i, const pxConditions &where = {}) {
    std::vector<std::string> values;
    // The set answers whether a value was met before, while the vector keeps the order of arrival
    // that a set would lose.
    std::set<std::string> seen;
    Record row;
    for (bool found = table.SelectWhere(row, where); found; found = table.SelectNext(row, where))
        if (seen.insert(pxText(row, i)).second)
            values.emplace_back(pxText(row, i));
    // The selection is ended once the loop has run out of rows, before the same table object is
    // asked for another one.
    table.SelectEnd();
    return values;
}

QDateTimeEdit *MakePicker(bool date) {
    auto *picker = new QDateTimeEdit;
    picker->setDisplayFormat(date ? "MM/dd/yy" : "HH:mm:ss");
    picker->setCalendarPopup(date);
    picker->setAlignment(Qt::AlignRight);
    return picker;
}

} // namespace

// Tries codes 256 to 305, then 20 and 21. Codes without a string are left out, so a word's place
// in the result does not tell its code.
std::vector<std::string> CSystemEventsView::StateWords() {
    std::vector<std::string> words;
    auto add = [&words](int code) {
        std::string word = res::loadString(kStateNameBase + code);
        if (!word.empty())
            words.push_back(std::move(word));
    };
    for (int code = 256; code <= 305; ++code)
        add(code);
    add(20);
    add(21);
    return words;
}

ui::DialogResource CSystemEventsView::Form() {
    using ui::ControlKind;
    // The pickers' places; the view puts its date and time pickers there.
    auto picker = [](int id) { return ui::ControlDef(id, ControlKind::Edit, "", ui::StyleNone, 10); };
    return {kFormId,
            kSystemEventsTitle,
            {
                {ui::IdNone, ControlKind::GroupBox, "Search Criteria:"},
                {ui::IdNone, ControlKind::Label, "Network:"},
                {kNetworkList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "APM:"},
                {kApmList, ControlKind::DropDownList, "", ui::StyleSorted, 0, kListWidth},
                {ui::IdNone, ControlKind::Label, "State:"},
                {kStateList, ControlKind::ListBox, "", ui::StyleSorted | ui::StyleMultiSelect, 0, kListWidth, 120},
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

// The saved switches are read before the boxes are bound and filled, because UpdateData(false)
// copies the members into the controls; filled earlier, the boxes would show the members'
// defaults. The state list is not bound, so FillStateList and OnDestroy work on the control
// directly.
CSystemEventsView::CSystemEventsView(QWidget *parent, const char *folder, const char *historyFolder,
                                     const char *archiveFolder)
    : CPrintView(parent, Form()), m_pNetwork(std::make_unique<pxNetwork>(folder)),
      m_pApm(std::make_unique<pxAPM>(folder)),
      m_pHistory(std::make_unique<pxHistoryRange>(historyFolder, archiveFolder, -1)) {
    m_bAcknowledged = ReadSwitch("Acknowledged");
    m_bUnacknowledged = ReadSwitch("Unacknowledged");
    ReadFontSettings(kSystemEventsTitle);
    for (int id : {kStartDate, kStartTime, kEndDate, kEndTime}) {
        QDateTimeEdit *picker = MakePicker(id == kStartDate || id == kEndDate);
        adoptControl(id, picker);
        // A finished report no longer fits changed criteria, so a change in a picker, list or box
        // drops it.
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { ClearReport(); });
    }
    transferBuffer().bind(kNetworkList, m_strNetwork);
    transferBuffer().bind(kApmList, m_strApm);
    transferBuffer().bind(kAcknowledgedBox, m_bAcknowledged);
    transferBuffer().bind(kUnacknowledgedBox, m_bUnacknowledged);
    UpdateData(false);
    // This handler clears the report itself, then refills the APM list to suit the network. The
    // Changed notice below clears the report and leaves the APM list as it is.
    respond(kNetworkList, ui::Notify::SelectionChanged, [this] { OnNetworkChanged(); });
    respond(kNetworkList, ui::Notify::Changed, [this] { ClearReport(); });
    respond(kApmList, ui::Notify::SelectionChanged, [this] { ClearReport(); });
    respond(kApmList, ui::Notify::Changed, [this] { ClearReport(); });
    respond(kStateList, ui::Notify::SelectionChanged, [this] { ClearReport(); });
    for (int box : {kAcknowledgedBox, kUnacknowledgedBox})
        respond(box, ui::Notify::Clicked, [this] { ClearReport(); });
}

CSystemEventsView::~CSystemEventsView() {
    // The settings are read from the controls, so this must happen here, before the base class is
    // torn down. The flag in OnDestroy makes a second call harmless when the view was already told
    // to close.
    OnDestroy();
    m_pHistory->CloseDay();
}

QDateTimeEdit *CSystemEventsView::Picker(int id) const { return control<QDateTimeEdit>(id); }

void CSystemEventsView::OnInitialUpdate() {
    WaitCursor wait;
    // One reading of the clock serves the texts and the pickers, so they cannot disagree when
    // midnight or a minute passes during the setup.
    const timedate now;
    char text[32];
    m_strStartDate = m_strEndDate = now.Format(text, sizeof text, "%m/%d/%y");
    m_strEndTime = now.Format(text, sizeof text, "%H:%M");
    CPrintView::OnInitialUpdate();
    FillAllLists();
    FillStateList();
    // QDate counts months from 1, whereas Month() counts from 0, hence the added one.
    const QDate today(now.Year(), now.Month() + 1, now.Day());
    if (QDateTimeEdit *start = Picker(kStartTime))
        start->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    // The end is stretched to the last instant of the current minute: a form opened at 14:37:20
    // gets 14:37:59.999, so events of that minute fall within the period.
    if (QDateTimeEdit *end = Picker(kEndTime))
        end->setDateTime(QDateTime(today, QTime(now.Hour(), now.Minute(), 59, 999)));
    for (int id : {kStartDate, kEndDate})
        if (QDateTimeEdit *date = Picker(id))
            date->setDate(today);
    // Brings the first items selected by FillAllLists into m_strNetwork and m_strApm, which the
    // list filling itself does not set.
    UpdateData(true);
}

// "<all>" and the names, each once, in the list's sorted order; the first item is selected
// ("<all>" unless a name sorts before it).
void CSystemEventsView::FillAllLists() {
    if (auto *networks = control<ui::ComboBox>(kNetworkList)) {
        QStringList texts{kAll, kNone};
        for (const std::string &name : DistinctValues<pxNetworkRecord>(*m_pNetwork, pxNetworkRecord::Index("Name")))
            texts.append(QString::fromStdString(name));
        networks->ClearList();
        networks->AddStrings(texts);
        networks->SetSelIndex(0);
    }
    // No condition is given, so the APMs of all networks are offered, each name once even when
    // several networks use it.
    std::vector<std::string> apms = DistinctValues<pxAPMRecord>(*m_pApm, pxAPMRecord::Index("Name"));
    FillApmList(apms, false);
}

// The APM list: "<all>" and the names sorted (with "<none>" and "<all>" put at the top when
// a network narrowed it); its first item selected.
void CSystemEventsView::FillApmList(const std::vector<std::string> &names, bool withNone) {
    auto *apms = control<ui::ComboBox>(kApmList);
    if (!apms)
        return;
    apms->ClearList();
    QStringList texts;
    if (!withNone)
        texts.append(kAll);
    for (const std::string &name : names)
        texts.append(QString::fromStdString(name));
    apms->AddStrings(texts);
    if (withNone) {
        apms->InsertString(kNone, 0);
        apms->InsertString(kAll, 0);
    }
    apms->SetSelIndex(0);
}

void CSystemEventsView::FillStateList() {
    auto *list = control<ui::ListBox>(kStateList);
    if (!list)
        return;
    list->ClearList();
    QStringList words;
    for (const std::string &word : StateWords())
        words.append(QString::fromStdString(word));
    list->AddStrings(words);
    // The saved numbers are line positions in the sorted list, not state codes, so the list must
    // be filled before they are applied. Without a saved entry, "0" selects the first line.
    const std::string chosen = ini::profileString(kSystemEventsTitle, "States", "0", kStatesBuffer);
    bool first = true;
    std::size_t from = 0;
    // The saved text ends in a comma, so the last pass sees an empty item: "3,7," gives "3", "7"
    // and "". Since from is at most one past the last comma, it never exceeds the size and substr
    // stays within its range.
    while (from <= chosen.size()) {
        const std::size_t comma = chosen.find(',', from);
        const std::string item = chosen.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        char *end = nullptr;
        const long index = std::strtol(item.c_str(), &end, 10);
        // An item counts only when it is a number to its last character and names an existing
        // line; "4x", an empty item or a position beyond a shorter list is skipped.
        if (!item.empty() && end && *end == 0 && index >= 0 && index < list->GetCount()) {
            list->SetSel(static_cast<int>(index), true);
            if (first) {
                // The top line and the caret, the selection untouched.
                const QModelIndex at = list->model()->index(static_cast<int>(index), 0);
                list->scrollTo(at, QAbstractItemView::PositionAtTop);
                list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
                first = false;
            }
        }
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
}

void CSystemEventsView::OnNetworkChanged() {
    WaitCursor wait;
    ClearReport();
    UpdateData(true);
    // The branches below compare the name with the list's own texts, so it is taken from the
    // selected line.
    if (auto *networks = control<ui::ComboBox>(kNetworkList))
        m_strNetwork = networks->GetSelString().toStdString();
    if (m_strNetwork == kAll) {
        // Refilling reads both tables again and resets both selections, so the members are fetched
        // once more afterwards.
        FillAllLists();
        UpdateData(true);
        return;
    }
    if (m_strNetwork == kNone) {
        if (auto *apms = control<ui::ComboBox>(kApmList)) {
            apms->ClearList();
            apms->AddString(kNone);
            apms->SetSelIndex(0);
        }
    } else {
        FillApmList(DistinctValues<pxAPMRecord>(*m_pApm, pxAPMRecord::Index("Name"), {{pxAPMRecord::Index("Network"), m_strNetwork}}), true);
    }
    // The refilled APM list has a new selection; without this, m_strApm would keep the APM of the
    // previous network.
    UpdateData(true);
}

void CSystemEventsView::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    // Fetches the boxes' last state into the two switches before they are written.
    UpdateData(true);
    WriteSwitch("Acknowledged", m_bAcknowledged);
    WriteSwitch("Unacknowledged", m_bUnacknowledged);
    std::string states;
    if (auto *list = control<ui::ListBox>(kStateList))
        for (int index : list->GetSelIndexes())
            states += std::to_string(index) + ",";
    ini::writeProfileString(kSystemEventsTitle, "States", states);
    ReportApp().ReportViewDestroyed(kSystemEventsTitle);
}

} // namespace orvessa::reports
