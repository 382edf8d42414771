// The Point States report: which points it lists and with what state text, the point types,
// the network, group and point name lists and how they narrow one another, the switches kept
// in its section, and the same pages from table files and from the SQL server.
#include "reports/pointstates/point_states_report.h"
#include "tests/reports/configuration_site.h"

#include "platform/ini/ini.h"

#include <QCheckBox>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace {

using V = CPointstatesView;

// A point row as the tests write it. The state is the numeric code as text, not the word the
// report prints.
struct Point {
    std::string name, network, apm, type, state;
};

// Writes only the general point rows. An input or output also needs its own row from AddInput or
// AddOutput before the report lists it; a door does not.
void AddPoints(ConfigurationSite &s, const std::vector<Point> &points) {
    for (const Point &p : points)
        s.Add<pxPoint>({{"Name", p.name}, {"Network", p.network}, {"APM", p.apm}, {"Type", p.type},
                        {"Current State", p.state}, {"Address", "101"}});
}

// Adds the row that names an input's open and closed states. It is tied to the point by name,
// network and APM, so those three are copied from the same Point.
void AddInput(ConfigurationSite &s, const Point &p, const std::string &open, const std::string &closed) {
    s.Add<pxInputPoint>(
        {{"Name", p.name}, {"Network", p.network}, {"APM", p.apm}, {"Open Name", open}, {"Closed Name", closed}});
}

// The same for an output, in the output table.
void AddOutput(ConfigurationSite &s, const Point &p, const std::string &open, const std::string &closed) {
    s.Add<pxOutputPoint>(
        {{"Name", p.name}, {"Network", p.network}, {"APM", p.apm}, {"Open Name", open}, {"Closed Name", closed}});
}

// The type is passed apart from the point so that a test can write a member row whose type differs
// from the point's own.
void AddMember(ConfigurationSite &s, const std::string &group, const Point &p, const std::string &type) {
    s.Add<pxPointGroup>({{"Name", group}, {"Point", p.name}, {"APM", p.apm}, {"Network", p.network}, {"Type", type}});
}

// The block of one point: three lines and a blank one, trailing blanks cut as BodyLines cuts
// them.
std::vector<std::string> Block(const Point &p, const std::string &state) {
    std::vector<std::string> block = {Columns("Network: " + p.network, "Type : " + p.type),
                                      Columns("APM    : " + p.apm, "State: " + state), "Point  : " + p.name, ""};
    // Cuts the column padding left when the right-hand text is short, as for a state code without
    // a word, where the line then ends at "State:".
    for (std::string &line : block)
        line.erase(line.find_last_not_of(' ') + 1);
    return block;
}

// The point names the report lists, in its order.
std::vector<std::string> Listed(const ui::TextRecorder &recorder) {
    // Collects names by the label's nine characters. The match is at the start of the text, so the
    // indented "Point Name:" criteria line is not taken for a point.
    std::vector<std::string> names;
    for (const auto &t : recorder.texts())
        if (t.text.rfind("Point  : ", 0) == 0)
            names.push_back(t.text.substr(9));
    return names;
}

// Brings a box to the wanted state by a click, so that the view reacts as it does to the operator.
// A click toggles, hence the comparison first. A failed ASSERT here leaves only this helper, and
// the test goes on.
void SetBox(V &view, int id, bool on) {
    auto *box = view.control<QCheckBox>(id);
    ASSERT_NE(box, nullptr);
    if (box->isChecked() != on)
        box->click();
}

ui::ComboBox *List(V &view, int id) { return view.control<ui::ComboBox>(id); }

// Each test of this fixture runs once for every engine in the instantiation below.
class PointStates : public ::testing::TestWithParam<Engine> {};

