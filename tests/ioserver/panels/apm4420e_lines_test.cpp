// The download lines of a 4420e as its panel takes them off the line: zones with their holiday
// parts on either door, cards with their interval letters, site codes, occupancy, reader locks,
// state queries and options from the "apm4420e" row; and what the panel keeps of them.
#include "tests/ioserver/panels/apm4420e_fixture.h"

namespace orvessa::test {
namespace {

// One row of the table: the rig's set-up, the table rows it needs, the call made on the running
// APM, and the exact lines that call must put on the line, in order. An empty list of lines means
// the call must send nothing.
struct LineCase {
    const char *name;
    ApmSetUp setUp;
    std::function<void(Rig4420e &)> rows; // beyond the standard ones, before the start
    std::function<void(IOApm4420e &)> action;
    std::vector<std::string> lines;
};

// The set-ups here name no link; the test fills it in, so the same table serves both the
// pseudo-terminal and TCP.
std::vector<LineCase> lineCases() {
    const ApmSetUp one{};
    const ApmSetUp dual{.dualDoor = true};
    const ApmSetUp passback{.antiPassback = "Y"};
    // Makes the step that adds card 1234 with the given override flag. The flag is captured by
    // value because the returned lambda runs long after the argument is gone.
    const auto card = [](const std::string &overrides) {
        return [overrides](Rig4420e &r) { r.addCard("1234", overrides); };
    };
    // Shared by three cases. Only the single door with anti-passback sends it, as "L 07-2X,40,3"
    // with output 2, maximum 40 and count 3; without anti-passback, or with two doors, the same
    // row must give no line.
    const ModelRowValues occupancy{.maxOccupancy = "40",
                                   .occupancyOutput = "2",
                                   .entryHeadDisabled = "Y",
                                   .currentOccupancy = "3"};
    // Zones and cards of door 20 go to address 07, those of door 21 to 08. "Weekday" has an empty
    // second holiday, so the last argument of SendZone decides whether its H2 line goes out: true
    // leaves it off, false sends it. An empty interval name sends all three clears even with true,
    // while an unknown name sends nothing.
    return {
        {"zone, empty parts skipped", one, nullptr, [](IOApm4420e &a) { a.SendZone(20, 'A', "Weekday", true); },
         {"Z 07-A;08:00-17:00,1,2,3,4,5", "Z 07-A;09:00-12:00,H1"}},
        {"zone, every part", one, nullptr, [](IOApm4420e &a) { a.SendZone(20, 'A', "Weekday", false); },
         {"Z 07-A;08:00-17:00,1,2,3,4,5", "Z 07-A;09:00-12:00,H1", "Z 07-A;00:00-00:00,H2"}},
        {"zone of the second door", dual, nullptr, [](IOApm4420e &a) { a.SendZone(21, 'A', "Weekday", true); },
         {"Z 08-A;08:00-17:00,1,2,3,4,5", "Z 08-A;09:00-12:00,H1"}},
        {"zone without an interval is cleared", one, nullptr, [](IOApm4420e &a) { a.SendZone(20, 'C', "", true); },
         {"Z 07-C;00:00-00:00,", "Z 07-C;00:00-00:00,H1", "Z 07-C;00:00-00:00,H2"}},
        {"zone of an interval that is not there", one, nullptr,
         [](IOApm4420e &a) { a.SendZone(20, 'A', "Night", false); }, {}},
        {"zone cleared", one, nullptr, [](IOApm4420e &a) { a.ClearZone(20, 'B'); },
         {"Z 07-B;00:00-00:00,", "Z 07-B;00:00-00:00,H1", "Z 07-B;00:00-00:00,H2"}},
        {"card with letters", one, card("N"), [](IOApm4420e &a) { a.SendCardIntervals(20, "1234", "AB"); },
         {"U 07-1234:AB"}},
        {"card overriding anti-passback", one, card("Y"),
         [](IOApm4420e &a) { a.SendCardIntervals(20, "1234", "AB"); }, {"U 07-P1234:AB"}},
        {"card overriding anti-passback at the second door", dual, card("Y"),
         [](IOApm4420e &a) { a.SendCardIntervals(21, "1234", "AB"); }, {"U 08-1234:AB"}},
        {"card without letters", one, card("N"), [](IOApm4420e &a) { a.SendCardIntervals(20, "1234", ""); }, {}},
        {"card that is not in table card", one, nullptr,
         [](IOApm4420e &a) { a.SendCardIntervals(20, "1234", "AB"); }, {}},
        {"site codes", {.siteCode = "12"}, [](Rig4420e &r) { r.addModelRow({.siteCodes = "34,56"}); },
         [](IOApm4420e &a) { a.SendSiteCodes(); }, {"S 07-12,34,56"}},
        {"no site codes of the APM", {.siteCode = "12"}, [](Rig4420e &r) { r.addModelRow({}); },
         [](IOApm4420e &a) { a.SendSiteCodes(); }, {}},
        {"occupancy with anti-passback", passback, [=](Rig4420e &r) { r.addModelRow(occupancy); },
         [](IOApm4420e &a) { a.SendOccupancy(); }, {"L 07-2X,40,3"}},
        {"occupancy without anti-passback", one, [=](Rig4420e &r) { r.addModelRow(occupancy); },
         [](IOApm4420e &a) { a.SendOccupancy(); }, {}},
        {"occupancy of two doors", {.dualDoor = true, .antiPassback = "Y"},
         [=](Rig4420e &r) { r.addModelRow(occupancy); }, [](IOApm4420e &a) { a.SendOccupancy(); }, {}},
        {"card format and keypad from the model row", one,
         [](Rig4420e &r) { r.addModelRow({.cardFormat = "26BIT", .keypadOnly = "16"}); },
         [](IOApm4420e &a) {
             a.SendCardFormat();
             a.SendKeypad();
         },
         {"F 07-26BIT", "K 07-16"}},
        {"door queries", dual, nullptr,
         [](IOApm4420e &a) {
             // Both doors are asked at address 07, by output: door 20 as output 1, door 21 as
             // output 3. There is no door 22, so the third call adds no line.
             a.QueryDoor(20);
             a.QueryDoor(21);
             a.QueryDoor(22);
         },
         {"O 07-1Q", "O 07-3Q"}},
        {"input and output queries", one, nullptr,
         [](IOApm4420e &a) {
             // Inputs count from 101 on the server and from 00 on the line: 101 becomes "00" and
             // 103 becomes "02". 250 is no input of this panel and is dropped.
             a.QueryInput(101);
             a.QueryInput(103);
             a.QueryInput(250);
             // Output 305 goes out as "5"; 365 and 290 lie outside the panel's outputs and send
             // nothing, so six calls leave three lines.
             a.QueryOutput(305);
             a.QueryOutput(365);
             a.QueryOutput(290);
         },
         {"I 07-00Q", "I 07-02Q", "O 07-5Q"}},
        {"reader lock and unlock", one, nullptr,
         [](IOApm4420e &a) {
             a.SetReaderLock(20, true);
             a.SetReaderLock(20, false);
         },
         {"N 07-N", "N 07-F"}},
        {"options with egress message", one,
         [](Rig4420e &r) { r.addModelRow({.egress = "Y", .egressMessage = "Y"}); },
         [](IOApm4420e &a) { a.SendOptions(); }, {"C 07-O,1,9,A,B"}},
        {"options with buffer and timeout", one,
         [](Rig4420e &r) { r.addModelRow({.eventBuffer = "2000", .duplicateTimeout = "30"}); },
         [](IOApm4420e &a) { a.SendOptions(); }, {"C 07-O,7:10,8:6,9,B"}},
        {"options without the model row", passback, nullptr, [](IOApm4420e &a) { a.SendOptions(); },
         {"C 07-O,3,9,A,B"}},
    };
}

// The parameter is the kind of link, so each test below runs once for every link listed at the
// end.
class Apm4420eLines : public ::testing::TestWithParam<Link> {};

TEST_P(Apm4420eLines, EachCallSendsItsLinesAndThePanelTakesThem) {
    // Taken by value because the link is written into the case's own set-up before its rig is
    // built.
    for (LineCase c : lineCases()) {
        SCOPED_TRACE(c.name);
        c.setUp.link = GetParam();
        Rig4420e rig(c.setUp);
        // Cases that need no extra rows hold nullptr here, and calling an empty std::function
        // would throw.
        if (c.rows)
            c.rows(rig);
        rig.start();
        // The whole list is compared in order, so a missing, extra or swapped line fails the case
        // just as a wrong one does.
        const std::vector<std::string> lines = withoutClock(rig.linesOf([&] { c.action(rig.apm4420e()); }));
        EXPECT_EQ(lines, c.lines) << c.name << ": " << joined(lines);
        // Matching text alone would not show that the panel understands it; a line the panel turns
        // down is published as a rejected command.
        EXPECT_EQ(rig.publisher.count(IOApm::kRejectedCommand), 0) << c.name << ": the panel took every line";
    }
}

// No model row is added to this rig, so SendOptions finds none and raises the box. The table's
// "options without the model row" case covers the line that is still sent.
TEST_P(Apm4420eLines, OptionsWithoutTheModelRowRaiseANoticeAndGoOn) {
    Rig4420e rig({.link = GetParam(), .antiPassback = "Y"});
    rig.start();
    // Drops whatever start-up raised, so the count below belongs to the SendOptions call alone.
    rig.boxes.boxes.clear();
    rig.linesOf([&] { rig.apm().SendOptions(); });
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].caption, "APM Not Found");
    EXPECT_EQ(rig.boxes.boxes[0].text, "Lobby");
    // The style can carry more than the buttons, so only the button bits are compared.
    EXPECT_EQ(rig.boxes.boxes[0].style & ui::BoxButtonsMask, ui::BoxOk) << "a notice: nothing to answer";
}

