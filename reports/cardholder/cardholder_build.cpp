// The Cardholder report's build: setup, the walk over the cards (or the card group members),
// the sort.
#include "reports/cardholder/cardholder_report.h"
#include "reports/criteria_match.h"
#include "reports/report_app_state.h"

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";
constexpr const char *kNone = "<none>";
constexpr int kField1 = pxMiscRecord::Index("Field_1");
constexpr int kMemberName = pxCardGroupsRecord::Index("Name");

const char *MiscValue(const pxMiscRecord &misc, int field) { return pxText(misc, kField1 + field - 1); }

} // namespace

bool CCardView::BeginReport() {
    EndWalk();
    DropSort();
    m_pStore = std::make_unique<CReportStore>("crd", m_nChunkLines);
    m_pGroupNames.clear();
    m_pGroupStarts.clear();
    ReadCriteria();
    // Without the misc right there are no misc columns and no misc filter, whatever is set.
    const bool right = HasMiscRight();
    m_miscColumns.clear();
    for (int i = 1; right && i <= kMiscFieldCount; ++i)
        if (m_bShowMisc[static_cast<std::size_t>(i - 1)])
            m_miscColumns.push_back(i);
    m_bMiscFilter = right && m_strMiscField != kNone;
    m_bMiscNeeded = m_bMiscFilter || !m_miscColumns.empty();
    m_bSections = m_bGroupReport;
    OpenTables();
    return true;
}

// Tables read row by row during the walk stay open for it.
void CCardView::OpenTables() {
    // A table is kept open even when opening it failed (each read tries again), so it is
    // closed in any case.
    if (m_bMiscNeeded) {
        m_pMisc->OpenAndLock();
        m_bMiscOpen = true;
    }
    if (m_bGroupReport || m_strCardGroup != kAll) {
        m_pCards->OpenAndLock();
        m_bCardsOpen = true;
    }
}

void CCardView::EndWalk() {
    if (m_bWalking)
        (m_bSections ? static_cast<_pxClass &>(*m_pCardGroups) : *m_pCards).SelectEnd();
    m_bWalking = false;
    if (m_bMiscOpen)
        m_pMisc->UnlockAndClose();
    if (m_bCardsOpen)
        m_pCards->UnlockAndClose();
    m_bMiscOpen = m_bCardsOpen = false;
}

// A build that stopped half way (Esc) has left the walk's tables open; they close here too.
void CCardView::ClearReport() {
    EndWalk();
    if (!m_bBuilt)
        return;
    CCardSortView::ClearReport();
    DropSort();
    m_pGroupNames.clear();
    m_pGroupStarts.clear();
}

int CCardView::BuildStep(bool first) {
    if (first) {
        m_nPhase = 1;
        m_bHaveLines = false;
        m_bHaveSection = false;
        m_strLastSection.clear();
    }
    switch (m_nPhase) {
    case 1:
        // A chosen card group always gives a report in sections.
        if (m_strCardGroup != kAll)
            m_bSections = true;
        m_nPhase = 2;
        return 1;
    case 2:
        return WalkSlice();
    default:
        if (m_bHaveLines)
            SortReport();
        return 2;
    }
}

// Rows until the slice is used up; the walk goes on in the next step.
int CCardView::WalkSlice() {
    bool found = NextWalkRow(!m_bWalking);
    m_bWalking = found;
    while (found) {
        TakeRow();
        if (SliceUsedUp())
            return 1;
        found = m_bWalking = NextWalkRow(false);
    }
    EndWalk();
    m_pStore->Finish();
    m_nPhase = 3;
    return 1;
}

// The next card: every card row in table order, or in sections the card of each membership
// row (a member without a card row is passed over).
bool CCardView::NextWalkRow(bool first) {
    if (!m_bSections)
        return first ? m_pCards->SelectWhere(m_walkCard) : m_pCards->SelectNext(m_walkCard);
    if (first) {
        m_walkConditions.clear();
        if (m_strCardGroup != kAll)
            m_walkConditions.push_back({kMemberName, m_strCardGroup});
    }
    for (bool member = first ? m_pCardGroups->SelectWhere(m_walkMember, m_walkConditions)
                             : m_pCardGroups->SelectNext(m_walkMember, m_walkConditions);
         member; member = m_pCardGroups->SelectNext(m_walkMember, m_walkConditions)) {
        m_walkCard = pxCardRecord();
        m_walkCard.SetText("Number", m_walkMember.Text("Number"));
        if (m_pCards->Find(m_walkCard))
            return true;
    }
    return false;
}

void CCardView::TakeRow() {
    const pxCardRecord &card = m_walkCard;
    if (!MatchText(m_strName, card.Text("Name")) || !MatchNumberRange(m_strCardRange, card.Text("Number")))
        return;
    if (!StatusPasses(card))
        return;
    const std::string section = m_bSections ? m_walkMember.Text("Name") : std::string();
    if (m_strCardGroup != kAll && !MatchText(m_strCardGroup, section))
        return;
    pxMiscRecord misc;
    bool haveMisc = false;
    if (m_bMiscNeeded) {
        misc.SetText("Number", card.Text("Number"));
        haveMisc = m_pMisc->Find(misc);
        if (m_bMiscFilter && !m_strMiscRange.empty() && !MiscPasses(haveMisc ? &misc : nullptr))
            return;
    }
    if (m_bSections && (!m_bHaveSection || section != m_strLastSection)) {
        m_pGroupNames.push_back(section);
        m_pGroupStarts.push_back(static_cast<std::size_t>(m_pStore->GetCount()));
        m_strLastSection = section;
        m_bHaveSection = true;
    }
    AddLine(card, haveMisc ? &misc : nullptr);
}

// A status of A, L, S or E is kept when its box is set; any other status always.
bool CCardView::StatusPasses(const pxCardRecord &card) const {
    switch (card.Text("Status")[0]) {
    case 'A': return m_bActive;
    case 'L': return m_bLost;
    case 'S': return m_bSuspended;
    case 'E': return m_bInactive;
    default: return true;
    }
}

// Every field whose label begins with the chosen one is tested ("Field_1" takes Field_10 to
// Field_18 too); a card without misc row fails.
bool CCardView::MiscPasses(const pxMiscRecord *misc) const {
    if (!misc)
        return false;
    for (int i = 1; i <= kMiscFieldCount; ++i) {
        const std::string &label = m_strMiscLabel[static_cast<std::size_t>(i - 1)];
        if (label.compare(0, m_strMiscField.size(), m_strMiscField) == 0 && MatchText(m_strMiscRange, MiscValue(*misc, i)))
            return true;
    }
    return false;
}

void CCardView::AddLine(const pxCardRecord &card, const pxMiscRecord *misc) {
    CStringArray line{card.Text("Number"), card.Text("Name")};
    if (m_bShowPIN)
        line.push_back(KeypadPin(line[0], m_nKPIndex));
    if (m_bShowLtdUse)
        line.push_back(std::string(card.Text("Start Date")) + " - " + card.Text("End Date"));
    for (int field : m_miscColumns)
        line.emplace_back(misc ? MiscValue(*misc, field) : "");
    m_pStore->Add(std::move(line));
    m_bHaveLines = true;
}

// By number (column 0) or name (column 1), each section on its own.
void CCardView::SortReport() {
    SortCardLines(*m_pStore, m_nSortBy == 0 ? 0 : 1, m_bSections ? m_pGroupStarts : std::vector<std::size_t>{});
}

const CStringArray *CCardView::GetReportLine(CReportStore *, int index) {
    return index < 0 ? nullptr : SortedLine(static_cast<std::size_t>(index));
}

} // namespace orvessa::reports
