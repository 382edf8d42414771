// The Card Difference report: its form, the history walk that keeps the two lists, the
// difference, and its pages.
#include "reports/presence/card_diff_report.h"

#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "reports/history/history_range.h"
#include "reports/report_app_state.h"
#include "reports/wait_cursor.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <cstring>
#include <strings.h>
#include <unordered_set>

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";
constexpr std::size_t kSwitchBuffer = 5;

// Ignores case: "North Annex" begins with "north". A text shorter than the prefix does not match,
// and an empty prefix matches everything, so FillCompareList tests for that first.
bool BeginsWith(const std::string &text, const std::string &prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

} // namespace

// These values hold until the first frame is made. Column A places the name in a list sorted by
// number and also indents the criteria; column B places the number in a list sorted by name.
int CCardDiffFrame::s_nIndentA = 11;
int CCardDiffFrame::s_nIndentB = 34;

CCardDiffFrame::CCardDiffFrame() : CRptChildFrame(kCardDiffTitle) {
    // The columns are static, so opening a frame reads them again for the views already open too.
    s_nIndentA = ini::profileInt(kCardDiffTitle, "Indent_A", 11);
    s_nIndentB = ini::profileInt(kCardDiffTitle, "Indent_B", 34);
}

ui::DialogResource CCardDiffView::Form() {
    using ui::ControlKind;
    using ui::IdNone;
    // The four date and time fields differ only in their id; OnInitialUpdate reaches them through
    // Picker and sets their values.
    auto picker = [](int id) { return ui::ControlDef(id, ControlKind::Edit, "", ui::StyleNone, 10); };
    return {kFormId,
            kCardDiffTitle,
            {
                {IdNone, ControlKind::GroupBox, "Search Criteria:"},
                {IdNone, ControlKind::Label, "Name:"},
                {kNameEdit, ControlKind::Edit, "", ui::StyleNone, kTextLimit},
                {IdNone, ControlKind::Label, "Card Range:"},
                {kCardRangeEdit, ControlKind::Edit, "", ui::StyleNone, kTextLimit},
                {IdNone, ControlKind::Label, "Card Group:"},
                {kCardGroupList, ControlKind::DropDownList, "", ui::StyleSorted},
                {IdNone, ControlKind::Label, "Base Door Group:"},
                {kBaseList, ControlKind::DropDownList, "", ui::StyleSorted},
                {IdNone, ControlKind::Label, "Comparison Door Group:"},
                {kCompareList, ControlKind::DropDownList, "", ui::StyleSorted},
                {IdNone, ControlKind::Label, "Start Date:"},
                picker(kStartDate),
                {IdNone, ControlKind::Label, "Start Time:"},
                picker(kStartTime),
                {IdNone, ControlKind::Label, "End Date:"},
                picker(kEndDate),
                {IdNone, ControlKind::Label, "End Time:"},
                picker(kEndTime),
                {IdNone, ControlKind::GroupBox, "Sort Options:"},
                {kByNumberButton, ControlKind::RadioButton, "Card Number"},
                {kByNameButton, ControlKind::RadioButton, "Card Name", ui::StyleBeside},
                {IdNone, ControlKind::EndGroup},
                {kReRunButton, ControlKind::PushButton, "Re-Run Report"},
                {kAllSafeButton, ControlKind::PushButton, "All Safe... Employees Return To Work"},
            }};
}

CCardDiffView::CCardDiffView(QWidget *parent, const char *folder, const char *historyFolder, const char *archiveFolder)
    : CCardPresenceView(parent, Form(), kCardDiffTitle, folder, historyFolder, archiveFolder) {
    // 0 sorts by number and 1 by name. Only the exact text "Yes", or a missing key, gives the
    // number order.
    m_nSortBy = ini::profileString(kCardDiffTitle, "SortByNumber", "Yes", kSwitchBuffer) == "Yes" ? 0 : 1;
    respond(kBaseList, ui::Notify::SelectionChanged, [this] { OnBaseGroupChanged(); });
    respond(kCompareList, ui::Notify::SelectionChanged, [this] { ClearReport(); });
    respond(kAllSafeButton, ui::Notify::Clicked, [] {});
    respond(kReRunButton, ui::Notify::Clicked, [this] { OnReRun(); });
    // The order is made in the last phase of the build, so a new choice of order has to drop the
    // build and not just print it differently.
    for (int id : {kByNumberButton, kByNameButton})
        respond(id, ui::Notify::Clicked, [this] { ClearReport(); });
}

CCardDiffView::~CCardDiffView() {
    DropSort();
    ReportApp().ReportViewDestroyed(kCardDiffTitle);
}

