/*
 * Turns query-by-example text into a QbeQuery and quotes values for such text. parseQbe cuts the
 * text at its first line break into names and conditions. The conditions are read first, with
 * readEntries splitting them outside quotes and readEntry decoding the pieces, because the number
 * of entries decides how many trailing names are fields and how many leading ones form the path.
 */
#include "platform/dbengine/qbe.h"

#include "platform/dbengine/internal.h"

namespace orvessa::dbengine {

using detail::fail;

namespace {

constexpr std::string_view kSeparator = " | ";
constexpr std::string_view kLineEnd = "\r\n";

// Reads a quoted value at text[pos] (pos on the opening quote); pos ends after the closing quote.
bool readQuoted(std::string_view text, std::size_t &pos, std::string &value) {
    if (pos >= text.size() || text[pos] != '"')
        return false;
    value.clear();
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // value: "a\"b" reads as a"b.
        if (c == '\\' && pos + 1 < text.size()) {
            value += text[++pos];
        } else if (c == '"') {
            ++pos;
            return true;
        } else {
            value += c;
        }
    }
    // The closing quote never came; value and pos are left partway, so the entry has to be given
    // up.
    return false;
}

bool readEntry(std::string_view text, QbeEntry &entry) {
    using Kind = QbeEntry::Kind;
    if (text.empty()) {
        entry.kind = Kind::none;
        return true;
    }
    if (text == "Check") {
        entry.kind = Kind::check;
        return true;
    }
    if (text == "Check blank") {
        entry.kind = Kind::checkBlank;
        return true;
    }
    if (text == "Check not blank") {
        // Stored like Check <> "", so both spellings give the same kind with an empty value.
        entry.kind = Kind::checkDiffers;
        entry.value.clear();
        return true;
    }
    std::size_t pos = 0;
    if (text.starts_with("Check <> ")) {
        pos = 9;
        entry.kind = Kind::checkDiffers;
        // The position must have reached the end: anything after the closing quote makes the entry
        // fail.
        return readQuoted(text, pos, entry.value) && pos == text.size();
    }
    if (text.starts_with("Check matches ")) {
        pos = 14;
        entry.kind = Kind::checkMatches;
        return readQuoted(text, pos, entry.value) && pos == text.size();
    }
    if (text.starts_with("Check in (")) {
        pos = 10;
        entry.kind = Kind::checkIn;
        entry.values.clear();
        // An empty list is accepted and leaves values empty.
        if (text.substr(pos) == ")")
            return true;
        for (;;) {
            // entry.value is only the scratch buffer here and ends up holding the last item of the
            // list.
            if (!readQuoted(text, pos, entry.value))
                return false;
            entry.values.push_back(entry.value);
            if (text.substr(pos) == ")")
                return true;
            if (text.substr(pos, 2) != ", ")
                return false;
            pos += 2;
        }
    }
    if (text.starts_with("Check = ")) {
        pos = 8;
        entry.kind = Kind::checkEquals;
        return readQuoted(text, pos, entry.value) && pos == text.size();
    }
    constexpr std::string_view changeTo = ", CHANGETO ";
    if (!readQuoted(text, pos, entry.value))
        return false;
    if (pos == text.size()) {
        entry.kind = Kind::equals;
        return true;
    }
    entry.kind = Kind::changeTo;
    // For "a", CHANGETO "b" the old value ends at position 3, the 11 characters of changeTo are
    // matched there, and the new value is read from 14.
    if (text.substr(pos, changeTo.size()) != changeTo)
        return false;
    pos += changeTo.size();
    return readQuoted(text, pos, entry.newValue) && pos == text.size();
}

// Splits the entry line " | e1 | e2 | ... | " at separators outside quotes.
bool readEntries(std::string_view line, std::vector<QbeEntry> &entries) {
    if (!line.starts_with(kSeparator))
        return false;
    std::size_t start = kSeparator.size(), pos = start;
    bool quoted = false;
    while (pos < line.size()) {
        // Skipping the escaped character along with its backslash keeps an escaped quote from
        // flipping quoted. A backslash at the very end moves pos past the line with quoted still
        // set, which fails below.
        if (quoted && line[pos] == '\\') {
            pos += 2;
            continue;
        }
        if (line[pos] == '"')
            quoted = !quoted;
        // A separator inside quotes belongs to the value, as in "a | b". Two separators in a row
        // enclose an empty piece, which readEntry turns into Kind::none.
        if (!quoted && line.substr(pos, kSeparator.size()) == kSeparator) {
            QbeEntry entry;
            if (!readEntry(line.substr(start, pos - start), entry))
                return false;
            entries.push_back(std::move(entry));
            pos += kSeparator.size();
            start = pos;
            continue;
        }
        ++pos;
    }
    // True only if the last separator closed the line. The line " | " alone passes with no
    // entries; parseQbe refuses that itself.
    return !quoted && start == line.size();
}

} // namespace

std::string qbeQuote(std::string_view value) {
    std::string quoted = "\"";
    for (char c : value) {
        // These are the two characters readQuoted treats specially, so it gets back the original
        // value.
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

Result parseQbe(const std::string &text, QbeQuery &query) {
    auto bad = [&](const std::string &why) { return fail(kFailure, "Query text not understood: " + why); };
    std::string_view all(text);
    if (!all.ends_with(kLineEnd))
        return bad("it does not end with a line break.");
    all.remove_suffix(kLineEnd.size());
    // The first break ends the names, so a line break inside a quoted condition value does no
    // harm.
    const auto lineBreak = all.find(kLineEnd);
    if (lineBreak == std::string_view::npos)
        return bad("it has no line of conditions.");
    std::string_view names = all.substr(0, lineBreak), conditions = all.substr(lineBreak + kLineEnd.size());

    // readEntries appends, so old entries must go first. A failure before this point leaves the
    // caller's query untouched; a later one leaves it partly filled.
    query = QbeQuery{};
    if (!readEntries(conditions, query.entries))
        return bad("the line of conditions is malformed.");
    // The name line ends in a separator; its last names belong to the entries, the rest is the path.
    if (!names.ends_with(kSeparator))
        return bad("the line of field names is malformed.");
    names.remove_suffix(kSeparator.size());
    std::vector<std::string> tokens;
    for (std::size_t start = 0;;) {
        const auto sep = names.find(kSeparator, start);
        tokens.emplace_back(names.substr(start, sep == std::string_view::npos ? sep : sep - start));
        if (sep == std::string_view::npos)
            break;
        start = sep + kSeparator.size();
    }
    // At least one name must remain for the path after each entry has taken its own.
    if (query.entries.empty() || tokens.size() < query.entries.size() + 1)
        return bad("the field names and conditions do not pair up.");
    query.path = tokens[0];
    // Puts back separators that were part of the path: the names a, b, X, Y with two entries give
    // the path "a | b" and the fields X and Y.
    for (std::size_t i = 1; i + query.entries.size() < tokens.size(); ++i)
        query.path += std::string(kSeparator) + tokens[i];
    query.fieldNames.assign(tokens.end() - static_cast<long>(query.entries.size()), tokens.end());
    if (query.path.empty())
        return bad("it names no table.");
    return kOk;
}

} // namespace orvessa::dbengine
