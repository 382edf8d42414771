// What a 4420e hears back: a state query answered "+" or " ?" gives its point's query result
// (as the simulated panel answers from the state of its outputs and inputs), other markers
// leave it alone; and the 4420e's event lines (a door held open, egress) with the older
// grammars behind them.
#include "tests/ioserver/panels/apm4420e_fixture.h"

namespace orvessa::test {
namespace {

namespace events = panelsim::events;

// A point that notes the results of its state queries.
struct QueriedPoint : IOPoint {
    QueriedPoint(IOApm &apm, const std::string &name, int address) : IOPoint(apm, name, address) { setLoaded(true); }
    // Receives the outcome of a state query: true for "+", false for " ?". It is only noted, in
    // order, so a test can tell one result from none or from two.
    void SetMode(bool on) override { results.push_back(on); }
    std::vector<bool> results;
};

// Makes every point a QueriedPoint, whatever its type. The tests call it after building the rig
// and before starting it; otherwise the points would be of another class and the casts below would
// fail.
void makeQueriedPoints() {
    SetIOPointMaker([](PointType, IOApm &apm, const std::string &name, int address, bool) {
        return std::make_unique<QueriedPoint>(apm, name, address);
    });
}

// One query and the marker the panel is made to answer with. An empty answer stands for a panel
// that stays silent, and empty results mean the point must not be told anything.
struct QueryCase {
    const char *name;
    std::function<void(IOApm &)> query;
    std::string answer;
    std::string point;
    std::vector<bool> results;
};

class Apm4420eReplies : public ::testing::TestWithParam<Link> {};

// Forces the panel's answer, so the reading of each marker is tested apart from the panel's real
// state. Only "+" and " ?" carry a result; other markers and a timeout must leave the point as it
// was.
TEST_P(Apm4420eReplies, AQueryAnsweredPlusOrRefusedGivesItsPointsResult) {
    const QueryCase cases[] = {
        {"door, answered", [](IOApm &a) { a.QueryDoor(20); }, "+", "Front", {true}},
        {"door, refused", [](IOApm &a) { a.QueryDoor(20); }, " ?", "Front", {false}},
        {"input, answered", [](IOApm &a) { a.QueryInput(103); }, "+", "Window", {true}},
        {"output, refused", [](IOApm &a) { a.QueryOutput(305); }, " ?", "Siren", {false}},
        {"output, marker ~", [](IOApm &a) { a.QueryOutput(305); }, " ~", "Siren", {}},
        {"input, marker N", [](IOApm &a) { a.QueryInput(103); }, " N", "Window", {}},
        {"door, timed out", [](IOApm &a) { a.QueryDoor(20); }, "", "Front", {}},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the noted results and the forced answer of one case out of
        // the next.
        Rig4420e rig({.link = GetParam()});
        rig.addApmPoint("Front", "20", "Access");
        rig.addApmPoint("Window", "103", "Input");
        rig.addApmPoint("Siren", "305", "Output");
        makeQueriedPoints();
        rig.start();
        // Set only after the start, so the start-up traffic is answered normally and just the
        // query meets the silence.
        rig.sim->faults().silent = c.answer.empty();
        rig.panels->setNextAnswer(7, c.answer);
        c.query(rig.apm());
        // Nothing may be waiting to be sent or still unanswered. For the silent panel this means
        // the query has been given up; checking sooner would find empty results without proving
        // anything.
        ASSERT_TRUE(rig.runUntil([&] { return rig.net->WaitingPackets() == 0 && rig.net->OutstandingPackets() == 0; },
                                 40))
            << c.name;
        const auto *point = dynamic_cast<QueriedPoint *>(rig.apm().FindPoint(c.point));
        ASSERT_NE(point, nullptr) << c.name;
        EXPECT_EQ(point->results, c.results) << c.name;
    }
}

// Here no answer is forced: the panel works it out from its outputs and inputs, which are set
// first and then queried.
TEST_P(Apm4420eReplies, ThePanelAnswersAQueryByThePointsState) {
    Rig4420e rig({.link = GetParam()});
    rig.addApmPoint("Front", "20", "Access");
    rig.addApmPoint("Window", "103", "Input");
    rig.addApmPoint("Door 2 contact", "104", "Input");
    rig.addApmPoint("Siren", "305", "Output");
    makeQueriedPoints();
    rig.start();
    // Input 3 of the panel is the server's point 103. Input 4, point 104, is left out of alarm as
    // the opposite case.
    rig.panels->setInputAlarm(7, 3, true);
    // Sent as a batch of its own, ahead of the queries, so the panel already holds the new states
    // when asked. Output 301 is the one a query of door 20 reads.
    rig.linesOf([&] {
        rig.apm().SetOutput(305, true);
        rig.apm().SetOutput(301, false);
    });
    rig.linesOf([&] {
        rig.apm().QueryOutput(305);
        rig.apm().QueryDoor(20);
        rig.apm().QueryInput(103);
        rig.apm().QueryInput(104);
    });
    // The last query may have been sent without its answer being back yet, so the results are read
    // only when nothing is outstanding.
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->OutstandingPackets() == 0; }, 40));
    // The cast is to a reference, so a point of another class throws instead of passing as an
    // empty result.
    const auto resultsOf = [&](const char *name) {
        return dynamic_cast<QueriedPoint &>(*rig.apm().FindPoint(name)).results;
    };
    EXPECT_EQ(resultsOf("Siren"), std::vector<bool>{true}) << "output 5 is on";
    EXPECT_EQ(resultsOf("Front"), std::vector<bool>{false}) << "the door's lock output 1 is off";
    EXPECT_EQ(resultsOf("Window"), std::vector<bool>{true}) << "input 3 is in alarm";
    EXPECT_EQ(resultsOf("Door 2 contact"), std::vector<bool>{false});
    // One for each of the four queries above, so none was lost or sent twice.
    EXPECT_EQ(rig.panel().queriesAnswered(), 4);
}

