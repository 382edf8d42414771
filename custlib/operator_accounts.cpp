/*
 * Adapts the operator table to the interface the logon box reads, turning a table record into a
 * plain row.
 */
#include "custlib/operator_accounts.h"

#include "common/pxtables/pxtables.h"
#include "platform/paths/paths.h"

namespace orvessa {

long OperatorTableAccounts::CountRows() {
    const long rows = table_.RecordCount();
    // A negative count, say -1, becomes 0.
    return rows > 0 ? rows : 0;
}

std::string OperatorTableAccounts::DataFilePath() const { return paths::hostPath(table_.FullPath()); }

bool OperatorTableAccounts::Find(const std::string &userId, OperatorAccount &row) {
    pxOperatorRecord record;
    record.SetText("UserId", userId);
    // On a miss the caller's row keeps what it held.
    if (!table_.Find(record))
        return false;
    row.userId = record.Text("UserId");
    row.name = record.Text("Name");
    row.passwordHash = record.Text("Password");
    row.privilegeMask = record.Number("Privilege Mask");
    return true;
}

} // namespace orvessa
