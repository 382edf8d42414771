#include "dbshell/cards/search_settings.h"

#include "platform/dbengine/wildcard.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"

#include <cmath>
#include <cstdlib>

namespace orvessa {

namespace {

// The "Add Cards" picker has no string of its own to name its section.
constexpr const char *AddCardsSection = "AGCard";

constexpr const char *KeyFormat = "List Format";
constexpr const char *KeyName = "List Name";
constexpr const char *KeyNumberRange = "List Number Range";
constexpr const char *KeyNameRange = "List Name Range";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A whole number as atoi reads it (blanks, a sign, digits), of any length: card numbers hold
// up to 30 digits, far past what an int or a double keeps exactly.
struct WholeNumber {
    bool negative = false;
    std::string_view digits;  // no leading zeros; empty for 0
};

WholeNumber readWhole(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    while (i < text.size() && text[i] == '0')
        ++i;
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const std::string_view digits = text.substr(start, i - start);
    return {negative && !digits.empty(), digits};
}

int compare(const WholeNumber &a, const WholeNumber &b) {
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    int magnitude = a.digits.size() < b.digits.size() ? -1 : a.digits.size() > b.digits.size() ? 1 : 0;
    // Same length: the first differing digit decides (card numbers are short; no library call).
    for (std::size_t i = 0; magnitude == 0 && i < a.digits.size(); ++i)
        magnitude = a.digits[i] < b.digits[i] ? -1 : a.digits[i] > b.digits[i] ? 1 : 0;
    return a.negative ? -magnitude : magnitude;
}

// "low-high", "low-", "-high" or "n"; a missing low bound is 0, a missing high bound none.
bool inRange(std::string_view range, std::string_view number) {
    const WholeNumber value = readWhole(number);
    const std::size_t dash = range.find('-');
    if (dash == std::string_view::npos) {
        const WholeNumber only = readWhole(range);
        return compare(value, only) == 0;
    }
    if (compare(value, readWhole(range.substr(0, dash))) < 0)
        return false;
    const std::string_view high = range.substr(dash + 1);
    return high.empty() || compare(value, readWhole(high)) <= 0;
}

} // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) { return dbengine::wildcardMatch(pattern, name); }

std::string CardSearchSettings::SectionName(int dialogId) {
    return dialogId == AddCards ? std::string(AddCardsSection) : res::loadString(dialogId);
}

CardSearchSettings::CardSearchSettings(int id) : dialogId(id) {
    const std::string section = SectionName(dialogId);
    sortCodeText = ini::profileString(section, KeyFormat, "1", 2);
    sortCode = std::atoi(sortCodeText.c_str());
    namePattern = ini::profileString(section, KeyName, "", PatternLength + 1);
    cardRange = ini::profileString(section, KeyNumberRange, "", RangeLength + 1);
    nameRange = ini::profileString(section, KeyNameRange, "", 4);
    if (nameRange.size() == 3) {
        firstLetter = nameRange.substr(0, 1);
        lastLetter = nameRange.substr(2, 1);
    }
}

bool CardSearchSettings::Save() const {
    const std::string section = SectionName(dialogId);
    bool ok = ini::writeProfileString(section, KeyFormat, sortCodeText);
    ok = ini::writeProfileString(section, KeyName, namePattern) && ok;
    ok = ini::writeProfileString(section, KeyNumberRange, cardRange) && ok;
    return ini::writeProfileString(section, KeyNameRange, nameRange) && ok;
}

bool CardSearchSettings::ToRecord(SearchRecord &record) const {
    SetField(record.namePattern, namePattern);
    SetField(record.firstLetter, firstLetter);
    SetField(record.lastLetter, lastLetter);
    SetField(record.cardRange, cardRange);
    switch (sortCode) {
    case SortNumber:
        record.byNumber = 1;
        break;
    case SortNameNumber:
        record.byNameAndNumber = 1;
        break;
    case SortNumberName:
        record.byNumberAndName = 1;
        break;
    default:
        record.byName = 1;
        break;
    }
    return true;
}

bool CardSearchSettings::FromRecord(SearchRecord &record) {
    record.firstLetter[0] = upper(record.firstLetter[0]);
    record.lastLetter[0] = upper(record.lastLetter[0]);
    namePattern = FieldText(record.namePattern);
    firstLetter = FieldText(record.firstLetter);
    lastLetter = FieldText(record.lastLetter);
    cardRange = FieldText(record.cardRange);
    nameRange = !firstLetter.empty() && !lastLetter.empty() ? firstLetter + "-" + lastLetter : std::string();
    sortCode = record.byName            ? SortName
               : record.byNumber        ? SortNumber
               : record.byNameAndNumber ? SortNameNumber
               : record.byNumberAndName ? SortNumberName
                                        : SortName;
    sortCodeText = std::to_string(sortCode);
    return true;
}

bool CardSearchSettings::Matches(std::string_view name, std::string_view number) const {
    if (!filterOn)
        return true;
    if (!namePattern.empty()) {
        const bool special = namePattern[0] == '<';
        if (special && namePattern == "<none>")
            return false;
        if (!(special && namePattern == "<all>") && !WildcardMatch(namePattern, name))
            return false;
    }
    if (!firstLetter.empty() && !lastLetter.empty()) {
        if (name.empty() || !isLetter(name[0]) || !isLetter(firstLetter[0]) || !isLetter(lastLetter[0]))
            return false;
        const char first = upper(name[0]);
        if (first < upper(firstLetter[0]) || first > upper(lastLetter[0]))
            return false;
    }
    return cardRange.empty() || inRange(cardRange, number);
}

bool CardSearchSettings::NumberBounds(double &low, double &high) const {
    if (!filterOn || cardRange.empty())
        return false;
    // The value of a bound as a number: rounding keeps the order, so a card number between the
    // bounds has its value between theirs; one step more either way leaves room to spare.
    auto valueOf = [](std::string_view text) {
        const WholeNumber whole = readWhole(text);
        const double value = whole.digits.empty() ? 0 : std::strtod(std::string(whole.digits).c_str(), nullptr);
        return whole.negative ? -value : value;
    };
    const std::string_view range = cardRange;
    const std::size_t dash = range.find('-');
    low = valueOf(range.substr(0, dash));
    high = dash == std::string_view::npos ? low
           : dash + 1 == range.size()     ? HUGE_VAL
                                          : valueOf(range.substr(dash + 1));
    low = std::nextafter(low, -HUGE_VAL);
    high = std::nextafter(high, HUGE_VAL);
    return true;
}

bool CardSearchSettings::NameFilter(std::string &pattern) const {
    if (!filterOn || namePattern.empty() || namePattern == "<all>" || namePattern == "<none>")
        return false;
    // A row's test reads its text up to the first tab: the name first, maybe its number after
    // it. The pattern is left open at the end to cover that; a row led by its number has none.
    const int order = dialogId == AddCards ? sortCode : SortName;
    if (order == SortNumber || order == SortNumberName)
        return false;
    pattern = namePattern;
    if (pattern.back() != '*')
        pattern += '*';
    return true;
}

bool CardSearchSettings::MatchesRow(std::string_view row) const {
    const std::size_t tab = row.find('\t');
    if (tab == std::string_view::npos)
        return false;
    return Matches(row.substr(0, tab), row.substr(tab + 1));
}

const std::string &CardSearchSettings::RowText(std::string &out, std::string_view name,
                                               std::string_view number) const {
    out.clear();
    // Only the picker shows the number first; after the tab the number is always the key.
    const int order = dialogId == AddCards ? sortCode : SortName;
    switch (order) {
    case SortNumber:
        out.append(number);
        break;
    case SortNameNumber:
        out.append(name).append("  ").append(number);
        break;
    case SortNumberName:
        out.append(number).append("  ").append(name);
        break;
    default:
        out.append(name);
        break;
    }
    out.append("\t").append(number);
    return out;
}

std::size_t CardSearchSettings::Describe(std::string &out) const {
    out.clear();
    const bool letters = !firstLetter.empty() && !lastLetter.empty();
    // Only what filters is described; a single letter is no range.
    if (namePattern.empty() && cardRange.empty() && !letters)
        return 0;
    out = "  [ ";
    if (!namePattern.empty())
        out += "Name : " + namePattern;
    if (letters) {
        if (!namePattern.empty())
            out += "    ";
        out += "Name Range: " + firstLetter + "-" + lastLetter;
    }
    if (!cardRange.empty()) {
        if (!namePattern.empty() || letters)
            out += "    ";
        out += "Card Range : " + cardRange;
    }
    out += " ]";
    return out.size();
}

} // namespace orvessa
