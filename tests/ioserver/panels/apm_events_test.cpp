// The event lines of models 4410 and 4420 as the simulated panel sends them: card reads become
// the door's card events, input, door-contact and tamper reports the points' states, panel
// reports exceptions; lines that do not fit (or are cut short) are bad messages, lines for
// points that are not there are reported, and a line from below the APM's address is not its.
#include "tests/ioserver/panels/apm_fixture.h"

namespace orvessa::test {
namespace {

namespace events = panelsim::events;
using panelsim::PanelKind;

// What a line is to leave behind.
struct Outcome {
    // Compared together with exceptionText as one string, so a bare 263 is expected as "263 " and
    // a posted text the row does not name fails the case.
    int exception = 0;          // the one exception posted (0: none)
    std::string exceptionText{}; // its text
    // Left empty when the line sets no state; the points are then expected to keep an empty
    // "Current State".
    std::string point{};        // a point whose "Current State" is set
    std::string state{};
    // -1 and not 0 stands for no event, because 0 is a code a line can yield: " *1 42 MA GATE" on
    // a 4410 expects it.
    int cardCode = -1;          // the card event of door 20 (-1: none)
    std::string card{};
    std::string cardText{};
    bool check = false;         // the link check "Chk" is sent
};

struct EventCase {
    const char *name;
    ApmSetUp setUp;
    int from;
    std::string line;
    Outcome outcome;
    bool checksum = false; // the line ends in a numbered panel's checksum field "<nnnnn>sum"
};

// An input's number plus 100 is its point's address: "#3" is "Window" at 103, while "#4" finds
// nothing at 104 and gives 277. "#0" and "#" are bad messages, 267, which carry the line itself as
// their text. Duress adds 1024 to the plain code, so the duress row expects 1024 + 2049 = 3073.
std::vector<EventCase> eventCases() {
    // A 4410 keeps 9 characters of the text: "MAIN ENTRANCE" becomes "MAIN ENTR", and "ab" running
    // into the checksum field becomes "ab<00001>", 2 + 7 characters, which cuts it just before the
    // sum.
    const ApmSetUp m4410{.type = "4410"};
    // The defaults of ApmSetUp make this a 4420 at address 5. It keeps 12 characters, so a text
    // running into the checksum field takes in both "<" and ">" and is dropped as a whole: ""
    // where the 4410 shows "ab<00001>".
    const ApmSetUp m4420{};
    // Lines of the second door come from address 6, one above the APM's own, and the same contact
    // report then sets "Contact 2" at 102 instead of "Contact" at 101.
    const ApmSetUp dual{.dualDoor = true};
    // The row needs it twice, as the line and as the expected text. It stops after the card
    // number; the first row, the same line with " TZ LOBBY" added, is a card event.
    const std::string cutShort = "X*c 12345";
    return {
        {"4420 refused exit read, time schedule", m4420, 5, "X*c 12345 TZ LOBBY",
         {.cardCode = 3078, .card = "12345", .cardText = "LOBBY"}},
        {"4420 text running into a checksum field", m4420, 5,
         events::CardRead(PanelKind::Apm4420, false, ' ', "12345", "OK", "ab"),
         {.cardCode = 2048, .card = "12345", .cardText = ""}, true},
        {"4410 text running into a checksum field", m4410, 5,
         events::CardRead(PanelKind::Apm4410, false, ' ', "12345", "OK", "ab"),
         {.cardCode = 2048, .card = "12345", .cardText = "ab<00001>"}, true},
        {"4420 text of 12 characters", m4420, 5,
         events::CardRead(PanelKind::Apm4420, false, ' ', "77", "OK", "MAIN ENTRANCE EAST"),
         {.cardCode = 2048, .card = "77", .cardText = "MAIN ENTRANC"}},
        {"4420 lock violation", m4420, 5, events::CardRead(PanelKind::Apm4420, false, '*', "5", "LK", "GATE"),
         {.cardCode = 2057, .card = "5", .cardText = "GATE"}},
        {"4420 duress", m4420, 5, events::CardRead(PanelKind::Apm4420, true, '*', "5", "**", "GATE"),
         {.cardCode = 1024 + 2049, .card = "5", .cardText = "GATE"}},
        {"4410 granted read, text of 9", m4410, 5,
         events::CardRead(PanelKind::Apm4410, false, ' ', "42", "OK", "MAIN ENTRANCE"),
         {.cardCode = 2048, .card = "42", .cardText = "MAIN ENTR"}},
        {"4410 mask error is no reason of its", m4410, 5, "  1 42 MA GATE",
         {.cardCode = 2048, .card = "42", .cardText = "GATE"}},
        {"4410 refused for mask error", m4410, 5, " *1 42 MA GATE", {.cardCode = 0, .card = "42", .cardText = "GATE"}},
        {"card read cut short", m4420, 5, cutShort, {.exception = 267, .exceptionText = cutShort}},
        {"card read of three characters", m4410, 5, "X*c", {.exception = 267, .exceptionText = "X*c"}},
        {"input alarm", m4420, 5, events::Input(3, true), {.point = "Window", .state = "2"}},
        {"input normal on a 4410", m4410, 5, events::Input(3, false), {.point = "Window", .state = "1"}},
        {"input open", m4420, 5, "#3 OPEN", {.exception = 267, .exceptionText = "#3 OPEN"}},
        {"input 0", m4420, 5, "#0 ALARM", {.exception = 267, .exceptionText = "#0 ALARM"}},
        {"input without a number", m4420, 5, "#", {.exception = 267, .exceptionText = "#"}},
        {"input that is not there", m4420, 5, "#4 ALARM", {.exception = 277, .exceptionText = "#4 ALARM"}},
        {"door closed", m4420, 5, events::DoorContact(false), {.point = "Contact", .state = "1"}},
        {"door open, second door", dual, 6, events::DoorContact(true), {.point = "Contact 2", .state = "2"}},
        {"door closed, second door", dual, 6, events::DoorContact(false), {.point = "Contact 2", .state = "1"}},
        {"door ajar on a 4420", m4420, 5, "DOOR AJAR", {.exception = 267, .exceptionText = "DOOR AJAR"}},
        {"restart &", m4420, 5, events::Restart(), {.exception = 265}},
        {"restart R", m4410, 5, "RESET", {.exception = 265}},
        {"loop failed", m4420, 5, events::Loop(true), {.check = true}},
        {"loop restored", m4410, 5, events::Loop(false), {.check = true}},
        {"loop something else", m4420, 5, "LOOP OK", {.exception = 267, .exceptionText = "LOOP OK"}},
        {"4420 power loss", m4420, 5, events::Power(true), {.exception = 263}},
        {"4420 power restored", m4420, 5, events::Power(false), {.exception = 264}},
        {"4420 battery low", m4420, 5, events::Battery(true), {.exception = 261}},
        {"4420 battery normal", m4420, 5, events::Battery(false), {.exception = 262}},
        {"4410 power loss", m4410, 5, events::Power(true), {.exception = 267, .exceptionText = "A POWER LOSS"}},
        {"4410 battery low", m4410, 5, events::Battery(true), {.exception = 267, .exceptionText = "BATTERY LOW"}},
        {"4420 memory error 5", m4420, 5, events::MemoryError(5), {.exception = 288, .exceptionText = "MEMORY ERROR 5"}},
        {"4420 memory error 0", m4420, 5, events::MemoryError(0), {.exception = 283, .exceptionText = "MEMORY ERROR 0"}},
        {"4420 memory error 9", m4420, 5, events::MemoryError(9), {.exception = 267, .exceptionText = "MEMORY ERROR 9"}},
        {"4420 memory line cut short", m4420, 5, "MEMORY 5", {.exception = 267, .exceptionText = "MEMORY 5"}},
        {"4420 tamper alarm", m4420, 5, events::Tamper(true), {.point = "Tamper", .state = "2"}},
        {"4420 tamper normal", m4420, 5, events::Tamper(false), {.point = "Tamper", .state = "1"}},
        {"4410 tamper alarm", m4410, 5, events::Tamper(true), {.exception = 267, .exceptionText = "TAMPER ALARM"}},
        {"unknown first character", m4420, 5, "?", {.exception = 267, .exceptionText = "?"}},
    };
}

// The parameter is the kind of link. The cases are looped over inside one test, so both links run
// the complete table and the trace of the case name tells failures apart.
class ApmEvents : public ::testing::TestWithParam<Link> {};

TEST_P(ApmEvents, EachLineBecomesItsStateCardEventOrException) {
    // Taken by value, since the link is written into the case's set-up. Each case gets a new rig,
    // so a state or card read left by one case cannot satisfy the next.
    for (EventCase c : eventCases()) {
        SCOPED_TRACE(c.name);
        c.setUp.link = GetParam();
        ApmRig rig(c.setUp);
        // The points go in before start(), which brings the network up with the rows present by
        // then. The addresses matter: 20 is where the door is looked up below, and 103 is what
        // "#3" refers to.
        rig.addApmPoint("Front", "20", "Access");
        rig.addApmPoint("Contact", "101", "Input");
        rig.addApmPoint("Window", "103", "Input");
        rig.addApmPoint("Tamper", "9", "Input");
        if (c.setUp.dualDoor)
            rig.addApmPoint("Contact 2", "102", "Input");
        rig.start();
        // Both baselines are taken after start-up, so link checks sent and exceptions posted while
        // the network came up do not count for the case.
        const int checks = rig.countCommand("Chk");
        const std::size_t before = rig.publisher.exceptions.size();
        if (c.checksum)
            rig.panels->queueReport(panelsim::PacketPanel::EventBody({}, c.from, c.line));
        else
            rig.panels->queueEvent(c.from, c.line);
        // eventTaken matches the line without a closing quote, so a checksum field behind it does
        // no harm. The wait also gives the checks for "nothing happened" their meaning: before the
        // line is handed on they would pass untested.
        ASSERT_TRUE(rig.eventTaken(c.from, c.line)) << c.name;
        const Outcome &o = c.outcome;
        // kQuietApm sets the network's own loop check to 600, so a "Chk" beyond the baseline is
        // put down to the loop line.
        if (o.check) {
            EXPECT_TRUE(rig.runUntil([&] { return rig.countCommand("Chk") > checks; }, 20)) << c.name;
        }

        // The complete list is compared, not just its last entry, so a second exception from the
        // same line fails the case as a missing one does.
        std::vector<std::string> posted;
        for (std::size_t i = before; i < rig.publisher.exceptions.size(); ++i)
            posted.push_back(std::to_string(rig.publisher.exceptions[i].code) + " " + rig.publisher.exceptions[i].text);
        EXPECT_EQ(posted, o.exception ? std::vector<std::string>{std::to_string(o.exception) + " " + o.exceptionText}
                                      : std::vector<std::string>{})
            << c.name;
        if (o.exception) {
            const auto &e = rig.publisher.exceptions.back();
            EXPECT_EQ(e.path, "North@Lobby") << c.name;
            // Of the codes in the table, 261 to 264 (battery and power) are answered with
            // "<Default>"; 265, 267, 277, 283 and 288 with "<System>". A row with a new code has
            // to fit this split or extend it.
            const bool system = o.exception == 265 || o.exception == 267 || o.exception == 277 || o.exception >= 283;
            EXPECT_EQ(e.response, system ? "<System>" : "<Default>") << c.name;
        }
        // The comparison is by text, as o.point is a std::string. Points the case does not name
        // must still be empty; a row that was not found would read "<missing>" and fail.
        for (const char *point : {"Contact", "Window", "Tamper"})
            EXPECT_EQ(rig.pointField(point, "Current State"), point == o.point ? o.state : "") << c.name << ": " << point;
        // Checked apart from the other points because without the second door this row does not
        // exist and would read "<missing>".
        if (c.setUp.dualDoor) {
            EXPECT_EQ(rig.pointField("Contact 2", "Current State"), o.point == "Contact 2" ? o.state : "") << c.name;
        }
        // Storing the state is not enough: exactly one change must be published under the point's
        // full path, so none or two fail.
        if (!o.point.empty()) {
            EXPECT_EQ(rig.publisher.changesOf("North@Lobby@" + o.point), 1) << c.name;
        }

        const auto *door = dynamic_cast<StandInDoor *>(rig.apm().PointAt(20));
        ASSERT_NE(door, nullptr);
        if (o.cardCode < 0) {
            EXPECT_TRUE(door->cardReads.empty()) << c.name;
            continue;
        }
        // Fatal because the next lines index the first read. It ends the whole test, so the cases
        // after this one do not run.
        ASSERT_EQ(door->cardReads.size(), 1u) << c.name;
        EXPECT_EQ(door->cardReads[0].code, o.cardCode) << c.name;
        EXPECT_EQ(door->cardReads[0].card, o.card) << c.name;
        EXPECT_EQ(door->cardReads[0].text, o.cardText) << c.name;
    }
}

// No point is added here, so nothing sits at address 20. The read must not vanish: it is posted
// once, with the complete line as text.
TEST_P(ApmEvents, ACardReadAtADoorThatIsNotThereIsReported) {
    ApmRig rig({.link = GetParam()});
    rig.start();
    const std::string line = events::CardRead(PanelKind::Apm4420, false, ' ', "12345", "OK", "LOBBY");
    rig.panels->queueEvent(5, line);
    ASSERT_TRUE(rig.eventTaken(5, line));
    ASSERT_EQ(rig.publisher.count(IOApm4410::kNoSuchPoint), 1);
    EXPECT_EQ(rig.publisher.withCode(IOApm4410::kNoSuchPoint)[0].text, line);
}

TEST_P(ApmEvents, ALineFromAnotherPanelIsNotTheApmsAndDoesNotRestartItsPoll) {
    ApmRig rig({.link = GetParam()});
    rig.addApmPoint("Window", "103", "Input");
    rig.start();
    IOApm &apm = rig.apm();
    const std::size_t posted = rig.publisher.exceptions.size();
    const std::uint32_t left = apm.checkTimer().Remaining();
    rig.ticks.advance(1000);
    // Handed over directly, without running the network, so the 1000 from advance() is what the
    // timer sees. With 5000 left before, exactly 4000 must remain; a restart would show more.
    apm.ProcessEvent(4, events::Input(3, true), 0);
    EXPECT_EQ(apm.checkTimer().Remaining(), left - 1000) << "the poll timer runs on";
    EXPECT_EQ(rig.pointField("Window", "Current State"), "");
    EXPECT_EQ(rig.publisher.exceptions.size(), posted);

    // From its own address the same line counts and the panel is alive.
    rig.panels->queueEvent(5, events::Input(3, true));
    ASSERT_TRUE(rig.eventTaken(5, events::Input(3, true)));
    EXPECT_EQ(rig.pointField("Window", "Current State"), "2");
    // A lower bound is enough: time alone can only shrink the remainder, so a value above left -
    // 1000 means the timer was restarted.
    EXPECT_GT(apm.checkTimer().Remaining(), left - 1000);
}

// A text in angle brackets cannot cross the line on its own (the message layer takes "<" for
// the start of a checksum field), so the APM is handed it directly.
TEST(ApmEventText, A4420TextHoldingBothAngleBracketsIsLeftOut) {
    ApmRig rig;
    rig.addApmPoint("Front", "20", "Access");
    rig.start();
    rig.apm().ProcessEvent(5, " 11 12345 OK <ab>", 0);
    rig.apm().ProcessEvent(5, " 11 12345 OK <ab", 0);
    const auto *door = dynamic_cast<StandInDoor *>(rig.apm().PointAt(20));
    ASSERT_NE(door, nullptr);
    // Both lines count as card reads; the brackets affect the text alone. "<ab>" holds the pair
    // and is dropped, "<ab" lacks the ">" and is kept as it stands.
    ASSERT_EQ(door->cardReads.size(), 2u);
    EXPECT_EQ(door->cardReads[0].text, "");
    EXPECT_EQ(door->cardReads[1].text, "<ab");
}

TEST_P(ApmEvents, APanelEventCarriesThePanelsTimeStamp) {
    ApmRig rig({.link = GetParam()});
    rig.start();
    rig.panels->queueEvent(5, events::Power(true), "03/06 SU 14:05");
    ASSERT_TRUE(rig.eventTaken(5, events::Power(true)));
    ASSERT_EQ(rig.publisher.count(IOApm4410::kPowerFail), 1);
    const timedate stamp(rig.publisher.withCode(IOApm4410::kPowerFail)[0].time);
    // Months count from 0, so the "03" of the stamp reads back as 2, while the day "06" stays 6.
    // The stamp has no year, and none is checked.
    EXPECT_EQ(stamp.Month(), 2);
    EXPECT_EQ(stamp.Day(), 6);
    EXPECT_EQ(stamp.Hour(), 14);
    EXPECT_EQ(stamp.Minute(), 5);
}

// Runs the TEST_P tests once per link, with the link's name as suffix. ApmEventText is a plain
// TEST and runs once, on the default link.
INSTANTIATE_TEST_SUITE_P(Lines, ApmEvents, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
