/*
 * Runs the list of one kind's groups and the new, edit, view and delete commands on it. The
 * descriptor, held by reference, is the shared state: EditRecord sets the elevator in it before
 * the base class goes on with the edit, FillList picks its query by it, and EditRecord clears it
 * again unless it is held for the whole list. PrepareEdit loads row_ and nameBuffer_, which
 * CreateEditor hands to the editor and GetListTexts reads for the list line.
 */
#include "hardware/point_groups/point_group_dialog.h"

#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/list_dialogs.h"
#include "hardware/point_groups/point_group_resources.h"
#include "hardware/point_groups/point_group_save.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

constexpr int MessageDelete = 401, MessageHasMembers = 725, MessageInAccessGroups = 605;
constexpr int NameLength = 30;

using H = pxPointGroupTypeRecord;

// Qt keeps override cursors on a stack, so the destructor undoes exactly this one push on every
// way out of the scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void copyText(char *buffer, int size, const std::string &text) {
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
}

// The descriptor is a copy, so what the dialog writes in it ends with this run. The dialog refers
// to data and tables and is declared last, so it is destroyed first.
void runList(QWidget *window, PointGroupData data) {
    pxPoint points;
    PointGroupTables tables(points);
    PointGroupDialog dialog(window, data, tables);
    dialog.execute();
}

} // namespace

// The comma expression registers the resources before the base constructor gets the dialog id; in
// the body it would come too late.
PointGroupDialog::PointGroupDialog(QWidget *parent, PointGroupData &data, PointGroupTables &tables)
    : ExamDialog(parent, (RegisterPointGroupResources(), kListDialog), &tables.headers, nullptr), data_(data),
      tables_(tables) {
    rightMask_ = Right;
    bitmapId_ = data.bitmap;
    titleId_ = data.listTitle;
}

PointGroupDialog::~PointGroupDialog() {
    // editor_ belongs to the base class and would otherwise outlive row_ and nameBuffer_, which
    // CreateEditor passed to the editor.
    editor_.reset();
    SetHelpContext(this, 0);
}

void PointGroupDialog::SetupWindow() {
    ExamDialog::SetupWindow();
    SetHelpContext(this, static_cast<unsigned>(data_.listHelp));
}

int PointGroupDialog::SetupList() { return ExamDialog::SetupList(); }

// The groups of the kind, or with an elevator held for the whole list, that elevator's.
void PointGroupDialog::FillList() {
    // The elevator query needs both parts. With either one empty the rows are chosen by Type, so a
    // floor list opened from the menu shows the groups of all elevators.
    if (data_.network.empty() || data_.apm.empty())
        list_->FillWhere(H::Index("Type"), data_.groupType.c_str());
    else
        list_->FillFieldWhere2(H::Index("Name"), H::Index("APM"), data_.apm.c_str(), H::Index("Network"),
                               data_.network.c_str());
}

void PointGroupDialog::EditRecord(int mode) {
    // Only a new floor group without a held elevator asks for one; a cancelled choice ends the
    // command before an editor is made.
    if (mode == EditDialog::ModeNew && data_.IsFloorGroup() && (data_.network.empty() || data_.apm.empty()) &&
        !SelectElevator())
        return;
    if (mode == EditDialog::ModeEdit || mode == EditDialog::ModeView) {
        GetSelectedName();
        data_.groupName = key_;
        H row;
        // An existing floor group brings its elevator from its own row, because the editor narrows
        // the available points by it. For the other kinds both texts are emptied, which means no
        // narrowing.
        if (data_.IsFloorGroup() && tables_.headers.FindWhere(row, {{H::Index("Name"), data_.groupName}})) {
            data_.network = row.Text("Network");
            data_.apm = row.Text("APM");
        } else {
            data_.network.clear();
            data_.apm.clear();
        }
    }
    ExamDialog::EditRecord(mode);
    // Emptied so that the next new floor group asks for its elevator again and a refill lists the
    // whole kind.
    if (!data_.keepElevator) {
        data_.network.clear();
        data_.apm.clear();
    }
}

bool PointGroupDialog::PrepareEdit(const char *key, int mode) {
    nameBuffer_.clear();
    H row;
    if (tables_.headers.FindWhere(row, {{H::Index("Name"), key}})) {
        row_ = row;
        nameBuffer_ = row.Text("Name");
        return true;
    }
    // Finding no row is normal for a new group. Only Name is emptied; row_ keeps its other fields
    // from the row loaded before, and BuildRecord overwrites those it knows.
    if (mode == EditDialog::ModeNew) {
        row_.SetText("Name", "");
        return true;
    }
    ShowMissingRecord(tables_.headers.FullPath());
    return false;
}

