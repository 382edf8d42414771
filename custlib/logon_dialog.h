#pragma once
// The operator logon box: a user id and a password, accepted only when the operator table
// holds that user id with a stored password hash the typed password matches.
#include "platform/ui/dialog.h"

#include <string>

namespace orvessa {

// One row of the operator table as logon reads it; the password field holds a hash.
struct OperatorAccount {
    std::string userId;
    std::string name;
    std::string passwordHash;
    double privilegeMask = 0;
};

// The operator table as the logon box uses it.
class OperatorAccounts {
public:
    virtual ~OperatorAccounts() = default;
    // Opens the table, counts its rows and closes it again; a table that cannot be opened
    // counts 0.
    virtual long CountRows() = 0;
    // The path of the table's data file, for the message about an empty table.
    virtual std::string DataFilePath() const = 0;
    // Looks the user id up by the key; a found row fills `row`.
    virtual bool Find(const std::string &userId, OperatorAccount &row) = 0;
};

// The caller's pair: the operator table and the row that receives the operator logged on.
struct OperatorLogon {
    OperatorAccounts &table;
    OperatorAccount &row;
};

constexpr int LogonDialogId = 620;
constexpr int LogonUserIdEdit = 621;
constexpr int LogonPasswordEdit = 622;

class LogonDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int EditLimit = 30;

    LogonDialog(QWidget *parent, OperatorLogon logon);

    void closeWindow(int code) override;
    // True when the typed user id and password name an operator; shows why not otherwise.
    bool CheckLogon();

protected:
    bool canClose() override;

private:
    OperatorLogon logon_;
    int closingCode_ = 0;
};

} // namespace orvessa
