#pragma once
// The search fields of one card list (name pattern, first-letter range, card-number range and
// the order of name and number in a row), kept in the INI file per owner, and the tests and
// row texts the owner builds its list with.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orvessa {

// The search dialog's transfer record, laid out as the dialog's controls are made.
struct SearchRecord {
    char namePattern[31];    // edit 197
    char firstLetter[2];     // filter edit 221
    char lastLetter[2];      // filter edit 223
    char cardRange[31];      // edit 198
    std::uint16_t byName;    // radio buttons 218, 216, 224, 222
    std::uint16_t byNumber;
    std::uint16_t byNameAndNumber;
    std::uint16_t byNumberAndName;
};
static_assert(sizeof(SearchRecord) == 74);

// A record field's text (up to its terminator or its end), and a text put into a field, cut to
// what the field holds.
template <std::size_t N> std::string FieldText(const char (&from)[N]) { return std::string(from, strnlen(from, N)); }
template <std::size_t N> void SetField(char (&to)[N], std::string_view from) {
    const std::size_t n = from.size() < N - 1 ? from.size() : N - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

class CardSearchSettings {
public:
    // Owners, and the INI sections they keep their fields in.
    static constexpr int CardList = 740, CardGroupEditor = 760, AddCards = 709;
    static constexpr int SortName = 1, SortNumber = 2, SortNameNumber = 3, SortNumberName = 4;
    static constexpr std::size_t PatternLength = 30, RangeLength = 30;

    // Reads the owner's fields from the INI file.
    explicit CardSearchSettings(int dialogId);

    // False when the INI file could not be written.
    bool Save() const;
    bool ToRecord(SearchRecord &record) const;
    bool FromRecord(SearchRecord &record);

    bool Matches(std::string_view name, std::string_view number) const;
    // A row of RowText's form: the name before the first tab, the number after it.
    bool MatchesRow(std::string_view row) const;
    const std::string &RowText(std::string &out, std::string_view name, std::string_view number) const;
    // The values of card number a row must have to match, as the numbers "cardnum" keys its
    // rows by (IntNumber): false when the search holds them to none (every number may match).
    // Every matching card lies between low and high; others may too, so Matches still decides.
    bool NumberBounds(double &low, double &high) const;
    // A wildcard pattern the name of every matching card matches, for the table to test as it
    // reads the rows (Matches still decides): false when the search gives none.
    bool NameFilter(std::string &pattern) const;
    // "  [ Name : A*    Name Range: A-M    Card Range : 100-200 ]", empty with nothing set.
    std::size_t Describe(std::string &out) const;

    // The INI section of an owner.
    static std::string SectionName(int dialogId);

    int dialogId;
    std::string namePattern;
    std::string cardRange;
    std::string nameRange;    // "A-M", or empty
    std::string firstLetter;  // one capital, or empty
    std::string lastLetter;
    std::string sortCodeText;
    int sortCode = SortName;
    // The owner sets it from its own switch before it tests cards.
    bool filterOn = false;
};

// Whether a name matches a pattern of "*" (any run) and "?" (any one character), case included:
// the table layer's wildcard patterns.
bool WildcardMatch(std::string_view pattern, std::string_view name);

} // namespace orvessa
