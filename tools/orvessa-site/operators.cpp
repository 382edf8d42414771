/*
 * Opens the operator table in table files or on the SQL server, and looks up, counts and adds its
 * rows. The mode and the SQL connections are process-wide, so the constructor sets them before it
 * builds the manager and then the table, and Close() puts them back. Add() doesn't run the two
 * checks on user id and password; a caller runs them first.
 */
#include "operators.h"

#include "common/pxmanager.h"
#include "common/pxtables/operator_password.h"
#include "common/pxtables/pxtables.h"
#include "common/schema/cards.h"
#include "platform/paths/paths.h"

#include <stdexcept>

namespace {

// Taken from the schema's first operator field, so that field must stay the user id.
constexpr std::size_t kUserIdWidth = static_cast<std::size_t>(orvessa::schema::operatorFields[0].width);

} // namespace

void CheckNewUserId(const std::string &userId) {
    if (userId.empty())
        throw std::runtime_error("An Operator Must Have a User ID.");
    if (userId.size() > kUserIdWidth)
        throw std::runtime_error("the user id \"" + userId + "\" is longer than the " + std::to_string(kUserIdWidth) +
                                 " characters of its field");
}

void CheckNewPassword(const std::string &password) {
    if (password.empty())
        throw std::runtime_error("an empty password is refused; no operator was added");
    if (password.size() > orvessa::OperatorPasswordMaxLength)
        throw std::runtime_error("the password is longer than the " +
                                 std::to_string(orvessa::OperatorPasswordMaxLength) +
                                 " characters the logon box takes; no operator was added");
    // back() needs a non-empty string, which the first test has ensured.
    if (password.back() == ' ')
        throw std::runtime_error("The last letter of a Password cannot be a space.");
}

SiteOperators::SiteOperators(bool sqlMode) : sqlMode_(sqlMode) {
    UsingSql = sqlMode;
    try {
        manager_ = std::make_unique<pxManager>("Commander");
        if (sqlMode && !pxSqlConnections().main)
            throw std::runtime_error("the SQL server of [SQL] does not answer, so its operators cannot be looked at");
        table_ = std::make_unique<pxOperator>();
        // The table files are all made with the site; on the SQL server the operator table is
        // made here when it is missing.
        if (sqlMode && !table_->Create())
            throw std::runtime_error("cannot make table \"operator\" on the SQL server");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the global mode and connections
        // are reset here.
        Close();
        throw;
    }
}

SiteOperators::~SiteOperators() { Close(); }

void SiteOperators::Close() {
    // The table goes before the manager, the reverse of how they were made.
    table_.reset();
    manager_.reset();
    pxSqlConnections() = pxConnections{};
    UsingSql = false;
}

long SiteOperators::Count() { return table_->RecordCount(); }

bool SiteOperators::Exists(const std::string &userId) {
    pxOperatorRecord row;
    row.SetText("UserId", userId);
    return table_->Find(row);
}

bool SiteOperators::Add(const std::string &userId, const std::string &password) {
    if (Exists(userId))
        return false;
    pxOperatorRecord row;
    row.SetText("UserId", userId);
    row.SetNumber("Privilege Mask", orvessa::schema::operatorAllPrivileges);
    if (!pxSetOperatorPassword(row, password))
        throw std::runtime_error("the password could not be hashed; no operator was added");
    if (table_->Insert(row))
        return true;
    // A failed insert can mean that another program took the id after the first look-up; looking
    // again tells that case from a real write failure.
    if (Exists(userId))
        return false;
    throw std::runtime_error("cannot add operator \"" + userId + "\" to " + Where());
}

std::string SiteOperators::Where() const {
    return sqlMode_ ? std::string("table \"operator\" on the SQL server") : orvessa::paths::hostPath(table_->FullPath());
}
