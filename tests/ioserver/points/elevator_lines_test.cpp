// The elevator as its panel takes it off the line: made in place of a plain 4420k by its floor
// count, its initialize order, its option list, panel options, point schedules, the zones and
// floor masks of its floor schedules, and the commit of stored floor schedules.
#include "tests/ioserver/points/elevator_fixture.h"
#include "tables/door_cards.h"

namespace orvessa::test {
namespace {

using Fields = std::map<std::string, std::string>;

// An elevator whose row already says it is initialized sends nothing, so the field is set back to
// "N" before Initialize(); without that the line lists the callers compare would come back empty.
void initialize(RigElevator &rig) {
    rig.setApmField("Initialized", "N");
    rig.apm().Initialize();
}

// The "07" is the elevator's own address on the line, so the prefix holds only for this rig's
// panel.
bool isZoneLine(const std::string &line) { return line.starts_with("Z 07-"); }

// The lines with each run of "Z" lines folded into one "Z*" entry.
std::vector<std::string> zonesFolded(const std::vector<std::string> &lines) {
    // A line other than a zone is kept as it is; a zone line adds an entry only when the last one
    // isn't already "Z*". So Z, Z, I, Z folds to "Z*", "I", "Z*": the place of each run still
    // counts, its length and contents don't.
    std::vector<std::string> folded;
    for (const std::string &line : lines)
        if (!isZoneLine(line) || folded.empty() || folded.back() != "Z*")
            folded.push_back(isZoneLine(line) ? "Z*" : line);
    return folded;
}

// Both ends of the range are tried from inside and outside: 1 and 64 make an elevator, while 0, 65
// and an empty field fall back to the plain panel.
TEST(ElevatorLines, OneToSixtyFourFloorsMakeAnElevatorAndOtherCountsAPlain4420k) {
    const struct {
        const char *floors;
        bool elevator;
    } cases[] = {{"0", false}, {"65", false}, {"", false}, {"1", true}, {"64", true}};
    for (const auto &c : cases) {
        RigElevator rig;
        rig.addModelRow({{"Floors", c.floors}});
        rig.start();
        // The pointer form of the cast gives null for a plain 4420k. The fixture's elevator()
        // casts a reference and would throw here, so it can't be used for the cases that expect no
        // elevator.
        EXPECT_EQ(dynamic_cast<IOElevator *>(&rig.apm()) != nullptr, c.elevator) << "Floors \"" << c.floors << "\"";
        EXPECT_EQ(rig.apm().model(), c.elevator ? APM_ELEVATOR : APM_4420K) << c.floors;
    }
}

// A row with every line of the sequence, a holiday, a zone, a scheduled input, a floor and a
// floor group with one schedule whose interval lies in zone C.
void addSequenceSetUp(RigElevator &rig) {
    // "Last Message" starts at 500, not 0, so that the later check for lastEvent() being 0 proves
    // that initializing resets it.
    rig.addElevatorRow({{"Card Format", "26BIT"},
                        {"Site Codes", "34"},
                        {"Supervised", "2"},
                        {"Floor Pulse Time", "05"},
                        {"Timed Antipassback", "015"},
                        {"Last Message", "500"}});
    rig.addHoliday("A Christmas", "00:00", "12/25", "23:59", "12/25", "1");
    rig.addZone("1", "A", "Weekday");
    rig.addScheduledPoint("Input 1", "101", "Input", "Office");
    rig.addApmPoint("Floor 1", "305", "Output");
    // These four rows form one chain: the group's floor schedule names "Lift Hours", "Morning" is
    // an interval of that schedule, and the access interval puts "Morning" in zone C for the
    // group. The hash number "00041" has to be the same in the group, floor schedule and access
    // interval rows.
    rig.addInterval("Morning", "Lift Hours", "06:00", "09:00", "YYYYYNN");
    rig.addFloorGroup("Lower", "00041", {"Floor 1"});
    rig.addFloorSchedule("Lower", "00041", "Lift Hours", "0");
    rig.addAccessInterval("Lower", "00041", "Morning", "C");
}

const ApmSetUp kSequenceSetUp{.siteCode = "12", .moreIni = "[Database Prefs]\nKPIndex=12\n", .password = "pw12"};

TEST(ElevatorLines, InitializeSendsTheElevatorDownloadsInOrder) {
    RigElevator rig(kSequenceSetUp);
    addSequenceSetUp(rig);
    rig.start();
    const auto lines = withoutClock(rig.linesOf([&] { initialize(rig); }));
    // The order is the point of this comparison. Zones come once before the point schedules and
    // again before the floor schedules that refer to them. In "E 07-B;A:C:128,..." the A is floor
    // schedule ID 0, C its zone, and 128 the top bit of the first byte, for the floor at address
    // 305. "O 07-T;005:" ends without letters because "Floor 1" has no schedule.
    EXPECT_EQ(zonesFolded(lines), (std::vector<std::string>{"F 07-26BIT",
                                                            "C 07-B,12,9,B,C:F,F,G:16",
                                                            "S 07-12,34",
                                                            "H 07-10;00:00,12/25-23:59,12/25",
                                                            "Z*",
                                                            "I 07-T;001:A", // "Floor 1" is the first row
                                                            "O 07-T;005:",
                                                            "Z*",
                                                            "E 07-B;A:C:128,000,000,000,000,000,000,000",
                                                            "E 07-A;*:05",
                                                            "I 07-V;1:U",
                                                            "I 07-V;2:S",
                                                            "G 07-S:pw12,pw12",
                                                            "K 07-I;12",
                                                            "p 07-015",
                                                            "A 07-L;1"}))
        << joined(lines);
    // Folding hides which zones were sent, so zone C is looked for in the unfolded lines.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &l) { return l.starts_with("Z 07-C;"); }))
        << "the floor schedule's zone: " << joined(lines);
    EXPECT_EQ(rig.elevator().lastEvent(), 0) << "the numbers start over";
    // From here the simulated panel's own state is checked, which shows that the lines were
    // understood as well as sent.
    const panelsim::ApmPanel &panel = rig.panel();
    EXPECT_TRUE(panel.initialized());
    EXPECT_EQ(panel.floorSchedules(),
              (std::map<char, std::string>{{'A', "C:128,000,000,000,000,000,000,000"}}));
    EXPECT_EQ(panel.floorPulse(), "05");
    EXPECT_EQ(rig.publisher.count(IOApm::kRejectedCommand), 0) << "the panel took every line";
    // The row may be marked only after the lines have gone out, so the test runs the rig until the
    // field reads "Y" instead of reading it once.
    ASSERT_TRUE(rig.runUntil([&] { return rig.apmField(ApmRig::kApm, "Initialized") == "Y"; }));
    EXPECT_EQ(rig.services.progressText, "");
}

TEST(ElevatorLines, AnInitializedOrDisabledElevatorSendsNothing) {
    for (const bool disabled : {false, true}) {
        RigElevator rig(kSequenceSetUp);
        addSequenceSetUp(rig);
        rig.start();
        if (disabled) {
            // "Initialized" is also set to "N" here, so that being disabled is the one thing left
            // that can hold the lines back. The other pass leaves the row as start() left it.
            rig.setApmField("Enabled", "N");
            rig.setApmField("Initialized", "N");
        }
        EXPECT_TRUE(withoutClock(rig.linesOf([&] { rig.apm().Initialize(); })).empty()) << "disabled " << disabled;
    }
}

// Options 9, B, C and G are in every expected line; the others come and go with the row.
// Forgiveness 12 gives "3:12", while 24 or an empty field gives a bare "3", and without
// anti-passback option 3 is missing whatever the forgiveness says. A duplicate timeout of 0 drops
// option 8 altogether, whereas 4 still sends "8:0".
TEST(ElevatorLines, TheInitializeLineCarriesTheElevatorsOptions) {
    const struct {
        const char *name;
        std::string antiPassback;
        Fields fields;
        std::string options;
    } cases[] = {
        {"duplicate timeout 12", "N", {{"Duplicate Timeout", "12"}}, ",8:2,9,B,C:F,G:16"},
        {"duplicate timeout 4", "N", {{"Duplicate Timeout", "4"}}, ",8:0,9,B,C:F,G:16"},
        {"duplicate timeout 0", "N", {{"Duplicate Timeout", "0"}}, ",9,B,C:F,G:16"},
        {"anti-passback, forgiveness 24", "Y", {{"Passback Forgiveness", "24"}}, ",3,9,B,C:F,G:16"},
        {"anti-passback, forgiveness empty", "Y", {}, ",3,9,B,C:F,G:16"},
        {"anti-passback, forgiveness 12", "Y", {{"Passback Forgiveness", "12"}}, ",3:12,9,B,C:F,G:16"},
        {"forgiveness without anti-passback", "N", {{"Passback Forgiveness", "12"}}, ",9,B,C:F,G:16"},
        {"every option on",
         "Y",
         {{"Egress", "Y"},
          {"Open Door On Egress", "y"},
          {"Exit Keypad", "N"},
          {"Egress Message", "Y"},
          {"Has Battery", "Y"},
          {"Output Messages", "Y"},
          {"Limited Use Enabled", "Y"},
          {"Timed Antipassback", "10"},
          {"Sentinel Message", "Y"},
          {"Event Buffer Size", "2000"}},
         ",1:N,3,4,9,A,B,C:N,D,E,F,G:16,H"},
    };
    for (const auto &c : cases) {
        RigElevator rig({.antiPassback = c.antiPassback, .siteCode = "12"});
        rig.addElevatorRow(c.fields);
        rig.start();
        const auto lines = withoutClock(rig.linesOf([&] { initialize(rig); }));
        // The whole line is compared, so an option too many fails the case just as a missing one
        // does. The 12 after "B," is the site code from the set-up, and "G:16" is the floor count
        // that addElevatorRow() fills in.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "C 07-B,12" + c.options), lines.end())
            << c.name << ": " << joined(lines);
    }
}

// SendPanelOptions() is called on its own and its lines are compared in full, so a case also
// proves that nothing else is sent: "Supervised" 4 sends no line at all. A panic on time of 5 is
// padded to "05", but a floor pulse time of 3 goes out as it stands. A keypad that is off sends no
// schedule line.
TEST(ElevatorLines, PanelOptionsFollowTheRow) {
    const struct {
        const char *name;
        Fields fields;
        std::vector<std::string> lines;
    } cases[] = {
        {"supervised 2", {{"Supervised", "2"}}, {"I 07-V;1:U", "I 07-V;2:S"}},
        {"supervised 4", {{"Supervised", "4"}}, {}},
        {"panic times as numbers", {{"Panic On Time", "5"}, {"Panic Timeout", "120"}}, {"A 07-P;05,120"}},
        {"keypad off", {{"Keypad Enabled", "N"}}, {"K 07-E;F"}},
        {"keypad on with its schedule", {{"Keypad Enabled", "Y"}, {"Keypad Time Schedule", "Office"}},
         {"K 07-E;N", "K 07-T;A"}},
        {"floor pulse time", {{"Floor Pulse Time", "3"}}, {"E 07-A;*:3"}},
    };
    for (const auto &c : cases) {
        RigElevator rig;
        rig.addElevatorRow(c.fields);
        rig.addZone("1", "A", "Weekday");
        rig.start();
        EXPECT_EQ(rig.linesOf([&] { rig.elevator().SendPanelOptions(); }), c.lines) << c.name;
    }
}

// The mask is eight decimal bytes, highest bit first, and starts at address 305. Byte (address -
// 305) / 8 gets the bit 128 >> ((address - 305) % 8): 305 gives 128 and 312 gives 1, together 129;
// 313 opens the second byte with 128; 368 is the last bit of the eighth. Outputs 301 to 304 lie
// below the first floor and set no bit, yet the schedule's line is still sent.
TEST(ElevatorLines, EachFloorOfAGroupSetsItsBitOfTheMask) {
    const struct {
        std::vector<std::string> addresses;
        std::string mask;
    } cases[] = {
        {{"305", "312"}, "129,000,000,000,000,000,000,000"},
        {{"313"}, "000,128,000,000,000,000,000,000"},
        {{"368"}, "000,000,000,000,000,000,000,001"},
        {{"301", "304"}, "000,000,000,000,000,000,000,000"},
    };
    for (const auto &c : cases) {
        RigElevator rig;
        rig.addElevatorRow();
        std::vector<std::string> floors;
        for (const std::string &address : c.addresses) {
            rig.addApmPoint("Floor " + address, address, "Output");
            floors.push_back("Floor " + address);
        }
        rig.addFloorGroup("Lower", "00041", floors);
        // ID 1 gives the letter B. No access interval is added for the group, so the zone part
        // between the two colons stays empty.
        rig.addFloorSchedule("Lower", "00041", "Office", "1");
        rig.start();
        EXPECT_EQ(rig.linesOf([&] { rig.elevator().LoadIntervalsAndGroups(false); }),
                  std::vector<std::string>{"E 07-B;B::" + c.mask})
            << c.addresses.front();
    }
}

TEST(ElevatorLines, FloorSchedulesShareTheirZonesAndTakeTheirLettersFromTheirIds) {
    RigElevator rig;
    rig.addElevatorRow();
    rig.addInterval("Morning", "Early", "06:00", "09:00", "YYYYYNN");
    rig.addInterval("Noon", "Late", "11:00", "13:00", "YYYYYNN");
    // Neither group has member floors, so both masks are all zeros and only the letters and zones
    // can differ.
    rig.addFloorGroup("Lower", "00041", {});
    rig.addFloorGroup("Upper", "00042", {});
    rig.addFloorSchedule("Lower", "00041", "Early", "25");
    rig.addFloorSchedule("Upper", "00042", "Early", "26");
    rig.addFloorSchedule("Upper", "00042", "Late", "32");
    rig.addAccessInterval("Lower", "00041", "Morning", "C");
    rig.addAccessInterval("Upper", "00042", "Morning", "C");
    rig.addAccessInterval("Upper", "00042", "Noon", "D");
    // "@" comes just before "A" in ASCII and is no zone letter; the floor line expected for
    // "Upper" carries C alone.
    rig.addAccessInterval("Upper", "00042", "Odd", "@");
    rig.start();
    const auto lines = rig.linesOf([&] { rig.elevator().LoadIntervalsAndGroups(true); });
    const auto zones = std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l.starts_with("Z 07-C;"); });
    EXPECT_EQ(zones, 1) << "zone C once for both groups: " << joined(lines);
    // Zone D is sent even though "Late", the floor schedule it serves, has ID 32 and gets no line
    // of its own.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l.starts_with("Z 07-D;"); }),
              1);
    std::vector<std::string> floorLines;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(floorLines),
                 [](const std::string &l) { return l.starts_with("E "); });
    EXPECT_EQ(floorLines, (std::vector<std::string>{"E 07-B;Z:C:000,000,000,000,000,000,000,000",
                                                    "E 07-B;a:C:000,000,000,000,000,000,000,000"}))
        << "ID 32 has no letter and is left out: " << joined(lines);
    // IDs 0 to 25 map to "A" to "Z" and 26 to 31 to "a" to "f". Outside that range the two
    // directions signal failure differently: ScheduleLetter() returns 0, but ScheduleId() returns
    // -1, because 0 is a valid ID.
    EXPECT_EQ(IOElevator::ScheduleLetter(0), 'A');
    EXPECT_EQ(IOElevator::ScheduleLetter(27), 'b');
    EXPECT_EQ(IOElevator::ScheduleLetter(31), 'f');
    EXPECT_EQ(IOElevator::ScheduleLetter(32), 0);
    EXPECT_EQ(IOElevator::ScheduleId('b'), 27);
    EXPECT_EQ(IOElevator::ScheduleId('g'), -1);
}

