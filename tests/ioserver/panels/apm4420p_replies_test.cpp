// What a 4420p hears back: the answers to its output, pulse and query lines (" ?", " ~",
// " N", " !", " F", " %"), the simulated panel answering queries by its points' states, the
// panel's event-buffer report in each of its forms, and its event lines (three-digit inputs,
// failed points, output reports) with the older grammars behind them.
#include "tests/ioserver/panels/apm4420p_fixture.h"

namespace orvessa::test {
namespace {

namespace events = panelsim::events;

// A point that notes its query results and failure reports.
struct WatchedPoint : IOPoint {
    WatchedPoint(IOApm &apm, const std::string &name, int address) : IOPoint(apm, name, address) { setLoaded(true); }
    // Does not pass the result on to IOPoint, so a query shows up only in results and the row's
    // "Current State" stays as it was.
    void SetMode(bool on) override { results.push_back(on); }
    // Goes on to the base after counting, so that the failure is still handled as for an ordinary
    // point and the exception the tests look for can be posted.
    void ReportFailure() override {
        ++failures;
        IOPoint::ReportFailure();
    }
    std::vector<bool> results;
    int failures = 0;
};

// Doors, inputs and outputs alike become watched points, since the maker ignores the type. It has
// to be installed before the rig starts and makes its points; the tests' casts to WatchedPoint&
// would otherwise throw std::bad_cast.
void makeWatchedPoints() {
    SetIOPointMaker([](PointType, IOApm &apm, const std::string &name, int address, bool) {
        return std::make_unique<WatchedPoint>(apm, name, address);
    });
}

// One call, the answer the panel is told to give to it, and what must have become of the point
// afterwards.
struct ReplyCase {
    const char *name;
    std::function<void(IOApm &)> call;
    std::string answer;
    std::string point;
    // Empty means that nothing was written to the row, which is what the query cases expect
    // whatever the answer.
    std::string state;         // "Current State" afterwards
    std::vector<bool> results; // query results
    int failures = 0;
};

class Apm4420pReplies : public ::testing::TestWithParam<Link> {};

// The same answer means different things by the command it follows. " ?" writes 11 after an output
// off, nothing after an output on, 15 after a pulse, and counts as false for a query. " N" is a
// result only for a query; after a pulse it leaves neither state nor result. "+" writes 7 after a
// pulse but counts as true for a query.
TEST_P(Apm4420pReplies, EachAnswerGivesItsPointsStateOrResult) {
    const auto query = [](IOApm &a) { a.QueryOutput(305); };
    const ReplyCase cases[] = {
        {"output off, refused", [](IOApm &a) { a.SetOutput(305, false); }, " ?", "Siren", "11", {}},
        {"output on, refused", [](IOApm &a) { a.SetOutput(305, true); }, " ?", "Siren", "", {}},
        {"pulse, refused", [](IOApm &a) { a.PulseOutput(305, 10); }, " ?", "Siren", "15", {}},
        {"pulse, taken", [](IOApm &a) { a.PulseOutput(305, 10); }, "+", "Siren", "7", {}},
        {"query, refused", query, " ?", "Siren", "", {false}},
        {"query, failed point", query, " ~", "Siren", "", {}, 1},
        {"query, on", query, " N", "Siren", "", {true}},
        {"query, on (!)", query, " !", "Siren", "", {true}},
        {"query, off", query, " F", "Siren", "", {false}},
        {"query, off (%)", query, " %", "Siren", "", {false}},
        {"query, taken", query, "+", "Siren", "", {true}},
        {"door query, on", [](IOApm &a) { a.QueryDoor(20); }, " N", "Front", "", {true}},
        {"pulse, marker N", [](IOApm &a) { a.PulseOutput(305, 10); }, " N", "Siren", "", {}},
        {"restart, refused", [](IOApm &a) { a.WarmRestart(); }, " ?", "Siren", "", {}},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        Rig4420p rig({.link = GetParam()});
        rig.addApmPoint("Front", "20", "Access");
        rig.addApmPoint("Siren", "305", "Output");
        makeWatchedPoints();
        rig.start();
        // Counted after the start, so that exceptions posted while the rig came up are not taken
        // for the case's own.
        const std::size_t before = rig.publisher.exceptions.size();
        // Set before the call, because the answer is meant for the line that the call sends.
        rig.panels->setNextAnswer(7, c.answer);
        c.call(rig.apm());
        // The answer comes back over the link, so the point may be read only after the traffic has
        // settled.
        ASSERT_TRUE(rig.settle()) << c.name;
        const auto &point = dynamic_cast<WatchedPoint &>(*rig.apm().FindPoint(c.point));
        EXPECT_EQ(rig.pointField(c.point, "Current State"), c.state) << c.name;
        EXPECT_EQ(point.results, c.results) << c.name;
        EXPECT_EQ(point.failures, c.failures) << c.name;
        std::vector<int> posted;
        for (std::size_t i = before; i < rig.publisher.exceptions.size(); ++i)
            posted.push_back(rig.publisher.exceptions[i].code);
        // The table's failures are 0 or 1, so any other than 0 stands for exactly one posted code,
        // and every other case must post nothing.
        EXPECT_EQ(posted, c.failures ? std::vector<int>{IOApm4420p::kStatePointFailed} : std::vector<int>{})
            << c.name << ": a failed point reports itself (12)";
    }
}

// Unlike the test above, no answer is dictated here: the panel works it out from the state its
// points were put in.
TEST_P(Apm4420pReplies, ThePanelAnswersAQueryByThePointsState) {
    Rig4420p rig({.link = GetParam()});
    rig.addApmPoint("Front", "20", "Access");
    rig.addApmPoint("Window", "103", "Input");
    rig.addApmPoint("Hall", "104", "Input");
    rig.addApmPoint("Siren", "305", "Output");
    makeWatchedPoints();
    rig.start();
    // The panel counts inputs from 1 without the hundreds, so its input 3 is the address 103,
    // "Window", and its input 4 is 104, "Hall".
    rig.panels->setInputAlarm(7, 3, true);
    rig.panels->setPointFailed(7, 'I', 4, true);
    // Switched on in a round of its own, so that the panel already has output 5 on when the
    // queries reach it.
    rig.linesOf([&] { rig.apm().SetOutput(305, true); });
    rig.linesOf([&] {
        rig.apm().QueryOutput(305);
        rig.apm().QueryDoor(20);
        rig.apm().QueryInput(103);
        rig.apm().QueryInput(104);
    });
    ASSERT_TRUE(rig.settle());
    const auto point = [&](const char *name) -> WatchedPoint & {
        return dynamic_cast<WatchedPoint &>(*rig.apm().FindPoint(name));
    };
    EXPECT_EQ(point("Siren").results, std::vector<bool>{true}) << "output 5 is on: \" N\"";
    EXPECT_EQ(point("Front").results, std::vector<bool>{false}) << "the door's lock output 1 is off: \" F\"";
    EXPECT_EQ(point("Window").results, std::vector<bool>{true}) << "input 3 is in alarm";
    EXPECT_EQ(point("Hall").failures, 1) << "input 4 failed: \" ~\"";
    // The door's query and the one for the failed input count as answered too, which makes four.
    EXPECT_EQ(rig.panel().queriesAnswered(), 4);
}

// last is stored as "Last Message" before the start, and reply is the report as the APM gets it.
// Its first number is the oldest event kept and its third the newest.
struct BufferCase {
    const char *name;
    int last;
    std::string reply;
    int state;
    std::vector<std::string> lines;
    // Differs from last in one case only: with a buffer of 64000 to 00050 and 30 taken last, the
    // request starts at the oldest number and 64000 is stored.
    std::string lastMessage; // afterwards
    int badMessages = 0;
};

// Below the newest event, the APM asks for everything from the one after its last: 30 against a
// newest of 120 gives "B 07-R;#00031-". Level with it or past it, "B 07-F" says that all is in.
// Distance counts over the wrap: 64990 is behind a newest of 20, and 5 is ahead of 64999. A
// malformed report sends nothing and leaves the number alone.
TEST_P(Apm4420pReplies, TheBufferReportAsksForWhatCameAfterTheLastEventTaken) {
    const BufferCase cases[] = {
        {"behind", 30, "B 07-Q;# 00001 00050 00120", 0, {"B 07-R;#00031-"}, "30"},
        {"everything in", 130, "B 07-Q;# 00001 00050 00120", 0, {"B 07-F"}, "130"},
        {"level with the newest", 120, "B 07-Q;# 00001 00050 00120", 0, {"B 07-F"}, "120"},
        {"newest below oldest", 30, "B 07-Q;# 64000 00100 00050", 0, {"B 07-R;#64000-"}, "64000"},
        {"behind, over the wrap", 64990, "B 07-Q;# 00001 00010 00020", 0, {"B 07-R;#64991-"}, "64990"},
        {"ahead, over the wrap", 5, "B 07-Q;# 64000 64500 64999", 0, {"B 07-F"}, "5"},
        {"wrapped buffer, nothing missing", 3, "B 07-Q;# 64900 64995 00002", 0, {"B 07-F"}, "3"},
        {"a field of four digits", 30, "B 07-Q;# 0001 00050 00120", 0, {}, "30", 1},
        {"a field cut short", 30, "B 07-Q;# 00001 00050 001", 0, {}, "30", 1},
        {"a number beyond 64999", 30, "B 07-Q;# 00001 00050 70000", 0, {}, "30", 1},
        {"no \"#\"", 30, "B 07-Q; 00001 00050 00120", 0, {}, "30", 1},
        {"refused", 30, "B 07-Q;#", PACKET_REJECTED, {}, "30"},
    };
    for (const BufferCase &c : cases) {
        SCOPED_TRACE(c.name);
        Rig4420p rig({.link = GetParam()});
        rig.addModelRow({{"Last Message", std::to_string(c.last)}});
        rig.start();
        // The report is handed straight to the APM, so the forms a working panel would not send
        // can be tried as well.
        const auto lines = withoutClock(rig.linesOf([&] { rig.apm4420p().BufferQueryReply(c.reply, c.state); }));
        EXPECT_EQ(lines, c.lines) << c.name << ": " << joined(lines);
        EXPECT_EQ(rig.lastMessage(), c.lastMessage) << c.name;
        // A replay is pending exactly when one was asked for. The check for an empty list has to
        // come first, as lines[0] does not exist for the malformed reports.
        EXPECT_EQ(rig.apm4420p().replayPending(), !c.lines.empty() && c.lines[0].starts_with("B 07-R")) << c.name;
        // A refused query is no bad message: it sends nothing and posts nothing, while each
        // malformed report posts one.
        EXPECT_EQ(rig.publisher.count(IOApm4410::kBadMessage), c.badMessages) << c.name;
    }
}

// An empty point means that no point's state may change; an exception of 0 means that none may be
// posted. "OVERRIDE ON" has both and must pass without a trace.
struct EventCase {
    const char *name;
    std::string line;
    std::string point; // the point whose "Current State" is set
    std::string state;
    int exception = 0; // the one exception posted
};

TEST_P(Apm4420pReplies, EachEventLineBecomesItsStateOrException) {
    // Inputs are read with one digit or three, "#5" as "#005", but an output written with a single
    // digit is a bad message. A number that is well formed but has no point gives kNoSuchPoint
    // instead.
    const EventCase cases[] = {
        {"input, three digits", "#005 ALARM", "Input 5", "2"},
        {"input, one digit", "#5 ALARM", "Input 5", "2"},
        {"input failed", "#005 FAIL", "Input 5", "12"},
        {"input normal", events::Input4420p(5, "NORMAL"), "Input 5", "1"},
        {"input 100", "#000 ALARM", "", "", IOApm4410::kBadMessage},
        {"input without a state", "#005 SHORT", "", "", IOApm4410::kBadMessage},
        {"input with no point", "#007 ALARM", "", "", IOApm4410::kNoSuchPoint},
        {"door contact failed", "DOOR FAIL", "Contact", "12"},
        {"door ajar", events::DoorAjar(), "Contact", "19"},
        {"output on", events::Output(5, "ON"), "Siren", "1"},
        {"output off", events::Output(5, "OFF"), "Siren", "2"},
        {"output failed", events::Output(5, "FAIL"), "Siren", "12"},
        {"output, one digit", "OUTPUT  5 ON", "", "", IOApm4410::kBadMessage},
        {"output 69", events::Output(69, "ON"), "", "", IOApm4410::kBadMessage},
        {"output with no point", events::Output(6, "ON"), "", "", IOApm4410::kNoSuchPoint},
        {"another \"O\" line", "OVERRIDE ON", "", ""},
        {"egress, the 4420e grammar", events::Egress(), "Front", "18"},
        {"tamper, the 4420 grammar", events::Tamper(true), "Tamper", "2"},
        {"restart, the 4410 grammar", events::Restart(), "", "", IOApm4410::kRestarted},
    };
    for (const EventCase &c : cases) {
        SCOPED_TRACE(c.name);
        Rig4420p rig({.link = GetParam()});
        rig.addApmPoint("Front", "20", "Access");
        rig.addApmPoint("Contact", "101", "Input");
        rig.addApmPoint("Input 5", "105", "Input");
        rig.addApmPoint("Siren", "305", "Output");
        rig.addApmPoint("Tamper", "9", "Input");
        rig.start();
        // The number also tells when the line has been handled: lastEvent() reaches 1 even for
        // lines that change no point, and there is nothing else to wait for in those cases.
        rig.panels->setNextEventNumber(7, 1); // numbered, as a 4420p sends them
        const std::size_t before = rig.publisher.exceptions.size();
        rig.panels->queueEvent(7, c.line);
        ASSERT_TRUE(rig.runUntil([&] { return rig.apm4420p().lastEvent() == 1; })) << c.name;
        std::vector<int> posted;
        for (std::size_t i = before; i < rig.publisher.exceptions.size(); ++i) {
            posted.push_back(rig.publisher.exceptions[i].code);
            // The event's number follows the text in angle brackets, as in "<00001>", and has to
            // be cut off before the line is reported.
            EXPECT_EQ(rig.publisher.exceptions[i].text.find('<'), std::string::npos)
                << c.name << ": reported without its number";
        }
        EXPECT_EQ(posted, c.exception ? std::vector<int>{c.exception} : std::vector<int>{}) << c.name;
        // Looks at all five points, not just the expected one, so a line that lands on a wrong
        // point fails as well.
        for (const char *point : {"Front", "Contact", "Input 5", "Siren", "Tamper"})
            EXPECT_EQ(rig.pointField(point, "Current State"), point == c.point ? c.state : "") << c.name << ": " << point;
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, Apm4420pReplies, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
