/*
 * Gives the catalog lists and editors their common behaviour, while a CatalogLook and a few
 * overrides supply what differs. A delete runs from the question through the selection and the
 * check for users of the name to DeleteNamed, and the list entry goes only after the row has. The
 * editor base reads and fills line edits by id and offers Refuse and MakeReadOnly to the editors
 * built on it. Both dialogs set a help context while their window is set up and clear it in their
 * destructors.
 */
#include "hardware/catalogs/catalog_dialog.h"

#include "common/pxclass.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/catalogs/catalog_resources.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>
#include <cstdio>

namespace orvessa {

namespace {

constexpr int MessageDelete = 401;

} // namespace

// ---- the list ----

CatalogDialog::CatalogDialog(QWidget *parent, pxClass &table, const CatalogLook &look)
    : ExamDialog(parent, (RegisterCatalogResources(), kListDialog), &table, nullptr), look_(look) {
    rightMask_ = Right;
    bitmapId_ = look.bitmapId;
    titleId_ = look.titleId;
}

CatalogDialog::~CatalogDialog() {
    editor_.reset();
    SetHelpContext(this, 0);
}

void CatalogDialog::SetupWindow() {
    ExamDialog::SetupWindow();
    if (look_.helpContext != 0)
        SetHelpContext(this, look_.helpContext);
}

void CatalogDialog::CmDelete() {
    ErrorDialog &messages = ProgramMessages();
    if (messages.MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                        ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    // The selection is read only after Yes. A negative index means no entry is selected, and the
    // command then ends without a delete.
    const int entry = list_->GetSelIndex();
    GetSelectedName();
    if (entry < 0)
        return;
    // A copy, so that the check, the delete and the log line all use one name whatever happens to
    // key_ meanwhile.
    const std::string name = key_;
    if (const int refusal = DeleteRefusal(name)) {
        messages.MessageBoxFromResource(this, refusal, ui::BoxOk, ErrorDialog::kObjectGroup);
        return;
    }
    // On failure the entry stays in the list, and the reason goes to stderr without a message box.
    if (!DeleteNamed(name)) {
        std::fprintf(stderr, "orvessa: %s: \"%s\" was not deleted (no such row, or the table refused)\n", TitleText(),
                     name.c_str());
        return;
    }
    list_->DeleteString(entry);
    // Deleting entry 3 selects entry 2; deleting entry 0 selects the one that moved up into its
    // place. An emptied list gets no selection. EnableButtons follows, so that it sees the final
    // state.
    if (list_->GetCount() > 0)
        list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    EnableButtons();
}

// The temporary NameUsers lives for this one statement, so the tables it opened are closed before
// the answer is used. An override may refuse for other reasons by returning its own message
// number.
int CatalogDialog::DeleteRefusal(const std::string &name) {
    return NameUsers().FirstUse(name, look_.users) ? look_.deleteRefused : 0;
}

// ---- the editor ----

CatalogEdit::CatalogEdit(QWidget *parent, int resourceId, int mode, pxClass &table, int captionTitleId,
                         unsigned helpContext)
    : EditDialog(parent, (RegisterCatalogResources(), resourceId), mode, &table, nullptr), helpContext_(helpContext) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, captionTitleId);
    SetCaptionTitle(title);
}

CatalogEdit::~CatalogEdit() { SetHelpContext(this, 0); }

void CatalogEdit::SetupWindow() {
    SetHelpContext(this, helpContext_);
    EditDialog::SetupWindow();
}

// An id without a line edit on the form reads as empty text, which a Validate then treats like a
// field left blank.
std::string CatalogEdit::Text(int id) const {
    const auto *edit = control<QLineEdit>(id);
    return edit ? edit->text().toStdString() : std::string();
}

void CatalogEdit::SetText(int id, const std::string &text) {
    if (auto *edit = control<QLineEdit>(id))
        edit->setText(QString::fromStdString(text));
}

// The constant false lets a Validate show the message and refuse the save in one return statement.
bool CatalogEdit::Refuse(int messageId) {
    ProgramMessages().MessageBoxFromResource(this, messageId, ui::BoxOk, ErrorDialog::kObjectGroup);
    return false;
}

// The base's view-mode step, with the caption's mode word left as it is.
void CatalogEdit::MakeReadOnly() {
    // The real mode must come back after the base call: the derived editors' checks still compare
    // mode_ with ModeEdit and ModeNew.
    const int mode = mode_;
    mode_ = ModeView;
    EditDialog::ApplyViewMode();
    mode_ = mode;
}

} // namespace orvessa
