/*
 * Plays a panel from a list of rules and reads such lists from script text. Parse builds the rules
 * with the help of Unescape; onReceive gathers bytes in pending_ and sends a reply for each match,
 * so an expected text may be spread over several calls and one call may bring several replies.
 */
#include "tools/panelsim/sim/panel_model.h"

namespace panelsim {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

void ScriptModel::onReceive(std::string_view bytes, const Reply &reply) {
    pending_.append(bytes);
    for (bool matched = true; matched;) {
        matched = false;
        // The search starts again at the first rule after every match. Rule order outranks
        // position: with rules "A" and "B" and "BA" pending, "A" matches and the "B" in front of
        // it is discarded unanswered.
        for (const Rule &rule : rules_) {
            const std::size_t at = pending_.find(rule.expect);
            // An empty expected text would match without consuming anything and keep the outer
            // loop running forever.
            if (rule.expect.empty() || at == std::string::npos)
                continue;
            pending_.erase(0, at + rule.expect.size());
            reply(rule.reply);
            matched = true;
            break;
        }
    }
    if (pending_.size() > kMaxPending)
        pending_.erase(0, pending_.size() - kMaxPending);
}

// A bad line discards the rules read before it. An empty script also gives an empty list, so only
// the error text tells the two apart; it is left untouched on success, and error may be null.
std::vector<ScriptModel::Rule> ScriptModel::Parse(std::string_view script, std::string *error) {
    std::vector<Rule> rules;
    int lineNumber = 0;
    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        const std::string_view line = trimmed(script.substr(0, end));
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t arrow = line.find("=>");
        if (arrow == std::string_view::npos) {
            if (error)
                *error = "line " + std::to_string(lineNumber) + ": no \"=>\" in \"" + std::string(line) + "\"";
            return {};
        }
        // Trimming comes before unescaping, so a blank written as \s survives. The first "=>"
        // splits the line; an expected text containing one can spell it \x3D>.
        rules.push_back({Unescape(trimmed(line.substr(0, arrow))), Unescape(trimmed(line.substr(arrow + 2)))});
    }
    return rules;
}

std::string Unescape(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case 's': bytes += ' '; break;
        case 'x':
            // \x41 gives 4 * 16 + 1 = 65, "A". Without two hex digits after it, the x is taken
            // literally.
            if (i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
                bytes += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
                i += 2;
                break;
            }
            [[fallthrough]];
        default: bytes += c; break;
        }
    }
    return bytes;
}

} // namespace panelsim