void PointGroupDialog::CreateEditor(const char *, int mode) {
    const std::string loaded = nameBuffer_;
    editor_ = std::make_unique<PointGroupEdit>(this, PointGroupEditArgs{nameBuffer_, row_, data_}, tables_, mode,
                                               loaded.c_str());
}

// The old text comes from the row PrepareEdit loaded and the new one from the buffer given to the
// editor, so a rename gives two different texts.
void PointGroupDialog::GetListTexts(char *oldText, char *newText) {
    copyText(oldText, ListTextSize, row_.Text("Name"));
    copyText(newText, ListTextSize, nameBuffer_);
}

void PointGroupDialog::CmDelete() {
    ErrorDialog &messages = ProgramMessages();
    if (messages.MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                        ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    // The index is kept for the list update after the delete; a negative one means nothing is
    // selected, and the command ends before DeletePointGroup.
    const int entry = list_->GetSelIndex();
    GetSelectedName();
    if (entry < 0)
        return;
    const std::string name = std::string(key_).substr(0, NameLength);
    PointGroupDeleteResult result;
    {
        // The inner scope ends before the switch, so the normal cursor is back when a message box
        // opens.
        WaitCursor wait;
        result = DeletePointGroup(name, data_);
    }
    switch (result) {
    case PointGroupDeleteResult::hasMembers:
        messages.MessageBoxFromResource(this, MessageHasMembers, ui::BoxOk, ErrorDialog::kObjectGroup);
        return;
    case PointGroupDeleteResult::inAccessSchedules:
        messages.MessageBoxFromResource(this, MessageInAccessGroups, ui::BoxOk, ErrorDialog::kObjectGroup);
        return;
    case PointGroupDeleteResult::failed:
        std::fprintf(stderr, "orvessa: %s: \"%s\" was not deleted (no such row, or the table refused)\n", TitleText(),
                     name.c_str());
        return;
    case PointGroupDeleteResult::deleted: break;
    }
    list_->DeleteString(entry);
    if (list_->GetCount() > 0)
        list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    EnableButtons();
}

int PointGroupDialog::ListElevators(std::vector<std::string> &paths) {
    WaitCursor wait;
    paths = ElevatorPaths();
    return static_cast<int>(paths.size());
}

bool PointGroupDialog::SelectElevator() {
    std::vector<std::string> paths;
    if (ListElevators(paths) == 0) {
        ui::messageBox(this, "There are no elevators defined.", "Elevators", ui::BoxOk);
        return false;
    }
    StringList lines;
    for (const std::string &path : paths)
        lines.Add(nstring(path.c_str()));
    // The same list goes in as the choices and comes back holding the choice, which is why its
    // first text is read below and an empty list counts as cancelled.
    TSelectListDialog select(this, {&lines, &lines}, "Select an elevator.", "Elevators", 1);
    if (select.execute() != ui::IdOk || lines.IsEmpty()) {
        data_.network.clear();
        data_.apm.clear();
        return false;
    }
    const std::string chosen = lines.begin()->Text();
    // Split at the first "@": "A@B@C" gives network "A" and APM "B@C". Without one, substr takes
    // the whole text as the network and the APM stays empty.
    const std::size_t at = chosen.find('@');
    data_.network = chosen.substr(0, at);
    data_.apm = at == std::string::npos ? std::string() : chosen.substr(at + 1);
    return true;
}

// ---- the commands ----

void RunDoorGroupSetup(QWidget *window) { runList(window, PointGroupData::DoorGroup()); }
void RunInputPointGroupSetup(QWidget *window) { runList(window, PointGroupData::InputPointGroup()); }
void RunOutputPointGroupSetup(QWidget *window) { runList(window, PointGroupData::OutputPointGroup()); }
void RunFloorGroupSetup(QWidget *window) { runList(window, PointGroupData::FloorGroup()); }

void EditFloorGroups(QWidget *apmEditor, PointGroupData &data, pxPoint &points) {
    // The flag makes EditRecord leave network and APM alone after an edit. The descriptor is the
    // caller's own, so the flag is still set on return.
    data.keepElevator = 1;
    PointGroupTables tables(points);
    PointGroupDialog dialog(apmEditor, data, tables);
    dialog.execute();
}

} // namespace orvessa
