/*
 * Builds the fixed-width names of numbered card tables and reads door numbers back from row text,
 * so differently padded texts lead to one table.
 */
#include "tables/card_table_names.h"

namespace orvessa {
namespace {

constexpr std::size_t cardListNameLength = 8;

std::string zeroPadded(int number, std::size_t width) {
    std::string digits = std::to_string(number);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

} // namespace

std::string DoorTableName(int door) { return "dc" + zeroPadded(door, 5); }

// " 012 " and "12" both give door 12. The five-character limit keeps the sum at 99999 or less, so
// it cannot overflow.
std::optional<int> DoorOfRow(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int door = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        door = door * 10 + (c - '0');
    }
    return door;
}

std::string CardListTableName(std::string_view prefix, int number) {
    // "AGC" leaves five digits; a prefix of eight or more gets width 0, as the unsigned
    // subtraction would wrap.
    std::size_t width = prefix.size() < cardListNameLength ? cardListNameLength - prefix.size() : 0;
    return std::string(prefix) + zeroPadded(number, width);
}

} // namespace orvessa
