#pragma once
// TWiegandFormat: the checker of a custom Wiegand card format, as an operator types it for a
// 4420-family APM: 19 arguments (four data fields, the format type, two parity checks),
// separated by runs of ",;: ". Parse proves the text sound; Compile draws the card's 128 bits
// with the fields and parity checks on them, and finds where two collide. The editors keep the
// text as typed; nothing of the parsed form is stored.
#include "common/nstring.h"
#include "common/strlist.h"

#include <cstdint>

class TWiegandFormat {
public:
    static constexpr int kCardBits = 128;
    static constexpr int kImageSize = 385; // compiled image: bits, parity maps, type letter
    static constexpr int kUnusedStart = 255;
    // What the panel takes of a stored text: the APM row's width, and two ";"-parts, each
    // one download line.
    static constexpr int kMaxTextLength = 60;
    static constexpr int kMaxParts = 2;

    TWiegandFormat() { Reset(); }

    // True when text is a valid custom format; on false ErrorMessage says why.
    bool Parse(const char *text);
    // Writes the 385-character image (no terminating NUL) into image; false at the first
    // data-field overlap or parity bit on a data field, which the error message names.
    bool Compile(char *image);
    bool Validate();
    nstring ErrorMessage() const { return error_; }

    int FieldLength(int field) const;
    int FieldBytes(int field) const;
    int FieldBytes() const { return FieldBytes(1); } // the card number's field
    int FieldDigits(int field) const;

    // The steps of Parse and Compile.
    void Reset();
    static void Tokenize(const char *text, const char *separators, StringList &list);
    bool CheckTokens(StringList &list, const char *types, int count);
    bool ErrorText(int code, long long first, long long second);

private:
    struct DataField {
        std::int32_t start, length;
    };
    struct Parity {
        std::int32_t start, length, kind, bit;
    };
    enum ErrorCode {
        kFieldOverlap = 0,
        kParityOnField = 1,
        kFieldBeyondCard = 2,
        kArgumentCount = 3,
        kArgumentType = 4,
        kFormatTypeLetter = 5,
        kParityBeyondCard = 6,
        kTextTooLong = 7,
        kTooManyParts = 8,
    };

    bool CheckTextFitsPanel(const char *text);
    bool LoadArguments(StringList &list);
    bool CheckBounds();

    DataField fields_[4];
    std::int32_t type_ = 0; // 0 F, 1 R
    Parity parity_[2];
    nstring error_;
    // Work maps, every character lowered by 32 (blank is 0): Compile raises them on copy.
    std::uint8_t fieldMap_[kCardBits] = {};
    std::uint8_t parityMap_[2][kCardBits] = {};
    std::uint8_t typeLetter_ = 0;
};
