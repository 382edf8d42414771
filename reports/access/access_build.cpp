// The Authorized Access report's build: a state machine that stores at most one kind of output
// per slice and returns to the dialog after it.
//
//   1 access groups that pass the criteria      5 the intervals of its schedule -> 3
//   2 their schedules queued, four groups a slice   6 the cards of each card group of the group
//   3 the next queue entry: a group, a schedule     7 the cards that hold it alone -> 3
//     (-> 4) or the group's cards (-> 6)             8 the end
//   4 the doors or floors of the schedule's door group
#include "reports/access/access_report.h"
#include "reports/criteria_match.h"

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";
constexpr const char *kBlank = " ";

enum State { kGroups = 1, kSchedules, kOutput, kDoors, kIntervals, kCardGroups, kIndividualCards, kEnd };

} // namespace

bool CAccessView::BeginReport() {
    CloseTables();
    DropSort();
    m_pCardStore.reset();
    m_pStore = std::make_unique<CReportStore>("aa");
    m_lstGroups.clear();
    m_lstQueue.clear();
    m_cardGroups.clear();
    ReadCriteria();
    m_pAccessGroups->OpenAndLock();
    m_pCards->OpenAndLock();
    m_bTablesOpen = true;
    return true;
}

// A build stopped half way (Esc) leaves its tables open and a card list behind; both go here.
void CAccessView::ClearReport() {
    CloseTables();
    m_pCardStore.reset();
    if (!m_bBuilt)
        return;
    CCardSortView::ClearReport();
    DropSort();
}

void CAccessView::CloseTables() {
    if (!m_bTablesOpen)
        return;
    m_pAccessGroups->UnlockAndClose();
    m_pCards->UnlockAndClose();
    m_bTablesOpen = false;
}

void CAccessView::Enter(int state) {
    m_nState = state;
    m_bEntering = true;
}

int CAccessView::BuildStep(bool first) {
    if (first)
        Enter(kGroups);
    const bool entering = m_bEntering;
    m_bEntering = false;
    switch (m_nState) {
    case kGroups: return CollectGroups();
    case kSchedules: return QueueSchedules();
    case kOutput: return OutputStep();
    case kDoors: return DoorsStep();
    case kIntervals: return IntervalsStep();
    case kCardGroups:
        if (entering) {
            m_cardGroups.clear();
            pxAGCGRecord link;
            const pxConditions ofGroup{{pxAGCGRecord::Index("AGName"), m_strGroup}};
            for (bool found = m_pGroupLinks->SelectWhere(link, ofGroup); found;
                 found = m_pGroupLinks->SelectNext(link, ofGroup))
                m_cardGroups.emplace_back(link.Text("CGName"));
            m_pGroupLinks->SelectEnd();
            m_nCardStep = false;
        }
        return CardGroupsStep();
    case kIndividualCards:
        if (entering) {
            NewCardStore();
            pxCardAGRecord link;
            const pxConditions ofGroup{{pxCardAGRecord::Index("Access Group"), m_strGroup}};
            for (bool found = m_pCardAccessGroups->SelectWhere(link, ofGroup); found;
                 found = m_pCardAccessGroups->SelectNext(link, ofGroup))
                if (!AddCardLine("7", link.Text("Card")))
                    break;
            m_pCardAccessGroups->SelectEnd();
            m_nCardStep = false;
        }
        return IndividualCardsStep();
    default: return EndBuild();
    }
}

// The access groups that pass the criteria: their name; the chosen card group among theirs;
// the chosen door or floor group among those they open.
int CAccessView::CollectGroups() {
    pxAccessGroupRecord group;
    for (bool found = m_pAccessGroups->SelectWhere(group); found; found = m_pAccessGroups->SelectNext(group)) {
        const std::string name = group.Text("Name");
        if (!MatchText(m_strAccessGroup, name))
            continue;
        if (m_strCardGroup != kAll) {
            pxAGCGRecord link;
            if (!m_pGroupLinks->FindWhere(link, {{pxAGCGRecord::Index("AGName"), name},
                                                 {pxAGCGRecord::Index("CGName"), m_strCardGroup}}))
                continue;
        }
        if (m_strDoorGroup != kAll) {
            pxAccessScheduleRecord schedule;
            if (!m_pSchedules->FindWhere(schedule, {{pxAccessScheduleRecord::Index("Access Group"), name},
                                                    {pxAccessScheduleRecord::Index("Door"), m_strDoorGroup}}))
                continue;
        }
        m_lstGroups.push_back(name);
    }
    m_pAccessGroups->SelectEnd();
    Enter(kSchedules);
    return 1;
}

