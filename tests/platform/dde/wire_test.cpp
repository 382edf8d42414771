/*
 * Checks the frame format from both ends: encode() against bytes written by hand, and FrameReader
 * against whole, cut and malformed streams. A frame is a four-byte length, high byte first, then a
 * body of that many bytes. Tests append() bytes to a reader and call next() until it returns
 * nothing; failed() then tells a broken stream from one still waiting for input.
 */
#include "platform/dde/wire.h"

#include <gtest/gtest.h>

using namespace orvessa::dde;
using namespace orvessa::dde::wire;

namespace {

// High byte first, each cast keeping the low eight bits: 49 becomes 00 00 00 31 in hex.
std::string u32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A body with every field empty, for building broken variants.
std::string emptyBody(std::uint8_t version = kVersion, std::uint8_t kind = 1) {
    // The result is 37 bytes: 2 for version and kind, 16 for four numbers, 5 for each of three
    // optional fields (flag and size) and 4 for the pair count. The first optional field thus
    // starts at offset 18.
    std::string b{static_cast<char>(version), static_cast<char>(kind)};
    b += u32(0) + u32(0) + u32(0) + u32(0);
    b += std::string(1, '\0') + u32(0); // name1 absent
    b += std::string(1, '\0') + u32(0); // name2 absent
    b += std::string(1, '\0') + u32(0); // data absent
    b += u32(0);                        // no pairs
    return b;
}

std::vector<Frame> readAll(const std::string &bytes, FrameReader &reader) {
    reader.append(bytes.data(), bytes.size());
    std::vector<Frame> out;
    // An unfinished frame and a broken one both end this loop, so the caller supplies the reader
    // and can ask it failed() afterwards.
    while (auto f = reader.next())
        out.push_back(*f);
    return out;
}

} // namespace

TEST(DdeWire, FramesSurviveTheTripWhateverTheirFields) {
    Frame full;
    full.kind = Kind::AdviseData;
    full.sequence = 0xFFFFFFFF;
    full.type = 0x103C;
    full.format = 1;
    full.word = 0x8000;
    full.name1 = Name("Operator");
    full.name2 = Name("");
    // The explicit length keeps the bytes after the embedded NUL; without it the string would be
    // just "a".
    full.data = std::string("a\0b\r\n", 5);
    full.pairs = {{Name("Commander"), Name("System")}, {Name(), Name("Operator")}};

    Frame bare;
    bare.kind = Kind::WildQuery;

    for (const Frame &in : {full, bare}) {
        FrameReader reader;
        auto out = readAll(encode(in), reader);
        ASSERT_EQ(out.size(), 1u);
        const Frame &f = out[0];
        EXPECT_EQ(f.kind, in.kind);
        EXPECT_EQ(f.sequence, in.sequence);
        EXPECT_EQ(f.type, in.type);
        EXPECT_EQ(f.format, in.format);
        EXPECT_EQ(f.word, in.word);
        EXPECT_EQ(f.name1, in.name1);
        EXPECT_EQ(f.name1.isNull(), in.name1.isNull());
        EXPECT_EQ(f.name2.isNull(), in.name2.isNull()) << "an empty name is not an absent one";
        EXPECT_EQ(f.data, in.data);
        ASSERT_EQ(f.pairs.size(), in.pairs.size());
        for (std::size_t i = 0; i < f.pairs.size(); ++i) {
            EXPECT_EQ(f.pairs[i].service, in.pairs[i].service);
            EXPECT_EQ(f.pairs[i].topic, in.pairs[i].topic);
        }
    }
}

TEST(DdeWire, GoldenBytesOfAnExecute) {
    Frame f;
    f.kind = Kind::Transaction;
    f.sequence = 7;
    f.type = 0x4050;
    f.format = 1;
    f.name1 = Name("EventList");
    f.data = std::string("go\0", 3);
    // 49 is the 37 bytes of an empty body plus 9 for the name and 3 for the data, whose NUL
    // counts.
    const std::string want = u32(49) + std::string{1, 5} + u32(7) + u32(0x4050) + u32(1) + u32(0) +
                             std::string(1, '\1') + u32(9) + "EventList" + std::string(1, '\0') + u32(0) +
                             std::string(1, '\1') + u32(3) + std::string("go\0", 3) + u32(0);
    EXPECT_EQ(encode(f), want);
}

TEST(DdeWire, FramesCutAnywhereAreReassembledInOrder) {
    std::string stream;
    for (std::uint32_t i = 1; i <= 50; ++i) {
        Frame f;
        f.kind = Kind::AdviseData;
        f.sequence = i;
        f.data = std::string(i * 37, 'x');
        stream += encode(f);
    }
    FrameReader reader;
    std::vector<Frame> got;
    for (char c : stream) {
        // Single bytes put a cut at every position, inside the length too. The first frame is 4 +
        // 37 + 37 = 78 bytes, so 77 appends must yield nothing.
        reader.append(&c, 1);
        while (auto f = reader.next())
            got.push_back(*f);
    }
    ASSERT_FALSE(reader.failed());
    ASSERT_EQ(got.size(), 50u);
    for (std::uint32_t i = 0; i < 50; ++i)
        EXPECT_EQ(got[i].sequence, i + 1);
}

TEST(DdeWire, BrokenStreamsAreRefused) {
    std::string truncatedName = emptyBody();
    truncatedName.replace(18, 5, std::string(1, '\1') + u32(100)); // name1 claims 100 bytes
    std::string absentWithSize = emptyBody();
    absentWithSize.replace(18, 5, std::string(1, '\0') + u32(3));
    std::string presenceTwo = emptyBody();
    presenceTwo[18] = 2;
    struct Case {
        const char *what;
        std::string bytes;
    };
    // Apart from the row over the limit, each length matches the bytes sent. That row sends no
    // body, so the reader must refuse on the length alone instead of waiting.
    const Case cases[] = {
        {"zero length", u32(0)},
        {"length over the limit", u32(kMaxFrameBody + 1)},
        {"unknown version", u32(37) + emptyBody(9)},
        {"unknown kind 0", u32(37) + emptyBody(kVersion, 0)},
        {"unknown kind 9", u32(37) + emptyBody(kVersion, 9)},
        {"field runs past the body", u32(37) + truncatedName},
        {"absent field with a size", u32(37) + absentWithSize},
        {"presence flag 2", u32(37) + presenceTwo},
        {"bytes after the last field", u32(38) + emptyBody() + "z"},
        {"body shorter than the header", u32(3) + std::string("\1\1\0", 3)},
    };
    for (const auto &c : cases) {
        FrameReader reader;
        auto frames = readAll(c.bytes, reader);
        EXPECT_TRUE(frames.empty()) << c.what;
        EXPECT_TRUE(reader.failed()) << c.what;
    }
    // The unaltered body must pass, which shows that the variants above are refused for their one
    // change.
    FrameReader good;
    EXPECT_EQ(readAll(u32(37) + emptyBody(), good).size(), 1u);
    EXPECT_FALSE(good.failed());
}
