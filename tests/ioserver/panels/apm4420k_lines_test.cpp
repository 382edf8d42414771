// The 4420k as its panel takes it off the line: the initialize order (card format first, timed
// anti-passback and the custom Wiegand format last), its longer option list, limited-use cards,
// panic times as stored, site codes, and the model lines from its own "apm4420k" row; modified
// keeps the event numbers; output reports set the states the other way round from a 4420p.
#include "tests/ioserver/panels/apm4420k_fixture.h"
#include "ioserver/panels/apm_factory.h"
#include "ioserver/points/elevator.h"

namespace orvessa::test {
namespace {

namespace events = panelsim::events;
using Fields = std::map<std::string, std::string>;

const ApmSetUp kSite12{.siteCode = "12"};

// Stores "N" in the APM's row before the call, so the sequence starts from the same state whatever
// the start left in that field.
void initialize(Rig4420k &rig) {
    rig.setApmField("Initialized", "N");
    rig.apm().Initialize();
}

// The set-up of the sequence tests: a row with every model line, a holiday, a zone, a
// scheduled input, the keypad digits of the "apm4420e" row and a password.
void addSetUp(Rig4420k &rig) {
    // Several values change on their way to the line: "Panic On Time" 5 is padded to "05", the
    // site code 34 joins the set-up's 12 as "S 07-12,34", and "Custom Wiegand" is split at ";"
    // into one "w" line per part. "Last Message" 500 is there to tell a reset of the event numbers
    // (back to 0) from numbers that are kept.
    rig.addModelRow({{"Card Format", "26BIT"},
                     {"Max Occupancy", "40"},
                     {"Max Occupancy Output", "2"},
                     {"Current Occupancy", "3"},
                     {"Site Codes", "34"},
                     {"Output Modules", "2"},
                     {"Input Modules", "1"},
                     {"Keypad Enabled", "Y"},
                     {"Supervised", "1"},
                     {"Panic On Time", "5"},
                     {"Panic Timeout", "120"},
                     {"Timed Antipassback", "015"},
                     {"Custom Wiegand", "A,1;B,2"},
                     {"Last Message", "500"}});
    // The digits behind "K 07-16" have to be in this second row: a "Keypad Only" value in the
    // "apm4420k" row sends nothing, as one of the line cases checks.
    pxAPM4420eRecord keypad;
    keypad.SetText("Name", ApmRig::kApm);
    keypad.SetText("Network", "North");
    keypad.SetText("Keypad Only", "16");
    ASSERT_TRUE(pxAPM4420e().Insert(keypad));
    rig.addHoliday("A Christmas", "00:00", "12/25", "23:59", "12/25", "1");
    rig.addZone("1", "A", "Weekday");
    rig.addScheduledPoint("Input 1", "101", "Input", "Office");
}

// These fields supply what the "apm4420k" row doesn't: anti-passback "Y" puts 3 in the option
// list, KPIndex=12 becomes "K 07-I;12", and the password appears twice in "G 07-S:pw12,pw12". With
// no password the line is still sent, as "G 07-S:".
const ApmSetUp kSequenceSetUp{
    .antiPassback = "Y", .siteCode = "12", .moreIni = "[Database Prefs]\nKPIndex=12\n", .password = "pw12"};

// From the modules on, in the order both sequences send them.
const std::vector<std::string> kModelLines = {
    "M 07-I;2:2,3:1", "A 07-P;05,120", "K 07-E;N",   "I 07-V;1:S",       "I 07-V;2:U", "S 07-12,34",
    "H 07-10;00:00,12/25-23:59,12/25", "I 07-T;001:A", "G 07-S:pw12,pw12", "K 07-I;12", "B 07-#;N",
    "p 07-015",       "w 07-A,1",      "w 07-B,2"};

// Takes the first list by value and appends to that copy, so the shared kModelLines is left
// unchanged for the next test.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The parameter is the link between network and panel. Every test here runs once per link, so
// expected lines must not depend on the transport.
class Apm4420kLines : public ::testing::TestWithParam<Link> {};

TEST_P(Apm4420kLines, InitializeSendsTheCardFormatFirstAndTheWiegandFormatLast) {
    ApmSetUp setUp = kSequenceSetUp;
    setUp.link = GetParam();
    Rig4420k rig(setUp);
    // Must come before the start: the APM reads "Last Message" when it is made, and a row inserted
    // later would leave lastEvent() at 0 instead of 500.
    addSetUp(rig);
    rig.start();
    EXPECT_EQ(rig.apm4420k().lastEvent(), 500) << "taken from the apm4420k row when made";
    rig.setApmField("Initialized", "N");
    // The full list is kept beside the filtered one because the clock lines are left out of the
    // exact comparison and have their position checked separately below.
    const std::vector<std::string> all = rig.linesOf([&] { rig.apm().Initialize(); });
    const std::vector<std::string> lines = withoutClock(all);
    // The four lines ahead of kModelLines belong to initializing alone; Modified() doesn't send
    // them. In "L 07-2,40,3" the order is output, maximum, current occupancy. The trailing F of
    // the option list comes with the timed anti-passback of 015.
    EXPECT_EQ(lines, concat({"F 07-26BIT", "C 07-B,12,3,9,B,C:F,F", "L 07-2,40,3", "K 07-16"}, kModelLines))
        << joined(lines);
    // Guards the indexing below. Entries 0 and 1 are the card format and the initialize line, so
    // the three clock lines are expected at 2, 3 and 4.
    ASSERT_GE(all.size(), 5u);
    EXPECT_TRUE(all[2].starts_with("T 00-") && all[3].starts_with("D 00-") && all[4].starts_with("Y 00-"))
        << "the clock follows the initialize line: " << joined(all);
    // Initializing resets the numbers from 500 to 0 both in the object and in the stored row; if
    // the two differed, an APM made again from the row would go on from the wrong number.
    EXPECT_EQ(rig.apm4420k().lastEvent(), 0);
    EXPECT_EQ(rig.lastMessage(), "0");

    const panelsim::ApmPanel &panel = rig.panel();
    EXPECT_TRUE(panel.initialized());
    EXPECT_EQ(panel.options(), ",3,9,B,C:F,F");
    EXPECT_EQ(panel.timedAntipassback(), "015");
    EXPECT_EQ(panel.wiegandLines(), (std::vector<std::string>{"A,1", "B,2"}));
    EXPECT_EQ(panel.panic(), "05,120");
    EXPECT_TRUE(panel.numbering());
    // "Initialized" doesn't turn to "Y" within the call, so the rig has to run on until it does
    // before the progress text and the rejected commands are checked.
    ASSERT_TRUE(rig.runUntil([&] { return rig.apmField(ApmRig::kApm, "Initialized") == "Y"; }));
    EXPECT_EQ(rig.services.progressText, "");
    EXPECT_EQ(rig.publisher.count(IOApm::kRejectedCommand), 0) << "the panel took every line";
}

TEST_P(Apm4420kLines, ModifiedSendsTheModelLinesAndKeepsTheEventNumbers) {
    ApmSetUp setUp = kSequenceSetUp;
    setUp.link = GetParam();
    Rig4420k rig(setUp);
    addSetUp(rig);
    rig.start();
    rig.setApmField("Modified", "Y");
    const auto lines = withoutClock(rig.linesOf([&] { rig.apm().Modified(); }));
    // "I 07-T;001:A" is expected twice, once in front and once at its usual place inside
    // kModelLines. The card format, option, occupancy and keypad digit lines must be absent.
    EXPECT_EQ(lines, concat({"I 07-T;001:A"}, kModelLines)) << "the points' reload asks for their schedules first: "
                                                            << joined(lines);
    EXPECT_EQ(rig.lastMessage(), "500") << "no reset, unlike a 4420p";
    EXPECT_EQ(rig.apm4420k().lastEvent(), 500);
    EXPECT_EQ(rig.apmField(ApmRig::kApm, "Modified"), "N");

    // The first call set the flag back to "N", so it is raised again; otherwise the empty result
    // could come from the missing flag and not from the pending "P".
    rig.setApmField("Modified", "Y");
    rig.setApmField("Initialized", "P");
    EXPECT_TRUE(withoutClock(rig.linesOf([&] { rig.apm().Modified(); })).empty()) << "not while pending";
}

// One option list to check. A null rows function means the APM has no "apm4420k" row at all, which
// is a different case from a row whose fields are empty.
struct OptionCase {
    const char *name;
    std::string antiPassback;
    std::function<void(Rig4420k &)> rows;
    std::string initializeLine;
};

TEST_P(Apm4420kLines, TheInitializeLineCarriesTheWholeOptionList) {
    // The inner lambda copies the fields, because it runs later in the loop, after the argument of
    // this call is gone.
    const auto row = [](Fields fields) { return [fields](Rig4420k &r) { r.addModelRow(fields); }; };
    const OptionCase cases[] = {
        {"every option on", "Y",
         [](Rig4420k &r) {
             // "Open Door On Egress" turns the egress option into 1:N, while "N" or an empty field
             // gives 1:F, as the next cases show. "Passback Forgiveness" 12 extends the plain 3 of
             // anti-passback to 3:12.
             r.addModelRow({{"Egress", "Y"},
                            {"Open Door On Egress", "Y"},
                            {"Passback Forgiveness", "12"},
                            {"Exit Keypad", "N"},
                            {"Event Buffer Size", "2000"},
                            {"Duplicate Timeout", "30"},
                            {"Egress Message", "Y"},
                            {"Has Battery", "Y"},
                            {"Output Messages", "Y"},
                            {"Limited Use Enabled", "Y"},
                            {"Timed Antipassback", "015"},
                            {"Sentinel Message", "Y"}});
             r.addApmPoint("Front", "20", "Access", "Y");
         },
         "C 07-B,12,1:N,2,3:12,4,7:10,8:6,9,A,B,C:N,D,E,F,H"},
        {"egress without opening the door", "N", row({{"Egress", "Y"}, {"Open Door On Egress", "N"}}),
         "C 07-B,12,1:F,9,B,C:F"},
        {"egress, opening the door left empty", "N", row({{"Egress", "Y"}}), "C 07-B,12,1:F,9,B,C:F"},
        {"opening the door without egress", "N", row({{"Open Door On Egress", "Y"}}), "C 07-B,12,9,B,C:F"},
        {"no apm4420k row", "N", nullptr, "C 07-B,12,9,B,C:F"},
        {"no apm4420k row, anti-passback", "Y", nullptr, "C 07-B,12,3,9,B,C:F"},
        {"timed anti-passback 000", "N", row({{"Timed Antipassback", "000"}}), "C 07-B,12,9,B,C:F"},
        {"limited use off, sentinel off", "N", row({{"Limited Use Enabled", "N"}, {"Sentinel Message", "N"}}),
         "C 07-B,12,9,B,C:F"},
    };
    // Each case gets its own rig, since the rows must be in place before the APM is made and one
    // case's row must not reach the next.
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.name);
        Rig4420k rig({.link = GetParam(), .antiPassback = c.antiPassback, .siteCode = "12"});
        // Calling an empty std::function throws, so the cases without a row skip the call.
        if (c.rows)
            c.rows(rig);
        rig.start();
        const auto lines = withoutClock(rig.linesOf([&] { initialize(rig); }));
        // Looks for the one line instead of comparing the whole list, because the other lines vary
        // with the fields a case sets.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.initializeLine), lines.end()) << c.name << ": "
                                                                                         << joined(lines);
        // The panel keeps what follows "C 07-B,12", so "C 07-B,12,9,B,C:F" leaves ",9,B,C:F".
        // Cutting a fixed prefix works because every case uses site code 12; another code would
        // need another prefix.
        EXPECT_EQ(rig.panel().options(), c.initializeLine.substr(std::string("C 07-B,12").size())) << c.name;
    }
}

