/*
 * Reads a magnetic-stripe format text into ranges and markers and counts its card-number digits.
 * Parse cuts the text at commas and hands the pieces to ReadRange and ReadMarker, which record
 * used positions in taken. The ranges are read before the middle and end markers, so that a marker
 * lying on a range is found.
 */
#include "dbshell/cards/mag_stripe.h"

#include <cstdlib>
#include <cstring>

void StringArray::Add(const nstring &text) {
    if (items_.size() == items_.capacity())
        items_.reserve(items_.size() + 5);
    items_.push_back(text);
}

// Growing can move the strings, so a reference taken earlier must not be used after an index past
// the end or an Add.
nstring &StringArray::operator[](std::size_t index) {
    while (index >= items_.size())
        Add(nstring());
    return items_[index];
}

std::size_t SplitText(const char *text, const char *separators, StringArray &pieces) {
    const std::string all = text ? text : "";
    std::size_t at = 0;
    while (at < all.size()) {
        at = all.find_first_not_of(separators, at);
        if (at == std::string::npos)
            break;
        const std::size_t end = std::min(all.find_first_of(separators, at), all.size());
        pieces.Add(nstring(all.substr(at, end - at).c_str()));
        at = end;
    }
    return pieces.Count();
}


void MagStripeFormat::Reset() {
    taken.fill(0);
    taken[0] = -1;
    highestEnd = 0;
    ranges.fill(Range{});
    markers.fill(Marker{});
    work_.Flush();
}

// Ranges are not checked against one another: two that overlap pass.
bool MagStripeFormat::ReadRange(const nstring &piece, int slot, int allowance) {
    if (piece.IsEmpty()) {
        ranges[slot] = Range{};
        return true;
    }
    StringArray parts;
    if (SplitText(piece.Text(), "-", parts) != 2)
        return false;
    const int start = std::atoi(parts[0].Text()), end = std::atoi(parts[1].Text());
    // An allowance of 8 admits 2-9, eight positions, and refuses 2-10. The bounds must hold before
    // the loop below writes to taken.
    if (start < 2 || start > kLastRangeEnd || end < start || end > kLastRangeEnd || end - start >= allowance)
        return false;
    for (int p = start; p <= end; ++p)
        taken[p] = 1;
    if (end > highestEnd)
        highestEnd = end;
    ranges[slot] = {start, end, end - start + 1};
    return true;
}

bool MagStripeFormat::ReadMarker(const nstring &piece, int slot) {
    const char *text = piece.Text();
    if (!text || !*text)
        return true;
    if (text[0] < 'A' || text[0] > 'F')
        return false;
    // A lone letter means position 1, which the start marker takes first, so the middle and end
    // markers need a written position.
    const int position = text[1] == '\0' ? 1 : std::atoi(text + 1);
    if (text[1] != '\0' && (position < 2 || position > kLastMarker))
        return false;
    if (taken[position] != 0)
        return false;
    taken[position] = 1;
    // "D" gives 13, its hexadecimal value.
    markers[slot] = {text[0] - 'A' + 10, position};
    return true;
}

bool MagStripeFormat::Parse(const char *text) {
    Reset();
    StringArray parts;
    // Runs of commas count as one separator, so a field left empty makes the count fall short of
    // six and the text is refused.
    if (SplitText(text, ",", parts) != 6 || std::strlen(parts[0].Text()) != 1)
        return false;
    if (!ReadMarker(parts[0], 0) || !ReadRange(parts[1], 1, kLeadingAllowance))
        return false;

    // SplitText appends and answers the whole count, so work_ has to be emptied before each use.
    work_.Flush();
    const std::size_t numbers = SplitText(parts[2].Text(), ";", work_);
    if (numbers == 0 || numbers > 3)
        return false;
    int allowance = kCardNumberAllowance;
    for (std::size_t i = 0; i < numbers; ++i) {
        if (!ReadRange(work_[i], static_cast<int>(2 + i), allowance))
            return false;
        // The ranges share one allowance: after 5-12 only 8 of the 16 positions are left for the
        // others.
        allowance -= ranges[2 + i].count;
    }

    work_.Flush();
    const std::size_t trailing = SplitText(parts[3].Text(), ";", work_);
    if (trailing > 2)
        return false;
    allowance = kTrailingAllowance;
    for (std::size_t i = 0; i < trailing; ++i) {
        if (!ReadRange(work_[i], static_cast<int>(5 + i), allowance))
            return false;
        allowance -= ranges[5 + i].count;
    }

    if (!ReadMarker(parts[4], 1) || !ReadMarker(parts[5], 2))
        return false;
    // The end marker must lie beyond the middle marker and every range; the middle marker may lie
    // between ranges. "D,2-3,5-12;14-17,20-25,F13,E30" passes, with 8 + 4 = 12 card-number digits.
    return markers[1].position < markers[2].position && highestEnd < markers[2].position;
}

// After a failed Parse this can be a partial sum, so Parse's answer has to be checked first.
std::int32_t MagStripeFormat::CardNumberDigits() const { return ranges[2].count + ranges[3].count + ranges[4].count; }
