// The event text byte for byte: what the operator stations and the event manager split at
// every carriage return into seven fields.
#include "ioserver/publishing/event_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvessa::test {
namespace {

// Builds the message held by a table row. The time is assigned again after construction so the
// field holds exactly what the row gives, and the texts are moved in whole, so an embedded zero
// byte or carriage return reaches EventText unchanged.
NMessage message(int code, timedate::Seconds time, long number, std::string secondText, std::string text) {
    NMessage m(code, number, time, 0);
    m.time = time; // as given, even 0
    m.secondText = std::move(secondText);
    m.text = std::move(text);
    return m;
}

// Each row gives the parts of one event and the exact text expected. The code is cut to its low 12
// bits, so 0x2401 becomes 0x401, written 1025. Empty parts of the path drop out together with
// their "@", except that an empty network before an APM keeps it.
TEST(EventText, GoldenTexts) {
    struct {
        const char *name;
        std::string source;
        NMessage message;
        std::string network, apm, point;
        std::string expected;
    } const cases[] = {
        {"group bit dropped, empty source and APM", "", message(0x2401, 1000, 3, "", "X"), "Plant", "", "Door3",
         "<Default>\rPlant@Door3\r1025\r1000\r3\r\rX"},
        {"negative time and number", "Door Forced", message(12, -5, -1, "", ""), "Plant", "Gate", "Door3",
         "Door Forced\rPlant@Gate@Door3\r12\r-5\r-1\r\r"},
        {"an I/O error of the system", "<System>", message(275, 86400, 0, "", ""), "Plant", "", "",
         "<System>\rPlant\r275\r86400\r0\r\r"},
        {"card event with every field", "Valid", message(2048, 1700000000, 6, "12345", "Main entrance"), "N", "A",
         "P", "Valid\rN@A@P\r2048\r1700000000\r6\r12345\rMain entrance"},
        {"only the low 12 bits of the code", "R", message(0xF000 | 0x0FFF, 1, 0, "", ""), "", "", "",
         "R\r\r4095\r1\r0\r\r"},
        {"a carriage return inside a text and the second text is a blank", "R",
         message(2, 7, 1, "12\r34", "line one\rline two"), "Plant", "", "Door3",
         "R\rPlant@Door3\r2\r7\r1\r12 34\rline one line two"},
        {"a carriage return in the source and a path", "Re\rsponse", message(2, 7, 1, "", ""), "Pl\rant", "", "",
         "Re sponse\rPl ant\r2\r7\r1\r\r"},
        {"a zero byte inside a text", "R", message(2, 7, 1, "", std::string("a\0b", 3)), "P", "", "",
         "R\rP\r2\r7\r1\r\ra b"},
        // Mended: without its "@" the APM would be read as the network.
        {"empty network", "R", message(2, 7, 1, "", ""), "", "Gate", "Door3", "R\r@Gate@Door3\r2\r7\r1\r\r"},
        {"empty network and point", "R", message(2, 7, 1, "", ""), "", "Gate", "", "R\r@Gate\r2\r7\r1\r\r"},
    };
    for (const auto &c : cases) {
        const std::string text = EventText(c.source, c.message, c.network, c.apm, c.point);
        EXPECT_EQ(text, c.expected) << c.name;
        // Counted apart from the comparison because readers split at this character. The row with
        // "12\r34" and "line one\rline two" would give eight separators if the two inside the
        // texts were not turned into blanks.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 6) << c.name << ": seven fields";
    }
}

} // namespace
} // namespace orvessa::test
