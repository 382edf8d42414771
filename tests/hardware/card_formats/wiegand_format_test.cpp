/*
 * Checks the parser and compiler of Wiegand card-format texts, from a text of 19 arguments to the
 * 385-character image made of it. Parse comes first and either accepts the text or leaves a
 * message; Compile then writes the image into a buffer the caller supplies. One group of tests
 * compares whole images and exact refusal messages, another looks at field sizes and at ranges
 * reaching past the card. The last one feeds random texts to the driver shared with the fuzzer,
 * which checks only what must hold for whatever text it gets.
 */
#include "hardware/card_formats/wiegand_format.h"
#include "tests/hardware/card_formats/wiegand_fuzz_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Field 0 covers bits 1 to 8 and field 1 bits 9 to 24; the two fields starting at 255 are unused.
// Parity 0 is even over bits 1 to 12 and sits in bit 0, parity 1 is odd over bits 13 to 24 and
// sits in bit 25.
const char *const kValid = "A,1,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25";

std::string imageOf(const char *text) {
    TWiegandFormat format;
    EXPECT_TRUE(format.Parse(text)) << text << ": " << format.ErrorMessage().Text();
    // One character more than the image, filled with "#": if Compile writes too far, the last one
    // changes. It is taken off again before the image is returned.
    std::string image(TWiegandFormat::kImageSize + 1, '#');
    EXPECT_TRUE(format.Compile(image.data()));
    EXPECT_EQ(image.back(), '#') << "written past the image";
    image.pop_back();
    return image;
}

std::string refusal(const char *text) {
    TWiegandFormat format;
    EXPECT_FALSE(format.Parse(text)) << text;
    return format.ErrorMessage().Text();
}

} // namespace

TEST(WiegandFormat, GoldenImageOfAValidFormat) {
    const std::string image = imageOf(kValid);
    // 128 characters for the field map, 2 for each of the 128 bits in the parity maps, and one for
    // the type letter.
    ASSERT_EQ(image.size(), 385u);
    for (int b = 0; b < 128; ++b) {
        const char want = b >= 1 && b <= 8 ? '0' : b >= 9 && b <= 24 ? '1' : ' ';
        EXPECT_EQ(image[b], want) << "bit " << b;
    }
    for (int b = 0; b < 128; ++b) {
        const char parity0 = b == 0 ? 'P' : b >= 1 && b <= 12 ? 'E' : ' ';
        const char parity1 = b == 25 ? 'P' : b >= 13 && b <= 24 ? 'O' : ' ';
        // The two parity maps are interleaved: bit b has parity 0 at 128 + 2b and parity 1 at 129
        // + 2b. Bit 25 of parity 1 is therefore at 179, checked by itself below.
        EXPECT_EQ(image[128 + 2 * b], parity0) << "parity 0, bit " << b;
        EXPECT_EQ(image[129 + 2 * b], parity1) << "parity 1, bit " << b;
    }
    EXPECT_EQ(image[128], 'P');
    EXPECT_EQ(image[179], 'P');
    EXPECT_EQ(image[384], 'F');

    // Commas, semicolons, colons and blanks all separate, a run of them counts as one, and those
    // at either end are ignored.
    for (const char *same : {"A 1 8 9 16 255 0 255 0 F A 1 12 E 0 13 12 O 25",
                             "A:1:8:9:16:255:0:255:0:F;A:1:12:E:0:13:12:O:25",
                             ",,A,,1,8,,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25,,", " A, 1 ,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25 "})
        EXPECT_EQ(imageOf(same), image) << same;
}

