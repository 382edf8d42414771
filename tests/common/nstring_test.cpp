/*
 * Checks nstring's text handling, from construction through comparison, hashing, assignment and
 * appending, then StringPair, whose own text is its two parts joined. The final case follows the
 * running totals of live strings and their bytes. Those totals and the allocation hook outlast a
 * single value, so that case measures differences from a starting point and turns counting off
 * again itself.
 */
#include "common/nstring.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

TEST(Nstring, EmptyFromNullTextAndFromEmptyArea) {
    const nstring fromNull(static_cast<const char *>(nullptr));
    const nstring fromEmptyArea("abc", 0);
    const nstring fromNullArea(nullptr, 5);
    for (const nstring *value : {&fromNull, &fromEmptyArea, &fromNullArea}) {
        EXPECT_TRUE(value->IsEmpty());
        // An empty value must still give a readable pointer to a zero byte, so callers can pass
        // Text() on without a null check.
        ASSERT_NE(value->Text(), nullptr);
        EXPECT_EQ(value->Text()[0], '\0');
    }
}

TEST(Nstring, AreaTextEndsAtFirstZeroByte) {
    const char area[] = {'a', 'b', '\0', 'c', 'd'};
    // The size given is 5, but the zero at index 2 ends the text; in the next line no zero comes
    // within 3 bytes, so the size ends it.
    EXPECT_STREQ(nstring(area, sizeof area).Text(), "ab");
    EXPECT_STREQ(nstring("abcdef", 3).Text(), "abc");
}

TEST(Nstring, IntegerGivesDecimalForm) {
    EXPECT_STREQ(nstring(0).Text(), "0");
    EXPECT_STREQ(nstring(-12).Text(), "-12");
    EXPECT_STREQ(nstring(2147483647).Text(), "2147483647");
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, and its negation
    // would then not be an int argument.
    EXPECT_STREQ(nstring(-2147483647 - 1).Text(), "-2147483648");
    // Larger than 2147483647, so the value must reach the conversion without being narrowed to 32
    // bits.
    EXPECT_STREQ(nstring(4102462800LL).Text(), "4102462800");
}

TEST(Nstring, EqualityIsWholeTextWithCase) {
    struct Case {
        const char *a, *b;
        bool equal;
    };
    // The prefix pairs run both ways, so a comparison that stops at the end of the shorter text
    // fails on one of them. Null counts as empty text, equal to "" and to nothing longer.
    const Case cases[] = {
        {"ab", "abc", false}, {"abc", "ab", false}, {"Door", "door", false},
        {"Door", "Door", true}, {"", "", true},     {"", nullptr, true},
        {"x", nullptr, false},
    };
    for (const auto &c : cases) {
        const nstring a(c.a);
        EXPECT_EQ(a.IsEqualText(c.b), c.equal) << c.a << " vs " << (c.b ? c.b : "(null)");
        EXPECT_EQ(a != c.b, !c.equal) << c.a;
        EXPECT_EQ(a.IsEqual(nstring(c.b)), c.equal) << c.a;
    }
}

TEST(Nstring, LessThanIsBytewiseUnsigned) {
    EXPECT_TRUE(nstring("Zone").IsLessThan(nstring("door")));
    EXPECT_TRUE(nstring("ab").IsLessThan(nstring("abc")));
    EXPECT_FALSE(nstring("abc").IsLessThan(nstring("abc")));
    // strcmp orders bytes as unsigned: 0xE9 sorts after every ASCII letter.
    EXPECT_TRUE(nstring("z").IsLessThan(nstring("\xE9")));
}

// For each byte, the hash widens it with its sign to 16 bits, XORs it into the running value and
// rotates the result left by one. For "AB", 65 becomes 130, then 130 ^ 66 = 192 becomes 384.
TEST(Nstring, HashRotatesSignedBytes) {
    struct Case {
        const char *text;
        unsigned hash;
    };
    const Case cases[] = {
        {"", 0},
        {"A", 130},           // 65 rotated left once
        {"AB", 384},          // (130 ^ 66) rotated
        {"\x80", 0xFF01},     // 0xFF80 rotated: the high bit wraps to bit 0
        {"\xFF", 0xFFFF},     // -1 widened is all ones
    };
    for (const auto &c : cases)
        EXPECT_EQ(nstring(c.text).Hash(), c.hash) << c.text;
    // Taken as unsigned, 0x80 would give 0x0100.
    EXPECT_NE(nstring("\x80").Hash(), 0x0100u);
    // Sixteen bits at most, whatever the length.
    EXPECT_LE(nstring(std::string(1000, 'q').c_str()).Hash(), 0xFFFFu);
}

TEST(Nstring, AssignAndAppend) {
    nstring value("Door");
    value += "";
    EXPECT_STREQ(value.Text(), "Door");
    value += static_cast<const char *>(nullptr);
    EXPECT_STREQ(value.Text(), "Door");
    value += nstring("@APM");
    EXPECT_STREQ(value.Text(), "Door@APM");
    value = static_cast<const char *>(nullptr);
    EXPECT_TRUE(value.IsEmpty());
    value = nstring("x");
    EXPECT_STREQ(value.Text(), "x");
}

