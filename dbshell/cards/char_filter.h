#pragma once
// The keystroke filter of the search dialog's edits: one typed character and a definition in,
// the character to insert (possibly changed) or -1 out. No state between calls.
//
// Character classes are the C locale's over 0-127; any other character has no class, so it
// is neither printable, a letter, a digit nor a control character.
#include <cstdint>

namespace orvessa {

struct TCharFilter {
    static constexpr char16_t Reject = 0xFFFF;  // a translation "to" that refuses its "from"

    // Up to 128 (from, to) pairs, searched from the last.
    struct Translation {
        char16_t pairs[128][2];
        std::uint16_t count;
    };
    struct CharList {
        char16_t chars[33];
        std::uint16_t count;
    };

    enum LetterDigitMode : std::int16_t { AnyAlnum = 0, NoAlnum = 1, LettersOnly = 2, DigitsOnly = 3, HexOnly = 4 };
    enum CaseMode : std::int16_t { AsTyped = 0, UpperOnly = 1, LowerOnly = 2, ToUpper = 3, ToLower = 4 };
    // Punctuation and control characters.
    enum ListMode : std::int16_t { AnyListed = 0, NoneListed = 1, AllButListed = 2, OnlyListed = 3 };

    std::int32_t passAll = 0;
    std::int32_t mapAll = 0;
    const char16_t *map = nullptr;  // [0] for character 0, [1] for any other
    std::int32_t translate = 0;
    const Translation *translation = nullptr;
    std::int32_t printableOnly = 0;
    std::int16_t letterDigitMode = AnyAlnum;
    std::int16_t caseMode = AsTyped;
    std::int16_t punctuationMode = AnyListed;
    const CharList *punctuationList = nullptr;
    std::int16_t controlMode = AnyListed;
    const CharList *controlList = nullptr;

    // The character to insert, or -1.
    static int Apply(const TCharFilter &definition, int c);
};

// The search dialog's letter edits: letters only, turned into capitals.
extern const TCharFilter SearchLetterFilter;

} // namespace orvessa