void CCardDiffView::OnInitialUpdate() {
    WaitCursor wait;
    CCardPresenceView::OnInitialUpdate();
    FillCardGroups();
    if (auto *base = control<ui::ComboBox>(kBaseList)) {
        base->ClearList();
        for (const std::string &name : AccessGroupNames())
            base->AddString(QString::fromStdString(name));
        // The base group must be selected before FillCompareList runs, because that method leaves
        // the selected base name out of its list.
        base->SetSelIndex(0);
    }
    FillCompareList({});
    const timedate now;
    // The timedate month counts from 0 and QDate's from 1, hence the added 1.
    const QDate today(now.Year(), now.Month() + 1, now.Day());
    // The period starts out as the whole of today, from 00:00:00 to 23:59:59.999.
    if (QDateTimeEdit *start = Picker(kStartTime))
        start->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    if (QDateTimeEdit *end = Picker(kEndTime))
        end->setDateTime(QDateTime(today, QTime(23, 59, 59, 999)));
    for (int id : {kStartDate, kEndDate})
        if (QDateTimeEdit *date = Picker(id))
            date->setDate(today);
    if (auto *button = control<QAbstractButton>(m_nSortBy == 0 ? kByNumberButton : kByNameButton))
        button->setChecked(true);
    if (QWidget *allSafe = control(kAllSafeButton)) {
        allSafe->hide();
        allSafe->setEnabled(false);
    }
}

// The Access groups but the chosen base group; the first that begins with the remembered text
// is chosen, else the first.
void CCardDiffView::FillCompareList(const std::string &remembered) {
    auto *compare = control<ui::ComboBox>(kCompareList);
    if (!compare)
        return;
    auto *base = control<ui::ComboBox>(kBaseList);
    const std::string baseName = base && base->GetSelIndex() >= 0 ? base->GetSelString().toStdString() : std::string();
    compare->ClearList();
    for (const std::string &name : AccessGroupNames())
        if (name != baseName)
            compare->AddString(QString::fromStdString(name));
    int chosen = 0;
    // The search runs over the control and not over AccessGroupNames, because the list is sorted
    // and leaves out the base group, so the positions differ. If the remembered group "Lab" has
    // just become the base, "Lab 2" is chosen when it is there; with no match the index stays 0.
    if (!remembered.empty())
        for (int i = 0; i < compare->GetCount(); ++i)
            if (BeginsWith(compare->GetString(i).toStdString(), remembered)) {
                chosen = i;
                break;
            }
    compare->SetSelIndex(chosen);
}

void CCardDiffView::OnBaseGroupChanged() {
    ClearReport();
    UpdateData(true);
    auto *compare = control<ui::ComboBox>(kCompareList);
    // The choice is read before the refill, since FillCompareList empties the list and the
    // selection goes with it.
    const std::string remembered =
        compare && compare->GetSelIndex() >= 0 ? compare->GetSelString().toStdString() : std::string();
    FillCompareList(remembered);
}

void CCardDiffView::OnReRun() {
    ClearReport();
    PreviewReport();
}

// Every print or preview ends with the build dropped: the next one reads the history again.
void CCardDiffView::OnEndPrinting(ui::PageDevice *dc, CPrintInfo *info) {
    // The base class finishes its own end of printing while the build still exists; only then is
    // the build dropped.
    CCardPresenceView::OnEndPrinting(dc, info);
    ClearReport();
    UpdateData(false);
}

void CCardDiffView::ClearReport() {
    // These two steps come before the test of m_bBuilt so that they also reach a build broken off
    // halfway. An m_bBuilding left set would make each later BuildStep return 1 without doing any
    // work.
    m_pHistory->CloseDay();
    m_bBuilding = false;
    if (!m_bBuilt)
        return;
    CCardPresenceView::ClearReport();
    DropSort();
}

// PrintReportLine uses this count both to test the room left on the page and as the number of
// lines it reports as printed.
void CCardDiffView::PrepareReport(ui::PageDevice *, CPrintInfo *) { m_nLinesPerItem = 1; }

bool CCardDiffView::BeginReport() {
    DropSort();
    m_pStore = std::make_unique<CReportStore>("cst", kChunkLines);
    // A walk that was broken off may have left cards in the lists. Cleared here, they cannot get
    // into the new difference.
    m_pBaseCards.Clear();
    m_pCompareCards.Clear();
    WaitCursor wait;
    ReadCriteria();
    // Gives an empty name when the control is missing or nothing is selected in it.
    auto selected = [this](int id) {
        auto *box = control<ui::ComboBox>(id);
        return box && box->GetSelIndex() >= 0 ? box->GetSelString().toStdString() : std::string();
    };
    m_strBaseGroup = selected(kBaseList);
    m_strCompareGroup = selected(kCompareList);
    // The doors are loaded again for each build, before the walk starts, because TakeRow sorts
    // each history row by these two groups.
    m_baseDoors.Load(*m_pPointGroups, m_strBaseGroup);
    m_compareDoors.Load(*m_pPointGroups, m_strCompareGroup);
    ReadPeriod();
    return true;
}