TEST(ElevatorLines, EveryInputAndOutputPointGetsItsScheduleLine) {
    RigElevator rig;
    rig.addElevatorRow();
    rig.addNamedInterval("Unlock", "Doors");
    rig.addNamedInterval("Late", "Doors");
    rig.addZone("1", "A", "Weekday");
    rig.addZone("1", "J", "Unlock");
    rig.addZone("1", "K", "Late");
    // The input addresses lie on both sides of the range that gets a line: 101 and 199 go out as
    // 001 and 099, while 9 and 200 send nothing. For the outputs, 368 goes out as 068.
    rig.addScheduledPoint("Tamper", "9", "Input", "Office");
    rig.addScheduledPoint("Door", "20", "Access", "Office");
    rig.addScheduledPoint("First", "101", "Input", "Office");
    rig.addScheduledPoint("Last", "199", "Input", "Office");
    rig.addScheduledPoint("Two hundred", "200", "Input", "Office");
    rig.addScheduledPoint("Three hundred", "300", "Output", "Office");
    rig.addScheduledPoint("Top", "368", "Output", "Office");
    rig.start();
    auto lines = rig.linesOf([&] { rig.elevator().LoadPointSchedules(false); });
    // Zone lines are taken out and the rest sorted, so the test depends neither on the zones nor
    // on the order in which the points are read.
    lines.erase(std::remove_if(lines.begin(), lines.end(), isZoneLine), lines.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"I 07-T;001:A", "I 07-T;099:A", "O 07-T;002:AJK", "O 07-T;068:A"}))
        << joined(lines);
}