// Doors take the state word of their code; inputs and outputs the names their rows give to
// open (2) and closed (1), else the state word ("unknown" for 0; code 14 has none). A point of
// another type, or an input without its row, is not listed.
TEST_P(PointStates, EachPointWithItsStateTextInKeyOrder) {
    // Comes before the site, which for the SQL engine needs a running server.
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    ConfigurationSite s(GetParam());
    // The codes cover the ways a state text is found: 19, 16 and 12 are door words, 14 has no
    // word, 2 and 1 use the names of the point's row, and 0 and 7 fall back to the state word even
    // though that row exists.
    const Point back{"Back Door", "East", "P1", "Access", "19"}, front{"Front Door", "West", "P2", "Access", "16"},
        lobby{"Lobby Motion", "East", "P1", "Input", "0"}, orphan{"Orphan Input", "East", "P1", "Input", "2"},
        reader{"Reader 1", "East", "P1", "Reader", "1"}, siren{"Siren", "West", "P2", "Output", "2"},
        smoke{"Smoke", "East", "P1", "Input", "2"}, strobe{"Strobe", "West", "P2", "Output", "7"},
        window{"Window", "East", "P1", "Input", "1"}, fire{"Fire Door", "East", "P1", "Access", "12"},
        gate{"Gate", "West", "P2", "Access", "14"};
    // Inserted out of order on purpose: the expected list is sorted by name with the networks
    // mixed, so neither insertion order nor network order would pass.
    AddPoints(s, {window, strobe, smoke, siren, reader, orphan, lobby, front, back, fire, gate});
    AddInput(s, lobby, "Moving", "Still");
    AddInput(s, smoke, "Smoke!", "Clear air");
    AddInput(s, window, "Ajar", "Shut");
    AddOutput(s, siren, "Sounding", "Quiet");
    AddOutput(s, strobe, "Flashing", "Dark");
    // The reader has an input row as well, so only its type can keep it out of the report. The
    // orphan is the opposite case: the right type without the row.
    AddInput(s, reader, "Open", "Closed");
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    // Nine blocks of four lines and three criteria lines make 39, which leaves room for the header
    // on one page of 80.
    auto recorder = CellRecorder(100, 80);
    PrintReportTo(view, recorder);
    ASSERT_EQ(recorder.pages(), 1);
    std::vector<std::string> expected = {"Search Criteria:", "     Point Type(s): Access  Input  Output", ""};
    for (const auto &[point, state] : std::vector<std::pair<Point, std::string>>{{back, "door ajar"},
                                                                                {fire, "point failed"},
                                                                                {front, "locked"},
                                                                                {gate, ""},
                                                                                {lobby, "unknown"},
                                                                                {siren, "Sounding"},
                                                                                {smoke, "Smoke!"},
                                                                                {strobe, "pulsed"},
                                                                                {window, "Shut"}}) {
        const auto block = Block(point, state);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    // The last block's closing blank is not among the lines BodyLines returns.
    expected.pop_back();
    EXPECT_EQ(BodyLines(recorder, 1), expected);
}

TEST_P(PointStates, PointTypeBoxesChooseTheTypesListed) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    ConfigurationSite s(GetParam());
    const Point door{"Door", "N", "P", "Access", "17"}, in{"In", "N", "P", "Input", "1"}, out{"Out", "N", "P", "Output", "1"};
    AddPoints(s, {door, in, out});
    AddInput(s, in, "o", "c");
    AddOutput(s, out, "o", "c");
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    // A row must differ from the one before it in at least one box, and the first from the boxes'
    // initial state. SetBox clicks only on a change, and without a click the report built for the
    // previous row would still be there when IsBuilt is checked.
    struct Case {
        bool doors, inputs, outputs;
        std::string typesLine;
        std::vector<std::string> listed;
    } cases[] = {
        {false, false, false, "     Point Type(s):", {}},
        {true, false, false, "     Point Type(s): Access", {"Door"}},
        {false, true, true, "     Point Type(s): Input  Output", {"In", "Out"}},
        {true, false, true, "     Point Type(s): Access  Output", {"Door", "Out"}},
    };
    for (const Case &c : cases) {
        SetBox(view, V::kDoorBox, c.doors);
        SetBox(view, V::kInputBox, c.inputs);
        SetBox(view, V::kOutputBox, c.outputs);
        EXPECT_FALSE(view.IsBuilt()) << c.typesLine << ": a click discards the built report";
        auto recorder = CellRecorder(100, 60);
        PrintReportTo(view, recorder);
        const auto body = BodyLines(recorder, 1);
        // Stops before body[1] is read from a page that is too short.
        ASSERT_GE(body.size(), 2u) << c.typesLine;
        EXPECT_EQ(body[1], c.typesLine);
        EXPECT_EQ(Listed(recorder), c.listed) << c.typesLine;
        // With no type chosen only "Search Criteria:" and the types line remain; the blank after
        // them is cut.
        if (c.listed.empty()) {
            EXPECT_EQ(body.size(), 2u) << "header and criteria only";
        }
    }
}

