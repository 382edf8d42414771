#pragma once
// The site's operator accounts, in the database the settings choose: the table files, or the
// SQL server of [SQL] when "UsingSql" is on. A new site has none, and the logon box then lets
// nobody in; the first one is made here from the command line.
#include <memory>
#include <string>

class pxManager;
class pxOperator;

// Throws std::runtime_error saying why when the logon box could never accept the user id or
// the password (and the operator editor would refuse them).
void CheckNewUserId(const std::string &userId);
void CheckNewPassword(const std::string &password);

class SiteOperators {
public:
    // Opens the table layer in the given mode; throws when the SQL server does not answer.
    explicit SiteOperators(bool sqlMode);
    ~SiteOperators();
    SiteOperators(const SiteOperators &) = delete;
    SiteOperators &operator=(const SiteOperators &) = delete;

    long Count();
    bool Exists(const std::string &userId);
    // Adds the operator with the password's hash and every privilege. False when that user id
    // is taken (by then: another program may have added it meanwhile); throws when the row
    // cannot be written.
    bool Add(const std::string &userId, const std::string &password);
    // Where the accounts are kept, for people.
    std::string Where() const;

private:
    // Back to no database and engine mode.
    void Close();

    bool sqlMode_;
    std::unique_ptr<pxManager> manager_;
    std::unique_ptr<pxOperator> table_;
};
