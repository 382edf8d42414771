// The event-manager link's command texts: how they are written, read back, and found in the
// bytes of a pipe or a datagram.
#include "common/ex_command.h"
#include "common/ex_command_scanner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace orvessa;

namespace {

using namespace std::string_literals;

// Passes all reads to one scanner in order, so bytes left over from one read are still there when
// the next arrives. Each command is copied out, since the callback is only given a view. The
// refused count is taken once, after the last read, and assigned rather than added, so a caller
// can use the same variable for several calls.
std::vector<std::string> scanReads(const std::vector<std::string> &reads, std::size_t max = 255,
                                   std::size_t *refused = nullptr) {
    ExCommandScanner scanner(max);
    std::vector<std::string> got;
    for (const std::string &read : reads)
        scanner.Feed(read, [&](std::string_view c) { got.emplace_back(c); });
    if (refused)
        *refused = scanner.TakeRefused();
    return got;
}

} // namespace

TEST(ExCommand, WrittenWithNoBlanksAndEveryFieldInPlace) {
    EXPECT_EQ(ExCommandText("aa_control", "CLIENT", 1, 1234567, 0, 0, "", ""), "[[aa_control(CLIENT`1`1234567`0`0``)]]");
    EXPECT_EQ(ExCommandText("clientstart", "CLIENT", 1, 99, 0, 30, "", ""), "[[clientstart(CLIENT`1`99`0`30``)]]");
    // The five values differ here, so two swapped fields would show: handle 0000012, flag -1, time
    // -5, interval 7, number -8, then both texts. In the lines above, empty texts still leave
    // their back-quotes, which keeps the field count constant.
    EXPECT_EQ(ExCommandText("ackreq", "0000012", -1, -5, 7, -8, "OP1", "x"), "[[ackreq(0000012`-1`-5`7`-8`OP1`x)]]");
    // Times past 2038 are written whole.
    EXPECT_EQ(ExCommandText("ack", "1", 1, 4102444800LL, 0, 0, "", ""), "[[ack(1`1`4102444800`0`0``)]]");

    // The text is a std::string and not a char pointer because of the zero byte case: "a\0b"s
    // holds three characters, while a plain literal would stop after the "a". In the third case
    // "]][[" inside a text would read as the end of one command and the start of another, so the
    // blank has to go between the pairs.
    struct Case { std::string text, sent; const char *name; };
    const Case cases[] = {
        {"it`s open", "it's open", "a back-quote travels as an apostrophe"},
        {"(a)]] b", "(a)]] b", "a closing bracket pair alone stays"},
        {"x]][[ack(9", "x]] [[ack(9", "a pair that would start a command gets a blank"},
        {"a\0b"s, "a b", "a zero byte would end the command on the pipe"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExFieldText(c.text), c.sent) << c.name;
}

TEST(ExCommand, VerbsByCodeAndName) {
    // Codes 101 to 115 have names, and 100 and 116 are the first ones outside. The name is null
    // there, so a caller must check it before using it as text. In the other direction an unknown
    // name gives 0.
    EXPECT_STREQ(ExVerbName(101), "ack");
    EXPECT_STREQ(ExVerbName(108), "aa_control");
    EXPECT_STREQ(ExVerbName(115), "clientlogoff");
    EXPECT_EQ(ExVerbName(100), nullptr);
    EXPECT_EQ(ExVerbName(116), nullptr);
    EXPECT_EQ(ExVerbCode("ab_add"), 103);
    EXPECT_EQ(ExVerbCode("serverstop"), 113);
    EXPECT_EQ(ExVerbCode("ACK"), 0) << "names compare with case";
    EXPECT_EQ(ExVerbCode("nonsense"), 0);
}

TEST(ExCommand, ReadBackFieldByField) {
    struct Case {
        std::string text;
        bool understood;
        ExCommand want;
        const char *name;
    };
    // The expected fields stand in the order verb, handle, flag, time, interval, number, text1,
    // text2. A flag of -1 comes back as 4294967295 because it is kept unsigned, while the other
    // numbers keep their sign. With "12x" as the time, the flag before it is kept and everything
    // from the time on stays at zero or empty, yet the command still counts as understood.
    const Case cases[] = {
        {"[[ack(0000012`1`100`0`0``)]]", true, {"ack", "0000012", 1, 100, 0, 0, "", ""}, "plain"},
        {"[[ab_add(0000013`1`5`2`3`Door Forced\rPlant@Gate@D1\r2050`)]]", true,
         {"ab_add", "0000013", 1, 5, 2, 3, "Door Forced\rPlant@Gate@D1\r2050", ""}, "an event text in text1"},
        {"[[commentreq(7`1`0`0`0`seen (twice) by OP1`x)y)]]", true,
         {"commentreq", "7", 1, 0, 0, 0, "seen (twice) by OP1", "x)y"}, "a \")\" stays in either text"},
        {"[[x(H`-1`-2`-3`-4`a`b`c)]]", true, {"x", "H", 4294967295u, -2, -3, -4, "a", "b`c"},
         "the flag reads unsigned; text2 runs to the end"},
        {"[[ack(H`1`12x`0`0`t`)]]", true, {"ack", "H", 1, 0, 0, 0, "", ""}, "a number that is none ends the scan"},
        {"[[aa_control(CLIENT)]]", true, {"aa_control", "CLIENT", 0, 0, 0, 0, "", ""}, "fields not reached"},
        {"[[ack(`1`2`3`4`t`u)]]", true, {"ack", "", 1, 2, 3, 4, "t", "u"}, "an empty handle"},
        {"[[nonsense]]", false, {}, "no parenthesis"},
        {"[[(H`1)]]", false, {}, "no verb"},
        {"ack(H`1)]]", false, {}, "no brackets"},
        {"", false, {}, "empty"},
    };
    for (const Case &c : cases) {
        // A new result for each case means that fields the parser did not reach must still hold
        // their defaults. For the texts it does not understand, this also shows that nothing is
        // left half filled: "[[(H`1)]]" gives back no handle.
        ExCommand got;
        const ExParse parse = ParseExCommand(c.text, got);
        EXPECT_EQ(parse.understood, c.understood) << c.name;
        EXPECT_FALSE(parse.cut) << c.name;
        EXPECT_EQ(got.verb, c.want.verb) << c.name;
        EXPECT_EQ(got.handle, c.want.handle) << c.name;
        EXPECT_EQ(got.flag, c.want.flag) << c.name;
        EXPECT_EQ(got.time, c.want.time) << c.name;
        EXPECT_EQ(got.interval, c.want.interval) << c.name;
        EXPECT_EQ(got.number, c.want.number) << c.name;
        EXPECT_EQ(got.text1, c.want.text1) << c.name;
        EXPECT_EQ(got.text2, c.want.text2) << c.name;
    }
}

TEST(ExCommand, LongFieldsAreCutToTheirLimits) {
    // Each field is longer than its limit: 25 against 19, 120 against 95, 300 against 259 and 100
    // against 95. The whole text runs to 561 bytes, so the parser does not itself apply the 255
    // bytes that the scanner tests use.
    const std::string verb(25, 'v'), handle(120, 'h'), text1(300, 'a'), text2(100, 'b');
    ExCommand got;
    const ExParse parse =
        ParseExCommand("[[" + verb + "(" + handle + "`1`2`3`4`" + text1 + "`" + text2 + ")]]", got);
    EXPECT_TRUE(parse.understood);
    EXPECT_TRUE(parse.cut);
    EXPECT_EQ(got.verb, std::string(19, 'v'));
    EXPECT_EQ(got.handle, std::string(95, 'h'));
    EXPECT_EQ(got.text1, std::string(259, 'a'));
    EXPECT_EQ(got.text2, std::string(95, 'b'));
    // The number comes after the cut handle. That it is still 4 shows that the surplus of a long
    // field is skipped up to its back-quote and does not spill into the next field.
    EXPECT_EQ(got.number, 4);
}

TEST(ExCommandScanner, FramingOfReads) {
    const std::string ack = "[[ack(0000001`1`0`0`0``)]]", comment = "[[comment(0000001`1`0`0`0``)]]";
    struct Case {
        std::vector<std::string> reads;
        std::vector<std::string> want;
        const char *name;
    };
    // A "]]" alone does not end a command, since a text may hold one. The end is known only when a
    // zero byte or a following "[[" comes, and the command then runs to the last "]]" before it.
    // So "A]]B" stays in one piece, trailing junk falls away, and a complete command with neither
    // after it is held back.
    const Case cases[] = {
        {{ack + '\0' + comment + '\0'}, {ack, comment}, "two commands in one write, in order"},
        {{ack + comment + '\0'}, {ack, comment}, "two commands with no zero byte between"},
        {{ack.substr(0, 9), ack.substr(9) + '\0'}, {ack}, "one split across writes"},
        {{"[", "[ack(0000001`1`0`0`0``)]", "]\0"s}, {ack}, "split inside both bracket pairs"},
        {{"junk ]] more" + ack + '\0'}, {ack}, "junk and \"]]\" before \"[[\""},
        {{"[[ack(0000001`1`0`0`0``)\0"s + comment + '\0'}, {comment}, "an unclosed command ends at its zero byte"},
        {{"[[ab_add(2`1`0`0`0`A]]B\r@\r1`)]]\0"s}, {"[[ab_add(2`1`0`0`0`A]]B\r@\r1`)]]"}, "\"]]\" inside a text"},
        {{ack + "trailing junk\0"s}, {ack}, "junk after the command up to its zero byte"},
        {{"[[nonsense]]\0"s}, {"[[nonsense]]"}, "not a command, still handed on"},
        {{ack}, {}, "no zero byte yet: it waits"},
        // Found by fuzz_ex_command: junk ending in "[" made the command "[[[ack(", of no verb.
        {{"x[" + ack + '\0'}, {ack}, "a \"[\" of junk just before the command"},
        {{"[[[[", ack.substr(2) + '\0'}, {ack}, "a run of \"[\" split across reads"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scanReads(c.reads), c.want) << c.name;
}

TEST(ExCommandScanner, OverLongCommandsAreRefusedWholeAndTheNextStillComes) {
    const std::string ack = "[[ack(1`1`0`0`0``)]]";
    const std::string longText(300, 'x');
    std::size_t refused = 0;
    // Whole in one read, and arriving in pieces with no end in sight.
    EXPECT_EQ(scanReads({"[[ab_add(1`1`0`0`0`" + longText + "`)]]\0"s + ack + '\0'}, 255, &refused),
              std::vector<std::string>{ack});
    // The count is of commands, not of reads: the second stream spreads its long command over
    // three reads and still gives 1.
    EXPECT_EQ(refused, 1u);
    EXPECT_EQ(scanReads({"[[ab_add(1`1`0`0`0`", longText, longText + "`)]]\0"s, ack + '\0'}, 255, &refused),
              std::vector<std::string>{ack});
    EXPECT_EQ(refused, 1u);

    // With no end in sight the scanner must not store what it is sent. Once the run is past the
    // limit its bytes are dropped, so after the second flood nothing waits at all.
    ExCommandScanner scanner;
    std::string flood(100000, 'q');
    scanner.Feed("[[" + flood, [](std::string_view) {});
    EXPECT_LE(scanner.Waiting(), 256u) << "a flood without an end is not kept";
    scanner.Feed(flood, [](std::string_view) {});
    EXPECT_EQ(scanner.Waiting(), 0u);
}

// Found by fuzz_ex_command: a run past the limit whose zero byte had not come yet was refused
// at once, so what the stream gave depended on where its reads ended.
TEST(ExCommandScanner, ARunPastTheLimitEndsAsItWouldInOneRead) {
    const std::string ack = "[[ack(1`1`0`0`0``)]]", clear = "[[ab_clear(2`1`0`0`0``)]]";
    const std::string junk(300, 'j');
    // The limit applies to the command and not to the run of bytes up to the zero byte. In the
    // first case a 20-byte command is followed by 300 bytes of junk and is still delivered, with
    // nothing refused. Only a run that has its "]]" counts as a refused command, which is why the
    // last case expects 0.
    const struct {
        std::string stream;
        std::vector<std::string> want;
        std::size_t refused;
        const char *name;
    } cases[] = {
        {ack + junk + '\0' + clear + '\0', {ack, clear}, 0, "junk past the limit after a command's \"]]\""},
        {"[[ab_add(1`1`0`0`0`" + junk + "]][[" + ack.substr(2) + '\0', {ack}, 1,
         "a \"]][[\" past the limit begins the next command"},
        {"[[ab_add(1`1`0`0`0`" + junk + "`)]]\0"s + ack + '\0', {ack}, 1, "a command past the limit"},
        {"[[ab_add(" + junk + '\0' + ack + '\0', {ack}, 0, "a run with no \"]]\" is no command"},
    };
    for (const auto &c : cases) {
        std::size_t refusedWhole = 0;
        EXPECT_EQ(scanReads({c.stream}, 255, &refusedWhole), c.want) << c.name << ", in one read";
        EXPECT_EQ(refusedWhole, c.refused) << c.name << ", in one read";
        // Reads of 1 byte split every bracket pair, and reads of 256 and 300 bytes can pass the
        // limit of 255 in one go. Each size must give the same commands and the same refused count
        // as the single read above.
        for (std::size_t piece : {1u, 2u, 7u, 64u, 256u, 300u}) {
            std::vector<std::string> reads;
            for (std::size_t at = 0; at < c.stream.size(); at += piece)
                reads.push_back(c.stream.substr(at, piece));
            std::size_t refused = 0;
            EXPECT_EQ(scanReads(reads, 255, &refused), c.want) << c.name << ", in reads of " << piece;
            EXPECT_EQ(refused, c.refused) << c.name << ", in reads of " << piece;
        }
    }
}

TEST(ExCommandScanner, ADatagramIsWholeInItself) {
    // The end of a datagram closes a command as a zero byte does on the pipe. One scanner takes
    // all three, so anything kept from the unended second one would spoil the third.
    ExCommandScanner scanner;
    std::vector<std::string> got;
    const auto take = [&](std::string_view c) { got.emplace_back(c); };
    scanner.FeedWhole("[[ack(1`1`0`0`0``)]][[ab_clear(2`1`0`0`0``)]]", take);
    scanner.FeedWhole("[[ack(3`1`0`0`0``)", take); // no end: nothing, and nothing kept
    scanner.FeedWhole("[[comment(4`1`0`0`0``)]]", take);
    EXPECT_EQ(got, (std::vector<std::string>{"[[ack(1`1`0`0`0``)]]", "[[ab_clear(2`1`0`0`0``)]]",
                                             "[[comment(4`1`0`0`0``)]]"}));
    EXPECT_EQ(scanner.Waiting(), 0u);
}
