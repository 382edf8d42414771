#pragma once
// Card numbers as the card tables hold them: the text in "card" and "cardname", and beside it
// in "cardnum" the number's value (IntNumber), by which the list reads cards in numeric order.
#include <string>

namespace orvessa {

// The value "cardnum" keeps for a card number.
double CardIntNumber(const std::string &number);
// The number without its leading zeros ("007" and "7" are one number; "000" is "0").
std::string CanonicalCardNumber(const std::string &number);
// Whether a card already has this number: looked up by its value in "cardnum", then told
// apart by the canonical digits of the rows found, so 007 is taken when 7 exists while two
// long numbers that round to one value are not one card. heldAs, when given, gets the number
// as the card that has it stores it.
bool CardNumberTaken(const std::string &number, std::string *heldAs = nullptr);

} // namespace orvessa