// Looks at what the simulated panels store instead of the lines. Each door has a panel of its own,
// at 7 and 8, so a line sent to the wrong address shows up as state in the wrong panel.
TEST_P(Apm4420eLines, ThePanelKeepsEachZonePartCardAndReaderLock) {
    Rig4420e rig({.link = GetParam(), .dualDoor = true});
    rig.addCard("1234", "Y");
    rig.start();
    rig.linesOf([&] {
        rig.apm().SendZone(20, 'A', "Weekday", true);
        rig.apm().SendZone(21, 'B', "Weekday", false);
        rig.apm().SendCardIntervals(21, "1234", "AB");
        rig.apm().SetReaderLock(21, true);
    });
    // These refer to the live panels, so the checks after the second batch of calls see what the
    // clears changed.
    const panelsim::ApmPanel &first = rig.panel(7), &second = rig.panel(8);
    ASSERT_EQ(first.zones().count('A'), 1u);
    // The interval's day flags "YYYYYNN" arrive as the numbers of the days marked Y.
    EXPECT_EQ(first.zones().at('A').days, "1,2,3,4,5");
    EXPECT_EQ(first.zones().at('A').h1, "09:00-12:00");
    // Empty because this zone was sent with empty parts skipped; the panel never got an H2 line
    // for it.
    EXPECT_EQ(first.zones().at('A').h2, "");
    ASSERT_EQ(second.zones().count('B'), 1u);
    EXPECT_EQ(second.cards().at("1234").letters, "AB");
    EXPECT_FALSE(second.cards().at("1234").overridesPassback) << "no \"P\" on a dual-door APM";
    EXPECT_EQ(second.readerLocked(), true);
    // No value at all, which differs from unlocked: no reader lock line has reached the first
    // panel.
    EXPECT_FALSE(first.readerLocked().has_value());

    // Clears the zones in the two possible ways: ClearZone on the first door, and SendZone without
    // an interval on the second. Both must send every part, since a panel drops a zone only when
    // no part of it is left.
    rig.linesOf([&] {
        rig.apm().ClearZone(20, 'A');
        rig.apm().SendZone(21, 'B', "", false);
    });
    EXPECT_TRUE(first.zones().empty()) << "a zone with every part cleared is gone";
    EXPECT_TRUE(second.zones().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, Apm4420eLines, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
