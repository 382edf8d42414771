/*
 * Runs the list of time schedules. PrepareEdit loads the chosen row into record_ and name_,
 * CreateEditor hands both to a TimeScheduleEdit, and GetListTexts reports them as the old and the
 * new list text. CmDelete works on the tables directly, without the editor. The tables belong to
 * RunTimeSchedules, which declares them before the dialog so that they outlive the reference it
 * keeps.
 */
#include "card/schedules/schedule_dialog.h"

#include "card/schedules/schedule_resources.h"
#include "card/schedules/schedule_rows.h"
#include "card/schedules/schedule_uses.h"
#include "custlib/drawable_button.h"
#include "custlib/list_box_wind.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/ui/message_box.h"

namespace orvessa {

namespace {

constexpr int MessageDelete = 401;

} // namespace

// The comma expression registers the dialog resources before the base class receives the id that
// names one of them.
TimeScheduleDialog::TimeScheduleDialog(QWidget *parent, ScheduleTables &tables)
    : ExamDialog(parent, (RegisterScheduleResources(), kListDialog), &tables.schedules, nullptr), tables_(tables) {
    rightMask_ = Right;
    bitmapId_ = kScheduleListPicture;
    titleId_ = TitleSchedules;
}

TimeScheduleDialog::~TimeScheduleDialog() {
    // The editor holds a reference to name_, which is destroyed before the base class's members,
    // so the editor has to go while name_ still exists.
    editor_.reset();
    SetHelpContext(this, 0);
}

// Edit reads "&View..." for everyone; with the right it still opens the schedule for editing.
void TimeScheduleDialog::SetupWindow() {
    ExamDialog::SetupWindow();
    if (editButton_)
        editButton_->setText(QStringLiteral("&View..."));
    SetHelpContext(this, HelpContext);
}

// A failed lookup is normal for a new schedule, which gets a blank record and an empty name_; in
// the other modes it reports the missing row and returns false.
bool TimeScheduleDialog::PrepareEdit(const char *key, int mode) {
    name_.clear();
    record_ = pxTimeScheduleRecord();
    record_.SetText("Name", mode == EditDialog::ModeNew ? "" : (key ? key : ""));
    if (tables_.schedules.Find(record_)) {
        name_ = record_.Text("Name");
        return true;
    }
    if (mode == EditDialog::ModeNew) {
        record_ = pxTimeScheduleRecord();
        return true;
    }
    ShowMissingRecord(tables_.schedules.FullPath());
    return false;
}

void TimeScheduleDialog::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<TimeScheduleEdit>(this, mode, tables_, name_, record_);
}

void TimeScheduleDialog::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, record_.Text("Name"));
    CopyText(newText, ListTextSize, name_.c_str());
}

void TimeScheduleDialog::CmDelete() {
    if (ProgramMessages().MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    const int entry = list_->GetSelIndex();
    GetSelectedName();
    const std::string name = std::string(key_).substr(0, kScheduleNameLength);
    if (const int refusal = ScheduleDeleteRefusal(name)) {
        ProgramMessages().MessageBoxFromResource(this, refusal, ui::BoxOk, ErrorDialog::kObjectGroup);
        return;
    }
    if (entry < 0 || !DeleteScheduleRows(tables_.schedules, tables_.intervals, name))
        return;
    // Reached once the rows are gone, so a failed delete leaves the list as it was. Deleting entry
    // 3 selects entry 2; deleting entry 0 selects the new entry 0.
    list_->DeleteString(entry);
    if (list_->GetCount() > 0)
        list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    EnableButtons();
}

void RunTimeSchedules(QWidget *parent) {
    ScheduleTables tables;
    TimeScheduleDialog dialog(parent, tables);
    dialog.execute();
}

} // namespace orvessa
