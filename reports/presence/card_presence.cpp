// The shared part of the Card States and Card Difference reports: the card lists, the door
// groups, the period and the history walk.
#include "reports/presence/card_presence.h"

#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "reports/criteria_match.h"
#include "reports/history/history_range.h"
#include "reports/history/report_period.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <set>

namespace orvessa::reports {

namespace {

// Carries a report build from the form's controls to the rows a derived view receives.
// ReadCriteria and ReadPeriod come first, then WalkSlice is called until it returns true, and each
// row that passes the tests goes to TakeRow. ReadPeriod has to precede the walk: it sets the
// bounds the rows are tested against and empties the membership answers InCardGroup gathers. The
// history day left open between slices is shared state, which ReadPeriod, BuildAbandoned and the
// destructor close. CardPresenceList and DoorGroup are the lookups a TakeRow can use on its rows.
constexpr const char *kAll = "<all>";
constexpr const char *kAccess = "Access";
constexpr int kValidAccessText = 2448;
constexpr int kDuressText = 2449;

QDateTimeEdit *MakePicker(bool date) {
    auto *picker = new QDateTimeEdit;
    picker->setDisplayFormat(date ? "MM/dd/yy" : "HH:mm:ss");
    picker->setCalendarPopup(date);
    picker->setAlignment(Qt::AlignRight);
    return picker;
}

} // namespace

// Skips white space, one plus sign and leading zeros, then keeps the run of digits: " +0042A"
// gives "42". Text that has no digits there, such as "" or "A12", gives "0". The result stays
// text, so a long card number cannot overflow.
std::string CardPresenceList::WholeNumber(std::string_view number) {
    std::size_t at = 0;
    while (at < number.size() && std::isspace(static_cast<unsigned char>(number[at])))
        ++at;
    if (at < number.size() && number[at] == '+')
        ++at;
    // A zero is dropped only when another digit follows it, so "000" ends as "0" and not as
    // nothing.
    while (at + 1 < number.size() && number[at] == '0' && std::isdigit(static_cast<unsigned char>(number[at + 1])))
        ++at;
    std::size_t end = at;
    while (end < number.size() && std::isdigit(static_cast<unsigned char>(number[end])))
        ++end;
    return end == at ? std::string("0") : std::string(number.substr(at, end - at));
}

// The number part holds digits only, so the first newline ends it and number and name cannot run
// together. "0042" and "42" with the same name give one key. Neither argument may be null.
std::string CardPresenceList::Key(const char *number, const char *name) {
    std::string key = WholeNumber(number);
    key += '\n';
    key += name;
    return key;
}

// The pointer leads into the vector, so it holds only until the next Append or Clear.
CardPresenceList::Entry *CardPresenceList::Find(const std::string &key) {
    const auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : &m_entries[found->second].entry;
}

// Call it only after Find has returned null for the key. A second Append under one key would move
// the index to the new slot and leave the old one alive, so ForEach would give the card twice
// while Size counted it once.
CardPresenceList::Entry &CardPresenceList::Append(const std::string &key, Entry entry) {
    m_entries.push_back({std::move(entry), true});
    m_index[key] = m_entries.size() - 1;
    return m_entries.back().entry;
}

void CardPresenceList::Remove(const std::string &key) {
    const auto found = m_index.find(key);
    if (found == m_index.end())
        return;
    // The slot is marked and not erased, because erasing would shift the positions m_index holds
    // for later cards. A card that returns after removal gets a new slot at the end.
    m_entries[found->second].alive = false;
    m_index.erase(found);
}

void CardPresenceList::Clear() {
    m_entries.clear();
    m_index.clear();
}

// The newlines keep the fields apart: without them "1" and "23" would give the same text as "12"
// and "3".
std::string DoorGroup::Key(const char *point, const char *apm, const char *net) {
    std::string key = point;
    key += '\n';
    key += apm;
    key += '\n';
    key += net;
    return key;
}

// The group's rows of type "Access": what a key search with these five fields finds.
void DoorGroup::Load(pxPointGroup &table, const std::string &name) {
    // The former group's doors go before the name is tested, so an empty name leaves the group
    // empty and Has answers false.
    m_doors.clear();
    if (name.empty())
        return;
    const pxConditions where{{pxPointGroupRecord::Index("Name"), name}, {pxPointGroupRecord::Index("Type"), kAccess}};
    pxPointGroupRecord row;
    for (bool found = table.SelectWhere(row, where); found; found = table.SelectNext(row, where))
        m_doors.insert(Key(row.Text("Point"), row.Text("APM"), row.Text("Network")));
    table.SelectEnd();
}

bool DoorGroup::Has(const char *point, const char *apm, const char *net) const {
    return !m_doors.empty() && m_doors.count(Key(point, apm, net)) != 0;
}

CCardPresenceView::CCardPresenceView(QWidget *parent, ui::DialogResource form, const std::string &title,
                                     const char *folder, const char *historyFolder, const char *archiveFolder)
    : CCardSortView(parent, std::move(form)), m_pCardGroupNames(std::make_unique<pxCardGroupName>(folder)),
      m_pCardGroups(std::make_unique<pxCardGroups>(folder)), m_pPointGroups(std::make_unique<pxPointGroup>(folder)),
      m_pPointGroupTypes(std::make_unique<pxPointGroupType>(folder)),
      m_pHistory(std::make_unique<pxHistoryRange>(historyFolder, archiveFolder, -1)),
      m_strValidAccess(res::loadString(kValidAccessText)), m_strDuress(res::loadString(kDuressText)) {
    ReadFontSettings(title);
    for (int id : {kStartDate, kStartTime, kEndDate, kEndTime}) {
        QDateTimeEdit *picker = MakePicker(id == kStartDate || id == kEndDate);
        adoptControl(id, picker);
        // The call is virtual and made when the signal arrives, so it reaches the derived view's
        // ClearReport: lines built for another period must not stay on show.
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { ClearReport(); });
    }
    transferBuffer().bind(kNameEdit, m_strName);
    transferBuffer().bind(kCardRangeEdit, m_strCardRange);
    for (int id : {kNameEdit, kCardRangeEdit})
        respond(id, ui::Notify::Changed, [this] { ClearReport(); });
    respond(kCardGroupList, ui::Notify::SelectionChanged, [this] { ClearReport(); });
}

