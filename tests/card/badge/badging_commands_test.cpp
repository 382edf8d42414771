// The badging link's designer commands, against the real designer program: what it sends, on
// how many conversations, with which waits; and nothing at all without a designer.
#include "tests/card/badge/badge_fixture.h"

#include "platform/ini/ini.h"

#include <QElapsedTimer>
#include <QTimer>
#include <regex>
#include <set>

using namespace orvessa;
using namespace orvessa::test;
using badgedesigner::test::DesignerRun;

namespace {

// The answer is part of the trace line and is compared with it: this is the designer's reply while
// the badge table has no row for the key.
constexpr const char *kSelect1234 = "execute \"[SELECT WHERE DataKey = 1234]\": ok (no badge row yet)";
constexpr const char *kPending = "request \"ExecutePending\": \"false\"";

// The lines with each conversation's number taken out ("conversation opened"), and the
// numbers seen.
struct Conversations {
    // Conversation numbers differ from run to run of a link, so they are kept apart from the
    // lines. As a set they count the distinct conversations, however often each is named.
    std::vector<std::string> lines;
    std::set<std::string> numbers;
};

Conversations conversationsOf(const std::vector<std::string> &lines) {
    static const std::regex conversationLine("conversation ([0-9]+) (opened|closed)");
    Conversations out;
    for (const std::string &line : lines) {
        // The whole line must match, so a command that merely contains the word stays as it is.
        // "conversation 3 opened" gives the number 3 and the line "conversation opened".
        std::smatch m;
        if (std::regex_match(line, m, conversationLine)) {
            out.numbers.insert(m[1]);
            out.lines.push_back("conversation " + m[2].str());
        } else {
            out.lines.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> selectLines(const char *select) {
    return {"conversation opened", select, kPending, kPending, kPending, kPending, select, "conversation closed"};
}

} // namespace

TEST_F(BadgingTest, ASelectSendsItsTextTwiceOnOneConversationAroundTheWait) {
    DesignerRun designer(site);
    ASSERT_TRUE(designer.started());
    const auto link = makeLink();
    // Marked just before the command, so the lines the designer wrote while starting are left out.
    markTrace(designer);
    EXPECT_TRUE(link->SelectRecord("1234"));
    // The designer is another program and writes its trace in its own time, so the test waits for
    // the closing line before it reads.
    ASSERT_TRUE(waitForTraceEnd(designer, "conversation"));
    const Conversations seen = conversationsOf(traceSinceMark(designer));
    EXPECT_EQ(seen.lines, selectLines(kSelect1234));
    EXPECT_EQ(seen.numbers.size(), 1u) << "one conversation";
    // The clock only records the wait, in milliseconds; the test does not spend the two seconds.
    EXPECT_EQ(clock.waits, std::vector<int>{2000});
    EXPECT_EQ(link->UseCount(), 0);
    EXPECT_FALSE(conversation.IsConnected());
}

TEST_F(BadgingTest, CaptureSendsTheVideoSettingsSourceAndPrintSendsPrint) {
    DesignerRun designer(site);
    ASSERT_TRUE(designer.started());
    struct Case {
        const char *video;
        const char *sent;
    };
    for (const Case &c : {Case{"1", "[TWAIN]"}, Case{"2", "[BITMAP]"}, Case{"5", "[VIDEO]"}, Case{"0", "[VIDEO]"}}) {
        // Set before the link is made, so the link cannot miss the value of this round. 1 and 2
        // have a source of their own; the 5 and 0 tried here both give [VIDEO].
        ini::writeProfileString("Badge", "Video", c.video);
        const auto link = makeLink();
        // Each round has a new link, but the clock belongs to the fixture and would still hold the
        // waits of the round before.
        clock.waits.clear();
        markTrace(designer);
        EXPECT_TRUE(link->Capture()) << "Video " << c.video;
        ASSERT_TRUE(waitForTraceEnd(designer, "conversation")) << "Video " << c.video;
        const auto lines = conversationsOf(traceSinceMark(designer)).lines;
        ASSERT_EQ(lines.size(), 11u) << "Video " << c.video;
        // Only the start of the line is compared, up to the colon, which leaves the designer's
        // answer open. The command is at index 5 for a capture and for a print alike; the
        // capture's second wait goes with four more lines.
        EXPECT_EQ(lines[5].rfind(std::string("execute \"") + c.sent + "\": ", 0), 0u)
            << "Video " << c.video << ": " << lines[5];
        EXPECT_EQ(clock.waits, (std::vector<int>{2000, 1000})) << "Video " << c.video;
    }
    const auto link = makeLink();
    clock.waits.clear();
    markTrace(designer);
    EXPECT_TRUE(link->Print());
    ASSERT_TRUE(waitForTraceEnd(designer, "conversation"));
    const auto lines = conversationsOf(traceSinceMark(designer)).lines;
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5].rfind("execute \"[PRINT]\": ", 0), 0u) << lines[5];
    EXPECT_EQ(clock.waits, std::vector<int>{2000});
}

TEST_F(BadgingTest, InsideUpdateBadgeTheSelectKeepsTheOpenConversationAndTheOuterCloseEndsIt) {
    DesignerRun designer(site);
    ASSERT_TRUE(designer.started());
    ASSERT_TRUE(designer.execute(site.openCommand()));
    // Without this wait, the closing line of that conversation could come after the mark and be
    // counted among the link's own.
    ASSERT_TRUE(waitForTraceEnd(designer, "conversation")); // the test's own conversation ends
    const auto link = makeLink();
    markTrace(designer);
    EXPECT_TRUE(link->UpdateBadge(card("", ""), "0", card("1234", "Jane Doe"), "3", true, false));
    ASSERT_TRUE(waitForTraceEnd(designer, "conversation"));
    const Conversations seen = conversationsOf(traceSinceMark(designer));
    // The answer is a plain "ok", without the remark about a missing badge row: UpdateBadge has
    // stored the row before it selects it. The one opening and one closing line show that the
    // inner select opened nothing itself.
    EXPECT_EQ(seen.lines, selectLines("execute \"[SELECT WHERE DataKey = 1234]\": ok"));
    EXPECT_EQ(seen.numbers.size(), 1u);
    EXPECT_EQ(link->UseCount(), 0);
    pxBadgeRecord row;
    ASSERT_TRUE(badgeRow(1234, row));
    EXPECT_STREQ(row.Text("Name"), "Jane Doe");
    EXPECT_EQ(row.Number("Template"), 3);
}

TEST_F(BadgingTest, NestedOpensHoldOneConnectionUntilTheOutermostClose) {
    DesignerRun designer(site);
    ASSERT_TRUE(designer.started());
    const auto link = makeLink();
    ASSERT_TRUE(link->Open());
    ASSERT_TRUE(link->Open());
    EXPECT_EQ(link->UseCount(), 2);
    // The count goes from 2 to 1 here and to 0 with the next close, which is the one that
    // disconnects.
    link->Close();
    EXPECT_TRUE(conversation.IsConnected()) << "an inner close keeps the connection";
    link->Close();
    EXPECT_FALSE(conversation.IsConnected());
    link->Close();
    EXPECT_EQ(link->UseCount(), 0) << "a close too many does not go below 0";
}

TEST_F(BadgingTest, WithoutADesignerOrAConversationNothingIsSentAndTheCommandsAnswerFalse) {
    for (const bool withConversation : {true, false}) {
        const auto link = makeLink(withConversation);
        const char *what = withConversation ? "no designer running" : "no conversation";
        EXPECT_FALSE(link->SelectRecord("1234")) << what;
        EXPECT_FALSE(link->Capture()) << what;
        EXPECT_FALSE(link->Print()) << what;
        EXPECT_FALSE(link->Open()) << what;
        // An Open that fails must leave no use behind, or a later close would not bring the count
        // to 0.
        EXPECT_EQ(link->UseCount(), 0) << what;
        EXPECT_TRUE(clock.waits.empty()) << what << ": no wait either";
        // The rows are written all the same.
        EXPECT_TRUE(link->UpdateBadge(card("", ""), "0", card("77", "No Designer"), "0", true, false)) << what;
        EXPECT_TRUE(clock.waits.empty()) << what;
        // UpdateBadge and DeleteBadge answer for the row, not for the designer. Deleting it also
        // lets the second round start without a row for key 77.
        EXPECT_TRUE(link->DeleteBadge("77", true)) << what;
    }
}

// The default clock lets the event loop run meanwhile: timers fire, windows repaint.
TEST(BadgeClock, TheWaitKeepsTheEventLoopRunning) {
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A timer every 10 ms could fire about 30 times in 300 ms. The limit of 5 allows for a slow
    // machine, while a wait that blocked the thread would leave the count at 0.
    ticker.start(10);
    QElapsedTimer waited;
    waited.start();
    BadgeClock().Wait(300);
    EXPECT_GE(waited.elapsed(), 290);
    EXPECT_GE(ticks, 5) << "timers ran during the wait";
}