// Network, then group, then point name: each choice narrows the lists after it. A point is in
// a group when a member row names it by name, APM, network and its own type.
TEST_P(PointStates, NetworkAndGroupNarrowTheListsAndTheReport) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    ConfigurationSite s(GetParam());
    // A, B and D have member rows in G1, but D's row carries the wrong type, and F has no member
    // row. E lies in a network whose name starts with a digit, which sorts before the "<" of
    // "<all>".
    const Point a{"A", "North", "P1", "Input", "1"}, b{"B", "North", "P1", "Output", "1"},
        c{"C", "South", "P3", "Input", "1"}, d{"D", "North", "P1", "Input", "1"}, e{"E", "1st Floor", "P9", "Access", "16"},
        f{"F", "North", "P1", "Input", "1"};
    AddPoints(s, {a, b, c, d, e, f});
    // The four inputs need their rows to be listed; E is a door and needs none.
    for (const Point &p : {a, c, d, f})
        AddInput(s, p, "open", "closed");
    AddOutput(s, b, "on", "off");
    for (const char *n : {"North", "South", "1st Floor"})
        s.Add<pxNetwork>({{"Name", n}});
    s.Add<pxPointGroupType>({{"Name", "G1"}, {"Network", "North"}});
    s.Add<pxPointGroupType>({{"Name", "G2"}, {"Network", "South"}});
    s.Add<pxPointGroupType>({{"Name", "Lobby"}, {"Network", "1st Floor"}});
    AddMember(s, "G1", a, "Input");
    AddMember(s, "G1", b, "Output");
    AddMember(s, "G1", d, "Output"); // names D with another type: not D's membership
    AddMember(s, "G2", c, "Input");
    AddMember(s, "Lobby", e, "Access");
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    using Lines = std::vector<std::string>;
    // "<all>" is an ordinary entry in the sorted list and here stands second, so code that selects
    // index 0 would pick "1st Floor".
    EXPECT_EQ(ListLines(List(view, V::kNetworkList)), (Lines{"1st Floor", "<all>", "North", "South"}));
    EXPECT_EQ(List(view, V::kNetworkList)->GetSelString().toStdString(), "<all>")
        << "a name sorting before \"<all>\" is not chosen for the operator";
    EXPECT_EQ(ListLines(List(view, V::kPointGroupList)), (Lines{"<all>", "G1", "G2", "Lobby"}));
    EXPECT_EQ(ListLines(List(view, V::kPointNameList)), (Lines{"<all>", "A", "B", "C", "D", "E", "F"}));

    Choose(List(view, V::kNetworkList), "North");
    EXPECT_EQ(ListLines(List(view, V::kPointGroupList)), (Lines{"<all>", "G1"}));
    EXPECT_EQ(ListLines(List(view, V::kPointNameList)), (Lines{"<all>", "A", "B", "D", "F"}));
    Choose(List(view, V::kPointGroupList), "G1");
    // D is offered here because a member row of G1 names it, while the report printed next leaves
    // it out for the type in that row. The list and the report are therefore expected to differ.
    EXPECT_EQ(ListLines(List(view, V::kPointNameList)), (Lines{"<all>", "A", "B", "D"}));
    EXPECT_EQ(List(view, V::kPointNameList)->GetSelString().toStdString(), "<all>");
    auto inGroup = CellRecorder(100, 60);
    PrintReportTo(view, inGroup);
    EXPECT_EQ(Listed(inGroup), (Lines{"A", "B"})) << "D's member row has another type; F is in no group";
    // Index 0 is the "Search Criteria:" line, so the chosen network and group follow at 1 and 2.
    EXPECT_EQ(BodyLines(inGroup, 1)[1], "     Network: North");
    EXPECT_EQ(BodyLines(inGroup, 1)[2], "     Point Group: G1");
    // Makes sure there is a built report, so that the check after the next choice shows that the
    // choice discarded it.
    ASSERT_TRUE(view.IsBuilt());

    Choose(List(view, V::kPointGroupList), "<all>");
    EXPECT_FALSE(view.IsBuilt()) << "a criteria change discards the built report";
    EXPECT_EQ(ListLines(List(view, V::kPointNameList)), (Lines{"<all>", "A", "B", "D", "F"}))
        << "the point names of the network again";
    // Going back to every group must leave the network choice alone.
    EXPECT_EQ(List(view, V::kNetworkList)->GetSelString().toStdString(), "North");
    auto wholeNetwork = CellRecorder(100, 60);
    PrintReportTo(view, wholeNetwork);
    EXPECT_EQ(Listed(wholeNetwork), (Lines{"A", "B", "D", "F"}));

    ASSERT_TRUE(view.IsBuilt());
    Choose(List(view, V::kPointNameList), "D");
    EXPECT_FALSE(view.IsBuilt()) << "choosing a point name discards the built report";
    auto onePoint = CellRecorder(100, 60);
    PrintReportTo(view, onePoint);
    // D is listed now: no group is chosen, so its member row is not consulted, and its own type
    // and input row are enough.
    EXPECT_EQ(Listed(onePoint), (Lines{"D"}));
    // The group is "<all>" and prints no line, so the point name moves up to index 2.
    EXPECT_EQ(BodyLines(onePoint, 1)[2], "     Point Name: D");

    // Widening the network refills both dependent lists, which also lifts the choice of D.
    Choose(List(view, V::kNetworkList), "<all>");
    EXPECT_EQ(ListLines(List(view, V::kPointGroupList)), (Lines{"<all>", "G1", "G2", "Lobby"}));
    EXPECT_EQ(ListLines(List(view, V::kPointNameList)), (Lines{"<all>", "A", "B", "C", "D", "E", "F"}));
    // With no network chosen the group alone narrows the names; C and E belong to other groups and
    // F to none.
    Choose(List(view, V::kPointGroupList), "G1");
    EXPECT_EQ(ListLines(List(view, V::kPointNameList)), (Lines{"<all>", "A", "B", "D"}))
        << "the group's members of every network";
}