CCardPresenceView::~CCardPresenceView() { m_pHistory->CloseDay(); }

QDateTimeEdit *CCardPresenceView::Picker(int id) const { return control<QDateTimeEdit>(id); }

const CStringArray *CCardPresenceView::GetReportLine(CReportStore *, int index) {
    // A negative index is turned away before the cast, which would make it a huge position.
    return index < 0 ? nullptr : SortedLine(static_cast<std::size_t>(index));
}

void CCardPresenceView::BuildAbandoned() {
    m_pHistory->CloseDay();
    // BuildStep turns calls away while this flag is set, so an abandoned build must lower it or
    // the next one could not start.
    m_bBuilding = false;
}

void CCardPresenceView::FillCardGroups() {
    auto *groups = control<ui::ComboBox>(kCardGroupList);
    if (!groups)
        return;
    groups->ClearList();
    groups->AddString(kAll);
    pxCardGroupNameRecord row;
    for (bool found = m_pCardGroupNames->SelectWhere(row); found; found = m_pCardGroupNames->SelectNext(row))
        groups->AddString(QString::fromUtf8(row.Text("Name")));
    m_pCardGroupNames->SelectEnd();
    groups->SetSelIndex(0);
}

std::vector<std::string> CCardPresenceView::AccessGroupNames() {
    std::vector<std::string> names;
    std::set<std::string> seen;
    pxPointGroupTypeRecord row;
    // The set only tells whether a name is new; the vector keeps the table's order.
    for (bool found = m_pPointGroupTypes->SelectWhere(row); found; found = m_pPointGroupTypes->SelectNext(row))
        if (std::strcmp(row.Text("Type"), kAccess) == 0 && seen.insert(row.Text("Name")).second)
            names.emplace_back(row.Text("Name"));
    m_pPointGroupTypes->SelectEnd();
    return names;
}

void CCardPresenceView::ReadCriteria() {
    UpdateData(true);
    // A list with nothing selected counts as "<all>", which leaves the group filter off.
    if (auto *groups = control<ui::ComboBox>(kCardGroupList))
        m_strCardGroup = groups->GetSelIndex() < 0 ? std::string(kAll) : groups->GetSelString().toStdString();
    if (auto *byName = control<QAbstractButton>(kByNameButton))
        m_nSortBy = byName->isChecked() ? 1 : 0;
    m_bGroupFilter = m_strCardGroup != kAll;
}

