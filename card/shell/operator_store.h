#pragma once
// How an operator account reaches table "operator": the password only as a salted hash (an
// edit that types none keeps the stored credential as it is), the privilege mask only within
// the rights of the operator who writes it, and a changed user id in one transaction with the
// removal of the old row, so a failure keeps the row as it was.
#include <cstdint>
#include <optional>
#include <string>

class pxOperator;
class pxOperatorRecord;

namespace orvessa {

struct OperatorAccountEdit {
    std::string userId;
    std::string name;
    // A new password, hashed when written; nullopt keeps the stored one. A new account
    // without one gets the hash of the empty text.
    std::optional<std::string> password;
    // The privilege bits asked for.
    std::uint32_t privilegeMask = 0;
};

// Mode 1 inserts a new account; mode 2 replaces `loaded` (the row as read when the edit began).
// Under an unchanged user id the row is written only while the table holds it as loaded: a
// row changed or deleted since is left alone (the table's LastResult says which). Bits the
// grantor lacks keep the loaded row's value (0 for a new account). False when nothing was
// written.
bool StoreOperatorAccount(pxOperator &table, int mode, const pxOperatorRecord &loaded, const OperatorAccountEdit &edit,
                          std::uint32_t grantorMask);

// Whether the table holds an account with that user id.
bool OperatorUserIdTaken(pxOperator &table, const std::string &userId);

// The seventeen privilege bits of a row, its number read as the programs read it.
std::uint32_t StoredPrivileges(const pxOperatorRecord &row);

} // namespace orvessa
