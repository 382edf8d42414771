/*
 * Edits one operator account in a dialog and writes it back. The constructor ties the controls to
 * the caller's OperatorTransfer, CreateControls swaps in check boxes that do not toggle by
 * themselves, and LoadControls sets them from the privilege mask. A click goes through ClickBox,
 * which works out the states of the whole set within the logged-on operator's own rights. On
 * saving, Validate and WriteRecord read the controls rather than the buffer, and
 * StoreOperatorAccount does the writing.
 */
#include "card/shell/oper_edit.h"

#include "card/shell/operator_resources.h"
#include "card/shell/operator_store.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace orvessa {

namespace {

using card::FirstPrivilegeBox;
using card::MasterBox;
using card::PrivilegeBit;

constexpr int CaptionOperator = 920, MessageNoUserId = 921, MessageTrailingBlank = 930, MessageNotIdentical = 931;
constexpr const char *UserIdTaken = "This User ID is already being used.";
constexpr int BoxColumnWidth = 96;

// A check box that a click does not toggle: it only reports the click, and the editor's handler
// sets the states of all the boxes.
class PlainCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

// Overwrites the text before it is emptied.
void wipe(std::string &text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

} // namespace

void OperatorTransfer::Clear() {
    ForgetPasswords();
    userId.clear();
    name.clear();
    checks.fill(false);
    privilegeMask = 0;
}

void OperatorTransfer::ForgetPasswords() {
    wipe(password);
    wipe(confirmation);
}

// The loaded row is copied, but the table and the buffer are held by reference and must outlive
// the editor.
OperEdit::OperEdit(QWidget *parent, int mode, pxOperator &table, const pxOperatorRecord &loaded,
                   OperatorTransfer &buffer)
    : EditDialog(parent, (RegisterOperatorResources(), kOperatorEditDialog), mode, &table, nullptr), table_(table),
      loaded_(loaded), buffer_(buffer) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleOperatorAccount);
    SetCaptionTitle(title);
    transferBuffer().bind(UserIdEdit, buffer_.userId);
    transferBuffer().bind(PasswordEdit, buffer_.password);
    transferBuffer().bind(ConfirmEdit, buffer_.confirmation);
    transferBuffer().bind(NameEdit, buffer_.name);
    for (int i = 0; i < card::PrivilegeBitCount; ++i) {
        const int box = FirstPrivilegeBox + i;
        transferBuffer().bind(box, buffer_.checks[static_cast<std::size_t>(i)]);
        // The box number is captured by value, since the loop variable is gone by the time a click
        // arrives.
        respond(box, ui::Notify::Clicked, [this, box] { ClickBox(box); });
    }
}

OperEdit::~OperEdit() = default;

// Each box takes the place of the resource's, a column wide; the name of its row becomes the
// label whose mnemonic reaches the row's first box.
int OperEdit::CreateControls() {
    for (int box = FirstPrivilegeBox; box <= MasterBox; ++box) {
        auto *plain = new PlainCheckBox(this);
        adoptControl(box, plain);
        plain->setFixedWidth(BoxColumnWidth);
    }
    // The first box of each row as operatorEditor lays them out; a row added there needs its first
    // box here, or its mnemonic leads nowhere. This runs after the replacement above so that the
    // labels point at the new boxes.
    for (int box : {216, 212, 204, 206, 200, 210, 208, 202, 214}) {
        QWidget *row = control(box)->parentWidget();
        if (auto *name = row ? row->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
            name->setBuddy(control(box));
    }
    return 0;
}

void OperEdit::LoadControls() {
    SetBoxStates(buffer_.privilegeMask & card::AllPrivileges);
    const std::uint32_t granted = GrantorMask();
    for (int box = FirstPrivilegeBox; box <= MasterBox; ++box)
        control(box)->setEnabled((granted & PrivilegeBit(box)) != 0);
}

std::uint32_t OperEdit::GrantorMask() const {
    const pxOperatorRecord *grantor = ProgramOperator();
    // With nobody logged on no right can be granted: the mask is 0 and LoadControls disables the
    // boxes.
    return grantor ? StoredPrivileges(*grantor) : 0;
}

card::PrivilegeStates OperEdit::BoxStates() const {
    card::PrivilegeStates states = 0;
    for (int box = FirstPrivilegeBox; box <= MasterBox; ++box)
        if (control<QCheckBox>(box)->isChecked())
            states |= PrivilegeBit(box);
    return states;
}

void OperEdit::SetBoxStates(card::PrivilegeStates states) {
    for (int box = FirstPrivilegeBox; box <= MasterBox; ++box)
        control<QCheckBox>(box)->setChecked((states & PrivilegeBit(box)) != 0);
}

// The boxes of bits the operator lacks keep their state, whatever the rule would do to them.
void OperEdit::ClickBox(int box) {
    // The clicked box has not changed yet, because PlainCheckBox ignores the toggle, so this is
    // the state before the click.
    const card::PrivilegeStates before = BoxStates();
    SetBoxStates(card::WithinGrant(before, card::ClickPrivilegeBox(box, before), GrantorMask()));
}

// ---- saving ----

std::string OperEdit::Text(int id) const { return control<QLineEdit>(id)->text().toStdString(); }

// Returns false in every case, so that Validate can show the message, move the focus and fail in
// one statement.
bool OperEdit::Refuse(int messageId, int focusId) {
    ProgramMessages().MessageBoxFromResource(this, messageId, ui::BoxOk, ErrorDialog::kObjectGroup);
    control(focusId)->setFocus();
    return false;
}

bool OperEdit::RefuseTakenUserId() {
    ui::messageBox(this, UserIdTaken, res::loadString(CaptionOperator), ui::BoxOk);
    control(UserIdEdit)->setFocus();
    return false;
}

bool OperEdit::Validate() {
    const std::string userId = Text(UserIdEdit);
    if (userId.empty())
        return Refuse(MessageNoUserId, UserIdEdit);
    const std::string password = Text(PasswordEdit);
    // Only the last character counts: "ab " is refused, "a b" is not. The test for empty comes
    // first because back() needs a character.
    if (!password.empty() && password.back() == ' ')
        return Refuse(MessageTrailingBlank, PasswordEdit);
    if (password != Text(ConfirmEdit))
        return Refuse(MessageNotIdentical, PasswordEdit);
    // An account saved under its own id would find its own row in the table and be refused as
    // taken, so the lookup is made only for a new or changed id.
    const bool idChanged = mode_ == ModeNew || userId != loaded_.Text("UserId");
    if (idChanged && OperatorUserIdTaken(table_, userId))
        return RefuseTakenUserId();
    return true;
}

// Empty password edits keep the stored credential, but for a new account, whose empty password
// is hashed like any other.
int OperEdit::WriteRecord(int mode) {
    // The password starts as nullopt, which tells StoreOperatorAccount to leave the loaded row's
    // credential alone. The box states go along with the grantor's mask, against which the store
    // limits them once more.
    OperatorAccountEdit edit{Text(UserIdEdit), Text(NameEdit), std::nullopt, BoxStates()};
    if (const std::string password = Text(PasswordEdit); mode == ModeNew || !password.empty())
        edit.password = password;
    return StoreOperatorAccount(table_, mode, loaded_, edit, GrantorMask()) ? 1 : 0;
}

} // namespace orvessa
