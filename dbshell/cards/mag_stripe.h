#pragma once
// Where a card's digits lie on a magnetic stripe: the format text of the card-format dialog,
// six comma-separated fields - start marker, leading range, up to three card-number ranges
// (";"-separated), up to two trailing ranges, middle marker, end marker - over the stripe's
// character positions 1 to 39. A marker is a letter A-F (its hexadecimal value) with its
// position ("D14"; the start marker is the letter alone, at position 1); a range is
// "start-end" within 2 to 38.
//
// The APM editors ask how many card-number digits a card carries (two to a byte in the panel);
// a text that does not parse counts as no format at all.
#include "common/nstring.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A growable array of strings: room for one at first, five more at a time. Reading past the
// end grows the array and gives an empty string.
class StringArray {
public:
    StringArray() { items_.reserve(1); }

    void Add(const nstring &text);
    nstring &operator[](std::size_t index);
    std::size_t Count() const { return items_.size(); }
    void Flush() { items_.clear(); }

private:
    std::vector<nstring> items_;
};

// Appends the pieces of text between separator characters (runs of separators count as one,
// none at the ends: no piece is ever empty); answers the array's new count. The array is not
// emptied first.
std::size_t SplitText(const char *text, const char *separators, StringArray &pieces);

struct MagStripeFormat {
    static constexpr int kPositions = 40; // 1 to 39 used
    static constexpr int kLastRangeEnd = 38, kLastMarker = 39;
    static constexpr int kLeadingAllowance = 8, kCardNumberAllowance = 16, kTrailingAllowance = 36;

    struct Range {
        std::int32_t start = 1, end = 0, count = 0;
    };
    struct Marker {
        std::int32_t code = 0, position = 0;
    };

    void Reset();
    // False for a text that breaks a rule; the fields then hold what was read before the error.
    bool Parse(const char *text);
    // The digits of the three card-number ranges.
    std::int32_t CardNumberDigits() const;

    std::array<std::int32_t, kPositions> taken{};
    std::int32_t highestEnd = 0;
    // 1 the leading range, 2-4 the card-number ranges, 5-6 the trailing ranges (0 unused).
    std::array<Range, 7> ranges{};
    // The start, middle and end markers.
    std::array<Marker, 3> markers{};

private:
    bool ReadRange(const nstring &piece, int slot, int allowance);
    bool ReadMarker(const nstring &piece, int slot);
    StringArray work_;
};
