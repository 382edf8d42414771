#pragma once
// Runs the card-format checker over one input text and checks what must hold whatever the
// text: Parse and Compile stay inside the 385-character image, a refusal always says why, an
// accepted text re-parses to the same image, and the byte counts stay in their ranges. Used by
// a seeded random test and by the libFuzzer target.
#include "hardware/card_formats/wiegand_format.h"

#include <cstring>
#include <functional>
#include <string>

namespace orvessa::fuzz {

inline void RunWiegandCheck(const std::string &text, const std::function<void(const std::string &)> &fail) {
    TWiegandFormat format;
    const bool parsed = format.Parse(text.c_str());
    if (!parsed && format.ErrorMessage().IsEmpty())
        fail("refused without a message: " + text);
    char image[TWiegandFormat::kImageSize + 1];
    image[TWiegandFormat::kImageSize] = '#';
    const bool compiled = format.Compile(image);
    if (image[TWiegandFormat::kImageSize] != '#')
        fail("wrote past the image: " + text);
    if (parsed && !compiled)
        fail("parsed but does not compile: " + text);
    if (parsed) {
        TWiegandFormat again;
        char second[TWiegandFormat::kImageSize];
        if (!again.Parse(text.c_str()) || !again.Compile(second) ||
            std::memcmp(image, second, TWiegandFormat::kImageSize) != 0)
            fail("a second parse differs: " + text);
    }
    for (int field = -1; field <= 4; ++field) {
        const int bytes = format.FieldBytes(field), digits = format.FieldDigits(field);
        if (bytes < 0 || bytes > 4 || digits < 0 || digits > 10)
            fail("field sizes out of range: " + text);
    }
}

} // namespace orvessa::fuzz