TEST(Nstring, OwnTextCanBeAssignedAndAppended) {
    nstring value("abcdefghijklmnopqrstuvwxyz"); // longer than any small-text buffer
    // The source lies inside the value's own block, so it must be read before that block is
    // released or overwritten by the growth.
    value += value.Text();
    EXPECT_STREQ(value.Text(), "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    // Points into the middle of the 52 characters, leaving the last 26 as the new text.
    value = value.Text() + 26;
    EXPECT_STREQ(value.Text(), "abcdefghijklmnopqrstuvwxyz");
    value += value;
    EXPECT_STREQ(value.Text(), "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    const nstring &same = value;
    value = same; // assigned to itself
    EXPECT_EQ(std::string(value.Text()).size(), 52u);
}

TEST(Nstring, ClassIdentityAndPrinting) {
    const nstring value("Main Door");
    EXPECT_EQ(value.ClassId(), 1002);
    EXPECT_STREQ(value.ClassName(), "nstring");
    std::ostringstream out;
    out << value;
    EXPECT_EQ(out.str(), "Main Door");
}

TEST(StringPair, WholeTextJoinsBothWithArrow) {
    const StringPair pair("Door", "Zone");
    EXPECT_STREQ(pair.Text(), "Door -> Zone");
    EXPECT_STREQ(pair.First().Text(), "Door");
    EXPECT_STREQ(pair.Second().Text(), "Zone");
    // A null part becomes empty, but the arrow stays.
    EXPECT_STREQ(StringPair(nullptr, "B").Text(), " -> B");

    StringPair copy(pair);
    EXPECT_STREQ(copy.Text(), "Door -> Zone");
    // Assignment has to replace the joined text and both parts together, or Text() and First()
    // would disagree.
    copy = StringPair("A", "B");
    EXPECT_STREQ(copy.Text(), "A -> B");
    EXPECT_STREQ(copy.First().Text(), "A");
    EXPECT_TRUE(copy.IsEqual(nstring("A -> B")));
}

namespace {
// The hook receives nothing but a size, so its record lives at namespace scope and the case clears
// it before use.
std::vector<std::size_t> allocationsSeen;
void RecordAllocation(std::size_t bytes) { allocationsSeen.push_back(bytes); }
} // namespace

TEST(NstringCounting, LiveStringsAndTheirBytesFollowEveryChangeOnlyWhileOn) {
    allocationsSeen.clear();
    nstring before("made while off"); // never counted, so never uncounted either
    SetStringCounting(true, RecordAllocation);
    const StringCounts start = CurrentStringCounts();
    // Takes the totals relative to start, so strings counted earlier do not matter. The long pair
    // matches the 1L and 4L forms it is compared with.
    auto delta = [&] {
        const StringCounts now = CurrentStringCounts();
        return std::pair<long, long>(now.strings - start.strings, now.bytes - start.bytes);
    };
    {
        nstring a("abc");                          // 4 bytes with the zero
        nstring empty;                             // holds no block
        EXPECT_EQ(delta(), std::make_pair(1L, 4L));
        a += "de";                                 // grows to 6
        nstring b(a);                              // a copy: a second block
        EXPECT_EQ(delta(), std::make_pair(2L, 12L));
        nstring moved(std::move(b));               // moves the block, counts nothing new
        EXPECT_EQ(delta(), std::make_pair(2L, 12L));
        // Of the 12 bytes, the 6 held by a go; the moved block's 6 stay.
        a = "";                                    // emptied: its block goes
        EXPECT_EQ(delta(), std::make_pair(1L, 6L));
        empty = moved;                             // now holds a copy
        // Adds one string of 2 bytes to the two blocks of 6, which gives 3 strings and 14 bytes.
        before = "x";                              // an old value starts counting once changed
        EXPECT_EQ(delta(), std::make_pair(3L, 14L));
        // The target's old 6 bytes are released and the source's block is taken over, so 14 drops
        // to 8 with no new notice.
        moved = std::move(empty);                  // one block replaces the other
        EXPECT_EQ(delta(), std::make_pair(2L, 8L));
    }
    EXPECT_EQ(delta(), std::make_pair(1L, 2L)) << "only the old value's new text is left";
    EXPECT_EQ(allocationsSeen, (std::vector<std::size_t>{4, 6, 6, 6, 2})) << "one notice per block given out";

    SetStringCounting(false);
    // The 2 bytes counted for "x" must still be subtracted although counting is off, while the new
    // text adds nothing.
    before = "a longer text"; // counting off: the value lets go of what it had counted
    EXPECT_EQ(delta(), std::make_pair(0L, 0L));
    nstring after("off again");
    EXPECT_EQ(delta(), std::make_pair(0L, 0L));
    EXPECT_EQ(allocationsSeen.size(), 5u);
}
