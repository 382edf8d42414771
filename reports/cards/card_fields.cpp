/*
 * Reads the labels of the misc fields from the ini settings and works out keypad PINs by plain
 * arithmetic, keeping no state between calls. MiscFieldName gives both the key and the default of
 * a label, so the two agree.
 */
#include "reports/cards/card_fields.h"

#include "platform/ini/ini.h"

#include <cctype>

namespace orvessa::reports {

namespace {
constexpr std::size_t kMiscLabelBuffer = 39;
} // namespace

std::string MiscFieldName(int i) { return "Field_" + std::to_string(i); }

MiscLabels ReadMiscLabels() {
    MiscLabels labels;
    for (int i = 1; i <= kMiscFieldCount; ++i)
        labels[static_cast<std::size_t>(i - 1)] =
            ini::profileString("Misc Fields", MiscFieldName(i), MiscFieldName(i), kMiscLabelBuffer);
    return labels;
}

// A card number holds at most 30 digits, which a 128-bit number takes whole.
std::string KeypadPin(const std::string &number, int keypadIndex) {
    if (number.empty())
        return {};
    std::size_t at = 0;
    while (at < number.size() && std::isspace(static_cast<unsigned char>(number[at])))
        ++at;
    bool negative = false;
    if (at < number.size() && (number[at] == '+' || number[at] == '-'))
        negative = number[at++] == '-';
    __int128 value = 0;
    const __int128 limit = static_cast<__int128>(1) << 120;
    // The limit is tested before each digit, so value stays below about 2^124 and cannot overflow.
    for (; at < number.size() && std::isdigit(static_cast<unsigned char>(number[at])) && value < limit; ++at)
        value = value * 10 + (number[at] - '0');
    value = (negative ? -value : value) + keypadIndex;
    const bool below = value < 0;
    std::string digits;
    // Digits come out last first, and zero still gives "0". Remainders of a negative value are
    // negative: "-15" with index 3 makes -12, whose -2 and -1 are negated.
    do {
        const int digit = static_cast<int>(value % 10);
        digits.insert(digits.begin(), static_cast<char>('0' + (below ? -digit : digit)));
        value /= 10;
    } while (value != 0);
    return below ? "-" + digits : digits;
}

} // namespace orvessa::reports
