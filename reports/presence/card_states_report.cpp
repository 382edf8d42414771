// The Card States report: its form and switches, the history walk, the card walk of "All",
// and its pages.
#include "reports/presence/card_states_report.h"

#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "reports/criteria_match.h"
#include "reports/history/history_range.h"
#include "reports/report_app_state.h"
#include "reports/wait_cursor.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <cstring>

namespace orvessa::reports {

namespace {

// Reduces the history rows to one state per card, then stores, sorts and prints them. BeginReport
// empties the old state and reads the criteria; BuildStep is then called until it returns 2.
// During the walk TakeRow keeps m_pCardStates current, and OutputSeen or WalkCards turns it into
// store lines of number, name, state and time. Sorting and PrintReportLine depend on that column
// order. The switches are read from the profile in the constructor and written back once by
// OnDestroy.
constexpr const char *kAll = "<all>";
constexpr std::size_t kSwitchBuffer = 5;
constexpr int kStateColumn = 42;
constexpr int kNameColumn = 11;
constexpr int kTimeColumn = 46;
constexpr int kCriteriaIndent = 11;

std::string Switch(const char *key, const char *def) { return ini::profileString(kCardStatesTitle, key, def, kSwitchBuffer); }
void WriteSwitch(const char *key, bool on) { ini::writeProfileString(kCardStatesTitle, key, on ? "Yes" : "No"); }

} // namespace

ui::DialogResource CCardStateView::Form() {
    using ui::ControlKind;
    using ui::IdNone;
    auto picker = [](int id) { return ui::ControlDef(id, ControlKind::Edit, "", ui::StyleNone, 10); };
    return {kFormId,
            kCardStatesTitle,
            {
                {IdNone, ControlKind::GroupBox, "Search Criteria:"},
                {IdNone, ControlKind::Label, "Name:"},
                {kNameEdit, ControlKind::Edit, "", ui::StyleNone, kTextLimit},
                {IdNone, ControlKind::Label, "Card Range:"},
                {kCardRangeEdit, ControlKind::Edit, "", ui::StyleNone, kTextLimit},
                {IdNone, ControlKind::Label, "Card Group:"},
                {kCardGroupList, ControlKind::DropDownList, "", ui::StyleSorted},
                {IdNone, ControlKind::Label, "Door Group:"},
                {kDoorGroupList, ControlKind::DropDownList, "", ui::StyleSorted},
                {IdNone, ControlKind::Label, "Start Date:"},
                picker(kStartDate),
                {IdNone, ControlKind::Label, "Start Time:"},
                picker(kStartTime),
                {IdNone, ControlKind::Label, "End Date:"},
                picker(kEndDate),
                {IdNone, ControlKind::Label, "End Time:"},
                picker(kEndTime),
                {IdNone, ControlKind::GroupBox, "Status:"},
                {kInBox, ControlKind::CheckBox, "Cardholder In"},
                {kOutBox, ControlKind::CheckBox, "Cardholder Out", ui::StyleBeside},
                {kAllBox, ControlKind::CheckBox, "All", ui::StyleBeside},
                {IdNone, ControlKind::GroupBox, "Sort Options:"},
                {kByNumberButton, ControlKind::RadioButton, "Card Number"},
                {kByNameButton, ControlKind::RadioButton, "Card Name", ui::StyleBeside},
                {IdNone, ControlKind::EndGroup},
            }};
}

CCardStateView::CCardStateView(QWidget *parent, const char *folder, const char *historyFolder, const char *archiveFolder)
    : CCardPresenceView(parent, Form(), kCardStatesTitle, folder, historyFolder, archiveFolder),
      m_pCards(std::make_unique<pxCard>(folder)) {
    // In and Out are on for anything but "No", while All and SortByNumber need exactly "Yes". A
    // value of "1" would therefore turn In on but leave All off.
    m_bIn = Switch("In", "Yes") != "No";
    m_bOut = Switch("Out", "Yes") != "No";
    m_bAll = Switch("All", "Yes") == "Yes";
    m_nSortBy = Switch("SortByNumber", "Yes") == "Yes" ? 0 : 1;
    transferBuffer().bind(kInBox, m_bIn);
    transferBuffer().bind(kOutBox, m_bOut);
    transferBuffer().bind(kAllBox, m_bAll);
    // Shows the switches just read in their boxes, before the click handlers are attached.
    UpdateData(false);
    for (int id : {kInBox, kOutBox, kAllBox})
        respond(id, ui::Notify::Clicked, [this, id] { OnStatusBox(id); });
    respond(kDoorGroupList, ui::Notify::SelectionChanged, [this] { ClearReport(); });
    respond(kByNumberButton, ui::Notify::Clicked, [this] { OnSortBy(0); });
    respond(kByNameButton, ui::Notify::Clicked, [this] { OnSortBy(1); });
}

CCardStateView::~CCardStateView() {
    // Saves the switches if OnDestroy has not run yet. It has to happen here, while the base class
    // and its controls still exist.
    OnDestroy();
    DropSort();
}

void CCardStateView::OnDestroy() {
    if (m_bDestroyed)
        return;
    // Set before the work, so the later call from the destructor does not write the switches or
    // report the view destroyed a second time.
    m_bDestroyed = true;
    // The boxes and the sort button hold the current choice, so they are read back before anything
    // is written.
    ReadCriteria();
    WriteSwitch("In", m_bIn);
    WriteSwitch("Out", m_bOut);
    WriteSwitch("All", m_bAll);
    WriteSwitch("SortByNumber", m_nSortBy == 0);
    ReportApp().ReportViewDestroyed(kCardStatesTitle);
}

void CCardStateView::OnInitialUpdate() {
    WaitCursor wait;
    CCardPresenceView::OnInitialUpdate();
    FillCardGroups();
    if (auto *doors = control<ui::ComboBox>(kDoorGroupList)) {
        doors->ClearList();
        doors->AddString(kAll);
        for (const std::string &name : AccessGroupNames())
            doors->AddString(QString::fromStdString(name));
        doors->SetSelIndex(0);
    }
    const timedate now;
    // Month() counts from 0 and QDate from 1, so January arrives as 0 and is passed as 1.
    const QDate today(now.Year(), now.Month() + 1, now.Day());
    // The period starts out as today from midnight until now. Setting the pickers calls
    // ClearReport through their change signal, which returns early as long as no report is built.
    if (QDateTimeEdit *start = Picker(kStartTime))
        start->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    if (QDateTimeEdit *end = Picker(kEndTime))
        end->setDateTime(QDateTime(today, QTime(now.Hour(), now.Minute(), now.Second())));
    for (int id : {kStartDate, kEndDate})
        if (QDateTimeEdit *date = Picker(id))
            date->setDate(today);
    if (auto *button = control<QAbstractButton>(m_nSortBy == 0 ? kByNumberButton : kByNameButton))
        button->setChecked(true);
}

// Clearing In or Out clears All; setting All sets both.
void CCardStateView::OnStatusBox(int id) {
    auto box = [this](int boxId) { return control<QCheckBox>(boxId); };
    if (QCheckBox *clicked = box(id)) {
        // This keeps All from standing without In and Out. With all three set, clearing Out clears
        // All and leaves In; setting In and Out by hand does not set All.
        if ((id == kInBox || id == kOutBox) && !clicked->isChecked()) {
            if (QCheckBox *all = box(kAllBox))
                all->setChecked(false);
        } else if (id == kAllBox && clicked->isChecked()) {
            for (int other : {kInBox, kOutBox})
                if (QCheckBox *b = box(other))
                    b->setChecked(true);
        }
    }
    ClearReport();
}

// A built report is ordered again by the column; nothing is built again.
void CCardStateView::OnSortBy(int column) {
    // The choice is kept even with no report built, so the next build sorts by it. 0 and 1 are
    // also the store's number and name columns, and PrintReportLine uses the value to decide which
    // of the two comes first.
    m_nSortBy = column;
    if (m_bBuilt && m_pStore)
        SortCardLines(*m_pStore, static_cast<std::size_t>(column));
}

void CCardStateView::ClearReport() {
    // The day is closed and the flag lowered before m_bBuilt is tested, so a build that is only
    // half done is let go as well.
    m_pHistory->CloseDay();
    m_bBuilding = false;
    if (!m_bBuilt)
        return;
    CCardPresenceView::ClearReport();
    DropSort();
}

// With both In and Out chosen a card takes two lines, to make room for its status; otherwise one.
// PrintReportLine counts on this value for its page test.
void CCardStateView::PrepareReport(ui::PageDevice *, CPrintInfo *) { m_nLinesPerItem = m_bIn && m_bOut ? 2 : 1; }

bool CCardStateView::BeginReport() {
    DropSort();
    m_pStore = std::make_unique<CReportStore>("cst", kChunkLines);
    // Cards left from a build that was broken off would otherwise be mixed into this one.
    m_pCardStates.Clear();
    WaitCursor wait;
    ReadCriteria();
    if (auto *doors = control<ui::ComboBox>(kDoorGroupList))
        m_strDoorGroup = doors->GetSelIndex() < 0 ? std::string(kAll) : doors->GetSelString().toStdString();
    m_bDoorGroupFilter = m_strDoorGroup != kAll;
    // Without a door group the old doors stay loaded but are not consulted, because TakeRow tests
    // the flag first.
    if (m_bDoorGroupFilter)
        m_doors.Load(*m_pPointGroups, m_strDoorGroup);
    ReadPeriod();
    return true;
}

// Phase 1 the history walk (in slices), 2 the cards seen, 3 the card walk of "All", 4 the sort.
int CCardStateView::BuildStep(bool first) {
    // A call that arrives while a step is still running is sent away with 1, so the walk and the
    // card list are not entered twice.
    if (m_bBuilding)
        return 1;
    if (!m_pStore)
        return 2;
    if (!m_bIn && !m_bOut && !m_bAll) {
        // With no status chosen no card could be listed, so the store is finished empty and the
        // history is not read.
        m_pStore->Finish();
        return 2;
    }
    if (first) {
        m_bFirstRead = true;
        m_bHaveLines = false;
        m_nPhase = 1;
    }
    m_bBuilding = true;
    int result = 1;
    switch (m_nPhase) {
    case 1:
        if (WalkSlice(first)) {
            // WalkSlice also returns true after a failed read. The store is then abandoned with
            // the failure text, so a partial walk is not passed off as a report.
            if (HistoryFailed()) {
                m_pStore->Abandon(m_pHistory->Failure());
                result = 2;
            } else {
                // With All the lines come from the card table, which looks up the seen cards
                // itself; running phase 2 as well would list those cards twice.
                m_nPhase = m_bAll ? 3 : 2;
            }
        }
        break;
    case 2:
        OutputSeen();
        m_nPhase = 4;
        break;
    case 3:
        WalkCards();
        m_nPhase = 4;
        break;
    default:
        if (m_bHaveLines)
            SortCardLines(*m_pStore, m_nSortBy == 0 ? 0 : 1);
        result = 2;
        break;
    }
    m_bBuilding = false;
    return result;
}

void CCardStateView::TakeRow(const pxEvHistoryRecord &row) {
    if (m_bDoorGroupFilter && !m_doors.Has(row.Text("hisPoint"), row.Text("hisApm"), row.Text("hisNet")))
        return;
    const char *direction = row.Text("hisEntryExit");
    const bool exit = std::strcmp(direction, "X") == 0;
    // An empty direction counts as an entry.
    const bool entry = std::strcmp(direction, "E") == 0 || *direction == 0;
    // With only In chosen, an "X" row fails the second half, since Out is off and the row is an
    // exit. An "E" row passes both halves.
    const bool wanted = m_bAll || ((m_bIn || !entry) && (m_bOut || !exit));
    const std::string key = CardPresenceList::Key(row.Text("hisCard"), row.Text("hisCardHolder"));
    if (CardPresenceList::Entry *found = m_pCardStates.Find(key)) {
        if (wanted) {
            // A later row overwrites the state and time, so the card's last access in the walk
            // remains. The card keeps its place in the list.
            found->state = exit ? "Out" : "In";
            found->time = row.Text("hisTimeStampTrig");
        } else {
            // The card's latest access is of a kind not asked for, so its earlier one no longer
            // tells where the card stands. With only In chosen, an entry followed by an exit
            // leaves the card off the report.
            m_pCardStates.Remove(key);
        }
    } else if (wanted) {
        m_pCardStates.Append(key, {row.Text("hisCard"), row.Text("hisCardHolder"), exit ? "Out" : "In",
                                   row.Text("hisTimeStampTrig")});
    }
}

void CCardStateView::OutputSeen() {
    m_pCardStates.ForEach([this](const CardPresenceList::Entry &e) {
        // The time goes in as the raw stamp; PrintReportLine turns it into text.
        m_pStore->Add({e.number, e.name, e.state, e.time});
        m_bHaveLines = true;
    });
    m_pCardStates.Clear();
    m_pStore->Finish();
}

// Every card, or the cards of the chosen group (a member without a card row is passed over).
void CCardStateView::WalkCards() {
    pxCardRecord card;
    if (!m_bGroupFilter) {
        for (bool found = m_pCards->SelectWhere(card); found; found = m_pCards->SelectNext(card))
            AddCardLine(card);
        m_pCards->SelectEnd();
    } else {
        const pxConditions where{{pxCardGroupsRecord::Index("Name"), m_strCardGroup}};
        pxCardGroupsRecord member;
        // The card table is held open and locked across the whole member walk, since each member
        // needs a Find in it.
        m_pCards->OpenAndLock();
        for (bool found = m_pCardGroups->SelectWhere(member, where); found;
             found = m_pCardGroups->SelectNext(member, where)) {
            // A new record for each member keeps fields of the card before it out of the search
            // and the line.
            card = pxCardRecord();
            card.SetText("Number", member.Text("Number"));
            if (m_pCards->Find(card))
                AddCardLine(card);
        }
        m_pCardGroups->SelectEnd();
        m_pCards->UnlockAndClose();
    }
    // Cleared only after the walk, because AddCardLine looks up each card's state here.
    m_pCardStates.Clear();
    m_pStore->Finish();
}

void CCardStateView::AddCardLine(const pxCardRecord &card) {
    const std::string number = card.Text("Number"), name = card.Text("Name");
    // Cards from the table have not been through WalkSlice, so name and range are tested here too.
    // The door group is not: a card seen only at other doors still gets a line, as "Undefined".
    if (!MatchText(m_strName, name) || !MatchNumberRange(m_strCardRange, number))
        return;
    // Key drops leading zeros, so "0042" in the card table meets "42" in the history if the names
    // are equal. A card not found gets three columns and no time, which PrintReportLine recognises
    // by the line's size.
    if (const CardPresenceList::Entry *seen = m_pCardStates.Find(CardPresenceList::Key(number.c_str(), name.c_str())))
        m_pStore->Add({number, name, seen->state, seen->time});
    else
        m_pStore->Add({number, name, "Undefined"});
    m_bHaveLines = true;
}

int CCardStateView::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    if (line + m_nLinesPerItem >= m_nLinesPerPage)
        return -1;
    const CStringArray &l = *item;
    auto at = [&l](std::size_t i) { return i < l.size() ? l[i] : std::string(); };
    const std::string time = l.size() > 3 ? StampText(l[3]) : std::string();
    if (m_bIn && m_bOut) {
        const std::string number = "Number: " + at(0), name = "Name  : " + at(1);
        // The field the report is sorted by goes on the upper line.
        PrintText(dc, line, m_nSortBy == 1 ? name : number, 0);
        PrintText(dc, line, "Status: " + at(2), kStateColumn);
        PrintText(dc, line + 1, m_nSortBy == 1 ? number : name, 0);
        PrintText(dc, line + 1, "Time  : " + (l.size() > 3 ? time : std::string("-")), kStateColumn);
        // One more than the lines printed, which leaves a blank line between cards.
        return m_nLinesPerItem + 1;
    }
    // The status is not printed in this layout; the criteria heading names it.
    PrintText(dc, line, at(0), 0);
    PrintText(dc, line, at(1), kNameColumn);
    if (l.size() > 3)
        PrintText(dc, line, time, kTimeColumn);
    return m_nLinesPerItem;
}

int CCardStateView::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    // The counter is both the offset of the next line and the number printed so far, so optional
    // criteria leave no gaps.
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    const auto criterion = [&](const std::string &text) { PrintText(dc, line + printed++, text, kCriteriaIndent); };
    criterion("Start: " + m_strStartDate + " " + m_strStartTime);
    criterion("End:   " + m_strEndDate + " " + m_strEndTime);
    if (!m_strName.empty())
        criterion("Name: " + m_strName);
    if (!m_strCardRange.empty())
        criterion("Card Range: " + m_strCardRange);
    if (m_bGroupFilter)
        criterion("Card Group: " + m_strCardGroup);
    criterion(std::string("Cardholder Status: ") + (m_bIn ? "In " : "") + (m_bOut ? "Out " : "") +
              (m_bAll ? "Undefined" : ""));
    if (m_bGroupFilter)
        return printed + 1;
    // With no optional criteria four lines are printed, the rule is drawn at line + 5 and 6 is
    // returned, so the caller goes on below the rule.
    DrawRule(dc, line + printed + 1, 0);
    return printed + 2;
}

} // namespace orvessa::reports
