#pragma once
// The query-by-example text the table layer writes, and the engine's reader of it. Exactly
// this grammar, nothing more:
//
//   <table path> | <field name> | ... | \r\n | <entry> | ... | \r\n
//
// with one name and one entry per field of the table, in table order; a field held by more than
// one condition is then named again with each further condition (all must hold). An entry is one of
//   Check                      the field is in the answer
//   Check = "<value>"          ... and must equal the value
//   Check blank                ... and must be blank
//   Check <> "<value>"         ... and must not equal the value
//   Check not blank            ... and must not be blank
//   Check matches "<pattern>"  ... and its text must match the wildcard pattern (wildcard.h)
//   Check in ("<v1>", ...)     ... and must equal one of the values (none: no row)
//   (empty)                    the field is not named by the query
//   "<old>", CHANGETO "<new>"  change the field from old to new (the other entries empty,
//                              or a condition)
//   "<value>"                  in a change: only rows whose field equals the value change
// Inside double quotes a double quote or a backslash is written with a backslash before it.
#include "platform/dbengine/dbengine.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvessa::dbengine {

struct QbeEntry {
    enum class Kind { none, check, checkEquals, checkBlank, checkDiffers, changeTo, equals, checkMatches, checkIn };
    Kind kind = Kind::none;
    std::string value;    // checkEquals, checkDiffers, equals, changeTo (the old value), checkMatches
    std::string newValue; // changeTo
    std::vector<std::string> values; // checkIn
};

struct QbeQuery {
    std::string path;
    std::vector<std::string> fieldNames;
    std::vector<QbeEntry> entries;
};

// The value in double quotes, escaped.
std::string qbeQuote(std::string_view value);
// Reads a query text; kFailure with the reason in lastError() when it does not follow the
// grammar.
Result parseQbe(const std::string &text, QbeQuery &query);

} // namespace orvessa::dbengine
