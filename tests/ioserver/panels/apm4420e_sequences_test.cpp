// The 4420e's set-up sequences and the network window's APM commands: initialize and modified
// add the site codes, holidays (cleared only on modified) and point schedules; a point row that
// asks for its downloads brings the point schedules; the operator's Reload Holidays asks
// whether to load them globally, Reload All and Initialize APM run their steps in order, and
// Reload Cards marks the doors' loaded cards to load again. A missing "apm4420e" row met inside
// a tick is a notice that holds nothing up.
#include "tests/ioserver/panels/apm4420e_fixture.h"
#include "tables/door_cards.h"

namespace orvessa::test {
namespace {

// The site's rows for a whole download: site codes, three holidays, a zone and an input using it.
void addSetUp(Rig4420e &rig) {
    rig.addModelRow({.cardFormat = "26BIT", .keypadOnly = "16", .siteCodes = "34,56"});
    rig.addHoliday("A Christmas", "00:00", "12/25", "23:59", "12/25", "1");
    rig.addHoliday("B Boxing Day", "00:00", "12/26", "23:59", "12/26", "1");
    rig.addHoliday("C New Year", "00:00", "01/01", "23:59", "01/01", "12");
    rig.addZone("1", "A", "Weekday");
    rig.addScheduledPoint("Input 1", "101", "Input", "Office");
}

int countStarting(const std::vector<std::string> &lines, const std::string &prefix) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string &l) { return l.starts_with(prefix); }));
}

// The lines of the set-up after the initialize line: site codes, holidays, point schedules.
void expectSetUpLines(const std::vector<std::string> &lines, std::size_t from, int holidays, const char *what) {
    ASSERT_GT(lines.size(), from) << what << ": " << joined(lines);
    EXPECT_EQ(lines[from], "S 07-12,34,56") << what;
    const std::vector<std::string> rest(lines.begin() + static_cast<long>(from) + 1, lines.end());
    EXPECT_EQ(countStarting(rest, "H 07-"), holidays) << what << ": " << joined(lines);
    EXPECT_EQ(rest[static_cast<std::size_t>(holidays) - 1], "H 07-10;00:00,12/25-23:59,12/25") << what;
    EXPECT_EQ(countStarting(rest, "Q 07-"), 13) << what;
    EXPECT_EQ(rest.back(), "Q 07-01;A") << what << ": the point schedules come last";
    EXPECT_EQ(rest.size(), static_cast<std::size_t>(holidays) + 13) << what << ": " << joined(lines);
}

class Apm4420eSequences : public ::testing::TestWithParam<Link> {};

TEST_P(Apm4420eSequences, InitializeAddsSiteCodesHolidaysWithoutClearsAndPointSchedules) {
    Rig4420e rig({.link = GetParam(), .siteCode = "12"});
    addSetUp(rig);
    rig.start();
    rig.setApmField("Initialized", "N");
    const auto lines = withoutClock(rig.linesOf([&] { rig.apm().Initialize(); }));
    ASSERT_GE(lines.size(), 3u) << joined(lines);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"F 07-26BIT", "K 07-16", "C 07-B,12,9,B"}));
    expectSetUpLines(lines, 3, 4, "initialize");
    const panelsim::ApmPanel &panel = rig.panel();
    EXPECT_TRUE(panel.initialized());
    EXPECT_EQ(panel.siteCodes(), "12,34,56");
    EXPECT_EQ(panel.holidays().size(), 4u);
    EXPECT_EQ(panel.schedules(), (std::map<int, std::string>{{1, "A"}}));
    ASSERT_TRUE(rig.runUntil([&] { return rig.apmField(ApmRig::kApm, "Initialized") == "Y"; }));
    EXPECT_EQ(rig.services.progressText, "");
}

TEST_P(Apm4420eSequences, ModifiedReloadsThePointsAndSendsTheHolidaysWithTheirClears) {
    Rig4420e rig({.link = GetParam(), .siteCode = "12"});
    addSetUp(rig);
    rig.start();
    rig.setApmField("Modified", "Y");
    const auto lines = withoutClock(rig.linesOf([&] { rig.apm().Modified(); }));
    expectSetUpLines(lines, 0, 20, "modified");
    EXPECT_EQ(rig.apmField(ApmRig::kApm, "Modified"), "N");

    rig.setApmField("Modified", "Y");
    rig.setApmField("Initialized", "P");
    EXPECT_TRUE(withoutClock(rig.linesOf([&] { rig.apm().Modified(); })).empty()) << "not while pending";
}

