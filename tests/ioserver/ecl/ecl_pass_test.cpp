// Passes of a module in a running server: sections across passes and states, the nesting of
// conditions, the keywords that steer a pass, command lines on their way to the window's
// command message, and the boxes of debug mode. Command lines serve as markers of what ran.
#include "tests/ioserver/ecl/ecl_fixture.h"

#include <gtest/gtest.h>

namespace orvessa::test {
namespace {

using EclPasses = EclSite;

using Lines = std::vector<std::string>;

// A line runs when the selected section fits the module's state. Headers change the selection, and
// it is not reset between passes, so lines above the first header belong to whatever section the
// last pass ended in. "[open(top)]" shows this: it is under loop in the first pass and under
// closing from then on, so it is posted in the Closing pass but not in the Loop pass at the end.
TEST_F(EclPasses, TheSelectedSectionCarriesOverFromOnePassToTheNext) {
    addModule("sections", crlf({"[open(top)]", ":startup", "[open(startup)]", ":loop", "[open(loop)]", ":reentry",
                                "[open(reentry)]", ":closing", "[open(closing)]"}));
    auto script = load("sections");
    script->RunPass(); // Initialize: the startup section; before the first header, loop was selected
    EXPECT_EQ(postedLines(), Lines{"[open(startup)]"});
    EXPECT_EQ(script->Section(), ScriptSection::Closing);

    // SetState() puts the module into the state under test, whatever state the last pass left it
    // in.
    script->SetState(ScriptState::Reentry);
    script->RunPass(); // the lines above the first header belong to the closing section now
    EXPECT_EQ(postedLines(), Lines{"[open(reentry)]"});

    script->SetState(ScriptState::Closing);
    script->RunPass();
    EXPECT_EQ(postedLines(), (Lines{"[open(top)]", "[open(closing)]"}));

    script->SetState(ScriptState::Loop);
    script->RunPass();
    EXPECT_EQ(postedLines(), Lines{"[open(loop)]"});
}

// One module body, run twice in state Loop. "posted" is expected from each of the two passes, and
// "name" only labels a failure.
struct NestingCase {
    const char *name;
    Lines lines;
    Lines posted;
    // True where a condition is still open when the lines run out; the next pass must not inherit
    // it.
    bool skippingAtEnd = false;
};

// Counter 1 is 0: "ifcounterequal 1,0" is true, "ifcounterequal 1,1" false.
TEST_F(EclPasses, ConditionsNestToAnyDepthAndOnlyEndifClosesThem) {
    // In the first case five conditions open and the outermost is false. Four endifs still leave
    // that one open, so only the fifth ends the skipping: conditions met while skipping have to be
    // counted, whether true or false. "else" has no effect, so after a true condition both halves
    // run and after a false one neither does. Headers work even while skipping, but an endif under
    // ":startup" is in an inactive section in state Loop and closes nothing.
    const std::vector<NestingCase> cases = {
        {"false conditions nested 5 deep",
         {"ifcounterequal 1,1", "ifcounterequal 1,0", "ifcounterequal 1,1", "ifcounterequal 1,0", "ifcounterequal 1,0",
          "[open(in)]", "endif", "endif", "endif", "endif", "[open(outer still skipped)]", "endif", "[open(after)]"},
         {"[open(after)]"}},
        {"a false condition 5 deep inside true ones",
         {"ifcounterequal 1,0", "ifcounterequal 1,0", "ifcounterequal 1,0", "ifcounterequal 1,0", "[open(4)]",
          "ifcounterequal 1,1", "[open(5)]", "endif", "[open(4 again)]", "endif", "endif", "endif", "endif"},
         {"[open(4)]", "[open(4 again)]"}},
        {"a lone endif", {"endif", "[open(a)]", "endif", "endif"}, {"[open(a)]"}},
        {"a false condition without endif", {"[open(a)]", "ifcounterequal 1,1", "[open(b)]"}, {"[open(a)]"}, true},
        {"else inverts nothing after a false condition",
         {"ifcounterequal 1,1", "[open(a)]", "else", "[open(b)]", "endif", "[open(c)]"},
         {"[open(c)]"}},
        {"else inverts nothing after a true condition",
         {"ifcounterequal 1,0", "[open(a)]", "else", "[open(b)]", "endif", "[open(c)]"},
         {"[open(a)]", "[open(b)]", "[open(c)]"}},
        {"a header runs while skipping; the endif in the section it selects does not",
         {"ifcounterequal 1,1", ":startup", "endif", ":loop", "[open(skipped)]"},
         {},
         true},
        {"a header runs while skipping",
         {"ifcounterequal 1,1", ":startup", ":loop", "endif", "[open(loop)]"},
         {"[open(loop)]"}},
        {"steering keywords do nothing while skipping", {"ifcounterequal 1,1", "return", "end", "stop", "endif",
                                                        "[open(a)]"},
         {"[open(a)]"}},
    };
    int n = 0;
    for (const NestingCase &c : cases) {
        // A fresh name for each case gives it a row and file of its own.
        auto script = loop("nest" + std::to_string(++n), c.lines);
        script->RunPass();
        EXPECT_EQ(postedLines(), c.posted) << c.name;
        EXPECT_EQ(script->Skipping(), c.skippingAtEnd) << c.name;
        script->SetState(ScriptState::Loop);
        script->RunPass(); // the next pass starts unskipped and runs the same
        EXPECT_EQ(postedLines(), c.posted) << c.name << ", second pass";
    }
}

TEST_F(EclPasses, ReturnEndsOnlyThatPass) {
    // The header below "return" is there to be missed: had it run, Section() would be startup, and
    // the second pass would begin there and not post "[open(a)]".
    auto script = loop("returns", {"resident", "[open(a)]", "return", "[open(b)]", ":startup", "[open(c)]"});
    script->RunPass();
    EXPECT_EQ(postedLines(), Lines{"[open(a)]"});
    EXPECT_EQ(script->Section(), ScriptSection::Loop) << "no header runs after return";
    EXPECT_FALSE(script->Returned()) << "cleared when the data ran out";
    EXPECT_EQ(script->State(), ScriptState::Loop);
    script->RunPass();
    EXPECT_EQ(postedLines(), Lines{"[open(a)]"});
}

TEST_F(EclPasses, StopRunsTheClosingSectionBelowItInTheSamePass) {
    // "stop" turns the rest of the pass into a closing pass: "[open(b)]" in the loop section falls
    // away and "[open(c)]" below ":closing" runs.
    auto below = loop("below", {"resident", "[open(a)]", "stop", "[open(b)]", ":closing", "[open(c)]"});
    below->RunPass();
    EXPECT_EQ(postedLines(), (Lines{"[open(a)]", "[open(c)]"}));
    EXPECT_EQ(below->State(), ScriptState::Destroy) << "stop clears resident";

    // Here the closing section lies above "stop" and has already gone by. No further pass is made
    // for it, so "[open(x)]" is never posted and the module ends all the same.
    auto above = loop("above", {":closing", "[open(x)]", ":loop", "resident", "[open(a)]", "stop", "[open(b)]"});
    above->RunPass();
    EXPECT_EQ(postedLines(), Lines{"[open(a)]"});
    EXPECT_EQ(above->State(), ScriptState::Destroy);
}

TEST_F(EclPasses, EndBeatsResidentAndNoLaterPassReadsALine) {
    // The second "resident" stands below "end" and must not revive the module.
    auto script = loop("ends", {"resident", "[open(a)]", "end", "resident", "[open(b)]"});
    script->RunPass();
    EXPECT_EQ(postedLines(), Lines{"[open(a)]"});
    EXPECT_FALSE(script->Running());
    EXPECT_FALSE(script->Resident());
    EXPECT_EQ(script->State(), ScriptState::Destroy);
    // Setting the state back to Loop does not undo "end": Running() stays false, and a line number
    // of 0 shows that the pass did not read even the first line.
    script->SetState(ScriptState::Loop);
    script->RunPass();
    EXPECT_EQ(postedLines(), Lines{});
    EXPECT_EQ(script->LineNumber(), 0);
}

TEST_F(EclPasses, CommandLinesWhoseVerbIsAKeywordArePostedAsWritten) {
    // Lets the window carry out the commands posted to it, which fills "dispatched" for the checks
    // at the end.
    window->runCommands = true;
    auto script = loop("commands", {"[unlock(Main@North@Door1)]", "[module(x)]", "[UNLOCK(Main@North@Door1)]",
                                    "[group(open(Lobby))]", "[:loop(x)]", "ifcounterequal 1,1", "[open(skipped)]",
                                    "endif", ":startup", "[open(other section)]"});
    script->RunPass();
    // Brackets make a line a command even if its verb is also a keyword: "[:loop(x)]" selects no
    // section and "[group(...)]" is posted whole. "[module(x)]" is the exception and does not
    // reach the window. The skipped line and the one under ":startup" are left out as usual.
    EXPECT_EQ(postedLines(), (Lines{"[unlock(Main@North@Door1)]", "[UNLOCK(Main@North@Door1)]", "[group(open(Lobby))]",
                                    "[:loop(x)]"}));
    for (const auto &p : window->posted)
        EXPECT_EQ(p.wParam, 111u) << p.text;
    // The server compares verbs with regard to case: only the first reaches a door.
    ASSERT_EQ(window->dispatched.size(), 1u);
    EXPECT_EQ(window->dispatched.front().target, "Main@North@Door1");
    EXPECT_EQ(window->dispatched.front().message.code, 17);
}

TEST_F(EclPasses, DebugModeShowsTheInvalidWordWithItsLineNumber) {
    auto script = loop("invalid", {"resident", "", "foo 12", "[(x)]", ":evening", "ifcounterequal 1,1", "bar",
                                   "endif"});
    script->RunPass();
    EXPECT_EQ(boxes(), (Lines{"Command not Valid in Line 3. | foo", "[(x)] | Error in Line 4. A DDE Style Line.",
                              "Command not Valid in Line 5. | :evening", "Command not Valid in Line 7. | bar"}));
    EXPECT_EQ(postedLines(), Lines{});
    EXPECT_EQ(script->State(), ScriptState::Loop) << "the boxes do not wait, the pass goes on";
}

// The same site with debug mode switched off in the settings, as the counterpart to the boxes
// above.
class EclWithoutDebug : public EclSite {
protected:
    EclWithoutDebug() : EclSite("Debug=0") {}
};

TEST_F(EclWithoutDebug, InvalidLinesAreIgnoredSilently) {
    // The unknown header ":evening" leaves the selected section as it was, so "[open(a)]" still
    // counts as loop and is posted.
    auto script = loop("quiet", {"foo 12", "[(x)]", ":evening", "[open(a)]"});
    script->RunPass();
    EXPECT_EQ(boxes(), Lines{});
    EXPECT_EQ(postedLines(), Lines{"[open(a)]"});
}

TEST_F(EclPasses, LinesOfAnInactiveSectionShowNoBox) {
    // Unlike lines under a false condition, lines of a section that does not fit the state are not
    // checked at all, so the same bad words pass without a box.
    auto script = loop("inactive", {":startup", "foo", "[(x)]", ":loop", "[open(a)]"});
    script->RunPass();
    EXPECT_EQ(boxes(), Lines{});
    EXPECT_EQ(postedLines(), Lines{"[open(a)]"});
}

} // namespace
} // namespace orvessa::test