// Phase 1 the history walk (in slices), 2 the difference, 3 the sort.
int CCardDiffView::BuildStep(bool first) {
    // A call that arrives while another is still at work must not touch the phase or the lists. It
    // answers 1, so the build counts as still running.
    if (m_bBuilding)
        return 1;
    if (!m_pStore)
        return 2;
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
            // WalkSlice returning true means only that the walk is over. After a failure the lists
            // are incomplete, so the store is abandoned with the reason and no difference is made
            // from them.
            if (HistoryFailed()) {
                m_pStore->Abandon(m_pHistory->Failure());
                result = 2;
            } else {
                m_nPhase = 2;
            }
        }
        break;
    case 2:
        Difference();
        m_nPhase = 3;
        break;
    default:
        // Without a single line there is nothing to sort. Difference has already finished the
        // store when this phase runs.
        if (m_bHaveLines)
            SortCardLines(*m_pStore, m_nSortBy == 0 ? 0 : 1);
        result = 2;
        break;
    }
    m_bBuilding = false;
    return result;
}

// Keeps each list at the cards now inside its door group: an entry adds a card or renews its time,
// an exit removes it. The result depends on the rows coming in time order. A card that enters at a
// base door at 8:00 and at a comparison door at 8:05 is on both lists, so Difference leaves it
// out.
void CCardDiffView::TakeRow(const pxEvHistoryRecord &row) {
    const char *point = row.Text("hisPoint"), *apm = row.Text("hisApm"), *net = row.Text("hisNet");
    // A door in both groups is taken as a base door, since the base group is asked first. Rows
    // from doors in neither group change nothing.
    const bool base = m_baseDoors.Has(point, apm, net);
    if (!base && !m_compareDoors.Has(point, apm, net))
        return;
    CardPresenceList &list = base ? m_pBaseCards : m_pCompareCards;
    const char *direction = row.Text("hisEntryExit");
    const bool exit = std::strcmp(direction, "X") == 0;
    // An empty direction counts as an entry, so doors that record no direction still put cards on
    // the list.
    const bool entry = std::strcmp(direction, "E") == 0 || *direction == 0;
    const std::string key = CardPresenceList::Key(row.Text("hisCard"), row.Text("hisCardHolder"));
    if (CardPresenceList::Entry *found = list.Find(key)) {
        // For a card already listed, any direction but "X" renews the time in place; other codes
        // cannot add a card that is not listed.
        if (!exit)
            found->time = row.Text("hisTimeStampTrig");
        else
            list.Remove(key);
    } else if (entry) {
        list.Append(key, {row.Text("hisCard"), row.Text("hisCardHolder"), "", row.Text("hisTimeStampTrig")});
    } else {
        // An exit of a card not on the list ends here, before the comparison list is touched.
        return;
    }
    // A base event takes the card off the comparison list.
    if (base)
        m_pCompareCards.Remove(key);
}

// The base cards without a comparison entry of the same number text, in list order.
void CCardDiffView::Difference() {
    std::unordered_set<std::string> compared;
    // The walk keys its entries by card number and holder together, but the match here is by
    // number alone. A card whose holder text differs between the two lists is therefore still
    // found.
    m_pCompareCards.ForEach([&compared](const CardPresenceList::Entry &e) { compared.insert(e.number); });
    m_pBaseCards.ForEach([this, &compared](const CardPresenceList::Entry &e) {
        if (compared.count(e.number))
            return;
        m_pStore->Add({e.number, e.name, e.time});
        m_bHaveLines = true;
    });
    // The lines are in the store by now, so the lists can be emptied before the sort. Finish comes
    // after the last Add, and also when no line was added.
    m_pBaseCards.Clear();
    m_pCompareCards.Clear();
    m_pStore->Finish();
}

int CCardDiffView::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    if (line + m_nLinesPerItem >= m_nLinesPerPage)
        return -1;
    const CStringArray &l = *item;
    const std::string number = l.size() > 0 ? l[0] : std::string(), name = l.size() > 1 ? l[1] : std::string();
    // The column that the list is sorted by stands at the left edge.
    if (m_nSortBy == 1) {
        PrintText(dc, line, name, 0);
        PrintText(dc, line, number, CCardDiffFrame::s_nIndentB);
    } else {
        PrintText(dc, line, number, 0);
        PrintText(dc, line, name, CCardDiffFrame::s_nIndentA);
    }
    return m_nLinesPerItem;
}

int CCardDiffView::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    // Counts its own line through the reference to printed, so a criterion left out leaves no gap.
    const auto criterion = [&](const std::string &text) {
        PrintText(dc, line + printed++, text, CCardDiffFrame::s_nIndentA);
    };
    criterion("Start: " + m_strStartDate + " " + m_strStartTime);
    criterion("End:   " + m_strEndDate + " " + m_strEndTime);
    if (!m_strName.empty())
        criterion("Name: " + m_strName);
    if (!m_strCardRange.empty())
        criterion("Card Range: " + m_strCardRange);
    if (m_strCardGroup != kAll)
        criterion("Card Group: " + m_strCardGroup);
    criterion("Base Door Group: " + m_strBaseGroup);
    criterion("Comparison Door Group: " + m_strCompareGroup);
    // The rule stands one blank line below the last criterion. With no optional criteria five
    // lines are printed, the rule is at line + 6 and 7 is returned, which covers the blank line
    // and the rule.
    DrawRule(dc, line + printed + 1, 0);
    return printed + 2;
}

} // namespace orvessa::reports
