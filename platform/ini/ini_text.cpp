/*
 * Parses INI text into a list of lines, answers lookups by scanning that list, and joins it again
 * for writing. No index is kept: each lookup finds a section header, then searches the lines up to
 * the next header, so edits need no bookkeeping beyond the lines themselves. Line positions are
 * valid only until the next insertion or removal. Where a section or key occurs twice, lookups use
 * the first.
 */
#include "platform/ini/ini_text.h"

#include <cctype>

namespace orvessa::ini::detail {

bool equalsNoCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    // The casts matter: tolower is undefined for negative values other than EOF, which a plain
    // char from UTF-8 text may be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string trim(const std::string &s) {
    const char *blanks = " \t\r\n";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// Lines are held without their endings, which text() puts back. "a\nb" gives two lines and clears
// finalEol_, while "a\n" gives one line and leaves it set; empty content gives no lines.
IniText::IniText(const std::string &content) {
    if (content.find("\r\n") != std::string::npos)
        eol_ = "\r\n";
    std::size_t pos = 0;
    while (pos < content.size()) {
        auto nl = content.find('\n', pos);
        if (nl == std::string::npos) {
            lines_.push_back(content.substr(pos));
            finalEol_ = false;
            break;
        }
        std::string line = content.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(std::move(line));
        pos = nl + 1;
    }
}

// The name ends at the first "]" and what follows is ignored, so "[ Site ] x" is named "Site". A
// line with no "]" is not a header, and splitKey does not take it as a key either.
std::optional<std::string> IniText::headerName(const std::string &line) {
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    auto close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return trim(t.substr(1, close - 1));
}

bool IniText::splitKey(const std::string &line, std::string &key, std::string &value) {
    std::string t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return false;
    // Only the first "=" divides the line: "a=b=c" has the key "a" and the value "b=c". Quotes
    // stay in the value for the caller to remove.
    auto eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return !key.empty();
}

// Names are asked for without the blanks round them, as the file's names are read.
std::optional<std::size_t> IniText::findSection(const std::string &section) const {
    const std::string wanted = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (auto name = headerName(lines_[i]); name && equalsNoCase(*name, wanted))
            return i;
    return std::nullopt;
}

// Expects the index of a header line. The last section ends at lines_.size(), so the result may
// not be a line that exists.
std::size_t IniText::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !headerName(lines_[i]))
        ++i;
    return i;
}

std::optional<std::size_t> IniText::findKey(std::size_t header, const std::string &key) const {
    const std::string wanted = trim(key);
    std::string k, v;
    for (std::size_t i = header + 1, end = sectionEnd(header); i < end; ++i)
        if (splitKey(lines_[i], k, v) && equalsNoCase(k, wanted))
            return i;
    return std::nullopt;
}

std::optional<std::string> IniText::value(const std::string &section, const std::string &key) const {
    auto header = findSection(section);
    if (!header)
        return std::nullopt;
    auto line = findKey(*header, key);
    if (!line)
        return std::nullopt;
    // findKey accepts only lines that splitKey can split, so its result needs no test here.
    std::string k, v;
    splitKey(lines_[*line], k, v);
    return v;
}

std::vector<std::string> IniText::sectionNames() const {
    std::vector<std::string> names;
    for (const auto &line : lines_)
        if (auto name = headerName(line))
            names.push_back(*name);
    // Names come in file order, and a section that occurs twice is listed twice.
    return names;
}

std::vector<std::string> IniText::keyNames(const std::string &section) const {
    std::vector<std::string> names;
    auto header = findSection(section);
    if (!header)
        return names;
    std::string k, v;
    for (std::size_t i = *header + 1, end = sectionEnd(*header); i < end; ++i)
        if (splitKey(lines_[i], k, v))
            names.push_back(k);
    return names;
}

void IniText::set(const std::string &section, const std::string &key, const std::optional<std::string> &value) {
    auto header = findSection(section);
    if (!header) {
        // Deleting from a section that does not exist leaves the text untouched, so no empty
        // section is created.
        if (!value)
            return;
        // Sets the new section apart with a blank line, unless the file is empty or already ends
        // with one.
        if (!lines_.empty() && !trim(lines_.back()).empty())
            lines_.emplace_back();
        lines_.push_back("[" + section + "]");
        lines_.push_back(key + "=" + *value);
        return;
    }
    if (auto line = findKey(*header, key)) {
        if (value) {
            // The whole line is replaced, so the key takes the caller's spelling and any blanks
            // round the "=" go.
            lines_[*line] = key + "=" + *value;
            return;
        }
        // Every line of the key goes: a second one would read as the key after the first had gone.
        do
            lines_.erase(lines_.begin() + static_cast<long>(*line));
        while ((line = findKey(*header, key)));
        return;
    }
    if (!value)
        return;
    // After the section's last non-blank line, so blank separators stay between sections.
    std::size_t at = sectionEnd(*header);
    // Stops just below the header, so the key cannot land above it. With the header at 0, a key at
    // 1, a blank at 2 and the next header at 3, the new key goes in at 2, before the blank.
    while (at > *header + 1 && trim(lines_[at - 1]).empty())
        --at;
    lines_.insert(lines_.begin() + static_cast<long>(at), key + "=" + *value);
}

void IniText::removeSection(const std::string &section) {
    // Repeats until no section of that name is left, since a later duplicate would otherwise take
    // its place. Comments and blank lines up to the next header go too.
    while (auto header = findSection(section)) {
        auto end = sectionEnd(*header);
        lines_.erase(lines_.begin() + static_cast<long>(*header), lines_.begin() + static_cast<long>(end));
    }
}

std::string IniText::text() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        // The last line gets an ending only if the text read had one, so an unedited file without
        // a final line break does not gain one.
        if (i + 1 < lines_.size() || finalEol_)
            out += eol_;
    }
    return out;
}

} // namespace orvessa::ini::detail