// The minute's start: the time picker's hour and minute, the date picker's "%d/%d/%d".
timedate CCardPresenceView::PickedTime(int dateId, int timeId, std::string &dateText, std::string &timeText) const {
    return PickedMinute(Picker(dateId), Picker(timeId), dateText, timeText, false);
}

void CCardPresenceView::ReadPeriod() {
    m_tmStart = PickedTime(kStartDate, kStartTime, m_strStartDate, m_strStartTime);
    m_tmEnd = PickedTime(kEndDate, kEndTime, m_strEndDate, m_strEndTime);
    // The picked end is the start of its minute, so 59 seconds are added to take that minute
    // whole. A start of 1200 and an end of 1800 seconds give the range "1200-1859".
    m_strEndBound = std::to_string(m_tmEnd.GetSeconds() + 59);
    m_strTimeRange = std::to_string(m_tmStart.GetSeconds()) + "-" + m_strEndBound;
    m_nRangeStart = static_cast<long>(m_tmStart.GetSeconds());
    m_nRangeEnd = std::atol(m_strEndBound.c_str());
    m_pHistory->CloseDay();
    m_pHistory->SetRange(m_tmStart.GetSeconds(), m_tmEnd.GetSeconds());
    // The answers are stored by card number alone and belong to one card group, so they cannot
    // outlive a change of criteria.
    m_members.clear();
}

// Membership answers are kept for the build: a card's rows ask once.
bool CCardPresenceView::InCardGroup(const char *number) {
    const auto known = m_members.find(number);
    if (known != m_members.end())
        return known->second;
    pxCardGroupsRecord member;
    member.SetText("Name", m_strCardGroup);
    member.SetText("Number", number);
    const bool in = m_pCardGroups->Find(member);
    m_members.emplace(number, in);
    return in;
}

// False means the slice is used up and the caller must call again with first false. True also
// covers a read that failed, so the caller has to ask HistoryFailed before using what was
// gathered.
bool CCardPresenceView::WalkSlice(bool first) {
    if (!m_pRow)
        m_pRow = std::make_unique<pxEvHistoryRecord>();
    pxEvHistoryRecord &row = *m_pRow;
    // The row object lives on between slices because Resume takes up from it; FindNext then steps
    // past the row already handed over.
    bool more = first ? m_pHistory->FindFirst(row) : m_pHistory->Resume(row) && m_pHistory->FindNext(row);
    for (; more; more = m_pHistory->FindNext(row)) {
        const char *stamp = row.Text("hisTimeStampTrig");
        if (!StampInRange(stamp)) {
            // Time stamps compare as texts, as they always have.
            if (std::strcmp(stamp, m_strEndBound.c_str()) > 0) {
                // A stamp past the end bound finishes the walk, while one before the start is only
                // passed over. With the bound "1859", "1860" stops it and "1199" does not. This
                // counts on rows coming in time order.
                m_pHistory->CloseDay();
                break;
            }
            continue;
        }
        const char *state = row.Text("hisState");
        // An empty card range or name lets every card pass. The card group is tested afterwards,
        // since it may cost a table lookup.
        if ((m_strValidAccess != state && m_strDuress != state) ||
            (!m_strCardRange.empty() && !NumberInRange(m_strCardRange.c_str(), row.Text("hisCard"))) ||
            (!m_strName.empty() && !WildMatch(m_strName.c_str(), row.Text("hisCardHolder"))))
            continue;
        if (m_bGroupFilter && !InCardGroup(row.Text("hisCard")))
            continue;
        TakeRow(row);
        // The pause comes only after TakeRow has finished with the row, so no accepted row is lost
        // or taken twice.
        if (SliceUsedUp())
            return false;
    }
    return true;
}

// The time range's test without reading the range's text for every row: the stamp's leading
// whole number (held to 32 bits, as the range test holds it) within the period's seconds.
bool CCardPresenceView::StampInRange(const char *stamp) const {
    const long long v = std::strtoll(stamp, nullptr, 10);
    // A stamp of 3000000000 is held to 2147483647 before the comparison, in which both bounds are
    // inclusive.
    const long value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<long>(v);
    return value >= m_nRangeStart && value <= m_nRangeEnd;
}

bool CCardPresenceView::HistoryFailed() const { return !m_pHistory->Failure().empty(); }

std::string CCardPresenceView::StampText(const std::string &stamp) {
    if (stamp.empty())
        return "-";
    return HistoryTimeText(stamp.c_str());
}

} // namespace orvessa::reports