TEST_P(Apm4420eSequences, APointRowAskingForItsDownloadsBringsThePointSchedules) {
    Rig4420e rig({.link = GetParam()});
    rig.addZone("1", "A", "Weekday");
    rig.addScheduledPoint("Input 1", "101", "Input", "Office");
    // Points that leave their flags as they are, so the rows keep asking.
    struct KeptFlags : IOPoint {
        KeptFlags(IOApm &apm, const std::string &name, int address) : IOPoint(apm, name, address) { setLoaded(true); }
        void Reload() override {}
    };
    SetIOPointMaker([](PointType, IOApm &apm, const std::string &name, int address, bool) {
        return std::make_unique<KeptFlags>(apm, name, address);
    });
    rig.start();
    const auto refresh = [&] { return withoutClock(rig.linesOf([&] { rig.apm().RefreshPoints(true); })); };
    EXPECT_TRUE(refresh().empty()) << "every row is loaded";
    ASSERT_TRUE(ChangePointField("Input 1", ApmRig::kApm, "North", "Modified", "Y"));
    EXPECT_EQ(countStarting(refresh(), "Q 07-"), 13);
    ASSERT_TRUE(ChangePointField("Input 1", ApmRig::kApm, "North", "Modified", "N"));
    ASSERT_TRUE(ChangePointField("Input 1", ApmRig::kApm, "North", "Initialized", "N"));
    const auto lines = refresh();
    EXPECT_EQ(countStarting(lines, "Q 07-"), 13);
    EXPECT_EQ(lines.back(), "Q 07-01;A");
}

// The network window's APM command for the rig's APM, by an operator who may give it.
void command(Rig4420e &rig, int command) {
    rig.services.privilegeMask = IONetwork::kApmCommandPrivilege;
    rig.net->apmList().Select(rig.apm().listRow());
    rig.net->RunCommand(command);
}

TEST_P(Apm4420eSequences, ReloadHolidaysAsksWhetherToLoadThemIntoEveryPanel) {
    Rig4420e rig({.link = GetParam()});
    addSetUp(rig);
    rig.start();
    ASSERT_TRUE(rig.boxes.boxes.empty()) << "nothing asked at start-up";
    rig.boxes.answers = {ui::AnswerNo};
    const auto here = withoutClock(rig.linesOf([&] { command(rig, IONetwork::CM_RELOAD_HOLIDAYS); }));
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].text, "Would you like to load Holidays Globally?");
    EXPECT_EQ(rig.boxes.boxes[0].caption, "Holidays");
    EXPECT_EQ(rig.boxes.boxes[0].style & ui::BoxButtonsMask, ui::BoxYesNo);
    EXPECT_EQ(here.size(), 20u);
    EXPECT_EQ(countStarting(here, "H 07-"), 20) << joined(here);

    rig.boxes.answers = {ui::AnswerYes};
    const auto everywhere = withoutClock(rig.linesOf([&] { command(rig, IONetwork::CM_RELOAD_HOLIDAYS); }));
    EXPECT_EQ(countStarting(everywhere, "H 00-"), 20) << joined(everywhere);
    EXPECT_EQ(everywhere.size(), 20u);
}

