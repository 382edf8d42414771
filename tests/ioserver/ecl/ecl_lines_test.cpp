// The module language's lines: how a line is cut into class, word, argument, slot and numbers,
// and which lines of a file a pass runs (line ends, long and blank lines, capitals), seen as the
// command lines a running server receives and the boxes its debug mode shows.
#include "tests/ioserver/ecl/ecl_fixture.h"
#include "ioserver/ecl/ecl_keywords.h"
#include "ioserver/ecl/ecl_lines.h"
#include "ioserver/commands/command_parser.h"

#include <cctype>
#include <set>

#include <gtest/gtest.h>

namespace orvessa::test {
namespace {

using ecl::ClassifyLine;
using ecl::LineClass;
using ecl::ScriptLine;

// Gives the line class as a word, so that a failed comparison prints "header" or "command" and not
// a bare enum number. The switch has no default, so a compiler with the usual enum warning can
// point at a class added later; the "?" is reached only by a value outside the four.
const char *className(LineClass c) {
    switch (c) {
    case LineClass::Comment: return "comment";
    case LineClass::Header: return "header";
    case LineClass::Command: return "command";
    case LineClass::Statement: return "statement";
    }
    return "?";
}

// One row holds a name for the failure message, the line to cut and then the expected fields in
// the order the braces fill them.
struct LineCase {
    const char *name;
    std::string line;
    LineClass kind;
    std::string word;
    // 0 stands for a word that is no keyword: "resident;now" gets 0 because the semicolon stays in
    // the word, so the whole no longer matches "resident".
    int keyword;
    std::string argument;
    // Two raw characters after "output" or "outputargs", not a parsed number. So "output 7 Alarm"
    // gives "7 " with the blank kept.
    std::string slot;
    // Rows that leave these out still check for 0, which is also what text that is no number
    // gives: "x,5" reads as 0 and 5.
    int first = 0, second = 0;
};

// The slot rows are the least obvious. In "output(07,Alarm)" the parenthesis counts as the first
// slot character, so the slot is "(0", the argument is "7,Alarm)" with its closing parenthesis
// left on, and the first number is 7. In "output 100 Alarm" the slot takes "10" and the argument
// starts at the leftover "0".
TEST(EclLines, EachLineGivesItsClassWordArgumentSlotAndNumbers) {
    // 26 letters and 9 digits. A word is cut after 30 characters, here after "1234", and the
    // remaining "56789" opens the argument and becomes its first number.
    const std::string word35 = "abcdefghijklmnopqrstuvwxyz123456789";
    // Command rows expect an empty word but still a keyword, since that comes from the verb inside
    // the brackets. In the 32-bit row 4294967295 has all 32 low bits set, which reads as -1 in a
    // signed int.
    const std::vector<LineCase> cases = {
        {"parentheses", "unlock(Main@North@Door1)", LineClass::Statement, "unlock", ecl::KW_UNLOCK, "Main@North@Door1", ""},
        {"blanks", "unlock Main@North@Door1", LineClass::Statement, "unlock", ecl::KW_UNLOCK, "Main@North@Door1", ""},
        {"quoted", "ifcardequal \"1234\"", LineClass::Statement, "ifcardequal", ecl::KW_IFCARDEQUAL, "1234", "", 1234},
        {"trailing comment, blanks kept", "unlock A@B ; why", LineClass::Statement, "unlock", ecl::KW_UNLOCK, "A@B ", ""},
        {"numbers in parentheses", "settimer(3,30)", LineClass::Statement, "settimer", ecl::KW_SETTIMER, "3,30", "", 3, 30},
        {"numbers after blanks", "settimer 3,30", LineClass::Statement, "settimer", ecl::KW_SETTIMER, "3,30", "", 3, 30},
        {"capitals", "ENDIF", LineClass::Statement, "ENDIF", ecl::KW_ENDIF, "", ""},
        {"skip is return", "Skip", LineClass::Statement, "Skip", ecl::KW_RETURN, "", ""},
        {"schedule with a comma", "iftsactive(Night,Shift)", LineClass::Statement, "iftsactive", ecl::KW_IFTSACTIVE,
         "Night,Shift", ""},
        {"a long word's rest starts the argument", word35 + " 12", LineClass::Statement, word35.substr(0, 30), 0,
         "56789 12", "", 56789},
        {"semicolon is no delimiter of the word", "resident;now", LineClass::Statement, "resident;now", 0, "", ""},
        {"slot after blanks", "output 07 Alarm at gate", LineClass::Statement, "output", ecl::KW_OUTPUT, "Alarm at gate",
         "07"},
        {"slot in parentheses", "output(07,Alarm)", LineClass::Statement, "output", ecl::KW_OUTPUT, "7,Alarm)", "(0", 7},
        {"one-digit slot", "output 7 Alarm", LineClass::Statement, "output", ecl::KW_OUTPUT, "Alarm", "7 "},
        {"three digits", "output 100 Alarm", LineClass::Statement, "output", ecl::KW_OUTPUT, "0 Alarm", "10"},
        {"slot form, quoted selector", "OutputArgs 03 \"2050\"", LineClass::Statement, "OutputArgs", ecl::KW_OUTPUTARGS,
         "2050", "03", 2050},
        {"slot at the line's end", "output 7", LineClass::Statement, "output", ecl::KW_OUTPUT, "", "7"},
        {"negative and blank numbers", "resetcounter  4, -7", LineClass::Statement, "resetcounter",
         ecl::KW_RESETCOUNTER, "4, -7", "", 4, -7},
        {"not a number", "resetcounter x,5", LineClass::Statement, "resetcounter", ecl::KW_RESETCOUNTER, "x,5", "", 0, 5},
        {"beyond 32 bits keeps the low bits", "ifcounterless 1,4294967295", LineClass::Statement, "ifcounterless",
         ecl::KW_IFCOUNTERLESS, "1,4294967295", "", 1, -1},
        {"section word", ":Loop", LineClass::Header, ":Loop", ecl::KW_SECTION_LOOP, "", ""},
        {"section word timers", ":timers", LineClass::Header, ":timers", ecl::KW_SECTION_LOOP, "", ""},
        {"unknown section", ":night", LineClass::Header, ":night", 0, "", ""},
        {"comment ;", "; unlock x", LineClass::Comment, "", 0, "", ""},
        {"comment /", "// unlock x", LineClass::Comment, "", 0, "", ""},
        {"comment \\", "\\ unlock x", LineClass::Comment, "", 0, "", ""},
        {"command", "[unlock(Main@North@Door1)]", LineClass::Command, "", ecl::KW_UNLOCK, "", ""},
        {"group command", "[group(open(Lobby))]", LineClass::Command, "", ecl::KW_OPEN, "", ""},
        {"command without target", "[unlock", LineClass::Command, "", ecl::KW_UNLOCK, "", ""},
        {"command of a word that is no keyword", "[module(x)]", LineClass::Command, "", 0, "", ""},
        {"command in capitals", "[UNLOCK(Main@North@Door1)]", LineClass::Command, "", ecl::KW_UNLOCK, "", ""},
        {"empty", "", LineClass::Statement, "", 0, "", ""},
    };
    for (const LineCase &c : cases) {
        const ScriptLine line = ClassifyLine(c.line);
        // The checks below don't stop at a failure, so the row's name has to travel with each
        // message.
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(className(line.kind), className(c.kind));
        EXPECT_EQ(line.word, c.word);
        EXPECT_EQ(line.keyword, c.keyword);
        EXPECT_EQ(line.argument, c.argument);
        EXPECT_EQ(line.slot, c.slot);
        EXPECT_EQ(line.first, c.first);
        EXPECT_EQ(line.second, c.second);
        // The full line is kept as it was, even where the word was cut at 30 characters or a
        // trailing comment was dropped from the argument.
        EXPECT_EQ(line.text, c.line);
    }
}

// Keyword values fall into two ranges: panel commands use 1 to 255, the language's own words and
// the sections lie above 256. A value therefore tells by itself whether a word is a panel command.
TEST(EclLines, FiftyTwoKeywordsAndSixSectionWords) {
    const std::vector<std::string> panel = {"access", "arm",     "close",    "connect", "disable", "disarm",
                                            "disconnect", "enable", "grant", "latchoff", "latchon", "lock",
                                            "modified", "open", "pulse", "secure", "unlock", "update"};
    const std::vector<std::string> others = {
        "else", "end", "endif", "resident", "return", "skip", "stop", "ifcardequal", "ifcardingroup",
        "ifcardinvalid", "ifcardvalid", "ifcomputername", "ifcounterequal", "ifcountergreater", "ifcounterless",
        "ifpointaccess", "ifpointclosed", "ifpointingroup", "ifpointopen", "ifpointsecure", "iftime",
        "iftimerexpired", "iftsactive", "ifuserid", "decrementcounter", "incrementcounter", "output", "outputargs",
        "resetcounter", "resettimer", "runcmd", "settimer", "startecl", "stopecl"};
    // Guards the two lists, 18 and 34 words, before the counts of distinct values below are drawn
    // from them.
    ASSERT_EQ(panel.size() + others.size(), 52u);
    std::set<int> values;
    for (const std::string &word : panel) {
        const int value = Script::Keyword(word);
        // The two lookups have to agree, or a statement such as "unlock" would carry a different
        // code from the panel command of the same name.
        EXPECT_EQ(value, CommandCode(word)) << word << ": a panel command's value is its command code";
        EXPECT_GT(value, 0) << word;
        EXPECT_LT(value, 256) << word;
        values.insert(value);
    }
    for (const std::string &word : others) {
        std::string upper = word;
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char &c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_GT(Script::Keyword(word), 256) << word;
        EXPECT_EQ(Script::Keyword(upper), Script::Keyword(word)) << upper;
        values.insert(Script::Keyword(word));
    }
    EXPECT_EQ(Script::Keyword("return"), Script::Keyword("skip"));
    // 52 words less the one shared value. A smaller number means that two other words have
    // collided.
    EXPECT_EQ(values.size(), 51u) << "one value each, return and skip sharing theirs";
    std::set<int> sections;
    for (const char *word : {":startup", ":loop", ":timer", ":timers", ":reentry", ":closing"}) {
        EXPECT_GT(Script::Keyword(word), 256) << word;
        // Relies on the set filled by both loops above, so this loop has to come after them: a
        // section word must not be mistaken for a statement.
        EXPECT_EQ(values.count(Script::Keyword(word)), 0u) << word;
        sections.insert(Script::Keyword(word));
    }
    // Six spellings give four values; ":timers", for one, reads as the loop section, as the first
    // test shows.
    EXPECT_EQ(sections.size(), 4u) << "four sections";
    // Near misses: a trailing blank, an extra letter or a missing colon is enough for 0, so the
    // lookup neither trims nor accepts a prefix.
    for (const char *word : {"module", "killmodule", "if", "", "unlock ", "unlockx", ":", "loop"})
        EXPECT_EQ(Script::Keyword(word), 0) << "\"" << word << "\"";
}

// The verb runs from the bracket to the next parenthesis or the line's end, with blanks and
// capitals kept. A "group(" in small letters is stepped over to the verb inside, but if nothing
// stands there, as in "[group((x))]", the verb stays "group". "[grouP(open(x))]" isn't stepped
// over.
TEST(EclLines, CommandLinesYieldTheirVerbAsTheLanguageReadsIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[unlock(Main@North@Door1)]", "unlock"}, {"[group(open(Lobby))]", "open"}, {"[group((x))]", "group"},
        {"[group(", "group"},                     {"[(x)]", ""},                    {"[", ""},
        {"[unlock", "unlock"},                    {"[ unlock (x)]", " unlock "},    {"[grouP(open(x))]", "grouP"},
    };
    for (const auto &[line, verb] : cases)
        EXPECT_EQ(ecl::CommandVerb(line), verb) << line;
}

// The limit counts what is left after the leading blanks: three blanks and 254 characters make 257
// in the file and still run, while 255 characters give an empty line and not a shortened one.
TEST(EclLines, LeadingBlanksGoAndALineOf255CharactersIsEmpty) {
    // The zero byte row passes its length, 9, because a string built from the bare literal would
    // already end at the zero and test nothing.
    const std::vector<std::tuple<const char *, std::string, std::string>> cases = {
        {"blanks and tabs", " \t unlock x", "unlock x"},
        {"blanks only", " \t  ", ""},
        {"254 characters", std::string(254, 'y'), std::string(254, 'y')},
        {"255 characters", std::string(255, 'y'), ""},
        {"255 after blanks", "   " + std::string(255, 'y'), ""},
        {"254 after blanks", "   " + std::string(254, 'y'), std::string(254, 'y')},
        {"a zero byte ends the text", std::string("unl\0ock x", 9), "unl"},
    };
    for (const auto &[name, raw, current] : cases)
        EXPECT_EQ(ecl::CurrentLineOf(raw), current) << name;
}

// A lone LF or CR is ordinary text within a line, and two CR LF in a row give an empty line, which
// has to be kept for line numbers to stay right.
TEST(EclLines, OnlyCrLfEndsALine) {
    const std::string data = "a\r\nb\nc\rd\r\n\r\ne";
    std::vector<std::string> lines;
    // NextLine moves this past each line it hands out, so the same variable must go into every
    // call; it starts at the beginning of the data.
    std::size_t offset = 0;
    std::string_view line;
    while (ecl::NextLine(data, offset, line))
        lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b\nc\rd", ""}));
    // The data is 13 bytes long and the last CR LF ends at 12, so the offset stops on the "e".
    EXPECT_EQ(offset, data.size() - 1) << "the last line without CR LF stays unread";
}

// Which lines of a file run: each module's loop pass in debug mode, seen as the command lines
// the window receives and the boxes it shows.
struct FileCase {
    const char *name;
    std::string file;
    std::vector<std::string> posted;
    // A box names the line number and the word, not the whole line: "foo 12" is reported as "foo",
    // and a word of 254 characters by its first 30.
    std::vector<std::string> boxes;
};

using EclFiles = EclSite;

// Line numbers count every line ended by CR LF, including comments, blank lines and those emptied
// for their length. The "leak" row checks that an "ifcardequal" without argument doesn't reuse the
// "1234" of the line before, which would match the card and post the command.
TEST_F(EclFiles, APassRunsTheLinesEndedByCrLfAsTheyRead) {
    const std::string y254(254, 'y');
    const std::vector<FileCase> cases = {
        {"LF only", "[open(a)]\n[open(b)]\n", {}, {}},
        {"last line without CR LF", "[open(a)]\r\n[open(b)]", {"[open(a)]"}, {}},
        {"a line of 255 characters is empty, the numbers go on",
         std::string(255, 'x') + "\r\nfoo\r\n",
         {},
         {"Command not Valid in Line 2. | foo"}},
        {"a line of 254 characters runs", y254 + "\r\nfoo\r\n", {},
         {"Command not Valid in Line 1. | " + y254.substr(0, 30), "Command not Valid in Line 2. | foo"}},
        {"a line of blanks does nothing", " \t \r\n\r\nfoo 12\r\n", {}, {"Command not Valid in Line 3. | foo"}},
        {"capitals", crlf({":STARTUP", "[open(startup)]", ":LOOP", "IFCOUNTEREQUAL 1,5", "[open(no)]", "ENDIF",
                           "[open(yes)]"}),
         {"[open(yes)]"}, {}},
        {"a statement without argument after a longer line", crlf({"ifcardequal 1234", "endif", "ifcardequal",
                                                                   "[open(leak)]", "endif", "[open(end)]"}),
         {"[open(end)]"}, {}},
        {"parentheses and blanks alike", crlf({"ifcardequal(1234)", "[open(a)]", "endif", "ifcardequal 1234",
                                               "[open(b)]", "endif"}),
         {"[open(a)]", "[open(b)]"}, {}},
        {"comments and blank lines count", crlf({"; comment", "", "/ comment", "\\ comment", "bogus"}), {},
         {"Command not Valid in Line 5. | bogus"}},
        {"an unknown section", crlf({":night", "[open(a)]"}), {"[open(a)]"}, {"Command not Valid in Line 1. | :night"}},
        {"an empty file", "", {}, {}},
    };
    int n = 0;
    for (const FileCase &c : cases) {
        // All rows share one site, so each file gets a module name of its own.
        const std::string name = "m" + std::to_string(++n);
        addModule(name, c.file);
        auto script = load(name);
        // Loading only reads the file and leaves the module in Initialize; if that failed, the
        // pass below would prove nothing.
        ASSERT_EQ(script->State(), ScriptState::Initialize) << c.name;
        // Set by hand to go straight to the loop pass. That is why the capitals row expects
        // nothing from its ":STARTUP" section.
        script->SetState(ScriptState::Loop);
        // The card text that the "ifcardequal 1234" rows compare with; rows without a card
        // condition are unaffected.
        script->SetEvent({.cardText = "1234"});
        script->RunPass();
        // Reading the lines also takes them, so the next row starts with none.
        EXPECT_EQ(postedLines(), c.posted) << c.name;
        EXPECT_EQ(boxes(), c.boxes) << c.name;
        // No row contains "resident", so even an empty file has to end this way.
        EXPECT_EQ(script->State(), ScriptState::Destroy) << c.name << ": not resident, it ends with its pass";
    }
}

} // namespace
} // namespace orvessa::test