// Each group's start, its schedules whose door passes the criterion, then its cards.
int CAccessView::QueueSchedules() {
    for (int n = 0; n < kGroupsPerSlice && !m_lstGroups.empty(); ++n) {
        const std::string group = m_lstGroups.front();
        m_lstGroups.pop_front();
        m_lstQueue.emplace_back(GroupStart{group});
        pxAccessScheduleRecord row;
        const pxConditions ofGroup{{pxAccessScheduleRecord::Index("Access Group"), group}};
        for (bool found = m_pSchedules->SelectWhere(row, ofGroup); found; found = m_pSchedules->SelectNext(row, ofGroup))
            if (MatchText(m_strDoorGroup, row.Text("Door")))
                m_lstQueue.emplace_back(ScheduleEntry{row.Text("Door"), row.Text("Time Schedule")});
        m_pSchedules->SelectEnd();
        m_lstQueue.emplace_back(GroupCards{});
    }
    if (m_lstGroups.empty())
        Enter(kOutput);
    return 1;
}

int CAccessView::OutputStep() {
    if (m_lstQueue.empty())
        return EndBuild();
    const QueueEntry entry = std::move(m_lstQueue.front());
    m_lstQueue.pop_front();
    if (const auto *start = std::get_if<GroupStart>(&entry)) {
        m_strGroup = start->name;
        Store({"1", m_strGroup});
    } else if (const auto *schedule = std::get_if<ScheduleEntry>(&entry)) {
        m_strDoor = schedule->door;
        m_strSchedule = schedule->schedule;
        Store({"2", m_strDoor, m_strSchedule});
        Enter(kDoors);
    } else {
        Enter(kCardGroups);
    }
    return 1;
}

// The door of that name, then the floors of the floor group of that name.
int CAccessView::DoorsStep() {
    pxAccessPointRecord door;
    const pxConditions doorNamed{{pxAccessPointRecord::Index("Name"), m_strDoor}};
    for (bool found = m_pDoors->SelectWhere(door, doorNamed); found; found = m_pDoors->SelectNext(door, doorNamed))
        Store({"3", door.Text("Name")});
    m_pDoors->SelectEnd();
    pxPointGroupRecord floor;
    const pxConditions floorsNamed{{pxPointGroupRecord::Index("Name"), m_strDoor},
                                   {pxPointGroupRecord::Index("Type"), "Floor"}};
    for (bool found = m_pPointGroups->SelectWhere(floor, floorsNamed); found;
         found = m_pPointGroups->SelectNext(floor, floorsNamed))
        Store({"3", floor.Text("Point")});
    m_pPointGroups->SelectEnd();
    Enter(kIntervals);
    return 1;
}

int CAccessView::IntervalsStep() {
    pxTimeIntervalRecord interval;
    const pxConditions ofSchedule{{pxTimeIntervalRecord::Index("Time Schedule Name"), m_strSchedule}};
    for (bool found = m_pIntervals->SelectWhere(interval, ofSchedule); found;
         found = m_pIntervals->SelectNext(interval, ofSchedule))
        Store({"4", interval.Text("Name")});
    m_pIntervals->SelectEnd();
    Enter(kOutput);
    return 1;
}

