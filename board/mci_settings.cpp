/*
 * Turns the driver's settings into an 18-character text and back, finding each field by its fixed
 * position, so the reader and the writer must keep the same columns.
 */
#include "board/mci_settings.h"

#include <array>

namespace orvessa::mcizov {

namespace {

constexpr std::array<std::size_t, 7> kCommaPositions = {1, 3, 5, 10, 12, 14, 16};

// A short text reads as a buffer would hold it: zeros after its end.
unsigned char CharAt(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

std::uint16_t DigitValue(unsigned char c) { return static_cast<std::uint16_t>(c < 'A' ? c - '0' : c - 55); }

char DigitChar(unsigned v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10); }

} // namespace

DriverSettings ParseConfigText(std::string_view text) {
    // A text cut off before position 16 fails here too, since CharAt gives zero there, and nothing
    // of it is used.
    for (std::size_t at : kCommaPositions)
        if (CharAt(text, at) != ',')
            return DriverSettings{};
    auto digit = [&](std::size_t at) { return DigitValue(CharAt(text, at)); };
    DriverSettings s;
    s.standard = digit(0);
    s.type = digit(2);
    s.source = digit(4);
    unsigned word = 0;
    // Each digit moves the word four bits up: "000E" gives 14.
    for (std::size_t at = 6; at <= 9; ++at)
        word = word * 16 + digit(at);
    s.videoControl = static_cast<std::uint16_t>(word);
    s.flashType = digit(11);
    s.flashDelay = digit(13);
    s.grabAlign = digit(15);
    s.fieldRep = digit(17);
    return s;
}

std::string FormatConfigText(const DriverSettings &s) {
    const unsigned word = s.videoControl;
    // Built from single characters, the default settings come out as 0,0,1,000E,0,1,1,0, with the
    // word's highest digit first.
    return {DigitChar(s.standard),        ',', DigitChar(s.type),      ',', DigitChar(s.source), ',',
            DigitChar(word >> 12 & 0xF),  DigitChar(word >> 8 & 0xF), DigitChar(word >> 4 & 0xF),
            DigitChar(word & 0xF),        ',', DigitChar(s.flashType), ',', DigitChar(s.flashDelay & 0xFF),
            ',',                          DigitChar(s.grabAlign),      ',', DigitChar(s.fieldRep)};
}

} // namespace orvessa::mcizov