// Door 20 "Front" of card table 12 and door 21 "Back" of table 13, each with cards loaded,
// to load and to remove; card 500 of the front door is both loaded and to load.
struct CardDoors {
    explicit CardDoors(Rig4420e &rig) {
        rig.addApmPoint("Front", "20", "Access");
        rig.addApmPoint("Back", "21", "Access");
        EXPECT_TRUE(ChangePointField("Front", ApmRig::kApm, "North", "Hash Number", "12"));
        EXPECT_TRUE(ChangePointField("Back", ApmRig::kApm, "North", "Hash Number", "13"));
        fill(12, {{"I", "100"}, {"F", "200"}, {"D", "300"}, {"I", "500"}, {"F", "500"}});
        fill(13, {{"I", "700"}, {"I", "800"}});
    }
    static void fill(int door, const std::vector<std::pair<std::string, std::string>> &rows) {
        pxDoorCard table(door);
        ASSERT_TRUE(table.Create());
        for (const auto &[flags, card] : rows) {
            pxDoorCardRecord row;
            row.SetText("Flags", flags);
            row.SetText("Card", card);
            ASSERT_TRUE(table.Insert(row)) << door << " " << card;
        }
    }
    // The door's rows as "flags card", in key order.
    static std::vector<std::string> rows(int door) {
        pxDoorCard table(door);
        pxDoorCardRecord row;
        std::vector<std::string> found;
        for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
            found.push_back(std::string(row.Text("Flags")) + " " + row.Text("Card"));
        table.SelectEnd();
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_P(Apm4420eSequences, ReloadCardsMarksEachDoorsLoadedCardsToLoadAgain) {
    Rig4420e rig({.link = GetParam(), .dualDoor = true});
    CardDoors doors(rig);
    rig.start();
    rig.boxes.answers = {ui::AnswerYes};
    EXPECT_TRUE(withoutClock(rig.linesOf([&] { command(rig, IONetwork::CM_RELOAD_CARDS); })).empty());
    EXPECT_EQ(CardDoors::rows(12), (std::vector<std::string>{"D 300", "F 100", "F 200", "F 500"}));
    EXPECT_EQ(CardDoors::rows(13), (std::vector<std::string>{"F 700", "F 800"}));
}

TEST_P(Apm4420eSequences, ReloadAllRunsHolidaysTimeSchedulesAndCardsInThisOrder) {
    Rig4420e rig({.link = GetParam(), .dualDoor = true});
    addSetUp(rig);
    CardDoors doors(rig);
    rig.start();
    rig.boxes.answers = {ui::AnswerYes, ui::AnswerNo};
    const auto lines = withoutClock(rig.linesOf([&] { command(rig, IONetwork::CM_RELOAD_ALL); }));
    ASSERT_EQ(rig.boxes.boxes.size(), 2u);
    EXPECT_EQ(rig.boxes.boxes[0].text, "Are you sure?");
    EXPECT_EQ(rig.boxes.boxes[1].caption, "Holidays");
    // Two doors, each with its contact line, and input 1 on the first door's contact slot: five
    // schedule lines and the clears of the nine slots none of them uses.
    ASSERT_EQ(lines.size(), 20u + 3u + 14u) << joined(lines);
    EXPECT_EQ(countStarting(std::vector<std::string>(lines.begin(), lines.begin() + 20), "H 07-"), 20);
    EXPECT_EQ(lines[20], "Z 07-A;08:00-17:00,1,2,3,4,5");
    EXPECT_EQ(countStarting(std::vector<std::string>(lines.begin() + 23, lines.end()), "Q 07-"), 14);
    EXPECT_EQ(dynamic_cast<StandInDoor &>(*rig.apm().PointAt(21)).intervalLoads, 1);
    EXPECT_EQ(CardDoors::rows(13), (std::vector<std::string>{"F 700", "F 800"}));
}

TEST_P(Apm4420eSequences, InitializeApmStartsOverFromTheRowAndReloadsEverything) {
    Rig4420e rig({.link = GetParam(), .siteCode = "12"});
    addSetUp(rig);
    rig.addApmPoint("Front", "20", "Access");
    ASSERT_TRUE(ChangePointField("Front", ApmRig::kApm, "North", "Hash Number", "12"));
    CardDoors::fill(12, {{"I", "100"}});
    rig.start();
    rig.setApmField("Initialized", "P"); // an earlier initialize never answered
    rig.boxes.answers = {ui::AnswerYes};
    const auto lines = withoutClock(rig.linesOf([&] { command(rig, IONetwork::CM_INITIALIZE_APM); }));
    ASSERT_GE(lines.size(), 3u) << joined(lines);
    EXPECT_EQ(lines[2], "C 07-B,12,9,B") << joined(lines);
    EXPECT_EQ(countStarting(lines, "H 07-"), 4) << "the initialize's holidays";
    EXPECT_EQ(countStarting(lines, "Z 07-"), 3) << "the zone table";
    EXPECT_EQ(countStarting(lines, "Q 07-"), 2 * 14) << "the initialize's point schedules and the reload's";
    EXPECT_EQ(CardDoors::rows(12), (std::vector<std::string>{"F 100"}));
    ASSERT_TRUE(rig.runUntil([&] { return rig.apmField(ApmRig::kApm, "Initialized") == "Y"; }));
    EXPECT_EQ(rig.apmField(ApmRig::kApm, "Modified"), "N");
}

TEST_P(Apm4420eSequences, AMissingModelRowMetInsideATickIsANoticeAndTheStartUpGoesOn) {
    Rig4420e rig({.link = GetParam(), .antiPassback = "Y", .initialized = "N"});
    rig.start();
    ASSERT_TRUE(rig.runUntil([&] { return rig.apmField(ApmRig::kApm, "Initialized") == "Y"; }));
    EXPECT_TRUE(rig.sent("C 07-B,123,3,9,A,B")) << joined(rig.commands());
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].caption, "APM Not Found");
    EXPECT_EQ(rig.boxes.boxes[0].text, "Lobby");
    EXPECT_TRUE(rig.apm().active());
    EXPECT_EQ(rig.panel().options(), ",3,9,A,B");
}

INSTANTIATE_TEST_SUITE_P(Lines, Apm4420eSequences, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
