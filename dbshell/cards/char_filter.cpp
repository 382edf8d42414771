/*
 * Decides what a typed character becomes: itself, another character, or -1 for refused. Apply
 * first handles the two shortcuts, pass all and map all, then translates, tests the result by its
 * class and changes case last. The helpers hold the class tests and the reading of each mode, and
 * everything they use comes in as arguments.
 */
#include "dbshell/cards/char_filter.h"

namespace orvessa {

namespace {

// The C locale's classes, fixed: a program's own locale must not change what a key filter admits.
bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isLower(int c) { return c >= 'a' && c <= 'z'; }
bool isLetter(int c) { return isUpper(c) || isLower(c); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isControl(int c) { return (c >= 0 && c < 0x20) || c == 0x7F; }
// Tab is a control character too, so Apply puts it through both the punctuation list and the
// control list, and either can refuse it.
bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isPunctuation(int c) { return c > 0x20 && c < 0x7F && !isLetter(c) && !isDigit(c); }
bool isPrintable(int c) { return isLetter(c) || isDigit(c) || isPunctuation(c) || isBlank(c); }

// A null list holds nothing: OnlyListed then refuses every character it is asked about and
// AllButListed admits every one. The bound of 33 keeps a larger count inside the array.
bool listed(const TCharFilter::CharList *list, int c) {
    if (!list)
        return false;
    for (int i = 0; i < list->count && i < 33; ++i)
        if (list->chars[i] == c)
            return true;
    return false;
}

bool listAdmits(std::int16_t mode, const TCharFilter::CharList *list, int c) {
    switch (mode) {
    case TCharFilter::NoneListed:
        return false;
    case TCharFilter::AllButListed:
        return !listed(list, c);
    case TCharFilter::OnlyListed:
        return listed(list, c);
    default:
        return true;
    }
}

bool letterDigitAdmits(std::int16_t mode, int c) {
    switch (mode) {
    case TCharFilter::NoAlnum:
        return false;
    case TCharFilter::LettersOnly:
        return isLetter(c);
    case TCharFilter::DigitsOnly:
        return isDigit(c);
    case TCharFilter::HexOnly:
        return isHexDigit(c);
    default:
        return true;
    }
}

// -1 when the case mode refuses the letter.
int applyCase(std::int16_t mode, int c) {
    switch (mode) {
    case TCharFilter::UpperOnly:
        return isUpper(c) ? c : -1;
    case TCharFilter::LowerOnly:
        return isLower(c) ? c : -1;
    case TCharFilter::ToUpper:
        return isLower(c) ? c - 'a' + 'A' : c;
    case TCharFilter::ToLower:
        return isUpper(c) ? c - 'A' + 'a' : c;
    default:
        return c;
    }
}

} // namespace

int TCharFilter::Apply(const TCharFilter &d, int c) {
    if (d.passAll)
        return c;
    // The map replaces all later tests: character 0 gives map[0], any other gives map[1]. Without
    // a map the character passes unchanged.
    if (d.mapAll)
        return d.map ? d.map[c == 0 ? 0 : 1] : c;
    if (d.translate && d.translation) {
        // Going from the last pair down lets a later pair override an earlier one with the same
        // "from".
        for (int i = (d.translation->count < 128 ? d.translation->count : 128) - 1; i >= 0; --i) {
            if (d.translation->pairs[i][0] != c)
                continue;
            if (d.translation->pairs[i][1] == Reject)
                return -1;
            c = d.translation->pairs[i][1];
            // One translation at most: with the pairs (b, c), (a, b), a typed "a" becomes "b" and
            // would go on to "c" without this break.
            break;
        }
    }
    // Taken after the translation, so the tests below judge the replacement and not the key typed.
    const bool printable = isPrintable(c);
    if (d.printableOnly && !printable)
        return -1;
    // A character without a class, such as "é", matches none of the branches below and passes
    // unless printableOnly is set.
    if (isLetter(c) || isDigit(c)) {
        if (!letterDigitAdmits(d.letterDigitMode, c))
            return -1;
    } else if (printable && !listAdmits(d.punctuationMode, d.punctuationList, c)) {
        return -1;
    }
    if (isControl(c) && !listAdmits(d.controlMode, d.controlList, c))
        return -1;
    return isLetter(c) ? applyCase(d.caseMode, c) : c;
}

// "q" comes out as "Q"; "7", a space and "é" are refused, the last by printableOnly.
const TCharFilter SearchLetterFilter{
    .printableOnly = 1,
    .letterDigitMode = TCharFilter::LettersOnly,
    .caseMode = TCharFilter::ToUpper,
    .punctuationMode = TCharFilter::NoneListed,
    .controlMode = TCharFilter::NoneListed,
};

} // namespace orvessa
