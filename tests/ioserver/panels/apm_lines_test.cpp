// The download lines of models 4410 and 4420 as the panel takes them off the line, and what the
// panel keeps of them: initialize with each model's options, zones by "Holiday Active" and by a
// point's schedule, cards, outputs, reader locks, status, raw text and the clock.
#include "tests/ioserver/panels/apm_fixture.h"
#include "platform/ini/ini.h"

namespace orvessa::test {
namespace {

using panelsim::ApmPanel;

// The rows may be null when the standard ones are enough, but the action is called without a check
// and must be set.
struct LineCase {
    const char *name;
    ApmSetUp setUp;
    std::function<void(ApmRig &)> rows; // beyond the standard ones, before the start
    std::function<void(ApmRig &)> action;
    std::vector<std::string> lines;
};

// The row goes back to N first, since a started rig may hold another value and a row at P sends
// nothing when Initialize is called.
void initialize(ApmRig &rig) {
    rig.setApmField("Initialized", "N");
    rig.apm().Initialize();
}

// Sunday 6 March 2005, 14:05.
timedate::Seconds sundayAfternoon() { return timedate(14, 5, 2, 6, 2005).GetSeconds(); }

// An empty list means that the call must send nothing. The output number is the address less 300,
// so 302 is output 2. A pulse of 0 s goes out as 5 and one of 12 s as 9, while one of 3 s stays 3
// in a later test. On a two-door APM the cards of door 21 go to address 06.
std::vector<LineCase> lineCases() {
    const ApmSetUp m4410{.type = "4410"};
    const ApmSetUp m4420{};
    // Mode 1 swaps the interval Day for the holiday times, 00:00-00:00 on days 1-7. With the last
    // argument of SendZone true such empty times are dropped, with false they are sent, and mode 3
    // sends no line even then.
    const ApmSetUp holidayMode1{.ini = "Holiday Active=1\n"};
    return {
        {"4410 initialize, only Egress Y", m4410, [](ApmRig &r) { r.addModelRow({.egress = "Y"}); }, initialize,
         {"C 05-B,123,1"}},
        {"4410 initialize, none of the four", m4410, [](ApmRig &r) { r.addModelRow({}); }, initialize,
         {"C 05-B,123,"}},
        {"4410 initialize, all four", m4410,
         [](ApmRig &r) {
             // Egress alone gives option 1 and anti-passback alone adds 3 in other cases, so exit
             // keypad N and the Y on the access point bring 2 and 4 between them.
             r.addModelRow({.egress = "Y", .exitKeypad = "N"});
             r.addApmPoint("Front", "20", "Access", "Y");
             r.setApmField("Anti Passback", "Y");
         },
         initialize, {"C 05-B,123,1,2,3,4"}},
        {"4410 initialize, no model row", m4410, nullptr, initialize, {"C 05-B,123"}},
        {"4420 initialize with its row", m4420,
         [](ApmRig &r) {
             // The F, L and K lines go out ahead of the C line. An event buffer of 2000 becomes
             // 7:10, which is 2000 / 200, and a duplicate timeout of 30 becomes 8:6, which is 30 /
             // 5. Occupancy output 3 gains an X because the entry head is disabled. The next case,
             // with keypad 2, has no K line and still ends in 9.
             r.addModelRow({.eventBuffer = "2000",
                            .duplicateTimeout = "30",
                            .cardFormat = "26BIT",
                            .keypadOnly = "16",
                            .maxOccupancy = "50",
                            .occupancyOutput = "3",
                            .entryHeadDisabled = "Y",
                            .currentOccupancy = "0"});
         },
         initialize, {"F 05-26BIT", "L 05-3X,50,0", "K 05-16", "C 05-B,123,7:10,8:6,9"}},
        {"4420 initialize, keypad 2 and no occupancy", m4420,
         [](ApmRig &r) { r.addModelRow({.keypadOnly = "2"}); }, initialize, {"C 05-B,123,9"}},
        {"4420 initialize without its row, anti-passback on", {.antiPassback = "Y"}, nullptr, initialize,
         {"C 05-B,123,3,9"}},
        {"zone of door 20", m4420, nullptr, [](ApmRig &r) { r.apm().SendZone(20, 'A', "Day", false); },
         {"Z 05-A;08:00-17:00,1,3,7"}},
        {"zone of door 21", {.dualDoor = true}, nullptr, [](ApmRig &r) { r.apm().SendZone(21, 'A', "Day", false); },
         {}},
        {"zone without an interval", m4420, nullptr, [](ApmRig &r) { r.apm().SendZone(20, 'A', "", false); },
         {"Z 05-A;00:00-00:00,"}},
        {"zone of an interval that is not there", m4420, nullptr,
         [](ApmRig &r) { r.apm().SendZone(20, 'A', "Night", false); }, {}},
        {"holiday 1 times of 00:00, empty ones skipped", holidayMode1, nullptr,
         [](ApmRig &r) { r.apm().SendZone(20, 'A', "Day", true); }, {}},
        {"holiday 1 times of 00:00, sent", holidayMode1, nullptr,
         [](ApmRig &r) { r.apm().SendZone(20, 'A', "Day", false); }, {"Z 05-A;00:00-00:00,1-7"}},
        {"holiday mode 3", {.ini = "Holiday Active=3\n"}, nullptr,
         [](ApmRig &r) { r.apm().SendZone(20, 'A', "Day", false); }, {}},
        {"4420 schedule of door 20", m4420, nullptr,
         [](ApmRig &r) { r.apm().SendScheduleZones(20, "Office", false); },
         {"Z 05-J;08:00-17:00,1,3,7", "Z 05-K;00:00-00:00,"}},
        {"4420 schedule of output 302", m4420, nullptr,
         [](ApmRig &r) { r.apm().SendScheduleZones(302, "Office", false); }, {"Z 05-I;08:00-17:00,1,3,7"}},
        {"4420 schedule of input 101", m4420, nullptr,
         [](ApmRig &r) { r.apm().SendScheduleZones(101, "Office", false); }, {}},
        {"4410 schedule of output 303", m4410, nullptr,
         [](ApmRig &r) { r.apm().SendScheduleZones(303, "Office", false); }, {"Z 05-I;08:00-17:00,1,3,7"}},
        {"4410 schedule of door 20", m4410, nullptr,
         [](ApmRig &r) { r.apm().SendScheduleZones(20, "Office", false); }, {}},
        {"4410 card", m4410, [](ApmRig &r) { r.addCard("1234"); },
         [](ApmRig &r) { r.apm().DownloadCard(20, "1234", 'A'); }, {"U 05-1234;A"}},
        {"4420 card overriding anti-passback", m4420, [](ApmRig &r) { r.addCard("1234", "Y"); },
         [](ApmRig &r) { r.apm().DownloadCard(20, "1234", 'A'); }, {"U 05-P1234;A"}},
        {"4420 card overriding anti-passback, two doors", {.dualDoor = true}, [](ApmRig &r) { r.addCard("1234", "Y"); },
         [](ApmRig &r) { r.apm().DownloadCard(20, "1234", 'A'); }, {"U 05-1234;A"}},
        {"card that is not in table card", m4420, nullptr, [](ApmRig &r) { r.apm().DownloadCard(20, "99", 'A'); },
         {}},
        {"card added at door 21", {.dualDoor = true}, [](ApmRig &r) { r.addCard("1234"); },
         [](ApmRig &r) { r.apm().DownloadCard(21, "1234", 'A'); }, {"U 06-1234;A"}},
        {"card removed at door 21", {.dualDoor = true}, nullptr,
         [](ApmRig &r) { r.apm().RemoveCard(21, "1234"); }, {"U 06-1234;"}},
        {"pulse for 0 s", m4420, nullptr, [](ApmRig &r) { r.apm().PulseOutput(302, 0); }, {"O 05-2P5"}},
        {"pulse for 12 s", m4420, nullptr, [](ApmRig &r) { r.apm().PulseOutput(302, 12); }, {"O 05-2P9"}},
        {"pulse of addresses 300, 400 and 250", m4420, nullptr,
         [](ApmRig &r) {
             // Address 300 would be output 0, and 400 and 250 lie outside the 300s, so none of the
             // three may reach the panel as an O line.
             r.apm().PulseOutput(300, 5);
             r.apm().PulseOutput(400, 5);
             r.apm().PulseOutput(250, 5);
         },
         {}},
        {"output on", m4420, nullptr, [](ApmRig &r) { r.apm().SetOutput(302, true); }, {"O 05-2N"}},
        {"output off", m4420, nullptr, [](ApmRig &r) { r.apm().SetOutput(302, false); }, {"O 05-2F"}},
        {"reader lock on a 4410", m4410, nullptr, [](ApmRig &r) { r.apm().SetReaderLock(20, true); }, {}},
        {"reader lock on a 4420", m4420, nullptr, [](ApmRig &r) { r.apm().SetReaderLock(20, false); }, {}},
        {"status number and raw text", m4420, nullptr,
         [](ApmRig &r) {
             r.apm().SendStatusNumber(7);
             r.apm().SendRaw("ABC");
         },
         {"S 05-007", "R 05-ABC"}},
        {"options only", m4420, [](ApmRig &r) { r.addModelRow({.egress = "Y"}); },
         [](ApmRig &r) { r.apm().SendOptions(); }, {"C 05-O,1,9"}},
        {"time, date and year on a Sunday", m4420, nullptr,
         [](ApmRig &r) {
             // Sunday is day 7 in the date line, not 0, and the year is cut to its last two
             // digits. These lines go to address 05, unlike the clock lines to 00 that follow an
             // initialize, so the clock filter in the test has to leave them in.
             r.apm().SendTime(sundayAfternoon());
             r.apm().SendDate(sundayAfternoon());
             r.apm().SendYear(sundayAfternoon());
         },
         {"T 05-14:05", "D 05-03/06;7", "Y 05-05"}},
    };
}

class ApmLines : public ::testing::TestWithParam<Link> {};

TEST_P(ApmLines, EachCallSendsItsLinesAndThePanelTakesThem) {
    for (LineCase c : lineCases()) {
        SCOPED_TRACE(c.name);
        c.setUp.link = GetParam();
        ApmRig rig(c.setUp);
        if (c.rows)
            c.rows(rig);
        rig.start();
        // An initialize also brings the clock lines T, D and Y, which change with the time of day,
        // so they are taken out before the comparison.
        const std::vector<std::string> lines = withoutClock(rig.linesOf([&] { c.action(rig); }));
        EXPECT_EQ(lines, c.lines) << c.name << ": " << joined(lines);
        EXPECT_EQ(rig.publisher.count(IOApm::kRejectedCommand), 0) << c.name << ": the panel took every line";
    }
}

TEST_P(ApmLines, AnInitializedPanelKeepsItsSetUpAndTheClockFollowsTheInitializeLine) {
    // With the row at N, starting the rig is enough to send the initialize line; the test makes no
    // call of its own.
    ApmRig rig({.link = GetParam(), .initialized = "N"});
    rig.addModelRow({.egress = "Y",
                     .eventBuffer = "400",
                     .cardFormat = "26BIT",
                     .keypadOnly = "3",
                     .maxOccupancy = "20",
                     .occupancyOutput = "4",
                     .currentOccupancy = "7"});
    rig.start();
    ASSERT_TRUE(rig.runUntil([&] { return rig.apmField(ApmRig::kApm, "Initialized") == "Y"; }));
    const ApmPanel &panel = rig.panel();
    EXPECT_TRUE(panel.initialized());
    EXPECT_EQ(panel.siteCode(), "123");
    // The panel keeps the text after the site code, leading comma included. Egress gives 1, an
    // event buffer of 400 / 200 gives 7:2, and there is no 8 because the row sets no duplicate
    // timeout.
    EXPECT_EQ(panel.options(), ",1,7:2,9");
    EXPECT_EQ(panel.cardFormat(), "26BIT");
    ASSERT_TRUE(panel.occupancy());
    EXPECT_EQ(panel.occupancy()->output, "4");
    EXPECT_FALSE(panel.occupancy()->entryHeadDisabled);
    EXPECT_EQ(panel.occupancy()->limit, "20");
    EXPECT_EQ(panel.occupancy()->current, "7");
    EXPECT_EQ(panel.keypadDigits(), 3);
    // The clock goes to address 00 rather than 05. Searching from c onwards skips clock lines sent
    // earlier, and the exact offsets 1, 2 and 3 show that nothing slips in between.
    const int c = rig.indexOf("C 05-B,");
    ASSERT_GE(c, 0);
    EXPECT_EQ(rig.indexOf("T 00-", c), c + 1) << joined(rig.commands());
    EXPECT_EQ(rig.indexOf("D 00-", c), c + 2);
    EXPECT_EQ(rig.indexOf("Y 00-", c), c + 3);
    EXPECT_EQ(rig.panels->weekdayMismatches(), 0);
    EXPECT_TRUE(rig.services.progressText.empty()) << "the progress text is cleared after the download";
}

TEST_P(ApmLines, ThePanelKeepsZonesCardsAndOutputsAsTheyAreSentAndCleared) {
    ApmRig rig({.link = GetParam(), .dualDoor = true});
    rig.addCard("1234");
    rig.addCard("5678");
    rig.start();
    // Office fills zone J of door 20 and sends K as a clearing line, so only J is left. Cards go
    // to the panel address of their door: 1234 to 5 and 5678 to 6.
    rig.linesOf([&] {
        rig.apm().SendScheduleZones(20, "Office", false);
        rig.apm().DownloadCard(20, "1234", 'J');
        rig.apm().DownloadCard(21, "5678", 'K');
        rig.apm().PulseOutput(303, 3);
        rig.apm().SetOutput(302, true);
    });
    // This is a reference, so after the second batch of calls it shows the panel's new state
    // without being fetched again.
    const ApmPanel &first = rig.panel(5);
    ASSERT_EQ(first.zones().count('J'), 1u);
    EXPECT_EQ(first.zones().at('J').start, "08:00");
    EXPECT_EQ(first.zones().at('J').days, "1,3,7");
    EXPECT_EQ(first.zones().count('K'), 0u) << "a cleared zone is gone";
    EXPECT_EQ(first.cards().size(), 1u);
    EXPECT_EQ(first.cards().at("1234").letter, 'J');
    EXPECT_EQ(rig.panel(6).cards().at("5678").letter, 'K') << "the second door keeps its own cards";
    EXPECT_EQ(first.outputs().at(3), "pulse 3");
    EXPECT_EQ(first.outputs().at(2), "on");

    rig.linesOf([&] {
        rig.apm().RemoveCard(21, "5678");
        rig.apm().SetOutput(302, false);
        // An empty interval name sends 00:00-00:00 with no days, which the panel takes as the
        // order to drop the zone. J was the last one, so the map ends up empty.
        rig.apm().SendZone(20, 'J', "", false);
    });
    EXPECT_TRUE(rig.panel(6).cards().empty());
    EXPECT_EQ(first.outputs().at(2), "off");
    EXPECT_TRUE(first.zones().empty());
}

TEST_P(ApmLines, HolidayActiveIsReadAtEachZone) {
    ApmRig rig({.link = GetParam()});
    rig.start();
    // The same call is repeated with only the ini value changed in between. A value cached at the
    // start would fail the second check, and the third shows that the change back is seen as well.
    const auto zone = [&] { return rig.linesOf([&] { rig.apm().SendZone(20, 'A', "Day", false); }); };
    EXPECT_EQ(zone(), std::vector<std::string>{"Z 05-A;08:00-17:00,1,3,7"});
    ini::writeProfileString("IOServer", "Holiday Active", "2");
    EXPECT_EQ(zone(), std::vector<std::string>{"Z 05-A;00:00-00:00,1-7"});
    ini::writeProfileString("IOServer", "Holiday Active", "0");
    EXPECT_EQ(zone(), std::vector<std::string>{"Z 05-A;08:00-17:00,1,3,7"});
}

// The server's services, noting every progress text the APM sets.
struct ProgressLog : DefaultServerServices {
    // Constructing the log installs it as the server's services, and destroying it installs null
    // rather than what was there before. Declare it after the rig, so that it is gone before the
    // rig is.
    ProgressLog() { SetIOServerServices(this); }
    ~ProgressLog() override { SetIOServerServices(nullptr); }
    void SetProgressText(const std::string &text) override {
        texts.push_back(text);
        DefaultServerServices::SetProgressText(text);
    }
    std::vector<std::string> texts;
};

TEST_P(ApmLines, TheProgressTextShowsWhileTheApmDownloadsAndIsClearedAfter) {
    ApmRig rig({.link = GetParam()});
    rig.start();
    // The log is made after the start, so that texts set during start-up are not counted.
    ProgressLog log;
    rig.apm().SendScheduleZones(20, "Office", false);
    EXPECT_EQ(log.texts, (std::vector<std::string>{"Loading Time Schedules", ""}));
    log.texts.clear();
    rig.apm().SendScheduleZones(101, "Office", false);
    EXPECT_TRUE(log.texts.empty()) << "a point whose schedule fills no zone";
    rig.setApmField("Initialized", "N");
    rig.apm().Initialize();
    EXPECT_EQ(log.texts, (std::vector<std::string>{"Initializing APM", ""}));
}

INSTANTIATE_TEST_SUITE_P(Lines, ApmLines, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
