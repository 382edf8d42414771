// The elevator's panel reports: floors set by output reports (the reverse of the 4420k), inputs
// and the door contact, card reads turned into card events under the elevator's responses, bad
// lines, the event numbers, and a floor's own commands and states.
#include "tests/ioserver/points/elevator_fixture.h"
#include "common/objectpath.h"
#include "ioserver/points/floor.h"

namespace orvessa::test {
namespace {

namespace events = panelsim::events;

// One fixed event time for all reports, so no result depends on the real clock.
constexpr timedate::Seconds kTime = 1700000000;

// An elevator with a floor at 305, inputs 101 (the door contact) and 105, named responses and
// modules, and "Last Message" 41.
struct EventRig : RigElevator {
    explicit EventRig(const std::string &ini = {}) : RigElevator({.ini = ini, .realPoints = true}) {
        addElevatorRow({{"Last Message", "41"},
                        {"Valid Access Exception", "Lift Valid"},
                        {"InValid Access Exception", "Lift Refused"},
                        {"Duress Exception", "Lift Duress"}});
        // Outputs sit at 300 plus their number and inputs at 100 plus theirs: output 5 is point
        // 305, input 5 is point 105. All rows are added before start().
        addApmPoint("Floor 5", "305", "Output");
        addApmPoint("Contact", "101", "Input");
        addApmPoint("Hatch", "105", "Input");
        start();
    }
    std::vector<NetworkPublisher::Exception> postedBy(const std::function<void()> &action) {
        // Remembers how many exceptions there were and returns copies of those added since, so
        // whatever start() published is left out.
        const std::size_t before = publisher.exceptions.size();
        action();
        return {publisher.exceptions.begin() + static_cast<std::ptrdiff_t>(before), publisher.exceptions.end()};
    }
    std::vector<NetworkPublisher::Exception> postedFor(const std::string &line) {
        // Hands the line straight to the elevator as panel 7's, without the simulated network, so
        // its effects can be checked as soon as the call returns.
        return postedBy([&] { elevator().ProcessEvent(7, line, kTime); });
    }
};

TEST(ElevatorEvents, OutputsAreFloorsWhoseReportsSetOnOneAndOffTwo) {
    EventRig rig;
    ASSERT_NE(dynamic_cast<IOFloor *>(rig.elevator().PointAt(305)), nullptr) << "an output is a floor";
    // 42 directly follows the stored "Last Message" of 41, so no number is missing in between.
    // This first report travels the whole way from the simulated panel; the OFF below is passed in
    // directly.
    rig.panels->setNextEventNumber(7, 42);
    rig.panels->queueEvent(7, events::Output(5, "ON"));
    ASSERT_TRUE(rig.runUntil([&] { return rig.elevator().lastEvent() == 42; }));
    EXPECT_EQ(rig.pointField("Floor 5", "Current State"), "1") << "the panel's line, through the network";
    rig.tick(); // a number that counts a point row written waits for the tick's sync
    EXPECT_EQ(rig.lastMessage(), "42");
    rig.elevator().ProcessEvent(7, "OUTPUT  005 OFF", kTime);
    EXPECT_EQ(rig.pointField("Floor 5", "Current State"), "2");
}

// Each line is checked twice: the point's stored state must match, and anything posted must belong
// to that point and not be a bad message. A DOOR line carries no number and goes to input 101.
TEST(ElevatorEvents, InputAndDoorReportsSetTheirPoints) {
    // Three digits are the input number, as on the 4420p, or the input point itself when they
    // name one (inputs are 1-99); one digit is an input number too.
    const struct {
        const char *line;
        const char *point;
        const char *state; // the input stores open and closed
    } cases[] = {
        {"#005 ALARM", "Hatch", "2"},
        {"#5 ALARM", "Hatch", "2"},
        {"#105 ALARM", "Hatch", "2"},
        {"#005 FAIL", "Hatch", "1"},
        {"DOOR OPEN", "Contact", "2"},
        {"DOOR AJAR", "Contact", "1"},
    };
    for (const auto &c : cases) {
        // A new rig for each line, so that a state left by the line before cannot make the next
        // one pass.
        EventRig rig;
        for (const auto &posted : rig.postedFor(c.line))
            EXPECT_TRUE(posted.code != IOApm4410::kBadMessage && posted.path == "North@Lobby@" + std::string(c.point))
                << c.line << " posted " << posted.code << " for " << posted.path;
        EXPECT_EQ(rig.pointField(c.point, "Current State"), c.state) << c.line;
    }
}

TEST(ElevatorEvents, UnreadableLinesAreBadMessagesAndNeverReadOutsideTheLine) {
    // Covers numbers that fit no input (100, 205), a missing number, an output number short of
    // three digits, unknown state words, and an event number with no report before it or no digits
    // at all.
    for (const char *line : {"OUTPUT  5 ON", "OUTPUT", "#205 ALARM", "#100 ALARM", "#ALARM", "#005 HUH", "DOOR SHUT", "<00042", "<"}) {
        EventRig rig;
        const auto posted = rig.postedFor(line);
        ASSERT_EQ(posted.size(), 1u) << line;
        EXPECT_EQ(posted[0].code, IOApm4410::kBadMessage) << line;
        EXPECT_EQ(posted[0].response, "<System>") << line;
        // The whole line is posted back unchanged, so an operator can see what the panel sent.
        EXPECT_EQ(posted[0].text, line);
    }
    EventRig rig;
    EXPECT_TRUE(rig.postedFor("OVERRIDE ON").empty()) << "an \"O\" line without \"OUTPUT\" is dropped";
}

TEST(ElevatorEvents, CardReadsBecomeCardEventsUnderTheElevatorsResponses) {
    const struct {
        const char *line;
        int code; // 0: nothing published
        const char *response;
        const char *card;
        // The card number last reloaded after the line, or empty if the line reloads none. In this
        // table only the refused TZ and B# reads do.
        const char *reloaded;
    } cases[] = {
        {"X* 000123 TZ", 3078, "Lift Refused", "123", "123"},
        {"X* 000123 B#", 3080, "Lift Refused", "123", "123"},
        {"  - 000123", 2048, "Lift Valid", "123", ""},
        {"X  000123", 3072, "Lift Valid", "123", ""},
        {" * 000123 **", 2049, "Lift Duress", "123", ""},
        {" * 000123 MA", 2050, "Lift Refused", "0", ""},
        {" * 000123 PB", 2055, "Lift Refused", "123", ""},
        {"X* 000123 MA", 0, "", "", ""},
        {" * 000123 XX", 0, "", "", ""},
    };
    for (const auto &c : cases) {
        EventRig rig;
        const auto posted = rig.postedFor(c.line);
        // For a dropped line only the silence is checked; the columns after the code are unused.
        if (c.code == 0) {
            EXPECT_TRUE(posted.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(posted.size(), 1u) << c.line;
        EXPECT_EQ(posted[0].code, c.code) << c.line;
        EXPECT_EQ(posted[0].response, c.response) << c.line;
        // Cards are compared without their leading zeros: 000123 is posted as 123. The MA line is
        // the exception and posts 0.
        EXPECT_EQ(posted[0].secondText, c.card) << c.line;
        EXPECT_EQ(posted[0].number, 1) << c.line;
        EXPECT_EQ(posted[0].path, "North@Lobby") << c.line;
        EXPECT_EQ(rig.elevator().lastReloadedCard(), c.reloaded) << c.line;
    }
}

TEST(ElevatorEvents, ValidCardsAreReloadedOnceWhenAllAreReloaded) {
    // Without this setting the valid reads in the table above leave no reloaded card; with it a
    // valid read of the same card reloads it.
    EventRig rig("Elevator Reload All=1\n");
    rig.postedFor(" - 000123");
    EXPECT_EQ(rig.elevator().lastReloadedCard(), "123");
    EXPECT_EQ(IOElevator::StripLeadingZeros("000123"), "123");
    // 31 zeros and a 5 make 32 characters; taking off 30 zeros leaves "05", so one zero stays.
    EXPECT_EQ(IOElevator::StripLeadingZeros(std::string(31, '0') + "5"), "05") << "at most 30 zeros go";
}

// Each block has its own rig, whose last number is 41, and sends one report that is next in turn,
// ahead, or behind.
TEST(ElevatorEvents, EventNumbersAdvanceOrAskForWhatWasMissed) {
    {
        EventRig rig;
        rig.elevator().ProcessEvent(7, "#105 NORMAL <00042", kTime);
        EXPECT_EQ(rig.elevator().lastEvent(), 42);
        EXPECT_EQ(rig.lastMessage(), "42");
        EXPECT_EQ(rig.pointField("Hatch", "Current State"), "1");
    }
    {
        EventRig rig;
        const auto lines = rig.linesOf([&] { rig.elevator().ProcessEvent(7, "#105 NORMAL <00047", kTime); });
        // 47 after 41 leaves 42 to 46 unseen, and one request asks panel 7 for that whole range.
        // The last number still moves to 47 at once, without waiting for the answer.
        EXPECT_EQ(lines, std::vector<std::string>{"B 07-R;#00042-00046"});
        EXPECT_EQ(rig.elevator().lastEvent(), 47);
    }
    {
        EventRig rig;
        EXPECT_TRUE(rig.linesOf([&] { rig.elevator().ProcessEvent(7, "#105 NORMAL <00040", kTime); }).empty());
        EXPECT_EQ(rig.elevator().lastEvent(), 41) << "an older number changes nothing";
        EXPECT_EQ(rig.lastMessage(), "41");
    }
}

TEST(ElevatorEvents, AFloorIsPulsedAndItsReportsSetItsState) {
    EventRig rig;
    // Counted first because the floor may already have been published during start(); the pulse
    // must add exactly one change.
    const int changesBefore = rig.publisher.changesOf("North@Lobby@Floor 5");
    rig.elevator().HandleCommand(ObjectPath("North", "Lobby", "Floor 5"), NMessage(STATE_PULSED, 0, 0, 1));
    // The pulsed state is stored by the command itself, before the network has run and the panel
    // has answered.
    EXPECT_EQ(rig.pointField("Floor 5", "Current State"), "7");
    EXPECT_EQ(rig.publisher.changesOf("North@Lobby@Floor 5"), changesBefore + 1);
    // The panel's answer to the pulse reports it pulsed: the floor is off again.
    ASSERT_TRUE(rig.runUntil([&] { return rig.sent("O 07-P;5:005"); }));
    ASSERT_TRUE(rig.runUntil([&] { return rig.pointField("Floor 5", "Current State") == "1"; }));
    // Sets the state on the point directly, with no command and no panel line.
    rig.elevator().PointAt(305)->SetState(305, STATE_LATCHED_ON, kTime);
    EXPECT_EQ(rig.pointField("Floor 5", "Current State"), "10");
}

TEST(ElevatorEvents, TheFloorCheckAsksEveryFloorOfA4420k) {
    EventRig rig;
    EXPECT_EQ(rig.elevator().floorCheckInterval(), 60000u);
    // Calls the query itself rather than letting the 60000 interval pass. The request names output
    // 005, which is point 305; inputs 101 and 105 add no line.
    const auto lines = rig.linesOf([&] { rig.elevator().QueryFloorStates(); });
    EXPECT_EQ(lines, std::vector<std::string>{"O 07-Q;005:S"}) << "the floor only, not the inputs";
}

} // namespace
} // namespace orvessa::test
