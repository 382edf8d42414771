/*
 * Handles card numbers in two forms: as a double, which serves as the lookup key, and as text
 * without leading zeros, which settles whether two numbers are the same. The duplicate check
 * narrows the rows by the first and decides by the second.
 */
#include "card/cards/card_number.h"

#include "card/cards/list_sort.h"
#include "common/pxtables/pxtables.h"

#include <cmath>
#include <cstdio>

namespace orvessa {

namespace {

constexpr int IntNumberField = 0, NumberField = 1;

// The value as a plain decimal, as a condition on a number field takes it.
std::string valueText(double value) {
    // The largest finite double prints 309 digits with %.0f, so 400 characters are enough.
    char text[400];
    std::snprintf(text, sizeof text, value == std::trunc(value) ? "%.0f" : "%.17f", value);
    return text;
}

} // namespace

double CardIntNumber(const std::string &number) { return LeadingNumber(number); }

std::string CanonicalCardNumber(const std::string &number) {
    const std::size_t first = number.find_first_not_of('0');
    // No digit but zeros: an empty text stays empty, so it does not turn into card 0.
    if (first == std::string::npos)
        return number.empty() ? number : "0";
    return number.substr(first);
}

bool CardNumberTaken(const std::string &number, std::string *heldAs) {
    const std::string wanted = CanonicalCardNumber(number);
    bool taken = false;
    pxCardByNumber cards;
    cards.GetFieldRowsWhere({NumberField}, {{IntNumberField, valueText(CardIntNumber(number))}},
                            [&](const std::vector<std::string> &row) {
                                // The first matching row decides, and heldAs keeps its spelling;
                                // later rows are passed over.
                                if (taken || CanonicalCardNumber(row[0]) != wanted)
                                    return;
                                taken = true;
                                if (heldAs)
                                    *heldAs = row[0];
                            });
    return taken;
}

} // namespace orvessa