TEST(ElevatorLines, MoreThanTwoHundredPointsAllGetTheirLines) {
    RigElevator rig;
    rig.addElevatorRow();
    for (int input = 101; input <= 199; ++input)
        rig.addApmPoint("In " + std::to_string(input), std::to_string(input), "Input");
    for (int output = 301; output <= 368; ++output)
        rig.addApmPoint("Out " + std::to_string(output), std::to_string(output), "Output");
    for (int input = 101; input <= 150; ++input) // a second APM's worth would not fit; these are extra rows
        rig.addApmPoint("Extra " + std::to_string(input), std::to_string(input), "Input");
    rig.start();
    const auto lines = rig.linesOf([&] { rig.elevator().LoadPointSchedules(false); });
    // In "I 07-T;001:" index 2 is the first digit of the address and index 5 the "T" of a schedule
    // line. The sum is 99 inputs, 68 outputs and the 50 extra rows, 217 in all: rows that repeat
    // an address are each sent again.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l[2] == '0' && l[5] == 'T'; }),
              99 + 68 + 50);
}

// The last argument of each row is its ModState. Committing deletes a row with 4, turns 3 and 5
// into 2 and leaves 2 alone. Hash 00099 has a floor schedule but no group row, so its 3 must
// survive.
TEST(ElevatorLines, CommittingStoresTheFloorSchedules) {
    RigElevator rig;
    rig.addElevatorRow();
    rig.addFloorGroup("Lower", "00041", {});
    rig.addFloorSchedule("Lower", "00041", "Gone", "1", "4");
    rig.addFloorSchedule("Lower", "00041", "New", "2", "3");
    rig.addFloorSchedule("Lower", "00041", "Changed", "3", "5");
    rig.addFloorSchedule("Lower", "00041", "Stored", "4", "2");
    rig.addFloorSchedule("Other", "00099", "Elsewhere", "1", "3");
    rig.start();
    rig.elevator().CommitFloorSchedules();
    // The names come in the table's order, not in that of the inserts, where "New" went in before
    // "Changed".
    EXPECT_EQ(rig.floorSchedules("00041"), (std::vector<std::string>{"Changed:2", "New:2", "Stored:2"}));
    EXPECT_EQ(rig.floorSchedules("00099"), (std::vector<std::string>{"Elsewhere:3"})) << "not a group of this APM";
}

} // namespace
} // namespace orvessa::test

