/*
 * Looks each byte up in a 256-entry table built at compile time and blanks the refused ones in
 * place, so the length and the positions of the rest stay the same.
 */
#include "ioserver/lines/char_filter.h"

#include <array>
#include <string_view>

namespace orvessa {

namespace {

constexpr std::array<bool, 256> makeFilter() {
    std::array<bool, 256> passes{};
    for (unsigned char c : {0x01, 0x02, 0x03, 0x07, 0x09, 0x0A, 0x0D, 0x11, 0x13, 0x1B, 0x20})
        passes[c] = true;
    for (char c : std::string_view("!#%&~abcdefhkpqtw"))
        passes[static_cast<unsigned char>(c)] = true;
    // Takes in digits, capitals and the punctuation between, with '=' as the one hole; '$' and '('
    // lie below the range and are refused.
    for (int c = '*'; c <= 'Z'; ++c)
        passes[static_cast<std::size_t>(c)] = c != '=';
    return passes;
}

constexpr std::array<bool, 256> kPasses = makeFilter();

} // namespace

bool PassesCharFilter(unsigned char byte) { return kPasses[byte]; }

void FilterBytes(char *bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!kPasses[static_cast<unsigned char>(bytes[i])])
            bytes[i] = ' ';
}

} // namespace orvessa
