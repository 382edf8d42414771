/*
 * Hashes operator passwords with libsodium and checks typed ones against the stored text. The row
 * functions at the end wrap the two plain-text functions, and both paths first pass through
 * sodiumReady. A failure gives an empty hash or a refused match.
 */
#include "common/pxtables/operator_password.h"

#include "common/pxtables/pxtables.h"

#include <sodium.h>

#include <cstdio>
#include <mutex>

namespace orvessa {
namespace {

bool sodiumReady() {
    // Initialisation is tried once, even with several threads; a failure is remembered for the
    // life of the program.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    if (!ready)
        std::fputs("operator password: libsodium could not be initialised\n", stderr);
    return ready;
}

} // namespace

std::string HashOperatorPassword(std::string_view password) {
    if (!sodiumReady())
        return {};
    char hash[crypto_pwhash_STRBYTES];
    // The result text carries its salt and cost limits, so hashes made under older limits still
    // verify after these change.
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        std::fputs("operator password: hashing failed (out of memory)\n", stderr);
        return {};
    }
    return hash;
}

bool OperatorPasswordMatches(const char *storedHash, std::string_view typed) {
    if (!storedHash || !*storedHash || !sodiumReady())
        return false;
    return crypto_pwhash_str_verify(storedHash, typed.data(), typed.size()) == 0;
}

} // namespace orvessa

bool pxSetOperatorPassword(pxOperatorRecord &row, std::string_view password) {
    const std::string hash = orvessa::HashOperatorPassword(password);
    if (hash.empty())
        return false;
    row.SetText("Password", hash);
    return true;
}

bool pxOperatorPasswordMatches(const pxOperatorRecord &row, std::string_view typed) {
    return orvessa::OperatorPasswordMatches(row.Text("Password"), typed);
}