// One event line, the panel address it comes from, and its single effect: a state on one point or
// one exception. An empty point with exception 0 would mean no effect.
struct EventCase {
    const char *name;
    bool dualDoor;
    int from;
    std::string line;
    std::string point; // the point whose "Current State" is set
    std::string state;
    int exception = 0; // the one exception posted
};

TEST_P(Apm4420eReplies, EachEventLineBecomesItsStateOrException) {
    // Address 7 speaks for the first door and 8 for the second. Contact events land on the input
    // points 101 and 102, egress on the access points 20 and 21. "DOOR SHUT" fits none of the
    // grammars and must end as a bad message without touching a point.
    const EventCase cases[] = {
        {"door ajar", false, 7, events::DoorAjar(), "Contact", "19"},
        {"door open", false, 7, events::DoorContact(true), "Contact", "2"},
        {"door closed, second door", true, 8, events::DoorContact(false), "Contact 2", "1"},
        {"door ajar, second door", true, 8, events::DoorAjar(), "Contact 2", "19"},
        {"egress", false, 7, events::Egress(), "Front", "18"},
        {"egress, second door", true, 8, events::Egress(), "Back", "18"},
        {"door shut", false, 7, "DOOR SHUT", "", "", IOApm4410::kBadMessage},
        {"input alarm, the 4410 grammar", false, 7, events::Input(3, true), "Window", "2"},
        {"power loss, the 4420 grammar", false, 7, events::Power(true), "", "", IOApm4410::kPowerFail},
    };
    for (const EventCase &c : cases) {
        SCOPED_TRACE(c.name);
        Rig4420e rig({.link = GetParam(), .dualDoor = c.dualDoor});
        rig.addApmPoint("Front", "20", "Access");
        rig.addApmPoint("Contact", "101", "Input");
        rig.addApmPoint("Window", "103", "Input");
        if (c.dualDoor) {
            rig.addApmPoint("Back", "21", "Access");
            rig.addApmPoint("Contact 2", "102", "Input");
        }
        rig.start();
        // Start-up may have posted exceptions of its own, so only those from this index on are
        // counted.
        const std::size_t before = rig.publisher.exceptions.size();
        rig.panels->queueEvent(c.from, c.line);
        ASSERT_TRUE(rig.eventTaken(c.from, c.line)) << c.name;
        std::vector<int> posted;
        for (std::size_t i = before; i < rig.publisher.exceptions.size(); ++i)
            posted.push_back(rig.publisher.exceptions[i].code);
        EXPECT_EQ(posted, c.exception ? std::vector<int>{c.exception} : std::vector<int>{}) << c.name;
        // Every point is checked, not just the expected one, so an event that also changes a
        // neighbour or the other door fails.
        for (const char *point : {"Front", "Contact", "Window", "Back", "Contact 2"}) {
            // These two rows exist only on the dual-door rig, so there is no field to read for a
            // single door.
            if (!c.dualDoor && (std::string(point) == "Back" || std::string(point) == "Contact 2"))
                continue;
            EXPECT_EQ(rig.pointField(point, "Current State"), point == c.point ? c.state : "") << c.name << ": " << point;
        }
    }
}

// The rig has no point rows, so the egress finds no access point for door 20. The line must still
// be taken, without posting an exception.
TEST_P(Apm4420eReplies, EgressAtADoorThatIsNotThereChangesNothing) {
    Rig4420e rig({.link = GetParam()});
    rig.start();
    const std::size_t before = rig.publisher.exceptions.size();
    rig.panels->queueEvent(7, events::Egress());
    ASSERT_TRUE(rig.eventTaken(7, events::Egress()));
    EXPECT_EQ(rig.publisher.exceptions.size(), before) << "no report: the panel told of a door the site has not";
}

INSTANTIATE_TEST_SUITE_P(Lines, Apm4420eReplies, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
