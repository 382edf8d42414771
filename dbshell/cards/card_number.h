#pragma once
// Card numbers as the card tables hold them: the text in "card" and "cardname", and beside it
// in "cardnum" the number's value (IntNumber), by which the list reads cards in numeric order.
#include <string>

namespace orvessa {

// A text's leading number as atof reads it (blanks skipped; 0 when there is none).
double LeadingDecimal(const std::string &text);
// The value "cardnum" keeps for a card number.
double CardIntNumber(const std::string &number);
// The number without its leading zeros ("007" and "7" are one number; "000" is "0").
std::string CanonicalCardNumber(const std::string &number);
// Whether a card already has this number: a "card" row under exactly this number, or a
// "cardnum" row of its value whose canonical digits are the same, so 007 is taken when 7 exists while two
// long numbers that round to one value are not one card. heldAs, when given, gets the number
// as the card that has it stores it.
bool CardNumberTaken(const std::string &number, std::string *heldAs = nullptr);

// The card's rows in the two index tables "cardnum" and "cardname": written beside each new
// card row and removed with it. False when either write failed.
bool InsertCardIndexRows(const std::string &number, const std::string &name);
bool DeleteCardIndexRows(const std::string &number, const std::string &name);

} // namespace orvessa
