/*
 * Builds and reads the back-quote separated command texts of the event-manager link, and maps verb
 * codes to names and back. The writer cleans the handle and the two texts before joining them, so
 * the reader can split on back-quotes alone. The reader strips the brackets and then consumes one
 * shrinking view from left to right, so fields must be taken in the order the writer puts them.
 * Nothing is kept between calls.
 */
#include "common/ex_command.h"

#include <array>
#include <charconv>
#include <limits>
#include <optional>

namespace orvessa {

namespace {

// Kept in the order of the ExVerb codes, because the index is the code less 101: ExComment, 106,
// is entry 5.
constexpr std::array<const char *, 15> kVerbNames = {
    "ack",         "ab_clear",   "ab_add",  "ackreq",    "ab_clrreq",   "comment",     "commentreq",   "aa_control",
    "restart",     "reconnect",  "clientstart", "clientstop", "serverstop", "clientlogon", "clientlogoff",
};
constexpr char kSeparator = '`';

// A signed decimal field: an optional sign and digits, nothing else; empty reads as 0.
std::optional<std::int64_t> readNumber(std::string_view field) {
    if (field.empty())
        return 0;
    // from_chars accepts a minus sign but no plus, so a plus is dropped first.
    if (field.front() == '+')
        field.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

// The next field up to a back-quote (the rest when there is none); the text moves past it.
std::string_view nextField(std::string_view &text) {
    const std::size_t end = text.find(kSeparator);
    const std::string_view field = text.substr(0, end);
    // Once the last field is taken the text is empty, so further calls give empty fields and
    // numbers read as 0; a command with too few fields still parses.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return field;
}

void take(std::string &to, std::string_view field, std::size_t limit, bool &cut) {
    if (field.size() > limit) {
        field = field.substr(0, limit);
        // Set here but never cleared, so one flag gathers the cuts of all the fields.
        cut = true;
    }
    to.assign(field);
}

// What lies between "(" and the closing ")]]" (or "]]", or the end).
std::string_view bodyOf(std::string_view rest) {
    if (rest.ends_with(")]]"))
        rest.remove_suffix(3);
    else if (rest.ends_with("]]"))
        rest.remove_suffix(2);
    return rest;
}

bool readNumbers(std::string_view &body, ExCommand &out) {
    const auto flag = readNumber(nextField(body));
    // The flag may arrive signed or unsigned: -1 and 4294967295 both end up as 4294967295, while a
    // value that fits neither 32-bit range fails.
    if (!flag || *flag < std::numeric_limits<std::int32_t>::min() || *flag > std::numeric_limits<std::uint32_t>::max())
        return false;
    out.flag = static_cast<std::uint32_t>(*flag);
    for (std::int64_t *value : {&out.time, &out.interval, &out.number}) {
        const auto number = readNumber(nextField(body));
        if (!number)
            return false;
        *value = *number;
    }
    return true;
}

} // namespace

const char *ExVerbName(int code) {
    if (code < ExAck || code > ExClientLogoff)
        return nullptr;
    return kVerbNames[static_cast<std::size_t>(code - ExAck)];
}

int ExVerbCode(std::string_view name) {
    for (std::size_t i = 0; i < kVerbNames.size(); ++i)
        if (name == kVerbNames[i])
            return ExAck + static_cast<int>(i);
    return 0;
}

std::string ExFieldText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out += c == kSeparator ? '\'' : c == '\0' ? ' ' : c;
        // Tested on the input at the second "]", so "]][[" becomes "]] [[" and the pair of "["
        // follows unchanged.
        if (c == ']' && i > 0 && text[i - 1] == ']' && text.substr(i + 1, 2) == "[[")
            out += ' ';
    }
    return out;
}

std::string ExCommandText(std::string_view verb, std::string_view handle, std::int32_t flag, std::int64_t time,
                          std::int64_t interval, std::int64_t number, std::string_view text1, std::string_view text2) {
    std::string text = "[[";
    text += verb;
    text += '(';
    text += ExFieldText(handle);
    for (const std::int64_t value : {static_cast<std::int64_t>(flag), time, interval, number}) {
        text += kSeparator;
        text += std::to_string(value);
    }
    text += kSeparator;
    text += ExFieldText(text1);
    text += kSeparator;
    text += ExFieldText(text2);
    text += ")]]";
    return text;
}

ExParse ParseExCommand(std::string_view text, ExCommand &out, const ExLimits &limits) {
    out = ExCommand{};
    ExParse result;
    if (!text.starts_with("[["))
        return result;
    text.remove_prefix(2);
    const std::size_t open = text.find('(');
    if (open == 0 || open == std::string_view::npos)
        return result;
    // Set before the numbers are read: a command with a bad number still counts as understood,
    // with the fields ahead of that number filled in.
    result.understood = true;
    take(out.verb, text.substr(0, open), limits.verb, result.cut);
    std::string_view body = bodyOf(text.substr(open + 1));
    take(out.handle, nextField(body), limits.handle, result.cut);
    if (!readNumbers(body, out))
        return result;
    take(out.text1, nextField(body), limits.text1, result.cut);
    // Takes all that is left, so a further back-quote stays part of text2.
    take(out.text2, body, limits.text2, result.cut);
    return result;
}

} // namespace orvessa