// One slice: the next card group's heading and its sorted card list; the next: the copy.
int CAccessView::CardGroupsStep() {
    if (m_nCardStep) {
        CopyCardList();
        m_nCardStep = false;
        return 1;
    }
    if (m_cardGroups.empty()) {
        Enter(kIndividualCards);
        return 1;
    }
    m_szCardGroup = m_cardGroups.front();
    m_cardGroups.pop_front();
    Store({"5", m_szCardGroup});
    NewCardStore();
    pxCardGroupsRecord member;
    const pxConditions members{{pxCardGroupsRecord::Index("Name"), m_szCardGroup}};
    for (bool found = m_pCardGroups->SelectWhere(member, members); found;
         found = m_pCardGroups->SelectNext(member, members))
        if (!AddCardLine("5", member.Text("Number")))
            break;
    m_pCardGroups->SelectEnd();
    if (m_pCardStore->GetCount() > 0) {
        SortCardList();
        m_nCardStep = true;
    }
    return 1;
}

int CAccessView::IndividualCardsStep() {
    if (m_nCardStep) {
        CopyCardList();
        m_nCardStep = false;
        Enter(kOutput);
        return 1;
    }
    if (m_pCardStore->GetCount() == 0) {
        Enter(kOutput);
        return 1;
    }
    Store({"7"});
    SortCardList();
    m_nCardStep = true;
    return 1;
}

int CAccessView::EndBuild() {
    m_lstGroups.clear();
    m_lstQueue.clear();
    m_cardGroups.clear();
    CloseTables();
    DropSort();
    m_pCardStore.reset();
    m_pStore->Finish();
    m_nState = kEnd;
    return 2;
}

void CAccessView::Store(CStringArray line) { m_pStore->Add(std::move(line)); }

void CAccessView::NewCardStore() {
    DropSort();
    m_pCardStore = std::make_unique<CReportStore>("crd", kCardChunkLines);
}

// A card line: kind, number, the holder's name and misc value, blanks when the card has no row.
bool CAccessView::AddCardLine(const char *kind, const std::string &number) {
    pxCardRecord card;
    card.SetText("Number", number);
    const bool exists = m_pCards->Find(card);
    m_pCardStore->Add({kind, number, exists ? std::string(card.Text("Name")) : kBlank,
                       exists ? MiscOf(number) : kBlank});
    return !CardStoreFailed();
}

// Field m_nMiscField of the card's misc row, " " without one.
std::string CAccessView::MiscOf(const std::string &number) {
    if (m_nMiscField <= 0 || m_nMiscField > kMiscFieldCount)
        return kBlank;
    pxMiscRecord misc;
    misc.SetText("Number", number);
    if (!m_pMisc->Find(misc))
        return kBlank;
    return pxText(misc, pxMiscRecord::Index("Field_1") + m_nMiscField - 1);
}

// By number (element 1) or by name (element 2).
void CAccessView::SortCardList() {
    if (!m_pCardStore->Finish() || CardStoreFailed())
        return;
    SortCardLines(*m_pCardStore, m_bSortByName ? 2 : 1);
    CardStoreFailed();
}

// In sort order, each card read again: a card without row, outside the name pattern or the
// number range stays out.
void CAccessView::CopyCardList() {
    for (std::size_t k = 0; k < SortedCount(); ++k) {
        const CStringArray *line = SortedLine(k);
        if (!line || line->size() < 2) {
            if (!CardStoreFailed())
                m_pStore->Abandon("a line of the card list cannot be read back");
            break;
        }
        const std::string number = (*line)[1];
        pxCardRecord card;
        card.SetText("Number", number);
        if (!m_pCards->Find(card) || !MatchText(m_strName, card.Text("Name")) ||
            !MatchNumberRange(m_strCardRange, number))
            continue;
        Store({"6", number, card.Text("Name"), MiscOf(number)});
    }
    DropSort();
    m_pCardStore.reset();
}

// A card list that cannot be kept fails the report with it.
bool CAccessView::CardStoreFailed() {
    if (!m_pCardStore || !m_pCardStore->Failed())
        return false;
    if (!m_pStore->Failed())
        m_pStore->Abandon("the card list: " + m_pCardStore->GetError());
    return true;
}

} // namespace orvessa::reports