TEST_P(Apm4420kLines, WithoutItsRowTheApmSendsNoModelLines) {
    Rig4420k rig({.link = GetParam(), .siteCode = "12"});
    rig.start();
    EXPECT_EQ(rig.apm4420k().lastEvent(), 0);
    const auto lines = withoutClock(rig.linesOf([&] { initialize(rig); }));
    // These three lines don't depend on the row. Even the site code line is absent, although the
    // set-up has code 12: that code travels in the initialize line here.
    EXPECT_EQ(lines, (std::vector<std::string>{"C 07-B,12,9,B,C:F", "G 07-S:", "B 07-#;N"})) << joined(lines);
    EXPECT_EQ(rig.lastMessage(), "<missing>") << "no row is made for the numbers";
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

// One direct call on a started APM and the exact lines it must produce. An empty list means that
// nothing may be sent, not that the output is ignored.
struct LineCase {
    const char *name;
    ApmSetUp setUp;
    std::function<void(Rig4420k &)> rows; // before the start
    std::function<void(IOApm4420k &)> action;
    std::vector<std::string> lines;
};

std::vector<LineCase> lineCases() {
    const ApmSetUp one{.siteCode = "12"};
    const auto row = [](Fields fields) { return [fields](Rig4420k &r) { r.addModelRow(fields); }; };
    // The lambda keeps the bare pointers, so callers must pass strings that outlive it, such as
    // the literals used below.
    const auto limited = [](const char *enabled, const char *start, const char *end) {
        return [=](Rig4420k &r) {
            r.addModelRow({{"Limited Use Enabled", enabled}});
            r.addLimitedCard("1234", start, end);
        };
    };
    const auto cardLine = [](IOApm4420k &a) { a.SendCardIntervals(20, "1234", "AB"); };
    const auto pFlag = [](IOApm4420k &a) { a.SendPFlag(); };
    const auto wiegand = [](IOApm4420k &a) { a.SendCustomWiegand(); };
    const auto modules = [](IOApm4420k &a) { a.SendModules(); };
    // The edges worth keeping: "A;" gives one "w" line and no empty second one; a timed
    // anti-passback of 000 counts as none; a card needs both dates and the enabled option to get
    // its ";L:" part, otherwise the plain card line goes out; no letters means no line at all.
    // With two doors, point 21 is addressed as 08, one above the APM's own 07. "Disable Entry
    // Head" adds the X in "2X".
    return {
        {"timed anti-passback 015", one, row({{"Timed Antipassback", "015"}}), pFlag, {"p 07-015"}},
        {"timed anti-passback 000", one, row({{"Timed Antipassback", "000"}}), pFlag, {}},
        {"timed anti-passback empty", one, row({}), pFlag, {}},
        {"custom Wiegand of three parts", one, row({{"Custom Wiegand", "A;B;C"}}), wiegand, {"w 07-A", "w 07-B"}},
        {"custom Wiegand of one part", one, row({{"Custom Wiegand", "A"}}), wiegand, {"w 07-A"}},
        {"custom Wiegand ending in \";\"", one, row({{"Custom Wiegand", "A;"}}), wiegand, {"w 07-A"}},
        {"custom Wiegand, empty", one, row({}), wiegand, {}},
        {"limited-use card", one, limited("Y", "01/01/99", "12/31/99"), cardLine,
         {"U 07-1234:AB;L:01/01/99-12/31/99"}},
        {"limited use off", one, limited("N", "01/01/99", "12/31/99"), cardLine, {"U 07-1234:AB"}},
        {"a card with a start date only", one, limited("Y", "01/01/99", ""), cardLine, {"U 07-1234:AB"}},
        {"limited-use card overriding anti-passback", one,
         [](Rig4420k &r) {
             // The card is built by hand because addLimitedCard() always stores "N" for the
             // override. The override shows as a P before the number, and the date range is still
             // appended.
             r.addModelRow({{"Limited Use Enabled", "Y"}});
             pxCardRecord card;
             card.SetText("Number", "1234");
             card.SetText("Override AntiPassback", "Y");
             card.SetText("Start Date", "01/01/99");
             card.SetText("End Date", "12/31/99");
             ASSERT_TRUE(pxCard().Insert(card));
         },
         cardLine, {"U 07-P1234:AB;L:01/01/99-12/31/99"}},
        {"limited-use card at the second door", {.dualDoor = true}, limited("Y", "01/01/99", "12/31/99"),
         [](IOApm4420k &a) { a.SendCardIntervals(21, "1234", "C"); }, {"U 08-1234:C;L:01/01/99-12/31/99"}},
        {"card without letters", one, limited("Y", "01/01/99", "12/31/99"),
         [](IOApm4420k &a) { a.SendCardIntervals(20, "1234", ""); }, {}},
        {"panic 5 and 30", one, row({{"Panic On Time", "5"}, {"Panic Timeout", "30"}}), modules, {"A 07-P;05,30"}},
        {"panic 05 and 120", one, row({{"Panic On Time", "05"}, {"Panic Timeout", "120"}}), modules,
         {"A 07-P;05,120"}},
        {"site codes", one, row({{"Site Codes", "34"}}), [](IOApm4420k &a) { a.SendSiteCodes(); }, {"S 07-12,34"}},
        {"card format and occupancy from the apm4420k row", {.antiPassback = "Y", .siteCode = "12"},
         row({{"Card Format", "26BIT"},
              {"Max Occupancy", "40"},
              {"Max Occupancy Output", "2"},
              {"Disable Entry Head", "Y"},
              {"Current Occupancy", "3"}}),
         [](IOApm4420k &a) {
             a.SendCardFormat();
             a.SendOccupancy();
         },
         {"F 07-26BIT", "L 07-2X,40,3"}},
        {"keypad digits come from the apm4420e row only", one, row({{"Keypad Only", "16"}}),
         [](IOApm4420k &a) { a.SendKeypad(); }, {}},
    };
}

TEST_P(Apm4420kLines, EachCallSendsItsLinesAndThePanelTakesThem) {
    // Copied per case because the link is filled in here; the table itself leaves it unset.
    for (LineCase c : lineCases()) {
        SCOPED_TRACE(c.name);
        c.setUp.link = GetParam();
        Rig4420k rig(c.setUp);
        if (c.rows)
            c.rows(rig);
        rig.start();
        // The call is made without initializing first, so each line must come from the called
        // method and the rows alone.
        const std::vector<std::string> lines = withoutClock(rig.linesOf([&] { c.action(rig.apm4420k()); }));
        EXPECT_EQ(lines, c.lines) << c.name << ": " << joined(lines);
        EXPECT_EQ(rig.publisher.count(IOApm::kRejectedCommand), 0) << c.name << ": the panel took every line";
    }
}

// Checks the far end of the card line: the panel must split "1234:AB;L:01/01/99-12/31/99" back
// into letters and two dates. A card that never arrived makes at() throw, which also fails the
// test.
TEST_P(Apm4420kLines, ThePanelKeepsTheLimitedCardsDateRange) {
    Rig4420k rig({.link = GetParam()});
    rig.addModelRow({{"Limited Use Enabled", "Y"}});
    rig.addLimitedCard("1234", "01/01/99", "12/31/99");
    rig.start();
    rig.linesOf([&] { rig.apm4420k().SendCardIntervals(20, "1234", "AB"); });
    const panelsim::ApmPanel::Card &card = rig.panel().cards().at("1234");
    EXPECT_EQ(card.letters, "AB");
    EXPECT_EQ(card.limitedFrom, "01/01/99");
    EXPECT_EQ(card.limitedTo, "12/31/99");
}

TEST_P(Apm4420kLines, AStoredFormatHoldingAControlByteIsRefusedAndNeverSent) {
    Rig4420k rig({.link = GetParam()});
    // Split at ";", this gives a first part with a carriage return inside it and a second part,
    // "B,2", without one. The whole format has to be checked before the first line is sent, or one
    // of the parts could go out alone. It is reported once, not once per part.
    rig.addModelRow({{"Custom Wiegand", std::string("A,1\r") + "C 07-B;B,2"}});
    rig.start();
    const auto lines = withoutClock(rig.linesOf([&] { rig.apm4420k().SendCustomWiegand(); }));
    EXPECT_TRUE(lines.empty()) << "nor the second part, which alone would be a cut format: " << joined(lines);
    EXPECT_EQ(rig.publisher.count(IOApm::kInvalidCommand), 1);
    EXPECT_TRUE(rig.panel().wiegandLines().empty());
}

TEST_P(Apm4420kLines, TheNetworkMakesA4420kUnlessItHasFloors) {
    for (const char *floors : {"", "0", "8"}) {
        SCOPED_TRACE(floors);
        Rig4420k rig({.link = GetParam()});
        rig.addModelRow({{"Floors", floors}});
        rig.start();
        // With 8 floors both casts must succeed: the elevator is still an IOApm4420k, so code that
        // looks for the model finds it too. Empty and "0" both count as no floors.
        EXPECT_NE(dynamic_cast<IOApm4420k *>(&rig.apm()), nullptr) << floors;
        EXPECT_EQ(dynamic_cast<IOElevator *>(&rig.apm()) != nullptr, std::string(floors) == "8") << floors;
    }
}

TEST_P(Apm4420kLines, TheStateDialogIsThe4420ks) {
    Rig4420k rig({.link = GetParam()});
    rig.start();
    std::vector<ApmDialog> opened;
    // Stands in for the user's choice in the dialog. The restart is sent from inside the callback,
    // so its line is captured as part of OpenStateDialog().
    rig.services.onDialog = [&](IOApm &apm, ApmDialog dialog) {
        opened.push_back(dialog);
        apm.WarmRestart();
    };
    EXPECT_EQ(withoutClock(rig.linesOf([&] { rig.apm().OpenStateDialog(); })), std::vector<std::string>{"X 07-W"});
    EXPECT_EQ(opened, std::vector<ApmDialog>{ApmDialog::Model4420k});
}

// An exception of 0 means that none may be posted, and an empty state means that the point's
// "Current State" was never written.
struct EventCase {
    const char *name;
    std::string line;
    std::string state; // of output 305 ("Siren")
    int exception = 0;
};

TEST_P(Apm4420kLines, OutputReportsSetOnTwoAndOffOneAndTheNumbersLiveInTheApm4420kRow) {
    // Output 5 reports for the point at 305. The one-digit line is posted as a bad message, while
    // "OVERRIDE ON" is passed over without an exception; neither touches the point.
    const EventCase cases[] = {
        {"output on", events::Output(5, "ON"), "2"},
        {"output off", events::Output(5, "OFF"), "1"},
        {"output failed", events::Output(5, "FAIL"), "12"},
        {"output, one digit", "OUTPUT  5 ON", "", IOApm4410::kBadMessage},
        {"another \"O\" line", "OVERRIDE ON", ""},
    };
    for (const EventCase &c : cases) {
        SCOPED_TRACE(c.name);
        Rig4420k rig({.link = GetParam()});
        rig.addModelRow({{"Last Message", "10"}});
        rig.addApmPoint("Siren", "305", "Output");
        rig.start();
        // The row ends at 10, so 11 follows directly and no replay request gets in the way.
        rig.panels->setNextEventNumber(7, 11); // the next one, numbered as a 4420k sends them
        // Exceptions posted while starting are not part of the case, so only those after this
        // index are compared.
        const std::size_t before = rig.publisher.exceptions.size();
        rig.panels->queueEvent(7, c.line);
        // Waits for the number in every case, including the malformed line: a line that can't be
        // read still uses up its number, otherwise the next event would look like a gap.
        ASSERT_TRUE(rig.runUntil([&] { return rig.apm4420k().lastEvent() == 11; })) << c.name;
        std::vector<int> posted;
        for (std::size_t i = before; i < rig.publisher.exceptions.size(); ++i)
            posted.push_back(rig.publisher.exceptions[i].code);
        EXPECT_EQ(posted, c.exception ? std::vector<int>{c.exception} : std::vector<int>{}) << c.name;
        EXPECT_EQ(rig.pointField("Siren", "Current State"), c.state) << c.name;
        rig.tick(); // a number that counts a point row written waits for the tick's sync
        EXPECT_EQ(rig.lastMessage(), "11") << c.name;
    }
}

TEST_P(Apm4420kLines, AGapInTheNumbersIsAskedForAgain) {
    Rig4420k rig({.link = GetParam()});
    rig.addModelRow({{"Last Message", "10"}});
    rig.start();
    // With 10 stored, 14 leaves out 11 to 13, which is the range requested below, each number
    // padded to five digits.
    rig.panels->setNextEventNumber(7, 14);
    rig.panels->queueEvent(7, events::Restart());
    ASSERT_TRUE(rig.runUntil([&] { return rig.sent("B 07-R;#00011-00013"); }));
    // The last number moves to 14 at once, without waiting for the missing events; the open
    // request is remembered separately and shows in replayPending().
    EXPECT_EQ(rig.apm4420k().lastEvent(), 14);
    EXPECT_EQ(rig.lastMessage(), "14");
    EXPECT_TRUE(rig.apm4420k().replayPending());
}

// Runs the whole suite over both the pseudo-terminal and the TCP link, with the link's name in the
// test name so that a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Lines, Apm4420kLines, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
