// The download lines of a 4420p as its panel takes them off the line: three-digit output and
// input commands, state queries, restarts, door timing, text and lock, modules, panic times,
// keypad, supervision, the network password and keypad index, point schedules by input and
// output number and the options of its "apm4420p" row; and what the panel keeps of them.
#include "tests/ioserver/panels/apm4420p_fixture.h"

namespace orvessa::test {
namespace {

using Fields = std::map<std::string, std::string>;

// Each row gives a fresh rig its own set-up; action then runs once on the started 4420p, and lines
// is the exact command list expected from it, in sending order. rows may be null, action may not.
// The set-up's link is left at its default here, because the test fills it in.
struct LineCase {
    const char *name;
    ApmSetUp setUp;
    std::function<void(Rig4420p &)> rows; // beyond the standard ones, before the start
    std::function<void(IOApm4420p &)> action;
    std::vector<std::string> lines;
};

std::vector<LineCase> lineCases() {
    const ApmSetUp one{};
    const ApmSetUp dual{.dualDoor = true};
    // Anti-passback puts option 3 in the options line. A forgiveness of 12 goes out with it as
    // "3:12", while 24, or no model row at all, leaves a plain "3".
    const ApmSetUp passback{.antiPassback = "Y"};
    // Captures the fields by value, because the returned function runs only after lineCases() has
    // returned and its arguments are gone. row({}) still adds a model row with no field of its own
    // set, which is a different case from null rows, where no row is added.
    const auto row = [](Fields fields) { return [fields](Rig4420p &r) { r.addModelRow(fields); }; };
    const auto modules = [](IOApm4420p &a) { a.SendModules(); };
    const auto options = [](IOApm4420p &a) { a.SendOptions(); };
    // The value works as two bits, the lower for input 1 and the higher for input 2: "2" gives
    // "1:U" and "2:S", "3" gives S for both. "4" lies outside those bits and sends neither line,
    // instead of U for both.
    const auto supervised = [&](const char *value, std::vector<std::string> lines) {
        return LineCase{"supervised", one, row({{"Supervised", value}}), modules, std::move(lines)};
    };
    return {
        {"pulses", one, nullptr,
         [](IOApm4420p &a) {
             // The same 30 goes out as 009 for output 2 and as 030 for output 5, so the time sent
             // depends on the output as well as on the value asked for.
             a.PulseOutput(302, 30);
             a.PulseOutput(305, 30);
             // 200 is sent as 120, and the 0 after it as 005: a time that can't be used is
             // replaced, and the pulse still goes out.
             a.PulseOutput(305, 200);
             a.PulseOutput(305, 0);
             // 300 would be output 0 and 400 lies past the 3xx addresses. Neither gives a line, so
             // six calls leave four.
             a.PulseOutput(300, 10);
             a.PulseOutput(400, 10);
         },
         {"O 07-P;2:009", "O 07-P;5:030", "O 07-P;5:120", "O 07-P;5:005"}},
        {"outputs and shunts", one, nullptr,
         [](IOApm4420p &a) {
             // The hundreds digit tells the kind of point and the rest its number, sent with three
             // digits: 305 is output 5, "005", and 105 is input 5.
             a.SetOutput(305, true);
             a.SetOutput(305, false);
             a.ShuntInput(105);
             a.UnshuntInput(105);
             // An output's address given to an input command is dropped without a line, so the
             // list ends with the unshunt.
             a.ShuntInput(305);
         },
         {"O 07-N;005", "O 07-F;005", "I 07-X;005", "I 07-C;005"}},
        {"state queries", dual, nullptr,
         [](IOApm4420p &a) {
             a.QueryOutput(305);
             // A door is asked about through its lock output: door 20 is output 1 and door 21, the
             // second of a dual-door APM, is output 3. Door 22 does not exist and sends nothing,
             // as do number 0 of the inputs (100) and of the outputs (300).
             a.QueryDoor(20);
             a.QueryDoor(21);
             a.QueryInput(105);
             a.QueryDoor(22);
             a.QueryInput(100);
             a.QueryOutput(300);
         },
         {"O 07-Q;005:S", "O 07-Q;001:S", "O 07-Q;003:S", "I 07-Q;005:S"}},
        {"restarts", one, nullptr,
         [](IOApm4420p &a) {
             a.WarmRestart();
             a.ColdRestart();
         },
         {"X 07-W", "X 07-C"}},
        {"door timing, text and lock", dual, nullptr,
         [](IOApm4420p &a) {
             // The first pair of times goes to the first door under address 07, the second pair to
             // the second door under 08. A null pair sends nothing for its door, and single digits
             // are padded: "3" and "8" become "03,08".
             a.SendDoorTimes("5", "10", nullptr, nullptr);
             a.SendDoorTimes(nullptr, nullptr, "3", "8");
             // The second argument picks the door, 0 for address 07 and 1 for 08. A null text
             // sends no line at all, not an empty one.
             a.SendDoorText("FRONT", 0);
             a.SendDoorText("FRONT", 1);
             a.SendDoorText(nullptr, 0);
             a.SendDoorLocked("Yes", 0);
             a.SendDoorLocked("No", 0);
         },
         {"A 07-A;05,10", "A 08-A;03,08", "A 07-S;FRONT", "A 08-S;FRONT", "A 07-L;1", "A 07-L;0"}},
        {"modules and panic times", one,
         row({{"Output Modules", "2"}, {"Input Modules", "1"}, {"Panic On Time", "5"}, {"Panic Timeout", "30"}}),
         modules, {"M 07-I;2:2,3:1", "A 07-P;05,30"}},
        {"keypad with its schedule", one,
         [](Rig4420p &r) {
             // The schedule "Shifts" is turned into zone letters: its intervals Early and Late are
             // held by zones A and B, which gives "K 07-T;AB".
             r.addModelRow({{"Keypad Enabled", "Y"}, {"Keypad Time Schedule", "Shifts"}});
             r.addNamedInterval("Early", "Shifts");
             r.addNamedInterval("Late", "Shifts");
             r.addZone("1", "A", "Early");
             r.addZone("1", "B", "Late");
             // Zone C holds Late too but is added under "2", not "1", and its letter must not turn
             // up in the keypad's line.
             r.addZone("2", "C", "Late");
         },
         modules, {"K 07-E;N", "K 07-T;AB"}},
        {"keypad off, its schedule not sent", one,
         row({{"Keypad Enabled", "N"}, {"Keypad Time Schedule", "Office"}}), modules, {"K 07-E;F"}},
        supervised("0", {"I 07-V;1:U", "I 07-V;2:U"}),
        supervised("1", {"I 07-V;1:S", "I 07-V;2:U"}),
        supervised("2", {"I 07-V;1:U", "I 07-V;2:S"}),
        supervised("3", {"I 07-V;1:S", "I 07-V;2:S"}),
        supervised("4", {}),
        {"no model row, no model lines", one, nullptr, modules, {}},
        {"network password", {.password = "pw12"}, nullptr, [](IOApm4420p &a) { a.SendNetworkPassword(); },
         {"G 07-S:pw12,pw12"}},
        {"no network password clears it", one, nullptr, [](IOApm4420p &a) { a.SendNetworkPassword(); }, {"G 07-S:"}},
        {"keypad index and event numbering", {.moreIni = "[Database Prefs]\nKPIndex=12\n"}, nullptr,
         [](IOApm4420p &a) {
             a.SendKeypadIndex();
             a.StartEvents();
         },
         {"K 07-I;12", "B 07-#;N"}},
        {"no keypad index", one, nullptr, [](IOApm4420p &a) { a.SendKeypadIndex(); }, {}},
        {"card format, site codes and occupancy from the model row", {.antiPassback = "Y", .siteCode = "12"},
         row({{"Card Format", "26BIT"},
              {"Site Codes", "34,56"},
              {"Max Occupancy", "40"},
              {"Max Occupancy Output", "2"},
              {"Current Occupancy", "3"}}),
         [](IOApm4420p &a) {
             a.SendCardFormat();
             // The APM's own site code comes first and the model row's follow, so "12" and "34,56"
             // make "12,34,56".
             a.SendSiteCodes();
             // The line's order is output, maximum, current count: "2,40,3".
             a.SendOccupancy();
         },
         {"F 07-26BIT", "S 07-12,34,56", "L 07-2,40,3"}},
        {"options, no flags", one, row({}), options, {"C 07-O,9,B,C:F"}},
        {"options, forgiveness 12", passback, row({{"Passback Forgiveness", "12"}}), options,
         {"C 07-O,3:12,9,B,C:F"}},
        {"options, forgiveness 24", passback, row({{"Passback Forgiveness", "24"}}), options, {"C 07-O,3,9,B,C:F"}},
        {"options, every flag", passback,
         row({{"Egress", "Y"},
              {"Exit Keypad", "N"},
              {"Event Buffer Size", "2000"},
              {"Duplicate Timeout", "30"},
              {"Egress Message", "Y"},
              {"Has Battery", "Y"},
              {"Output Messages", "Y"}}),
         options, {"C 07-O,1,3,4,7:10,8:6,9,A,B,C:N,D"}},
        {"options without the model row", passback, nullptr, options, {"C 07-O,3,9,B,C:F"}},
    };
}

class Apm4420pLines : public ::testing::TestWithParam<Link> {};

TEST_P(Apm4420pLines, EachCallSendsItsLinesAndThePanelTakesThem) {
    // Takes each case by copy, since its link is overwritten with the test's parameter before the
    // rig is built from it.
    for (LineCase c : lineCases()) {
        SCOPED_TRACE(c.name);
        c.setUp.link = GetParam();
        Rig4420p rig(c.setUp);
        if (c.rows)
            c.rows(rig);
        rig.start();
        const std::vector<std::string> lines = withoutClock(rig.linesOf([&] { c.action(rig.apm4420p()); }));
        EXPECT_EQ(lines, c.lines) << c.name << ": " << joined(lines);
        // Matching text alone would not show that the panel can read it. A line the simulated
        // panel refuses is posted as a rejected command, so the count must stay at zero.
        EXPECT_EQ(rig.publisher.count(IOApm::kRejectedCommand), 0) << c.name << ": the panel took every line";
        EXPECT_TRUE(rig.boxes.boxes.empty()) << c.name << ": no box, even without the model row";
    }
}

// Follows each schedule from its name through its intervals to the zone holding them: "Early
// Shift" holds Early, zone A holds Early, so input 1 gets "I 07-T;001:A".
TEST_P(Apm4420pLines, PointSchedulesGoByInputAndOutputNumber) {
    Rig4420p rig({.link = GetParam()});
    rig.addNamedInterval("Early", "Early Shift");
    rig.addNamedInterval("Late", "Late Shift");
    rig.addNamedInterval("Night", "Nights");
    // Night belongs to two schedules, so zone J is reachable both through the door's own schedule
    // and through its contact schedule, which treat it differently.
    rig.addNamedInterval("Night", "Office");
    rig.addZone("1", "A", "Early");
    rig.addZone("1", "B", "Late");
    rig.addZone("1", "J", "Night");
    rig.addZone("1", "C", "Weekday");
    rig.addScheduledPoint("Input 1", "101", "Input", "Early Shift");
    rig.addScheduledPoint("Siren", "305", "Output", "Late Shift");
    rig.addScheduledPoint("Tamper", "9", "Input", "Late Shift");
    // "Office": "Day" (no zone), "Weekday" (zone C) and "Night" (zone J).
    rig.addScheduledPoint("Front", "20", "Access", "Office");
    rig.setContactSchedule("Front", "Nights");
    rig.start();
    const std::vector<std::string> lines = withoutClock(rig.linesOf([&] { rig.apm4420p().SendPointSchedules(); }));
    // Built in the table's order (by name: the door, input 1, the siren; the tamper input has
    // none), queued from the last built. The door counts as output 1 and its contact schedule as
    // input 1's; a door's own schedule leaves out the interval its zone "J" holds, its contact
    // schedule keeps it.
    EXPECT_EQ(lines, (std::vector<std::string>{"O 07-T;005:B", "I 07-T;001:A", "I 07-T;001:J", "O 07-T;001:C"}))
        << joined(lines);
    // The panel has one place for each point, and a later line replaces an earlier one. Input 1 is
    // sent A and then J, so only J is left; with the sending order turned round it would keep A.
    EXPECT_EQ(rig.panel().pointSchedules(), (std::map<std::pair<char, int>, std::string>{
                                                {{'I', 1}, "J"}, {{'O', 5}, "B"}, {{'O', 1}, "C"}}))
        << "the door's contact came after input 1's own";
}

TEST_P(Apm4420pLines, ThePanelKeepsWhatItWasTold) {
    Rig4420p rig({.link = GetParam(), .dualDoor = true, .password = "pw12"});
    rig.addModelRow({{"Output Modules", "2"}, {"Input Modules", "1"}, {"Supervised", "1"}});
    rig.start();
    // The returned lines are dropped, since this test looks only at what the simulated panel
    // stored from them.
    rig.linesOf([&] {
        IOApm4420p &a = rig.apm4420p();
        a.SendModules();
        a.SendNetworkPassword();
        a.SetOutput(305, true);
        a.ShuntInput(104);
        // The null first pair leaves door one untimed; the second pair belongs to address 08,
        // where the times are looked up below.
        a.SendDoorTimes(nullptr, nullptr, "3", "8");
        a.SendDoorLocked("Y", 1);
        a.WarmRestart();
        a.ColdRestart();
    });
    // A dual-door APM answers as two panels, 7 and 8. What concerns the whole APM is kept by 7,
    // the second door's times and lock by 8.
    const panelsim::ApmPanel &panel = rig.panel(7), &second = rig.panel(8);
    EXPECT_EQ(panel.modules(), "2:2,3:1");
    EXPECT_EQ(panel.supervision(), (std::map<int, char>{{1, 'S'}, {2, 'U'}}));
    EXPECT_EQ(panel.networkPassword(), std::optional<std::string>("pw12"));
    EXPECT_EQ(panel.outputs().at(5), "on");
    EXPECT_EQ(panel.shunted(), std::set<int>{4});
    EXPECT_EQ(panel.restarts(), "WC");
    EXPECT_EQ(second.doorTimes(), "03,08");
    EXPECT_EQ(second.doorLocked(), true);
    EXPECT_EQ(panel.doorTimes(), "") << "the first door was not timed";
}

INSTANTIATE_TEST_SUITE_P(Lines, Apm4420pLines, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
