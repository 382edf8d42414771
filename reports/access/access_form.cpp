// The Authorized Access report's form: its controls, settings, the lists that narrow one
// another, and the handlers of its criteria.
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "reports/access/access_report.h"
#include "reports/report_app_state.h"
#include "reports/wait_cursor.h"

#include <QAbstractButton>
#include <set>

namespace orvessa::reports {

namespace {

// The choice that sets no restriction. The handlers and PrintCriteria compare criteria with this
// exact text, and several criteria in the header start with it.
constexpr const char *kAll = "<all>";
constexpr const char *kNone = "<none>";
constexpr std::size_t kSwitchBuffer = 5;

// The texts of one field of the rows that meet the conditions (all rows without any), each
// once, in table order.
template <typename Row>
std::vector<std::string> ValuesOf(_pxClass &table, int field, const pxConditions &conditions = {}) {
    // The vector keeps the order in which texts are first met, while the set only remembers which
    // were met: rows A, B, A give A, B.
    std::vector<std::string> values;
    std::set<std::string> seen;
    Row row;
    for (bool found = table.SelectWhere(row, conditions); found; found = table.SelectNext(row, conditions))
        if (seen.insert(pxText(row, field)).second)
            values.emplace_back(pxText(row, field));
    // Ends the selection that SelectWhere began, also when no row was found.
    table.SelectEnd();
    return values;
}

// "<all>" and the texts, "<all>" chosen.
void FillList(ui::ComboBox *list, const std::vector<std::string> &texts) {
    // A control that is absent is passed over, so callers need not test for it.
    if (!list)
        return;
    list->ClearList();
    list->AddString(kAll);
    // Door names and floor group names arrive in one vector, so a text the list already holds is
    // not added again. A row called "<all>" adds no second entry either.
    for (const std::string &text : texts)
        if (list->FindExactString(QString::fromStdString(text)) < 0)
            list->AddString(QString::fromStdString(text));
    // The lists are created sorted, so the position of "<all>" is looked up instead of taken as 0.
    list->SetSelIndex(list->FindExactString(kAll));
}

// An absent control gives an empty text, which is not the same as "<all>".
std::string Selected(ui::ComboBox *list) { return list ? list->GetSelString().toStdString() : std::string(); }

} // namespace

// Static because the constructor passes the result to the base class before this object exists.
// The ids tie each control to its handler in BindControls, and entries with IdNone are never
// looked up.
ui::DialogResource CAccessView::Form() {
    using ui::ControlKind;
    using ui::IdNone;
    return {kFormId,
            kAccessReportTitle,
            {
                {IdNone, ControlKind::GroupBox, "Search Criteria:"},
                {IdNone, ControlKind::Label, "Name:"},
                {kNameEdit, ControlKind::Edit},
                {IdNone, ControlKind::Label, "Card Range:"},
                {kCardRangeEdit, ControlKind::Edit},
                {IdNone, ControlKind::Label, "Card Group:"},
                {kCardGroupList, ControlKind::DropDownList, "", ui::StyleSorted},
                {IdNone, ControlKind::Label, "Access Group:"},
                {kAccessGroupList, ControlKind::DropDownList, "", ui::StyleSorted},
                {IdNone, ControlKind::Label, "Door/Floor Group:"},
                {kDoorGroupList, ControlKind::DropDownList, "", ui::StyleSorted},
                {IdNone, ControlKind::GroupBox, "Sort Options:"},
                {kByNumberButton, ControlKind::RadioButton, "By Number"},
                {kByNameButton, ControlKind::RadioButton, "By Name", ui::StyleBeside},
                {IdNone, ControlKind::EndGroup},
                {IdNone, ControlKind::Label, "Show Misc Field:"},
                {kMiscList, ControlKind::ListBox, "", ui::StyleNone, 0, 0, 96},
                {kPreviewButton, ControlKind::PushButton, "Preview Report"},
            }};
}

CAccessView::CAccessView(QWidget *parent, const char *folder)
    : CCardSortView(parent, Form()), m_pCards(std::make_unique<pxCard>(folder)),
      m_pCardGroupNames(std::make_unique<pxCardGroupName>(folder)),
      m_pCardGroups(std::make_unique<pxCardGroups>(folder)), m_pAccessGroups(std::make_unique<pxAccessGroup>(folder)),
      m_pSchedules(std::make_unique<pxAccessSchedule>(folder)), m_pDoors(std::make_unique<pxAccessPoint>(folder)),
      m_pCardAccessGroups(std::make_unique<pxCardAG>(folder)), m_pGroupLinks(std::make_unique<pxAGCG>(folder)),
      m_pMisc(std::make_unique<pxMisc>(folder)), m_pPointGroups(std::make_unique<pxPointGroup>(folder)),
      m_pIntervals(std::make_unique<pxTimeInterval>(folder)) {
    // Fonts are looked up under the report's title, the other settings under kAccessReportSection.
    ReadFontSettings(kAccessReportTitle);
    ReadSettings();
    BindControls();
}

// The sort is dropped while the card store still exists, since card lists are sorted inside that
// store. The application is told last, under the report's title.
CAccessView::~CAccessView() {
    CloseTables();
    DropSort();
    m_pCardStore.reset();
    ReportApp().ReportViewDestroyed(kAccessReportTitle);
}

// The indents are read, never written.
void CAccessView::ReadSettings() {
    // The setting is the reverse of the member: "No" gives true, and a missing entry counts as
    // "Yes", so cards sort by number. Any text other than exactly "Yes" means by name.
    m_bSortByName = ini::profileString(kAccessReportSection, "SortByNumber", "Yes", kSwitchBuffer) != "Yes";
    // Criteria and headings print at A, the entries below them at B. A card line puts its number
    // at B, its name at C and its misc value at D, so the defaults leave 14 for the number and 30
    // for the name.
    m_nIndentA = ini::profileInt(kAccessReportSection, "Indent_A", 3);
    m_nIndentB = ini::profileInt(kAccessReportSection, "Indent_B", 6);
    m_nIndentC = ini::profileInt(kAccessReportSection, "Indent_C", 20);
    m_nIndentD = ini::profileInt(kAccessReportSection, "Indent_D", 50);
}

void CAccessView::BindControls() {
    // Binding copies nothing yet; the edits reach these members when ReadCriteria calls
    // UpdateData(true).
    transferBuffer().bind(kCardRangeEdit, m_strCardRange);
    transferBuffer().bind(kNameEdit, m_strName);
    // Typing only discards the built report, which no longer matches the criteria.
    for (int id : {kNameEdit, kCardRangeEdit})
        respond(id, ui::Notify::Changed, [this] { ClearReport(); });
    respond(kCardGroupList, ui::Notify::SelectionChanged, [this] { OnCardGroupChanged(); });
    respond(kAccessGroupList, ui::Notify::SelectionChanged, [this] { OnAccessGroupChanged(); });
    respond(kDoorGroupList, ui::Notify::SelectionChanged, [this] { OnDoorGroupChanged(); });
    respond(kMiscList, ui::Notify::SelectionChanged, [this] { OnMiscChanged(); });
    respond(kByNameButton, ui::Notify::Clicked, [this] { OnSortBy(true); });
    respond(kByNumberButton, ui::Notify::Clicked, [this] { OnSortBy(false); });
    respond(kPreviewButton, ui::Notify::Clicked, [this] { OnPreviewButton(); });
}

void CAccessView::OnInitialUpdate() {
    WaitCursor wait;
    CCardSortView::OnInitialUpdate();
    // Filled here because FillGroupLists covers only the access group and door lists.
    FillCardGroupList(ValuesOf<pxCardGroupNameRecord>(*m_pCardGroupNames, pxCardGroupNameRecord::Index("Name")));
    m_strMiscLabels = ReadMiscLabels();
    if (auto *misc = control<ui::ListBox>(kMiscList)) {
        misc->ClearList();
        misc->InsertString(kNone, 0);
        for (int i = 0; i < kMiscFieldCount; ++i)
            misc->InsertString(QString::fromStdString(m_strMiscLabels[static_cast<std::size_t>(i)]), i + 1);
        // Agrees with the initial m_nMiscField of 0, no misc field.
        misc->SetSelIndex(0);
    }
    FillGroupLists();
    if (auto *button = control<QAbstractButton>(m_bSortByName ? kByNameButton : kByNumberButton))
        button->setChecked(true);
}

// The texts of the three lists and the two edits; the door choice is kept apart by its
// handlers.
void CAccessView::ReadCriteria() {
    // Brings m_strName and m_strCardRange up to date; the lists are not bound and are read one by
    // one below.
    UpdateData(true);
    m_strAccessGroup = Selected(control<ui::ComboBox>(kAccessGroupList));
    // Kept beside m_strDoorGroup, which only DoorGroupFollowsList sets. PrintCriteria prints each
    // on a line of its own unless it is "<all>".
    m_strDoorGroupText = Selected(control<ui::ComboBox>(kDoorGroupList));
    m_strCardGroup = Selected(control<ui::ComboBox>(kCardGroupList));
}

// Leaves "<all>" chosen and m_strCardGroup untouched, so a handler can put the earlier choice back
// afterwards.
void CAccessView::FillCardGroupList(const std::vector<std::string> &groups) {
    FillList(control<ui::ComboBox>(kCardGroupList), groups);
}

// Every access group; every door and every floor group.
void CAccessView::FillGroupLists() {
    FillList(control<ui::ComboBox>(kAccessGroupList),
             ValuesOf<pxAccessGroupRecord>(*m_pAccessGroups, pxAccessGroupRecord::Index("Name")));
    std::vector<std::string> doors = ValuesOf<pxAccessPointRecord>(*m_pDoors, pxAccessPointRecord::Index("Name"));
    // Only point groups whose Type is "Floor" join the doors.
    const std::vector<std::string> floors = ValuesOf<pxPointGroupRecord>(
        *m_pPointGroups, pxPointGroupRecord::Index("Name"), {{pxPointGroupRecord::Index("Type"), "Floor"}});
    doors.insert(doors.end(), floors.begin(), floors.end());
    FillList(control<ui::ComboBox>(kDoorGroupList), doors);
    // FillList has just reset the choice, so the door criterion must be taken from the list again.
    DoorGroupFollowsList();
}

// The doors and floor groups the chosen access group opens, or all of them.
void CAccessView::FillDoorList() {
    // Works from m_strAccessGroup, so ReadCriteria must have run. With "<all>", the access group
    // list is refilled too, and FillGroupLists already updates the door criterion.
    if (m_strAccessGroup == kAll) {
        FillGroupLists();
        return;
    }
    // A door with several schedules in the group has several rows here but is listed once.
    FillList(control<ui::ComboBox>(kDoorGroupList),
             ValuesOf<pxAccessScheduleRecord>(*m_pSchedules, pxAccessScheduleRecord::Index("Door"),
                                              {{pxAccessScheduleRecord::Index("Access Group"), m_strAccessGroup}}));
    DoorGroupFollowsList();
}

// A refilled door list shows "<all>", and the door criterion is what the list shows.
void CAccessView::DoorGroupFollowsList() { m_strDoorGroup = Selected(control<ui::ComboBox>(kDoorGroupList)); }

// The first entry that begins with the text, case ignored, or "<all>".
void CAccessView::SelectFirstBeginningWith(int listId, const std::string &text) {
    auto *list = control<ui::ComboBox>(listId);
    // A negative result means that no entry matched.
    if (list && list->SetSelString(QString::fromStdString(text)) < 0)
        list->SetSelIndex(list->FindExactString(kAll));
}

// An access group narrows the card groups to those that hold it.
void CAccessView::OnAccessGroupChanged() {
    WaitCursor wait;
    ClearReport();
    // Must come before the refill, which resets the card group list to "<all>"; m_strCardGroup
    // then still holds the choice to restore.
    ReadCriteria();
    if (m_strAccessGroup != kAll) {
        // Each link row pairs an access group with a card group, so the rows of the chosen access
        // group name the card groups wanted.
        FillCardGroupList(ValuesOf<pxAGCGRecord>(*m_pGroupLinks, pxAGCGRecord::Index("CGName"),
                                                 {{pxAGCGRecord::Index("AGName"), m_strAccessGroup}}));
    } else {
        // With both choices at "<all>" nothing narrows the doors, and FillDoorList loads the full
        // lists.
        if (m_strCardGroup == kAll)
            FillDoorList();
        FillCardGroupList(ValuesOf<pxCardGroupNameRecord>(*m_pCardGroupNames, pxCardGroupNameRecord::Index("Name")));
    }
    // If the earlier card group is not among the narrowed ones, the list stays at "<all>".
    SelectFirstBeginningWith(kCardGroupList, m_strCardGroup);
}

// A card group narrows the access groups to those it holds.
void CAccessView::OnCardGroupChanged() {
    WaitCursor wait;
    ClearReport();
    // Saves the access group choice before the list that shows it is refilled.
    ReadCriteria();
    // The same link table read the other way: card group in, access groups out. With "<all>", the
    // doors follow the access group instead: those of group A if A is chosen, otherwise all of
    // them.
    if (m_strCardGroup != kAll)
        FillList(control<ui::ComboBox>(kAccessGroupList),
                 ValuesOf<pxAGCGRecord>(*m_pGroupLinks, pxAGCGRecord::Index("AGName"),
                                        {{pxAGCGRecord::Index("CGName"), m_strCardGroup}}));
    else
        FillDoorList();
    SelectFirstBeginningWith(kAccessGroupList, m_strAccessGroup);
}

// Narrows no other list. Afterwards m_strDoorGroup and m_strDoorGroupText both hold the text
// shown.
void CAccessView::OnDoorGroupChanged() {
    WaitCursor wait;
    ClearReport();
    ReadCriteria();
    DoorGroupFollowsList();
}

void CAccessView::OnMiscChanged() {
    // The misc value is stored in each card line during the build, so another field needs a new
    // build.
    ClearReport();
    auto *misc = control<ui::ListBox>(kMiscList);
    m_nMiscField = misc ? std::max(0, misc->GetSelIndex()) : 0;
}

void CAccessView::OnSortBy(bool byName) {
    m_bSortByName = byName;
    // Cards are sorted while the report is built, so lines already stored would keep the old
    // order.
    ClearReport();
    // Written reversed, as ReadSettings expects: by name stores "No", and the next view starts
    // with that order.
    ini::writeProfileString(kAccessReportSection, "SortByNumber", byName ? "No" : "Yes");
}

// The button always builds the report again.
void CAccessView::OnPreviewButton() {
    ClearReport();
    PreviewReport();
}

} // namespace orvessa::reports