TEST(WiegandFormat, RefusalsSayWhy) {
    // Most texts differ from the valid one in the argument under test, so the expected message can
    // be traced to it. For instance, field 0 from bit 1 with length 8 ends at bit 8, and a field 1
    // that starts at 8 shares that bit. A parity bit at 10 falls inside field 1, which covers 9 to
    // 24.
    const struct {
        const char *name, *text, *message;
    } cases[] = {
        {"17 arguments", "A,1,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12", "SOURCE STRING HAS 17 ARGUMENTS EXPECTING 19 ARGUMENTS "},
        {"20 arguments", "A,1,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25,7", "SOURCE STRING HAS 20 ARGUMENTS EXPECTING 19 ARGUMENTS "},
        {"number as type", "A,1,8,9,16,255,0,255,0,12;A,1,12,E,0,13,12,O,25",
         "SOURCE STRING ARGUMENT 10 IS OF WRONG TYPE \nSHOULD BE A SINGLE CHARACTER"},
        {"1a as start", "A,1a,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25",
         "SOURCE STRING ARGUMENT 2 IS OF WRONG TYPE \nSHOULD BE A DECIMAL NUMBER"},
        {"AB as letter", "AB,1,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25",
         "SOURCE STRING ARGUMENT 1 IS OF WRONG TYPE \nSHOULD BE A SINGLE CHARACTER"},
        {"sign on a number", "A,+1,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25",
         "SOURCE STRING ARGUMENT 2 IS OF WRONG TYPE \nSHOULD BE A DECIMAL NUMBER"},
        {"field 1 on field 0's last bit", "A,1,8,8,16,255,0,255,0,F;A,30,12,E,0,43,12,O,60", "FIELD 0 OVERLAPS FIELD 1"},
        {"a third overlap changes nothing", "A,1,8,8,16,20,4,255,0,F;A,30,12,E,0,43,12,O,60", "FIELD 0 OVERLAPS FIELD 1"},
        {"parity 0's bit on field 1", "A,1,8,9,16,255,0,255,0,F;A,30,12,E,10,43,12,O,60", "PARITY BIT 0 OVERLAPS FIELD 1"},
        {"field past the last bit", "A,120,16,255,0,255,0,255,0,F;A,0,0,E,0,0,0,O,1", "FIELD 0 EXTENDS BEYOND CARD BOUNDARIES "},
        // Mended: the type letter's refusal had no words.
        {"lower-case type", "A,1,8,9,16,255,0,255,0,f;A,1,12,E,0,13,12,O,25", "SOURCE STRING ARGUMENT 10 SHOULD BE F OR R"},
        {"X as type", "A,1,8,9,16,255,0,255,0,X;A,1,12,E,0,13,12,O,25", "SOURCE STRING ARGUMENT 10 SHOULD BE F OR R"},
        // Mended: bits off the card were written past the 128-bit maps.
        {"field starting at 128", "A,128,0,255,0,255,0,255,0,F;A,0,0,E,0,0,0,O,1", "FIELD 0 EXTENDS BEYOND CARD BOUNDARIES "},
        {"field starting at 254", "A,1,8,254,1,255,0,255,0,F;A,0,0,E,0,0,0,O,100", "FIELD 1 EXTENDS BEYOND CARD BOUNDARIES "},
        {"parity range past the card", "A,1,8,9,16,255,0,255,0,F;A,100,40,E,0,13,12,O,25", "PARITY 0 EXTENDS BEYOND CARD BOUNDARIES "},
        {"parity bit past the card", "A,1,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,128", "PARITY 1 EXTENDS BEYOND CARD BOUNDARIES "},
        {"32-bit wrap", "A,4294967297,8,255,0,255,0,255,0,F;A,0,0,E,0,0,0,O,1", "FIELD 0 EXTENDS BEYOND CARD BOUNDARIES "},
        {"huge unused length", "A,1,8,255,99999999999,255,0,255,0,F;A,0,0,E,0,0,0,O,100",
         "FIELD 1 EXTENDS BEYOND CARD BOUNDARIES "},
        // Mended: the panel gets two ";"-parts of at most 60 characters; more was cut silently.
        {"a third part", "A,1,8,9,16,255,0,255,0,F;A,1,12,E;0,13,12,O,25", "SOURCE STRING HAS 3 PARTS EXPECTING AT MOST 2 PARTS "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal(c.text), c.message) << c.name;
    // The valid text has 46 characters, so 14 blanks bring it to exactly 60, the longest accepted;
    // one more blank is refused although it adds no argument.
    std::string longest = kValid;
    longest.resize(60, ' '); // blanks after it are separators: still valid
    EXPECT_EQ(imageOf(longest.c_str()), imageOf(kValid));
    EXPECT_EQ(refusal((longest + " ").c_str()), "SOURCE STRING HAS 61 CHARACTERS EXPECTING AT MOST 60 CHARACTERS ");
}

TEST(WiegandFormat, LettersUnusedFieldsAndSizes) {
    // Kinds are read in upper case only: x, e and n are even; unknown upper-case letters too.
    for (const char *kind : {"x", "e", "n", "Q"}) {
        const std::string text = std::string("A,1,8,9,16,255,0,255,0,R;A,1,12,") + kind + ",0,13,12,N,25";
        const std::string image = imageOf(text.c_str());
        // Position 130 is parity 0 at bit 1, the first bit of its range.
        EXPECT_EQ(image[130], 'E') << kind;
        EXPECT_EQ(image[157], 'N') << kind; // parity 1 over bit 14: none
        EXPECT_EQ(image[384], 'R') << kind;
    }
    // A field starting at 255 places nothing and collides with nothing, whatever its length.
    const std::string unused = imageOf("A,1,8,9,16,255,5000,255,0,F;A,1,12,E,0,13,12,O,25");
    EXPECT_EQ(unused, imageOf(kValid));

    struct Size {
        int bits, bytes, digits;
    };
    // Bytes are the bits rounded up to whole bytes, at most 4: 9 bits give 2 and 64 still give 4.
    // Digits are those of the largest number the bits can hold: 3 bits reach 7, one digit; 4 bits
    // reach 15, two; 30 bits reach 1073741823, ten, which is also the most.
    for (const Size s : {Size{0, 0, 0}, {3, 1, 1}, {4, 1, 2}, {8, 1, 3}, {9, 2, 3}, {24, 3, 8}, {25, 4, 8},
                         {29, 4, 9}, {30, 4, 10}, {64, 4, 10}}) {
        // Field 1 starts at 255, so even 64 bits neither collide nor pass the card's end, while
        // its length still sets the sizes.
        const std::string text = "A,1,8,255," + std::to_string(s.bits) + ",255,0,255,0,F;A,0,0,E,0,0,0,O,100";
        TWiegandFormat format;
        ASSERT_TRUE(format.Parse(text.c_str())) << format.ErrorMessage().Text();
        EXPECT_EQ(format.FieldBytes(1), s.bytes) << s.bits << " bits";
        // Called without a field it answers for field 1; field 0 has 8 bits here and would give 1
        // byte each time.
        EXPECT_EQ(format.FieldBytes(), s.bytes) << s.bits << " bits";
        EXPECT_EQ(format.FieldDigits(1), s.digits) << s.bits << " bits";
    }
    TWiegandFormat format;
    EXPECT_TRUE(format.ErrorText(0, 2, 3));
    // An unknown number returns false but still leaves a message, so a refusal is never without
    // words.
    EXPECT_FALSE(format.ErrorText(99, 0, 0));
    EXPECT_STREQ(format.ErrorMessage().Text(), "UNKNOWN ERROR");
}

// A refused text's image is still drawn (the editor shows it): a field or parity range whose
// length reaches 2^31 bits marks the card's bits from its start to the card's end and no more,
// without walking the bits past the card one by one.
TEST(WiegandFormat, ARangeFarPastTheCardMarksOnlyTheCard) {
    // The first text stretches field 1 from bit 9, the second parity 0 from bit 1. Start plus
    // length passes the largest signed 32-bit number in both, so the end of the range cannot be
    // worked out in such an integer.
    for (const char *text : {"A 1 8 9 2147483647 255 0 255 0 F A 1 12 E 0 13 12 O 25",
                             "A 1 8 9 16 255 0 255 0 F A 1 2147483647 E 0 13 12 O 25"}) {
        TWiegandFormat format;
        EXPECT_FALSE(format.Parse(text)) << text;
        // Filled with "#" so that a position Compile leaves unwritten fails the comparison below.
        std::string image(TWiegandFormat::kImageSize, '#');
        format.Compile(image.data());
        const bool longField = std::string(text).find(" 9 2147483647 ") != std::string::npos;
        for (int b = 0; b < 128; ++b) {
            // Bit 25, parity 1's own bit, lies on the long field: marked as the overlap.
            char field = ' ';
            if (b >= 1 && b <= 8)
                field = '0';
            else if (longField && b == 25)
                field = '?';
            else if (b >= 9 && (longField || b <= 24))
                field = '1';
            EXPECT_EQ(image[b], field) << text << ": bit " << b;
            // Bit 0 is left out because it is parity 0's own bit and not part of its range.
            if (!longField && b >= 1) {
                EXPECT_EQ(image[128 + 2 * b], 'E') << text << ": parity 0, bit " << b;
            }
        }
    }
}

// Random texts, mostly near the format (the 19 argument kinds with numbers around the card's
// edges), for a bounded time. ORVESSA_FUZZ_SECONDS and ORVESSA_FUZZ_SEED change time and seed.
TEST(WiegandFormat, RandomTextsForABoundedTime) {
    const char *secondsText = std::getenv("ORVESSA_FUZZ_SECONDS");
    const char *seedText = std::getenv("ORVESSA_FUZZ_SEED");
    // Without a seed in the environment each run draws a new one. The trace prints it on failure,
    // and the same seed gives the same sequence of texts with the same standard library, however
    // long the run.
    const auto seed = seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("ORVESSA_FUZZ_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    // One second by default. A value that atof cannot read counts as 0, and then no text is tried.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(secondsText ? std::atof(secondsText) : 1.0);
    const char *numbers[] = {"0", "1", "8", "24", "126", "127", "128", "254", "255", "256", "2147483647", "4294967296"};
    const char letters[] = "AFROENMSxefrqZ";
    const char separators[] = ",;: ";
    std::string failure;
    while (std::chrono::steady_clock::now() < until && failure.empty()) {
        std::string text;
        // From 15 to 21 arguments, so the wanted 19 comes up often, with too few and too many
        // around it.
        const int count = std::uniform_int_distribution<int>(15, 21)(random);
        for (int i = 0; i < count; ++i) {
            if (i)
                text += separators[random() % 4];
            // The places of the letters among the 19 arguments, counted from 0: in the valid text
            // they hold A, F, A, E and O.
            const bool letter = i == 0 || i == 9 || i == 10 || i == 13 || i == 17;
            // About one argument in twenty is a stray byte. NUL is left out because the driver
            // passes the text on as a C string, which would end there.
            if (random() % 20 == 0)
                text += static_cast<char>(random() % 255 + 1); // any byte but NUL
            else if (letter)
                text += letters[random() % (sizeof letters - 1)];
            else
                text += numbers[random() % (sizeof numbers / sizeof *numbers)];
        }
        // The driver reports through the callback and goes on, so the text kept is the last
        // complaint about this input; the loop then stops.
        orvessa::fuzz::RunWiegandCheck(text, [&](const std::string &what) { failure = what; });
    }
    EXPECT_EQ(failure, "");
}
