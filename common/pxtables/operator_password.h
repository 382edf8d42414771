#pragma once
// Operator passwords are kept as salted slow hashes: the "Password" field of an operator row
// holds the hash text, never the password, and a typed password is checked against it.
#include <string>
#include <string_view>

namespace orvessa {

// The hash text to store for a password; empty when hashing could not run (out of memory).
std::string HashOperatorPassword(std::string_view password);

// True when `typed` is the password whose hash `storedHash` holds. Anything in the field that
// is not such a hash (an empty field, text written by hand) matches no password.
bool OperatorPasswordMatches(const char *storedHash, std::string_view typed);

} // namespace orvessa
