#pragma once
// Operator passwords are kept as salted slow hashes: the "Password" field of an operator row
// holds the hash text, never the password, and a typed password is checked against it.
#include <cstddef>
#include <string>
#include <string_view>

class pxOperatorRecord;

namespace orvessa {

// The longest password an operator can type into the logon box; a longer one could never log on.
inline constexpr std::size_t OperatorPasswordMaxLength = 15;

// The hash text to store for a password; empty when hashing could not run (out of memory).
std::string HashOperatorPassword(std::string_view password);

// True when `typed` is the password whose hash `storedHash` holds. Anything in the field that
// is not such a hash (an empty field, text written by hand) matches no password.
bool OperatorPasswordMatches(const char *storedHash, std::string_view typed);

} // namespace orvessa

// Puts the hash of a password into an operator row's "Password" field; false (field
// unchanged) when hashing could not run.
bool pxSetOperatorPassword(pxOperatorRecord &row, std::string_view password);
// True when `typed` is the password of the operator row.
bool pxOperatorPasswordMatches(const pxOperatorRecord &row, std::string_view typed);
