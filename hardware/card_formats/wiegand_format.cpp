/*
 * Checks a custom Wiegand format text and draws it as a card image. Parse clears the old state,
 * then tests size, argument count and types, values and card bounds, each step relying on those
 * before it. Its last step, Validate, runs Compile into a scratch buffer to find collisions.
 * Compile works from the parsed members, so Parse comes first, and the first collision it meets is
 * the one reported.
 */
#include "hardware/card_formats/wiegand_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kSeparators[] = ",;: ";
// One letter per argument, c for a single letter and d for a decimal number. The positions must
// agree with the indexes in LoadArguments. Arguments 0 and 10 are checked to be letters but not
// read there.
constexpr char kArgumentTypes[] = "cddddddddccddcdddcd";
constexpr int kArguments = 19;
constexpr int kFormatTypeArgument = 9; // zero-based: argument 10

// Map values: characters lowered by 32.
constexpr std::uint8_t kBlank = 0;
constexpr std::uint8_t kOverlap = '?' - 32;
constexpr std::uint8_t kParityBit = 'P' - 32;

// Parity kinds by letter, upper case only: N none, O odd, E even, M mark, S space.
constexpr char kKindLetters[] = "NOEMS";
constexpr int kEven = 2;

bool allDigits(const char *text) {
    if (!*text)
        return false;
    for (; *text; ++text)
        if (!std::isdigit(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// A decimal argument, read without wrapping: -1 for one too large for 32 bits.
std::int32_t number(const char *text) {
    // Expects digits only, which CheckTokens has ensured. "2147483648" gives -1, and CheckBounds
    // then refuses the negative value.
    long long value = 0;
    for (; *text; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX)
            return -1;
    }
    return static_cast<std::int32_t>(value);
}

bool onCard(long long bit) { return bit >= 0 && bit < TWiegandFormat::kCardBits; }

} // namespace

// Leaves no field in use and both parity checks even, with empty ranges and their bit at 0.
void TWiegandFormat::Reset() {
    for (auto &field : fields_)
        field = {kUnusedStart, 0};
    type_ = 0;
    for (auto &parity : parity_)
        parity = {0, 0, kEven, 0};
}

void TWiegandFormat::Tokenize(const char *text, const char *separators, StringList &list) {
    const std::string copy = text ? text : "";
    std::size_t at = 0;
    // Skipping whole runs of separators means no empty token arises: "A,, 12" gives "A" and "12".
    // Leading and trailing separators add nothing, and a null text gives an empty list.
    while ((at = copy.find_first_not_of(separators, at)) != std::string::npos) {
        const std::size_t end = copy.find_first_of(separators, at);
        const std::size_t length = (end == std::string::npos ? copy.size() : end) - at;
        list.Add(nstring(copy.data() + at, length));
        at += length;
    }
}

bool TWiegandFormat::CheckTokens(StringList &list, const char *types, int count) {
    const int found = static_cast<int>(list.GetItemsInContainer());
    // The count is settled first so that the index into types below stays within its 19 letters.
    if (found != count)
        return !ErrorText(kArgumentCount, found, count);
    int position = 0;
    for (const nstring &token : list) {
        const char type = types[position];
        const char *text = token.Text();
        const bool fits = type == 'c' ? std::isalpha(static_cast<unsigned char>(text[0])) && !text[1] : allDigits(text);
        if (!fits)
            return !ErrorText(kArgumentType, position, type);
        ++position;
    }
    return true;
}

// Returns true for a known code, so callers write return !ErrorText(...) to record the message and
// fail in one statement. Argument positions are printed from one, field and parity numbers from
// zero.
bool TWiegandFormat::ErrorText(int code, long long first, long long second) {
    const std::string a = std::to_string(first), b = std::to_string(second);
    std::string text;
    switch (code) {
    case kFieldOverlap: text = "FIELD " + a + " OVERLAPS FIELD " + b; break;
    case kParityOnField: text = "PARITY BIT " + a + " OVERLAPS FIELD " + b; break;
    case kFieldBeyondCard: text = "FIELD " + a + " EXTENDS BEYOND CARD BOUNDARIES "; break;
    case kArgumentCount: text = "SOURCE STRING HAS " + a + " ARGUMENTS EXPECTING " + b + " ARGUMENTS "; break;
    case kArgumentType:
        text = "SOURCE STRING ARGUMENT " + std::to_string(first + 1) + " IS OF WRONG TYPE \nSHOULD BE A " +
               (second == 'c' ? "SINGLE CHARACTER" : "DECIMAL NUMBER");
        break;
    case kFormatTypeLetter: text = "SOURCE STRING ARGUMENT " + std::to_string(first + 1) + " SHOULD BE F OR R"; break;
    case kParityBeyondCard: text = "PARITY " + a + " EXTENDS BEYOND CARD BOUNDARIES "; break;
    case kTextTooLong: text = "SOURCE STRING HAS " + a + " CHARACTERS EXPECTING AT MOST " + b + " CHARACTERS "; break;
    case kTooManyParts: text = "SOURCE STRING HAS " + a + " PARTS EXPECTING AT MOST " + b + " PARTS "; break;
    default: error_ = "UNKNOWN ERROR"; return false;
    }
    error_ = text.c_str();
    return true;
}

// The panel gets the stored text whole only when it fits the APM row and its two download
// lines: refused otherwise, so what the operator saw accepted is what the panel gets.
bool TWiegandFormat::CheckTextFitsPanel(const char *text) {
    const auto length = static_cast<long long>(std::strlen(text));
    if (length > kMaxTextLength)
        return !ErrorText(kTextTooLong, length, kMaxTextLength);
    // Parts are semicolons plus one, even when a part is empty: "a;b" has two and passes, "a;b;"
    // has three and is refused.
    long long parts = 1;
    for (const char *c = text; *c; ++c)
        parts += *c == ';';
    if (parts > kMaxParts)
        return !ErrorText(kTooManyParts, parts, kMaxParts);
    return true;
}

bool TWiegandFormat::LoadArguments(StringList &list) {
    // The pointers refer to the list's own tokens, so the list must stay unchanged while they are
    // used. The fixed indexes up to 18 rely on CheckTokens having passed.
    std::vector<const char *> args;
    for (const nstring &token : list)
        args.push_back(token.Text());
    // Start and length come in pairs from argument 1: field 3 reads arguments 7 and 8.
    for (int f = 0; f < 4; ++f)
        fields_[f] = {number(args[1 + 2 * f]), number(args[2 + 2 * f])};
    const char type = args[kFormatTypeArgument][0];
    if (type != 'F' && type != 'R')
        return !ErrorText(kFormatTypeLetter, kFormatTypeArgument, 0);
    type_ = type == 'R' ? 1 : 0;
    for (int p = 0; p < 2; ++p) {
        // Each parity check takes four arguments: start, length, kind and bit. The first reads 11
        // to 14, the second 15 to 18.
        const int at = 11 + 4 * p;
        // The search is case-sensitive and falls back to even, so "o" means even while "O" means
        // odd. The token is known to be a letter, so strchr cannot match the terminator.
        const char *kind = std::strchr(kKindLetters, args[at + 2][0]);
        parity_[p] = {number(args[at]), number(args[at + 1]), kind ? static_cast<std::int32_t>(kind - kKindLetters) : kEven,
                      number(args[at + 3])};
    }
    return true;
}

// Every bit a field in use, a parity range or a parity bit names lies on the card; a field
// starting at 255 is not in use and places nothing, whatever its length.
bool TWiegandFormat::CheckBounds() {
    for (int f = 0; f < 4; ++f) {
        const DataField &field = fields_[f];
        // A length too large to read is -1 and is refused even for an unused field.
        const bool unused = field.start == kUnusedStart && field.length >= 0;
        // The last bit is start + length - 1: start 120 with length 8 ends at 127 and passes,
        // length 9 ends at 128 and fails. The sum is taken in 64 bits because two large 32-bit
        // values could overflow. An empty field must still start on the card.
        if (!unused && (field.start < 0 || field.length < 0 ||
                        (field.length > 0 && !onCard(static_cast<long long>(field.start) + field.length - 1)) ||
                        !onCard(field.start)))
            return !ErrorText(kFieldBeyondCard, f, 0);
    }
    for (int p = 0; p < 2; ++p) {
        const Parity &parity = parity_[p];
        // An empty parity range may start anywhere from 0 up, but the parity bit itself must be on
        // the card.
        const bool rangeOnCard = parity.start >= 0 && parity.length >= 0 &&
                                 (parity.length == 0 ||
                                  (onCard(parity.start) && onCard(static_cast<long long>(parity.start) + parity.length - 1)));
        if (!rangeOnCard || !onCard(parity.bit))
            return !ErrorText(kParityBeyondCard, p, 0);
    }
    return true;
}

bool TWiegandFormat::Parse(const char *text) {
    Reset();
    if (!text)
        text = "";
    if (!CheckTextFitsPanel(text))
        return false;
    StringList list;
    Tokenize(text, kSeparators, list);
    // The order matters: LoadArguments indexes and converts without checks of its own.
    if (!CheckTokens(list, kArgumentTypes, kArguments) || !LoadArguments(list) || !CheckBounds())
        return false;
    return Validate();
}

// The caller's buffer must hold kImageSize characters. The whole image is written even after a
// collision; later collisions change neither the message nor the marks.
bool TWiegandFormat::Compile(char *image) {
    std::memset(fieldMap_, kBlank, sizeof fieldMap_);
    std::memset(parityMap_, kBlank, sizeof parityMap_);
    bool clean = true;
    for (int f = 0; f < 4; ++f) {
        const DataField &field = fields_[f];
        if (field.start == kUnusedStart)
            continue;
        // Only a field Parse refused reaches past the card; its length may be near 2^31, so the
        // walk stays on the card rather than stepping over bits it would pass by.
        const long long end = std::min<long long>(static_cast<long long>(field.start) + field.length, kCardBits);
        for (long long bit = std::max<long long>(field.start, 0); bit < end; ++bit) {
            std::uint8_t &slot = fieldMap_[bit];
            if (slot == kBlank) {
                // Stores the field's digit lowered by 32, so field 2 is held as 18 and comes out
                // as "2".
                slot = static_cast<std::uint8_t>('0' + f - 32);
            } else if (clean) {
                // Subtracting 16 from the mark gives back the field that took the bit first. With
                // field 0 on bits 0 to 7 and field 1 starting at 7, bit 7 holds 16 and the message
                // names fields 0 and 1.
                ErrorText(kFieldOverlap, slot == kOverlap ? f : slot - ('0' - 32), f);
                slot = kOverlap;
                clean = false;
            }
        }
    }
    for (int p = 0; p < 2; ++p) {
        const Parity &parity = parity_[p];
        const auto kindMark = static_cast<std::uint8_t>(kKindLetters[parity.kind] - 32);
        const long long end = std::min<long long>(static_cast<long long>(parity.start) + parity.length, kCardBits);
        // A parity range may cover data fields, since it has a map of its own; only the parity bit
        // is tested against them.
        for (long long bit = std::max<long long>(parity.start, 0); bit < end; ++bit)
            parityMap_[p][bit] = kindMark;
        if (!onCard(parity.bit))
            continue;
        const std::uint8_t owner = fieldMap_[parity.bit];
        if (owner == kBlank) {
            // Written after the range, so P replaces the kind mark when the bit lies inside its
            // own range.
            parityMap_[p][parity.bit] = kParityBit;
        } else if (clean) {
            ErrorText(kParityOnField, p, owner == kOverlap ? 0 : owner - ('0' - 32));
            fieldMap_[parity.bit] = kOverlap;
            parityMap_[p][parity.bit] = kOverlap;
            clean = false;
        }
    }
    typeLetter_ = static_cast<std::uint8_t>((type_ == 1 ? 'R' : 'F') - 32);
    // Characters 0 to 127 are the field map. Each bit then has a pair of parity marks at 128 + 2b
    // and 129 + 2b, so bit 127 fills 382 and 383, leaving 384 for the type letter.
    for (int b = 0; b < kCardBits; ++b) {
        image[b] = static_cast<char>(fieldMap_[b] + 32);
        image[kCardBits + 2 * b] = static_cast<char>(parityMap_[0][b] + 32);
        image[kCardBits + 2 * b + 1] = static_cast<char>(parityMap_[1][b] + 32);
    }
    image[kImageSize - 1] = static_cast<char>(typeLetter_ + 32);
    return clean;
}

bool TWiegandFormat::Validate() {
    // The image is thrown away; the result, the error message and the work maps remain.
    char scratch[kImageSize];
    return Compile(scratch);
}

// An index outside 0 to 3 gives 0. A field starting at 255 still reports the length typed for it.
int TWiegandFormat::FieldLength(int field) const { return field >= 0 && field < 4 ? fields_[field].length : 0; }

int TWiegandFormat::FieldBytes(int field) const {
    const int length = FieldLength(field);
    // Rounds up to whole bytes and stops at 4: 17 bits need 3, while 26 and 40 both give 4.
    return length <= 0 ? 0 : length <= 8 ? 1 : length <= 16 ? 2 : length <= 24 ? 3 : 4;
}

// The digits of 2^length - 1, at most 10.
int TWiegandFormat::FieldDigits(int field) const {
    const int length = FieldLength(field);
    if (length <= 0)
        return 0;
    // From 30 bits on the answer is fixed at 10, which also keeps long lengths away from the shift
    // below. 2^30 - 1 is 1073741823, with 10 digits; 16 bits give 65535, so 5.
    if (length >= 30)
        return 10;
    return static_cast<int>(std::to_string((1LL << length) - 1).size());
}
