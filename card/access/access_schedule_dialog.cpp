/*
 * Runs the window that turns picked access points plus one time schedule into schedules of the
 * edited group. The constructor registers the layouts and wires the handlers, and setupWindow then
 * fills the lists and settles whether Add is enabled. List rows carry raw pointers into access_,
 * so that list must outlive the rows and stay unchanged while they are shown. CmAdd follows those
 * pointers, validates the picks as a batch, and passes the accepted ones to data_ before closing.
 */
#include "card/access/access_schedule_dialog.h"

#include "common/pxtables/pxtables.h"
#include "custlib/list_box_wind.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/list_dialogs.h"
#include "dbshell/dialogs/progress_dialog.h"
#include "platform/ui/list_controls.h"

#include <QApplication>
#include <algorithm>
#include <mutex>

using namespace orvessa;

namespace {

constexpr int kProgressDialog = 710;
constexpr int kColumnWidth = 100;

// Tied to scope so that both ways out of CmAdd, the early return included, take back the cursor
// they pushed. Qt stacks override cursors, so a missed restore would leave the wait cursor on for
// the whole application.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Called from the dialog constructor each time one is built; call_once makes the repeats harmless,
// and a second caller waits until the first has finished registering.
void RegisterAccessGroupResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterConfigResources();
        using ui::ControlKind;
        ui::registerDialogResource(
            {kAccessScheduleDialog,
             "Add Access Schedule",
             {
                 {ui::IdNone, ControlKind::Text, "Access Points"},
                 {AccessScheduleDialog::PointListId, ControlKind::Placeholder, "",
                  ui::StyleSorted | ui::StyleMultiSelect, 0, 2 * kColumnWidth + 24, 180},
                 {901, ControlKind::GroupBox, "&Time Schedule"},
                 {AccessScheduleDialog::ScheduleComboId, ControlKind::DropDownList, "", ui::StyleSorted},
                 {AccessScheduleDialog::IntervalListId, ControlKind::ListBox, "", ui::StyleSorted, 0, 200, 110},
                 {ui::IdNone, ControlKind::EndGroup},
                 {AccessScheduleDialog::AddId, ControlKind::DefaultButton, "&Add"},
                 {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
             }});
        // Registered together with the dialog above, so building an AccessScheduleDialog also
        // makes the layout of kAccessGroupEditDialog available. The list widths follow
        // kColumnWidth: three columns give 3 * 100 + 24 = 324, against 224 for the two-column
        // point list.
        ui::registerDialogResource(
            {kAccessGroupEditDialog,
             "Access Group Configuration",
             {
                 {ui::IdNone, ControlKind::Label, " Access Group &Name :"},
                 {191, ControlKind::Edit, "", ui::StyleNone, 30},
                 {902, ControlKind::GroupBox, "Access Schedules      (WHERE AND WHEN)"},
                 {194, ControlKind::Placeholder, "", ui::StyleSorted, 0, 3 * kColumnWidth + 24, 120},
                 {114, ControlKind::PushButton, "Add &Access Schedules..."},
                 {214, ControlKind::PushButton, "Remove Access Schedule", ui::StyleBeside},
                 {903, ControlKind::GroupBox, "Card Groups      (WHO)"},
                 {192, ControlKind::ListBox, "", ui::StyleSorted, 0, 3 * kColumnWidth + 24, 80},
                 {115, ControlKind::PushButton, "Change Card &Groups..."},
                 {904, ControlKind::GroupBox, "Single Cards      (WHO)"},
                 {193, ControlKind::ListBox, "", ui::StyleSorted, 0, 3 * kColumnWidth + 24, 80},
                 {116, ControlKind::PushButton, "Change Car&ds..."},
                 {ui::IdNone, ControlKind::EndGroup},
                 {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                 {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                 {9, ControlKind::PushButton, "&Help"},
             }});
    });
}

// The comma expression registers the layouts before the base constructor receives the dialog
// number; a call in the constructor body would come too late for that.
AccessScheduleDialog::AccessScheduleDialog(QWidget *parent, AccessGroupEditData &data)
    : ui::Dialog(parent, (RegisterAccessGroupResources(), kAccessScheduleDialog)), data_(data) {
    points_ = new TListBoxWind(this, PointListId);
    schedules_ = new ui::ComboBox(this, ScheduleComboId);
    intervals_ = new ui::ListBox(this, IntervalListId);
    respond(AddId, ui::Notify::Clicked, [this] { CmAdd(); });
    respond(ScheduleComboId, ui::Notify::SelectionChanged, [this] { EvScheduleCombo(); });
    respond(IntervalListId, ui::Notify::FocusGained, [this] { EvIntervalList(); });
}

AccessScheduleDialog::~AccessScheduleDialog() { SetHelpContext(this, 0); }

void AccessScheduleDialog::setupWindow() {
    ui::Dialog::setupWindow();
    points_->Create();
    // A default-constructed item serves just as the source of the column count and titles, so the
    // list's columns follow AccessData.
    AccessData titles;
    for (int column = 0; column < titles.ColumnCount(); ++column) {
        nstring title;
        titles.GetColumnTitle(column, title);
        points_->InsertColumn(column, QString::fromUtf8(title.Text()), kColumnWidth);
    }
    FillPoints();
    StringList names;
    pxTimeSchedule().GetFieldValues(names, 0);
    for (const nstring &name : names)
        schedules_->AddString(QString::fromUtf8(name.Text()));
    // Has to come after both lists are filled, because it looks at their counts. The state is
    // settled once here; the handlers below do not revisit it.
    EnableAdd();
    // Selects the first schedule and fills its intervals directly instead of counting on a
    // selection notice. With no schedules the interval list stays empty and Add stays disabled.
    if (schedules_->GetCount() > 0) {
        schedules_->SetSelIndex(0);
        FillIntervals();
    }
    SetHelpContext(this, HelpContext);
}

// The rows are cleared before access_ is loaded, so no row is left pointing at an item of an
// earlier load. access_ keeps ownership; the row data is a borrowed pointer.
void AccessScheduleDialog::FillPoints() {
    points_->ClearList();
    AccessGroupEditData::LoadAccessPoints(access_);
    for (const auto &item : access_) {
        const int row = points_->AddString(QString::fromUtf8(item->DisplayText()));
        if (row >= 0)
            points_->SetItemData(row, reinterpret_cast<std::intptr_t>(item.get()));
    }
}

// Tests that there is something to pick, not that something is picked, so CmAdd can run with an
// empty selection.
void AccessScheduleDialog::EnableAdd() {
    control(AddId)->setEnabled(points_->GetCount() > 0 && schedules_->GetCount() > 0);
}

void AccessScheduleDialog::FillIntervals() {
    intervals_->ClearList();
    // Cut to 31 characters, as in CmAdd, so the intervals shown belong to the same name that would
    // be added.
    const std::string schedule = schedules_->GetSelString().left(ScheduleNameSize).toStdString();
    StringList names;
    pxTimeInterval().FieldListWhere(names, pxTimeIntervalRecord::Index("Name"),
                                    pxTimeIntervalRecord::Index("Time Schedule Name"), schedule.c_str());
    for (const nstring &name : names)
        intervals_->AddString(QString::fromUtf8(name.Text()));
    intervals_->SetSelIndex(-1);
}

void AccessScheduleDialog::EvScheduleCombo() {
    if (schedules_->GetCount() > 0)
        FillIntervals();
}

// The intervals only show: a click there gives the focus back to the schedule.
void AccessScheduleDialog::EvIntervalList() {
    intervals_->SetSelIndex(-1);
    schedules_->setFocus();
}

// Rows are sorted so the picks are handled from top to bottom whatever order the control reports
// them in. The pointers handed out still belong to access_.
void AccessScheduleDialog::GetSelectedPoints(std::vector<AccessData *> &out) const {
    std::vector<int> rows = points_->GetSelIndexes();
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        out.push_back(reinterpret_cast<AccessData *>(points_->GetItemData(row)));
}

// Works in two passes, validating the whole batch first and adding afterwards, so the operator can
// back out before data_ gains a schedule. An empty selection skips the progress and error windows
// and closes with OK.
void AccessScheduleDialog::CmAdd() {
    WaitCursor wait;
    const std::string scheduleName = schedules_->GetSelString().left(ScheduleNameSize).toStdString();
    std::vector<AccessData *> picked;
    GetSelectedPoints(picked);
    std::vector<AccessScheduleData> batch, valid, invalid;
    for (AccessData *point : picked)
        batch.emplace_back(*point, scheduleName.c_str());
    StringPairList errors;
    if (!batch.empty()) {
        TProgressDialog progress(this, "Access Schedules", kProgressDialog);
        progress.show();
        const int n = static_cast<int>(batch.size());
        for (int i = 0; i < n; ++i) {
            progress.SetCountText("Validating Access Schedules\n\n", i + 1, n);
            std::string error;
            // A pass is also counted by the checkers, so each schedule in valid must end in either
            // AddSchedule or ReleaseValidated.
            if (data_.ValidateSchedule(batch[i], error)) {
                valid.push_back(batch[i]);
            } else {
                const std::string text =
                    std::string(batch[i].Access().GetFirstText()) + " -> " + batch[i].GetScheduleName();
                errors.Add(StringPair(text.c_str(), error.c_str()));
                invalid.push_back(batch[i]);
            }
            progress.SetProgress(i + 1, n);
        }
        // Taken away before the error list opens, so the two windows are not up together.
        progress.close();
    }
    if (!errors.IsEmpty()) {
        // OK here means going on with the valid schedules alone. Any other answer releases them
        // and returns without closeWindow, leaving the dialog open for another choice.
        TErrorListDialog list(this, &errors, "These Access Schedules are invalid.", "Errors", 1);
        if (list.execute() != ui::IdOk) {
            // Not added after all: what validation counted goes back to the checkers.
            for (const AccessScheduleData &schedule : valid)
                data_.ReleaseValidated(schedule);
            return;
        }
    }
    // Not validated again: these were counted in the first pass, and a second check would count
    // them twice.
    for (const AccessScheduleData &schedule : valid)
        data_.AddSchedule(schedule);
    closeWindow(ui::IdOk);
}
