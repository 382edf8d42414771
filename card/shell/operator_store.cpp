#include "card/shell/operator_store.h"

#include "card/shell/privilege_boxes.h"
#include "common/pxtables/operator_password.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/shell/data_window.h"

#include <cstdio>

namespace orvessa {

std::uint32_t StoredPrivileges(const pxOperatorRecord &row) {
    return static_cast<std::uint32_t>(OperatorPrivilegeMask(row)) & card::AllPrivileges;
}

bool OperatorUserIdTaken(pxOperator &table, const std::string &userId) {
    pxOperatorRecord row;
    row.SetText("UserId", userId);
    return table.Find(row);
}

bool StoreOperatorAccount(pxOperator &table, int mode, const pxOperatorRecord &loaded, const OperatorAccountEdit &edit,
                          std::uint32_t grantorMask) {
    pxOperatorRecord newRow = loaded;
    newRow.SetText("UserId", edit.userId);
    newRow.SetText("Name", edit.name);
    const bool newAccount = mode == 1;
    if (edit.password || newAccount) {
        if (!pxSetOperatorPassword(newRow, edit.password.value_or(""))) {
            std::fprintf(stderr, "orvessa: the account \"%s\" was not written: its password could not be hashed\n",
                         edit.userId.c_str());
            return false;
        }
    }
    const std::uint32_t stored = newAccount ? 0 : StoredPrivileges(loaded);
    newRow.SetNumber("Privilege Mask", card::WithinGrant(stored, edit.privilegeMask, grantorMask));
    if (newAccount)
        return table.Insert(newRow);
    // Under its own id the row is written only while it is as loaded: another station's change
    // since (a new password, say) is not undone.
    if (edit.userId == loaded.Text("UserId"))
        return table.Update(newRow);
    // A new id, too, replaces the account only while it is as loaded.
    pxOperatorRecord oldRow = loaded;
    return table.ReplaceAsRead(oldRow, newRow);
}

} // namespace orvessa
