// The Cardholder report's form: its controls, settings, lists and the handlers of its
// criteria.
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "reports/app/report_table.h"
#include "reports/cardholder/cardholder_report.h"
#include "reports/report_app_state.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QShowEvent>

namespace orvessa::reports {

namespace {

// Builds the criteria form of the cardholder report, keeps its switches in the settings between
// runs, and turns what the user picks into the members the build reads. The constructor reads the
// settings before it binds the controls, and OnInitialUpdate later fills the lists from the misc
// labels and flags read there. ReadCriteria runs at the start of a build and in the destructor,
// while the misc column flags follow their list through a handler of their own. A changed
// criterion drops the built report through ClearReport; the sort buttons only order it again.
constexpr const char *kAll = "<all>";
constexpr const char *kNone = "<none>";
constexpr std::size_t kSwitchBuffer = 5;
constexpr const char *kDatabasePrefs = "Database Prefs";

std::string Switch(const char *key, const char *def) {
    return ini::profileString(kCardholderReportTitle, key, def, kSwitchBuffer);
}

const char *YesNo(bool on) { return on ? "Yes" : "No"; }

// The number is the 1-based field, so "ShowField 1" belongs to m_bShowMisc[0]. ReadSettings and
// WriteSettings both take their keys from here; a key spelled differently in one of them would
// lose the saved choice.
std::string ShowFieldKey(int i) { return "ShowField " + std::to_string(i); }

} // namespace

ui::DialogResource CCardView::Form() {
    using ui::ControlKind;
    using ui::IdNone;
    return {kFormId,
            kCardholderReportTitle,
            {
                {IdNone, ControlKind::GroupBox, "Search Criteria:"},
                {IdNone, ControlKind::Label, "Name:"},
                {kNameEdit, ControlKind::Edit},
                {IdNone, ControlKind::Label, "Card Range:"},
                {kCardRangeEdit, ControlKind::Edit, "", ui::StyleNone, kCardRangeLimit},
                {IdNone, ControlKind::Label, "Card Group:"},
                {kCardGroupList, ControlKind::DropDownList, "", ui::StyleSorted},
                {kMiscFieldLabel, ControlKind::Label, "Misc Field:"},
                {kMiscFieldList, ControlKind::DropDownList, "", ui::StyleSorted},
                {kMiscRangeLabel, ControlKind::Label, "Misc Range:", ui::StyleDisabled},
                {kMiscRangeEdit, ControlKind::Edit, "", ui::StyleDisabled},
                {IdNone, ControlKind::GroupBox, "Card Status:"},
                {kLostBox, ControlKind::CheckBox, "Lost"},
                {kSuspendedBox, ControlKind::CheckBox, "Suspend.", ui::StyleBeside},
                {kActiveBox, ControlKind::CheckBox, "Active", ui::StyleBeside},
                {kInactiveBox, ControlKind::CheckBox, "Inactive", ui::StyleBeside},
                {IdNone, ControlKind::GroupBox, "Sort Options:"},
                {kByNumberButton, ControlKind::RadioButton, "Card Number"},
                {kByNameButton, ControlKind::RadioButton, "Card Name", ui::StyleBeside},
                {kGroupReportBox, ControlKind::CheckBox, "Card Group Report", ui::StyleBeside},
                {IdNone, ControlKind::GroupBox, "Additional Fields:"},
                {kPinBox, ControlKind::CheckBox, "PIN"},
                {kLimitedUseBox, ControlKind::CheckBox, "Ltd. Use", ui::StyleBeside},
                {kMiscColumnsLabel, ControlKind::Label, "Misc Fields:"},
                {kMiscColumnsList, ControlKind::ListBox, "", ui::StyleMultiSelect, 0, 0, 96},
                {IdNone, ControlKind::EndGroup},
            }};
}

CCardView::CCardView(QWidget *parent, const char *folder)
    : CCardSortView(parent, Form()), m_pCards(std::make_unique<pxCard>(folder)),
      m_pCardGroupNames(std::make_unique<pxCardGroupName>(folder)), m_pMisc(std::make_unique<pxMisc>(folder)),
      m_pCardGroups(std::make_unique<pxCardGroups>(folder)) {
    ReadFontSettings(kCardholderReportTitle);
    ReadSettings();
    BindControls();
}

CCardView::~CCardView() {
    // The controls are read one last time so that WriteSettings saves what the form shows now, not
    // what the last build used. EndWalk has to come before the table objects go, because a build
    // stopped half way still holds tables open.
    ReadCriteria();
    WriteSettings();
    EndWalk();
    DropSort();
    ReportApp().ReportViewDestroyed(kCardholderReportTitle);
}

// The four status switches are on unless the stored text is exactly "No", while the other switches
// are off unless it is exactly "Yes". An unexpected value therefore filters out no cards and adds
// no columns.
void CCardView::ReadSettings() {
    m_bActive = Switch("Active", "Yes") != "No";
    m_bLost = Switch("Lost", "Yes") != "No";
    m_bSuspended = Switch("Suspended", "Yes") != "No";
    m_bInactive = Switch("Inactive", "Yes") != "No";
    // Any text but "Yes" means sorting by name, which is column 1 of a report line.
    m_nSortBy = Switch("SortByNumber", "Yes") == "Yes" ? 0 : 1;
    m_bGroupReport = Switch("CardGroup", "No") == "Yes";
    m_bShowPIN = Switch("PIN", "No") == "Yes";
    m_bShowLtdUse = Switch("LimitedUse", "No") == "Yes";
    for (int i = 1; i <= kMiscFieldCount; ++i)
        m_bShowMisc[static_cast<std::size_t>(i - 1)] = Switch(ShowFieldKey(i).c_str(), "No") == "Yes";
    m_strMiscLabel = ReadMiscLabels();
    m_nKPIndex = ini::profileInt(kDatabasePrefs, "KPIndex", 0);
}

// Name, ranges, card group and misc field are not saved, so a new form starts without them.
// KPIndex is read with the settings but not written back.
void CCardView::WriteSettings() const {
    const auto write = [](const std::string &key, bool on) { ini::writeProfileString(kCardholderReportTitle, key, YesNo(on)); };
    write("Active", m_bActive);
    write("Lost", m_bLost);
    write("Suspended", m_bSuspended);
    write("Inactive", m_bInactive);
    write("SortByNumber", m_nSortBy == 0);
    write("CardGroup", m_bGroupReport);
    write("PIN", m_bShowPIN);
    write("LimitedUse", m_bShowLtdUse);
    for (int i = 1; i <= kMiscFieldCount; ++i)
        write(ShowFieldKey(i), m_bShowMisc[static_cast<std::size_t>(i - 1)]);
}

// Edits and check boxes go through the transfer buffer; the lists and the sort buttons are
// read by ReadCriteria.
void CCardView::BindControls() {
    ui::TransferBuffer &t = transferBuffer();
    t.bind(kActiveBox, m_bActive);
    t.bind(kCardRangeEdit, m_strCardRange);
    t.bind(kLostBox, m_bLost);
    t.bind(kMiscRangeEdit, m_strMiscRange);
    t.bind(kNameEdit, m_strName);
    t.bind(kSuspendedBox, m_bSuspended);
    t.bind(kGroupReportBox, m_bGroupReport);
    t.bind(kLimitedUseBox, m_bShowLtdUse);
    t.bind(kPinBox, m_bShowPIN);
    t.bind(kInactiveBox, m_bInactive);
    for (int id : {kNameEdit, kCardRangeEdit, kMiscRangeEdit})
        respond(id, ui::Notify::Changed, [this] { ClearReport(); });
    // The PIN and limited-use boxes drop the report too, because AddLine stores those texts in
    // each line as it is built; a finished line has no place for a field switched on later.
    for (int id : {kActiveBox, kLostBox, kSuspendedBox, kGroupReportBox, kPinBox, kLimitedUseBox, kInactiveBox})
        respond(id, ui::Notify::Clicked, [this] { ClearReport(); });
    respond(kCardGroupList, ui::Notify::SelectionChanged, [this] { ClearReport(); });
    respond(kMiscFieldList, ui::Notify::SelectionChanged, [this] { OnMiscFieldChanged(); });
    respond(kMiscColumnsList, ui::Notify::SelectionChanged, [this] { OnMiscColumnsChanged(); });
    respond(kByNumberButton, ui::Notify::Clicked, [this] { OnSortBy(0); });
    respond(kByNameButton, ui::Notify::Clicked, [this] { OnSortBy(1); });
}

void CCardView::OnInitialUpdate() {
    CCardSortView::OnInitialUpdate();
    FillLists();
    // The sort choice is not bound to the transfer buffer, so the button that matches the setting
    // is checked by hand.
    if (auto *button = control<QAbstractButton>(m_nSortBy == 0 ? kByNumberButton : kByNameButton))
        button->setChecked(true);
}

// The card groups ("<all>" chosen), the misc fields behind "<none>" in field order, and the
// misc columns with those the settings show selected.
void CCardView::FillLists() {
    if (auto *groups = control<ui::ComboBox>(kCardGroupList)) {
        groups->ClearList();
        groups->AddString(kAll);
        pxCardGroupNameRecord row;
        for (bool found = m_pCardGroupNames->SelectWhere(row); found; found = m_pCardGroupNames->SelectNext(row))
            groups->AddString(QString::fromUtf8(row.Text("Name")));
        m_pCardGroupNames->SelectEnd();
        // The list is declared sorted, so the place of "<all>" is looked up instead of taken to be
        // 0.
        groups->SetSelIndex(groups->FindExactString(kAll));
    }
    if (auto *fields = control<ui::ComboBox>(kMiscFieldList)) {
        fields->ClearList();
        fields->InsertString(kNone, 0);
        for (int i = 0; i < kMiscFieldCount; ++i)
            fields->InsertString(QString::fromStdString(m_strMiscLabel[static_cast<std::size_t>(i)]), i + 1);
        fields->SetSelIndex(0);
    }
    if (auto *columns = control<ui::ListBox>(kMiscColumnsList)) {
        columns->ClearList();
        for (int i = 0; i < kMiscFieldCount; ++i) {
            // Row i stands for field i + 1 and for m_bShowMisc[i]. OnMiscColumnsChanged turns row
            // numbers straight back into flags, so this list must keep field order.
            columns->InsertString(QString::fromStdString(m_strMiscLabel[static_cast<std::size_t>(i)]), i);
            columns->SetSel(i, m_bShowMisc[static_cast<std::size_t>(i)]);
        }
    }
}

// A list or button that cannot be found leaves its member as it was. m_bShowMisc is not read here,
// since OnMiscColumnsChanged has already set it.
void CCardView::ReadCriteria() {
    UpdateData(true);
    if (auto *groups = control<ui::ComboBox>(kCardGroupList))
        m_strCardGroup = groups->GetSelString().toStdString();
    if (auto *fields = control<ui::ComboBox>(kMiscFieldList))
        m_strMiscField = fields->GetSelIndex() > 0 ? fields->GetSelString().toStdString() : std::string(kNone);
    if (auto *byName = control<QAbstractButton>(kByNameButton))
        m_nSortBy = byName->isChecked() ? 1 : 0;
}

// The mask is tested at each call and the answer is not stored, so the form and BeginReport each
// go by the rights in force at that moment.
bool CCardView::HasMiscRight() const { return (ReportApp().m_nPrivilegeMask & kPrivilegeMisc) != 0; }

// Without the misc right the misc choices go back to none (the settings stay) and are greyed.
void CCardView::ApplyMiscRight() {
    const bool right = HasMiscRight();
    if (!right) {
        if (auto *fields = control<ui::ComboBox>(kMiscFieldList); fields && fields->GetSelIndex() != 0) {
            fields->SetSelIndex(0);
            OnMiscFieldChanged();
        }
        if (auto *columns = control<ui::ListBox>(kMiscColumnsList))
            for (int i = 0; i < columns->GetCount(); ++i)
                columns->SetSel(i, false);
    }
    for (int id : {kMiscFieldList, kMiscFieldLabel, kMiscColumnsList, kMiscColumnsLabel})
        if (QWidget *w = control(id))
            w->setEnabled(right);
}

// Runs at each showing, so a change of rights made while the form was hidden is applied before the
// user can pick a misc field again.
void CCardView::showEvent(QShowEvent *event) {
    ApplyMiscRight();
    CCardSortView::showEvent(event);
}

// "<none>" empties the misc range; the range is open only with a misc field chosen.
void CCardView::OnMiscFieldChanged() {
    ClearReport();
    auto *fields = control<ui::ComboBox>(kMiscFieldList);
    const bool chosen = fields && fields->GetSelIndex() > 0;
    // Emptying the edit keeps an old range from being applied to the next field chosen.
    if (!chosen)
        if (auto *range = control<QLineEdit>(kMiscRangeEdit))
            range->clear();
    for (int id : {kMiscRangeLabel, kMiscRangeEdit})
        if (QWidget *w = control(id))
            w->setEnabled(chosen);
}

// Every line's selection, so a range picked at once counts whole.
void CCardView::OnMiscColumnsChanged() {
    ClearReport();
    auto *columns = control<ui::ListBox>(kMiscColumnsList);
    if (!columns)
        return;
    const std::vector<int> selected = columns->GetSelIndexes();
    // All flags are set anew, so a row no longer selected goes off as well. With rows 0 and 3
    // selected, fields 1 and 4 are on and the rest off.
    for (int i = 0; i < kMiscFieldCount; ++i)
        m_bShowMisc[static_cast<std::size_t>(i)] = std::find(selected.begin(), selected.end(), i) != selected.end();
}

// A built report is ordered again by the column; nothing is built again.
void CCardView::OnSortBy(int column) {
    // The column is kept even when nothing is built, because PrintItem also uses it to decide
    // whether name or number comes first. The store alone does not show that a report is ready:
    // BeginReport creates it before the walk has filled it.
    m_nSortBy = column;
    if (m_bBuilt && m_pStore)
        SortReport();
}

} // namespace orvessa::reports
