#pragma once
// OperEdit (dialog 615 "Edit Operator Account"): one operator account - user id, password with
// its confirmation, name and the seventeen privilege boxes. The stored password is never shown:
// both password edits start empty, and left empty while editing they keep the credential as it
// is; a password typed (and confirmed) is stored as a new salted hash. An operator changes only
// the privilege bits of their own mask: the other boxes are disabled and keep their value.
#include "card/shell/privilege_boxes.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"

#include <array>
#include <cstdint>
#include <string>

namespace orvessa {

// The editor's transfer buffer, kept by the list: the controls' texts and the boxes in their
// order, then the privilege mask the boxes are set from.
struct OperatorTransfer {
    std::string userId;
    std::string password;
    std::string confirmation;
    std::string name;
    std::array<bool, card::PrivilegeBitCount> checks{};
    std::uint32_t privilegeMask = 0;

    void Clear();
    // The list keeps no typed password once its editor has gone.
    void ForgetPasswords();
};

class OperEdit : public EditDialog {
    Q_OBJECT
public:
    static constexpr int TitleOperatorAccount = 17;
    enum Control { UserIdEdit = 149, PasswordEdit = 146, ConfirmEdit = 147, NameEdit = 145 };
    static constexpr int UserIdLength = 15, PasswordLength = 15, NameLength = 30;

    // `loaded` is the row as the list read it (an empty row for a new account); the editor
    // keeps its own copy.
    OperEdit(QWidget *parent, int mode, pxOperator &table, const pxOperatorRecord &loaded, OperatorTransfer &buffer);
    ~OperEdit() override;

    // Plain boxes in place of the resource's: only the handlers change their state.
    int CreateControls() override;
    // The boxes from the buffer's privilege mask, those the operator may not change disabled.
    void LoadControls() override;
    bool Validate() override;
    int WriteRecord(int mode) override;

    // A click on a privilege box, as its handler decides it.
    void ClickBox(int box);
    card::PrivilegeStates BoxStates() const;
    // The privilege bits the logged-on operator holds, which they may set and clear.
    std::uint32_t GrantorMask() const;
    const pxOperatorRecord &LoadedRow() const { return loaded_; }

private:
    std::string Text(int id) const;
    void SetBoxStates(card::PrivilegeStates states);
    bool Refuse(int messageId, int focusId);
    bool RefuseTakenUserId();

    pxOperator &table_;
    pxOperatorRecord loaded_;
    OperatorTransfer &buffer_;
};

} // namespace orvessa
