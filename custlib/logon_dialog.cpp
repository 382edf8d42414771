/*
 * Asks for a user ID and password and lets the dialog close with OK only when they match a record
 * of the operator table. closeWindow() notes the closing code, canClose() decides by it whether
 * CheckLogon() must run, and a successful check hands the found account back through logon_.
 */
#include "custlib/logon_dialog.h"

#include "common/pxtables/operator_password.h"
#include "common/schema/cards.h"
#include "custlib/general_options.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>

namespace orvessa {

namespace {

// The width of the table's "UserId" field, and the longest password (the width of the field
// passwords were once kept in): a typed text longer than that can name no operator.
constexpr std::size_t UserIdWidth = static_cast<std::size_t>(schema::operatorFields[0].width);
constexpr std::size_t PasswordWidth = OperatorPasswordMaxLength;

const ui::DialogResource &logonResource() {
    using ui::ControlKind;
    static const ui::DialogResource resource{
        LogonDialogId,
        "Please Logon",
        {
            {ui::IdNone, ControlKind::Label, "User ID"},
            {LogonUserIdEdit, ControlKind::Edit, "", ui::StyleNone, LogonDialog::EditLimit},
            {ui::IdNone, ControlKind::Label, "Password"},
            {LogonPasswordEdit, ControlKind::PasswordEdit, "", ui::StyleNone, LogonDialog::EditLimit},
            {ui::IdOk, ControlKind::DefaultButton, "&Logon"},
            {ui::IdCancel, ControlKind::PushButton, "E&xit"},
        }};
    return resource;
}

} // namespace

LogonDialog::LogonDialog(QWidget *parent, OperatorLogon logon) : ui::Dialog(parent, logonResource()), logon_(logon) {}

void LogonDialog::closeWindow(int code) {
    // Stored before the base class runs, since canClose() gets no argument and reads the code from
    // here.
    closingCode_ = code;
    ui::Dialog::closeWindow(code);
}

bool LogonDialog::canClose() { return closingCode_ == ui::IdOk ? CheckLogon() : true; }

bool LogonDialog::CheckLogon() {
    const std::string userId = control<QLineEdit>(LogonUserIdEdit)->text().toStdString();
    const std::string password = control<QLineEdit>(LogonPasswordEdit)->text().toStdString();

    // Tested first, so an empty table gets its own message instead of blaming the typed account.
    if (logon_.table.CountRows() <= 0) {
        ui::messageBox(this,
                       "The Operator Table :\n\n    " + logon_.table.DataFilePath() + "\n\nhas no operator records.",
                       "Velcor Access Logon", ui::BoxOk);
        return false;
    }
    OperatorAccount found;
    // The order matters: lengths are checked before the lookup, and Find() must fill found before
    // its hash is compared. Sizes count UTF-8 bytes, so an accented letter takes two or more.
    const bool known = userId.size() <= UserIdWidth && password.size() <= PasswordWidth &&
                       logon_.table.Find(userId, found) && OperatorPasswordMatches(found.passwordHash.c_str(), password);
    if (!known) {
        ui::messageBox(this, "A valid Operator Account must be provided to logon.", "Brisane Logon", ui::BoxOk);
        return false;
    }
    // Written only after a match; a failed try leaves the row as it was.
    logon_.row = found;
    if (TGeneralOptions *options = ProgramOptions())
        options->SetOperator(userId.c_str());
    return true;
}

} // namespace orvessa