namespace orvessa::test {
namespace {

TEST(ElevatorLines, InitializeApmMarksTheRowSendsTheSchedulesTwiceAndReloadsTheFloorGroupsCards) {
    RigElevator rig;
    rig.addElevatorRow();
    rig.addScheduledPoint("Input 1", "101", "Input", "Office");
    rig.addZone("1", "A", "Weekday");
    rig.addFloorGroup("Lower", "00041", {});
    // Card 100 may use floor schedule A of the group; card 200 is unknown.
    rig.addFloorSchedule("Lower", "00041", "Office", "0");
    // Card 100 gets its right through three tables: pxCardAG puts it in access group "G", the
    // access schedule gives "G" the time schedule "Office" at "Lower", and the group's floor
    // schedule "Office" has ID 0, hence the letter A in the card line.
    pxAccessSchedule schedules;
    ASSERT_TRUE(schedules.Create());
    pxAccessScheduleRecord schedule;
    schedule.SetText("Access Group", "G");
    schedule.SetText("Door", "Lower");
    schedule.SetText("Time Schedule", "Office");
    ASSERT_TRUE(schedules.Insert(schedule));
    pxCardAG grants;
    ASSERT_TRUE(grants.Create());
    pxCardAGRecord grant;
    grant.SetText("Card", "100");
    grant.SetText("Access Group", "G");
    ASSERT_TRUE(grants.Insert(grant));
    rig.addCard("100");
    // The card table is chosen by the group's hash number as a plain integer, so "00041" becomes
    // 41.
    pxDoorCard cards(41);
    ASSERT_TRUE(cards.Create());
    // "I" marks a row already loaded and "D" one to be removed. Intervals holds one bit for each
    // schedule ID, so 1 stands for ID 0, letter A.
    for (const auto &[flag, card] : {std::pair{"I", "100"}, std::pair{"I", "200"}, std::pair{"D", "300"}}) {
        pxDoorCardRecord row;
        row.SetText("Flags", flag);
        row.SetText("Card", card);
        row.SetNumber("Intervals", 1);
        ASSERT_TRUE(cards.Insert(row));
    }
    rig.start();
    auto loaded = [&] { return rig.elevator().floorGroups().at(0)->loaded(); };
    // The first load has to end before Reinitialize(), so that the card line awaited below belongs
    // to the second load.
    ASSERT_TRUE(rig.runUntil(loaded));
    const auto lines = withoutClock(rig.linesOf([&] { rig.elevator().Reinitialize(); }));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "I 07-T;001:A"), 3)
        << "initialize, then the time schedules' reload sends them twice: " << joined(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "C 07-B,123,9,B,C:F,G:16"), lines.end()) << joined(lines);
    // The loaded cards are loaded again: card 100 is sent once more, unknown 200 goes.
    ASSERT_TRUE(rig.runUntil(loaded));
    EXPECT_TRUE(rig.runUntil([&] { return rig.sent("U 07-100:;O;A"); }));
    // Only card 100 may be left: 200 has no card record, and the row of 300 goes once its removal
    // is done.
    std::vector<std::string> flags;
    pxDoorCardRecord row;
    for (bool found = cards.SelectWhere(row); found; found = cards.SelectNext(row))
        flags.push_back(std::string(row.Text("Flags")) + row.Text("Card"));
    cards.SelectEnd();
    EXPECT_EQ(flags, (std::vector<std::string>{"I100"}));
}

} // namespace
} // namespace orvessa::test