INSTANTIATE_TEST_SUITE_P(BothEngines, PointStates, ::testing::Values(Engine::Files, Engine::Sql), EngineName);

// Only "No" clears a switch; the switches are written back as "Yes" or "No" when the report
// window goes.
TEST(PointStatesSwitches, ReadFromAndKeptInTheReportSection) {
    // Only InputPoints is varied. The match is exact and case-sensitive: "no", "N", "Nope" and an
    // empty value leave the switch on, just like a missing key.
    struct Case {
        const char *stored; // nullptr: no key
        bool on;
    } cases[] = {{nullptr, true}, {"Yes", true}, {"No", false}, {"no", true}, {"Nope", true}, {"N", true}, {"", true}};
    for (const Case &c : cases) {
        // A new site for each case, so that values written back by the previous view are not read
        // by the next one.
        ConfigurationSite s(Engine::Files,
                            c.stored ? std::string("[Point States Report]\nInputPoints=") + c.stored + "\n" : "");
        const std::string name = c.stored ? std::string("\"") + c.stored + "\"" : "missing";
        {
            // The inner scope ends the view, which writes its switches, while the site and its ini
            // file are still there for the checks below.
            V view(nullptr, nullptr);
            view.OnInitialUpdate();
            EXPECT_EQ(view.control<QCheckBox>(V::kInputBox)->isChecked(), c.on) << name;
            EXPECT_TRUE(view.control<QCheckBox>(V::kDoorBox)->isChecked()) << name;
            // Changed by a click, so the test also sees a switch saved with a value other than the
            // one it was read with.
            SetBox(view, V::kOutputBox, false);
        }
        // The value is rewritten from the box, not kept as it was: a stored "no" comes back as
        // "Yes". The default "?" would show a key that was not written.
        EXPECT_EQ(ini::profileString("Point States Report", "InputPoints", "?"), c.on ? "Yes" : "No") << name;
        EXPECT_EQ(ini::profileString("Point States Report", "AccessPoints", "?"), "Yes") << name;
        EXPECT_EQ(ini::profileString("Point States Report", "OutputPoints", "?"), "No") << name;
    }
}

// Printed to PDF and read back as a person would, the report is the same from table files and
// from the SQL server.
TEST(PointStatesPdf, SamePagesOnTableFilesAndOnTheSqlServer) {
    if (!orvessa::test::sharedCluster().running())
        GTEST_SKIP() << "no PostgreSQL server here: " << orvessa::test::sharedCluster().failure();
    // Builds the whole site anew for one engine and returns the PDF's text. The file lies under
    // the site's root, so it is read before the site is destroyed at the end of the call.
    auto pagesOn = [](Engine engine) {
        ConfigurationSite s(engine);
        // The apostrophe in the input's name has to pass through the SQL statements unchanged.
        // Code 17 gives the door word "unlocked", and code 2 the input's open name.
        const Point door{"Main Gate", "Plant", "Gate APM", "Access", "17"}, input{"O'Brien Room", "Plant", "Gate APM",
                                                                                 "Input", "2"};
        AddPoints(s, {door, input});
        AddInput(s, input, "Door open", "Door shut");
        V view(nullptr, nullptr);
        view.OnInitialUpdate();
        return PdfTextOf(view, s.Root() / "states.pdf");
    };
    // The two columns are set apart by runs of blanks whose length depends on the PDF; squeezed,
    // they can be searched as plain phrases.
    const std::string files = pagesOn(Engine::Files), squeezed = SqueezeBlanks(files);
    for (const char *text : {"Point States Report", "Point Type(s): Access Input Output", "Network: Plant Type : Access",
                             "State: unlocked", "Point : O'Brien Room", "State: Door open"})
        EXPECT_NE(squeezed.find(text), std::string::npos) << text << " in\n" << files;
    // Compares the text as read, not squeezed, so the spacing must agree too. The phrases found
    // above rule out two empty results being equal.
    EXPECT_EQ(files, pagesOn(Engine::Sql));
}

} // namespace
