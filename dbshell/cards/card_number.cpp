/*
 * Decides whether a card number is in use and keeps the two index tables in step with the cards. A
 * number is compared in two forms: its value as a double, which selects candidate rows in
 * "cardnum", and its digits without leading zeros, which settle the match. The same value is
 * written to the index rows, so look-up and storage agree.
 */
#include "dbshell/cards/card_number.h"

#include "common/pxtables/pxtables.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvessa {

namespace {

constexpr int IntNumberField = 0, NumberField = 1;

// The value as a plain decimal, as a condition on a number field takes it.
std::string valueText(double value) {
    // The largest double has 309 digits before the point, so 400 characters hold any value with
    // sign and terminator.
    char text[400];
    std::snprintf(text, sizeof text, value == std::trunc(value) ? "%.0f" : "%.17f", value);
    return text;
}

} // namespace

double LeadingDecimal(const std::string &text) {
    const char *p = text.c_str();
    const char *end = p + text.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    // from_chars takes a minus sign but not a plus, so a plus is stepped over here: " +12ab" gives
    // 12.
    if (p < end && *p == '+')
        ++p;
    double value = 0;
    // Not the C library's atof: the program's locale must not change what a decimal point is.
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    // A "nan" would be equal to every number and unordered: it counts as no number.
    return result.ec == std::errc() && !std::isnan(value) ? value : 0;
}

double CardIntNumber(const std::string &number) { return LeadingDecimal(number); }

std::string CanonicalCardNumber(const std::string &number) {
    // For "007" the first other digit is at index 2, leaving "7". With zeros only there is none
    // and one "0" stands for them, while an empty text stays empty.
    const std::size_t first = number.find_first_not_of('0');
    if (first == std::string::npos)
        return number.empty() ? number : "0";
    return number.substr(first);
}

bool CardNumberTaken(const std::string &number, std::string *heldAs) {
    pxCardRecord card;
    card.SetText("Number", number);
    if (!number.empty() && pxCard().Find(card)) {
        if (heldAs)
            *heldAs = card.Text("Number");
        return true;
    }
    // The value alone is not proof: 9007199254740993 rounds to the same double as
    // 9007199254740992, and only their digits tell them apart. For "007" the rows of value 7 are
    // read, and a stored "7" matches.
    const std::string wanted = CanonicalCardNumber(number);
    bool taken = false;
    pxCardByNumber cards;
    cards.GetFieldRowsWhere({NumberField}, {{IntNumberField, valueText(CardIntNumber(number))}},
                            [&](const std::vector<std::string> &row) {
                                // The first match is kept; later rows are passed over so that
                                // heldAs is not overwritten.
                                if (taken || CanonicalCardNumber(row[0]) != wanted)
                                    return;
                                taken = true;
                                if (heldAs)
                                    *heldAs = row[0];
                            });
    return taken;
}

namespace {

void fillIndexRows(pxCardByNumberRecord &byNumber, pxCardByNameRecord &byName, const std::string &number,
                   const std::string &name) {
    byNumber.SetNumber("IntNumber", CardIntNumber(number));
    byNumber.SetText("Number", number.c_str());
    byNumber.SetText("Name", name.c_str());
    byName.SetText("Name", name.c_str());
    byName.SetText("Number", number.c_str());
}

} // namespace

bool InsertCardIndexRows(const std::string &number, const std::string &name) {
    pxCardByNumberRecord byNumber;
    pxCardByNameRecord byName;
    fillIndexRows(byNumber, byName, number, name);
    const bool numbered = pxCardByNumber().Insert(byNumber);
    // The insert stands left of && so that it runs even when the "cardnum" write failed. A false
    // answer can therefore mean that one of the two rows was written.
    return pxCardByName().Insert(byName) && numbered;
}

bool DeleteCardIndexRows(const std::string &number, const std::string &name) {
    pxCardByNumberRecord byNumber;
    pxCardByNameRecord byName;
    fillIndexRows(byNumber, byName, number, name);
    const bool numbered = pxCardByNumber().Delete(byNumber);
    return pxCardByName().Delete(byName) && numbered;
}

} // namespace orvessa
