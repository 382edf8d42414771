/*
 * Runs the list of operator accounts and deletes from it. For an edit, PrepareEdit reads the
 * chosen row into row_ and copies its id, name and privilege mask to buffer_; CreateEditor then
 * opens an OperEdit over both, and GetListTexts compares the two for the list. CmDelete works
 * without the editor and changes the list only after the table row has gone.
 */
#include "card/shell/oper_dialog.h"

#include "card/shell/operator_resources.h"
#include "card/shell/operator_store.h"
#include "custlib/list_box_wind.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

constexpr int MessageDelete = 401, CaptionOperator = 920;

void tell(QWidget *parent, const char *text) {
    ui::messageBox(parent, text, res::loadString(CaptionOperator), ui::BoxOk);
}

} // namespace

// The comma expression registers the resources before the base constructor is given the dialog's
// number. The table is kept by reference and must outlive the dialog.
OperDialog::OperDialog(QWidget *parent, pxOperator &table)
    : ExamDialog(parent, (RegisterOperatorResources(), kListDialog), &table, nullptr), table_(table) {
    rightMask_ = Right;
    bitmapId_ = kOperatorListPicture;
    titleId_ = TitleOperators;
}

OperDialog::~OperDialog() {
    // The editor refers to buffer_, which is destroyed before the base's members, so the editor
    // has to go first.
    editor_.reset();
    buffer_.Clear();
}

void OperDialog::EditRecord(int mode) {
    ExamDialog::EditRecord(mode);
    buffer_.ForgetPasswords();
}

// The stored password stays in the row: the editor starts with both password edits empty.
bool OperDialog::PrepareEdit(const char *key, int mode) {
    buffer_.Clear();
    row_ = pxOperatorRecord();
    row_.SetText("UserId", key ? key : "");
    if (!table_.Find(row_)) {
        // A missing row is normal for a new account, which then starts blank; in the other modes
        // the account has vanished since it was listed.
        if (mode == EditDialog::ModeNew)
            return true;
        ShowMissingRecord(table_.FullPath());
        return false;
    }
    buffer_.userId = row_.Text("UserId");
    buffer_.name = row_.Text("Name");
    buffer_.privilegeMask = static_cast<std::uint32_t>(OperatorPrivilegeMask(row_));
    return true;
}

void OperDialog::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<OperEdit>(this, mode, table_, row_, buffer_);
}

void OperDialog::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, row_.Text("UserId"));
    CopyText(newText, ListTextSize, buffer_.userId.c_str());
}

// Refused: the only account (asked after the confirmation) and the operator logged on here.
void OperDialog::CmDelete() {
    if (!OperatorHasRight())
        return;
    if (ProgramMessages().MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    const int entry = list_->GetSelIndex();
    GetSelectedName();
    if (entry < 0 || key_[0] == '\0')
        return;
    if (list_->GetCount() == 1) {
        tell(this, "You cannot delete the last operator.");
        return;
    }
    const pxOperatorRecord *current = ProgramOperator();
    // With nobody logged on there is no record to compare with, and the test is passed over.
    if (current && std::strcmp(key_, current->Text("UserId")) == 0) {
        tell(this, "You cannot delete the currently logged on operator.");
        return;
    }
    if (!DeleteAccount(key_))
        return;
    list_->DeleteString(entry);
    // The entry above takes the selection: deleting entry 3 selects 2, deleting entry 0 selects
    // the new entry 0.
    if (list_->GetCount() > 0)
        list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    EnableButtons();
}

bool OperDialog::DeleteAccount(const char *userId) {
    pxOperator own;
    pxOperatorRecord row;
    // Delete is tried only on a row that was found, so the result logged below belongs to
    // whichever step failed.
    if (own.FindWhere(row, {{pxOperatorRecord::Index("UserId"), userId}}) && own.Delete(row))
        return true;
    std::fprintf(stderr, "orvessa: the operator \"%s\" was not deleted (result %d)\n", userId,
                 static_cast<int>(own.LastResult()));
    return false;
}

void RunOperatorList(DataWindow &window) {
    // Declared before the dialog so that it is destroyed after it.
    pxOperator table;
    OperDialog dialog(&window, table);
    dialog.execute();
}

} // namespace orvessa
