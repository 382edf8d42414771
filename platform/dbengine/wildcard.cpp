#include "platform/dbengine/wildcard.h"

#include "platform/dbengine/internal.h"

#include <cstring>

namespace orvessa::dbengine {

namespace {

// The start of the character after the one at i.
std::size_t nextChar(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// wildcard_match(text, pattern) in a query. A cell that holds no text passes, so that the
// walk's row checks meet it and call the table damaged rather than leave the row out.
void sqlWildcardMatch(sqlite3_context *context, int, sqlite3_value **args) {
    if (sqlite3_value_type(args[0]) != SQLITE_TEXT) {
        sqlite3_result_int(context, 1);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(args[0]));
    const auto *pattern = reinterpret_cast<const char *>(sqlite3_value_text(args[1]));
    // A row reads a text up to its first NUL, and so is it matched.
    const std::size_t size = strnlen(text, static_cast<std::size_t>(sqlite3_value_bytes(args[0])));
    sqlite3_result_int(context, pattern && wildcardMatch(std::string_view(pattern, static_cast<std::size_t>(
                                                                                       sqlite3_value_bytes(args[1]))),
                                                         std::string_view(text, size)));
}

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            while (p < pattern.size() && pattern[p] == '*')
                starAt = p++;
            if (p == pattern.size())
                return true;  // a closing star takes the rest of the name
            resumeAt = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n = nextChar(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // The last star takes one character more.
            p = starAt + 1;
            n = resumeAt = nextChar(name, resumeAt);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace detail {

Result registerQueryFunctions(sqlite3 *db, const std::string &table) {
    const int rc = sqlite3_create_function_v2(db, "wildcard_match", 2,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              sqlWildcardMatch, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? kOk : failSqlite(db, rc, table, "open");
}

} // namespace detail

} // namespace orvessa::dbengine
