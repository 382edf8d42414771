// The command parser on its own: the long and short forms, group forms first, the verb table
// with regard to case, the writer's texts as they come, and the field limits that make a whole
// text not understood rather than cut.
#include "common/iodispatch.h"
#include "ioserver/commands/command_parser.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace orvessa::test {
namespace {

// Stands in for the clock: a command whose time is 0 or was not read must come out with this
// value.
constexpr timedate::Seconds kNow = 1'000'000;

struct Expect {
    // The defaults describe a command read no further than its target: priority 0, time now, no
    // expiry, empty texts. A refused command needs only {false}, as check compares nothing else
    // for it.
    Expect(bool understood_, bool group_ = false, std::string target_ = {}, int code_ = 0, int priority_ = 0,
           timedate::Seconds time_ = kNow, timedate::Seconds expiry_ = 0, long number_ = 0, std::string text_ = {},
           std::string text2_ = {})
        : understood(understood_), group(group_), target(std::move(target_)), code(code_), priority(priority_),
          time(time_), expiry(expiry_), number(number_), text(std::move(text_)), text2(std::move(text2_)) {}
    bool understood;
    bool group;
    std::string target;
    // 0 for a verb that is not in the table; such a command still counts as understood.
    int code;
    int priority;
    timedate::Seconds time;
    // An absolute time, the command's time plus its latency, or 0 when the latency is 0.
    timedate::Seconds expiry;
    long number;
    std::string text;
    std::string text2;
};

struct Case {
    const char *name;
    // A std::string and not a C string, because one case carries a zero byte with more text behind
    // it.
    std::string input;
    bool shortForm;
    Expect expect;
};

// Runs one input through the parser and compares each field. The fields of a refused command are
// not looked at.
void check(const Case &c) {
    const ParsedCommand p = ParseCommand(c.input, c.shortForm, kNow);
    SCOPED_TRACE(std::string(c.name) + ": " + c.input);
    // In a helper a fatal failure leaves only this function, so the remaining cases still run.
    ASSERT_EQ(p.understood, c.expect.understood) << p.failure;
    if (!p.understood)
        return;
    EXPECT_EQ(p.group, c.expect.group);
    EXPECT_EQ(p.target, c.expect.target);
    EXPECT_EQ(p.message.code, c.expect.code);
    EXPECT_EQ(p.message.priority, c.expect.priority);
    EXPECT_EQ(p.message.time, c.expect.time);
    EXPECT_EQ(p.message.expiry, c.expect.expiry);
    EXPECT_EQ(p.message.number, c.expect.number);
    EXPECT_EQ(p.message.text, c.expect.text);
    EXPECT_EQ(p.message.secondText, c.expect.text2);
}

// The fields after the target come in the order priority, time, latency, number, text, second
// text. Reading stops at the first one that does not match, and the rest keep their defaults: with
// `1`x` the priority is 1 and the time is now.
TEST(CommandParser, LongAndShortFormsAsTheWriterWritesThem) {
    const std::string door = "North@Lobby@Front Door";
    // What ends a target depends on the form. The long form reads up to a backquote, so
    // "[open(Plant)]" gives the target "Plant)]"; the short form reads up to the closing
    // parenthesis, so backquotes and numbers become part of the target. An expiry is time plus
    // latency, 5 + 30 = 35, and a latency too large for its type gives LLONG_MAX instead of
    // wrapping. Verbs may have 22 characters, targets 95; one more refuses the whole command. An
    // overlong verb in the group form is refused too, not read again as a plain command named
    // "group".
    const Case cases[] = {
        {"plain with a text", "[open(" + door + "`1`5`0`0`ADMIN`)]", false,
         {true, false, door, 2, 1, 5, 0, 0, "ADMIN", ""}},
        {"a latency makes the expiry", "[open(" + door + "`1`5`30`0`ADMIN`)]", false,
         {true, false, door, 2, 1, 5, 35, 0, "ADMIN", ""}},
        {"no text: the writer's apostrophe stays", "[open(" + door + "`1`5`0`0`')]", false,
         {true, false, door, 2, 1, 5, 0, 0, "'", ""}},
        {"no text but an extra", "[open(" + door + "`1`5`0`0`'e)]", false,
         {true, false, door, 2, 1, 5, 0, 0, "'e", ""}},
        {"text and extra", "[readdcard(N@A@D1`1`7`0`12`12345`more)]", false,
         {true, false, "N@A@D1", 66, 1, 7, 0, 12, "12345", "more"}},
        {"ends after the target", "[open(" + door + "`", false, {true, false, door, 2, 0, kNow}},
        {"ends inside the target", "[open(" + door, false, {true, false, door, 2, 0, kNow}},
        {"stops at the first field that does not match", "[open(" + door + "`1`x`0`0`T`)]", false,
         {true, false, door, 2, 1, kNow}},
        {"a time of 0 is now, the latency counts from it", "[open(X`1`0`30`0`T`)]", false,
         {true, false, "X", 2, 1, kNow, kNow + 30, 0, "T", ""}},
        {"numbers as scanf reads them", "[pulse(X` +2` -5`\t7`-3`T`)]", false,
         {true, false, "X", 7, 2, -5, 2, -3, "T", ""}},
        {"a huge latency stops at the end of the range", "[open(X`1`5`99999999999999999999999`0`T`)]", false,
         {true, false, "X", 2, 1, 5, LLONG_MAX, 0, "T", ""}},
        {"a negative priority as %u reads it", "[open(X`-1`5`0`0`T`)]", false,
         {true, false, "X", 2, -1, 5, 0, 0, "T", ""}},
        {"group form", "[group(open(Lobby`1`0`0`0`bob`))]", false,
         {true, true, "Lobby", 2, 1, kNow, 0, 0, "bob", ""}},
        {"group form as IODispatch writes it", *IODispatch::CommandText(0x2017, "G", 0, nullptr, nullptr, 9, 1, 0),
         false, {true, true, "G", 23, 1, 9, 0, 0, "'", ""}},
        {"short form", "[open(Plant@Gate@Door3)]", true, {true, false, "Plant@Gate@Door3", 2, 0, kNow}},
        {"short form ignores numbers", "[open(Plant@Gate`1`5`0`0`T`)]", true,
         {true, false, "Plant@Gate`1`5`0`0`T`", 2, 0, kNow}},
        {"short group form", "[group(arm(Perimeter))]", true, {true, true, "Perimeter", 8, 0, kNow}},
        {"the long form of a short text keeps the bracket", "[open(Plant)]", false,
         {true, false, "Plant)]", 2, 0, kNow}},
        {"verbs compare with regard to case", "[UNLOCK(X`1`0`0`0`T`)]", false, {true, false, "X", 0, 1, kNow, 0, 0, "T"}},
        {"an unknown verb", "[frob(x)]", true, {true, false, "x", 0, 0, kNow}},
        {"a verb alone", "[open", false, {true, false, "", 2, 0, kNow}},
        {"stops at the first zero byte", std::string("[open(X`1`5`0`0`T`)]") + '\0' + "[close(Y", false,
         {true, false, "X", 2, 1, 5, 0, 0, "T", ""}},
        {"garbage", "open(X)", false, {false}},
        {"empty", "", false, {false}},
        {"no verb", "[(X`1`5`0`0`T`)]", false, {false}},
        {"a verb of 22 characters", "[" + std::string(22, 'v') + "(X)]", true, {true, false, "X", 0, 0, kNow}},
        {"a verb of 23 characters", "[" + std::string(23, 'v') + "(X)]", true, {false}},
        {"a target of 95 characters", "[open(" + std::string(95, 't') + "`1`5`0`0`T`)]", false,
         {true, false, std::string(95, 't'), 2, 1, 5, 0, 0, "T", ""}},
        {"a target of 96 characters", "[open(" + std::string(96, 't') + "`1`5`0`0`T`)]", false, {false}},
        {"a short-form target of 96 characters", "[open(" + std::string(96, 't') + ")]", true, {false}},
        {"a text of 96 characters", "[open(X`1`5`0`0`" + std::string(96, 'x') + "`)]", false, {false}},
        {"a second text of 96 characters", "[open(X`1`5`0`0`T`" + std::string(96, 'x') + ")]", false, {false}},
        {"a group verb of 23 characters does not fall back", "[group(" + std::string(23, 'v') + "(X))]", true,
         {false}},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(CommandParser, QuitIsRecognisedByItsVerbAndCarriesNoCode) {
    // The target is empty here, which does not keep the command from being understood.
    const ParsedCommand quit = ParseCommand("[quit(`0`0`0`0`')]", false, kNow);
    ASSERT_TRUE(quit.understood);
    EXPECT_TRUE(quit.quit);
    // Code 0 is also what an unknown verb gives, so a caller has to look at the quit flag to tell
    // the two apart.
    EXPECT_EQ(quit.message.code, 0);
    // The verb is compared with regard to case, so "Quit" is just an unknown verb.
    EXPECT_FALSE(ParseCommand("[Quit(`0`0`0`0`')]", false, kNow).quit);
}

TEST(CommandParser, EveryVerbTheSenderWritesIsReadBackToItsCode) {
    // Stays below 0x1000 so that only plain forms are written; 0x2017, used in the table above,
    // comes out as the group form of code 23.
    for (int code = 0; code < 0x1000; ++code) {
        // Time 77 and latency 4 must come back as expiry 81. The number 3 and the two texts fill
        // the remaining fields, so a slip in the field order would show.
        const auto text = IODispatch::CommandText(static_cast<std::uint16_t>(code), "N@A@P", 3, "T", "E", 77, 1, 4);
        // A code without a verb gives no text, and there is nothing to read back.
        if (!text)
            continue;
        const ParsedCommand p = ParseCommand(*text, false, kNow);
        ASSERT_TRUE(p.understood) << *text;
        EXPECT_EQ(p.message.code, code) << *text;
        EXPECT_EQ(p.message.expiry, 81) << *text;
        EXPECT_EQ(p.message.secondText, "E") << *text;
    }
}

} // namespace
} // namespace orvessa::test
