// The System Configuration report: the three sections and their headings (also where a page
// starts inside a section), the APM blocks by model, the point numbers, the lists and how
// choosing a network or an APM narrows them, and the same pages from table files and from the
// SQL server.
#include "reports/config/config_report.h"
#include "tests/reports/configuration_site.h"

#include <algorithm>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace {

using V = CConfigView;
using Lines = std::vector<std::string>;

std::string Trimmed(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

Lines Trimmed(Lines lines) {
    for (std::string &line : lines)
        line = Trimmed(line);
    return lines;
}

ui::ComboBox *List(V &view, int id) { return view.control<ui::ComboBox>(id); }

void AddApm(ConfigurationSite &s, const std::string &name, const std::string &network, const std::string &type,
            const std::string &address) {
    s.Add<pxAPM>({{"Name", name},
                  {"Network", network},
                  {"Type", type},
                  {"Address", address},
                  {"Dual Door", "Y"},
                  {"Card Capacity", "5000"},
                  {"Anti Passback", "N"}});
}

void AddPoint(ConfigurationSite &s, const std::string &name, const std::string &type, const std::string &address,
              const std::string &network = "Net", const std::string &apm = "X") {
    s.Add<pxPoint>({{"Name", name},
                    {"Network", network},
                    {"APM", apm},
                    {"Type", type},
                    {"Address", address},
                    {"Interlock Point", "2"},
                    {"Time Schedule", "Always"},
                    {"Shunted", "Y"}});
}

// An APM's block on network "Net" (Dual Door Y, capacity 5000, anti-passback N), trailing
// blanks cut as the page lines are compared.
Lines ApmBlock(const std::string &name, const std::string &type, const std::string &address,
               const std::string &egress, const std::string &exitKeypad, const std::string &cardFormat,
               const std::optional<std::string> &sixth) {
    Lines block = {Columns("Net : Net", "Type       : " + type),
                   Columns("Name: " + name, "Dual Door  : Y"),
                   Columns("Addr: " + address, "Egress     : " + egress),
                   Columns("Card Capacity: 5000", "Exit Keypad: " + exitKeypad),
                   Columns("Card Format  : " + cardFormat, "Anti-Pass. : N")};
    if (sixth)
        block.push_back(*sixth);
    block.push_back("");
    return Trimmed(block);
}

Lines PointBlock(const std::string &name, const std::string &type, const std::string &number,
                 const std::string &shunt) {
    return Trimmed({Columns("Net  : Net", "Type : " + type), Columns("Name : " + name, "Pnt #: " + number),
                    Columns("APM  : X", "ILock: 2"), Columns("Sched: Always", "Shunt: " + shunt), ""});
}

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    if (!all.empty() && all.back().empty())
        all.pop_back();
    return all;
}

// The page lines that hold rules.
std::vector<int> RuleLines(const ui::TextRecorder &recorder, int page) {
    std::vector<int> lines;
    for (const auto &r : recorder.rules())
        if (r.page == page)
            lines.push_back(r.line);
    return lines;
}

class SystemConfiguration : public ::testing::TestWithParam<Engine> {};

// Every section with its heading and rule: the page header's for the networks, and one
// where the APMs and the points begin.
TEST_P(SystemConfiguration, SectionsInOrderUnderTheirHeadings) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    ConfigurationSite s(GetParam());
    s.Add<pxNetwork>({{"Name", "Net"},
                      {"Type", "Serial"},
                      {"Protocol", "Velcor"},
                      {"Time Area", "EST"},
                      {"Site Code", "42"},
                      {"Connect Schedule", "Nights"},
                      {"Description", "The plant's loop"},
                      {"Baud Rate", "9600"},
                      {"Comm Port", "COM1"},
                      {"Phone Number", "555-1234"}});
    AddApm(s, "X", "Net", "4410", "3");
    s.Add<pxAPM4410>({{"Name", "X"}, {"Network", "Net"}, {"Egress", "Y"}, {"Exit Keypad", "N"}});
    AddPoint(s, "Gate", "Output", "305");
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    auto recorder = CellRecorder(100, 80);
    PrintReportTo(view, recorder);
    ASSERT_EQ(recorder.pages(), 1);
    const Lines network = Trimmed({Columns("Name    : Net", "Type : Serial"), Columns("Protocol: Velcor", "Area : EST"),
                                   Columns("SiteCode: 42", "Baud : 9600"), Columns("COM port: COM1", "Phone: 555-1234"),
                                   "Schedule: Nights", "Descript: The plant's loop", ""});
    EXPECT_EQ(BodyLines(recorder, 1),
              Join({{"Search Criteria:", "     none (show all)", "", "Network Data", ""}, network, {"APM Data", ""},
                    ApmBlock("X", "4410", "3", "Y", "N", "Wiegand", std::nullopt), {"Point Data", ""},
                    PointBlock("Gate", "Output", "5", "Y")}));
    EXPECT_EQ(RuleLines(recorder, 1), (std::vector<int>{8, 17, 25}));
}

// The model's table gives egress, exit keypad, card format, buffer size and site codes; the
// model word is compared exactly, any other being a 4410. A missing buffer size leaves the
// site codes in their own place, and a missing model row leaves the model's values empty.
TEST_P(SystemConfiguration, ApmBlocksByModel) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    ConfigurationSite s(GetParam());
    AddApm(s, "A1", "Net", "4410", "1");
    s.Add<pxAPM4410>({{"Name", "A1"}, {"Network", "Net"}, {"Egress", "Y"}, {"Exit Keypad", "N"}});
    AddApm(s, "A2", "Net", "4420", "2");
    s.Add<pxAPM4420>({{"Name", "A2"}, {"Network", "Net"}, {"Egress", "N"}, {"Exit Keypad", "Y"},
                      {"Event Buffer Size", "512"}});
    AddApm(s, "A3", "Net", "4420", "3");
    s.Add<pxAPM4420>({{"Name", "A3"}, {"Network", "Net"}, {"Egress", "N"}, {"Exit Keypad", "N"}});
    AddApm(s, "A4", "Net", "4420k", "4");
    s.Add<pxAPM4420k>({{"Name", "A4"}, {"Network", "Net"}, {"Egress", "Y"}, {"Exit Keypad", "Y"},
                       {"Event Buffer Size", "1024"}, {"Card Format", "ABA Track 2"}, {"Site Codes", "12,34"}});
    AddApm(s, "A5", "Net", "4420e", "5");
    s.Add<pxAPM4420e>({{"Name", "A5"}, {"Network", "Net"}, {"Egress", "Y"}, {"Exit Keypad", "N"},
                       {"Site Codes", "77"}});
    AddApm(s, "A6", "Net", "4420p", "6"); // no model row
    AddApm(s, "A7", "Net", "4420K", "7");
    s.Add<pxAPM4410>({{"Name", "A7"}, {"Network", "Net"}, {"Egress", "N"}, {"Exit Keypad", "N"}});
    s.Add<pxAPM4420k>({{"Name", "A7"}, {"Network", "Net"}, {"Event Buffer Size", "64"}, {"Site Codes", "9"}});
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    Choose(List(view, V::kNetworkList), "<none>");
    Choose(List(view, V::kPointList), "<none>");
    auto recorder = CellRecorder(100, 90);
    PrintReportTo(view, recorder);
    ASSERT_EQ(recorder.pages(), 1);
    const Lines expected = Join({
        {"Search Criteria:", "     Network: <none>", "     Point: <none>", "", "Network Data", "", "APM Data", ""},
        ApmBlock("A1", "4410", "1", "Y", "N", "Wiegand", std::nullopt),
        ApmBlock("A2", "4420", "2", "N", "Y", "Wiegand", "Buffer Size  : 512"),
        ApmBlock("A3", "4420", "3", "N", "N", "Wiegand", std::nullopt),
        ApmBlock("A4", "4420k", "4", "Y", "Y", "Magnetic Stripe",
                 Columns("Buffer Size  : 1024", "Add'l Site Codes: 12,34")),
        ApmBlock("A5", "4420e", "5", "Y", "N", "Wiegand", Columns("Buffer Size  : ", "Add'l Site Codes: 77")),
        ApmBlock("A6", "4420p", "6", "", "", "", Columns("Buffer Size  : ", "Add'l Site Codes: ")),
        ApmBlock("A7", "4420K", "7", "N", "N", "Wiegand", std::nullopt),
    });
    EXPECT_EQ(BodyLines(recorder, 1), expected);
    EXPECT_EQ(RuleLines(recorder, 1), (std::vector<int>{9, 11}));
}

// The number on the APM comes from the address by the point's type; a door shows its contact
// schedule where other points show whether they are shunted.
TEST_P(SystemConfiguration, PointNumbersAndTheDoorsContactSchedule) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    ConfigurationSite s(GetParam());
    AddPoint(s, "P1", "Input", "109");
    AddPoint(s, "P2", "Input", "9");
    AddPoint(s, "P3", "Output", "301");
    AddPoint(s, "P4", "Access", "20");
    s.Add<pxAccessPoint>({{"Name", "P4"}, {"Network", "Net"}, {"APM", "X"}, {"Contact Schedule", "Weekdays"}});
    AddPoint(s, "P5", "Access", "21"); // no door row
    AddPoint(s, "P6", "Reader", "5");
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    Choose(List(view, V::kNetworkList), "<none>");
    Choose(List(view, V::kApmList), "<none>");
    auto recorder = CellRecorder(100, 90);
    PrintReportTo(view, recorder);
    EXPECT_EQ(BodyLines(recorder, 1),
              Join({{"Search Criteria:", "     Network: <none>", "     APM: <none>", "", "Network Data", "",
                     "Point Data", ""},
                    PointBlock("P1", "Input", "9", "Y"), PointBlock("P2", "Input", "9", "Y"),
                    PointBlock("P3", "Output", "1", "Y"), PointBlock("P4", "Access", "1", "Weekdays"),
                    PointBlock("P5", "Access", "2", ""), PointBlock("P6", "Reader", "5", "Y")}));
}

// A page that starts inside a section repeats its heading and its first block prints none; a
// block goes to the next page when line + lines needed reaches the lines per page.
TEST_P(SystemConfiguration, PageStartingInsideASectionRepeatsItsHeading) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    ConfigurationSite s(GetParam());
    for (const char *name : {"Q1", "Q2", "Q3", "Q4", "Q5"})
        AddPoint(s, name, "Input", "101");
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    Choose(List(view, V::kNetworkList), "<none>");
    Choose(List(view, V::kApmList), "<none>");
    auto recorder = CellRecorder(100, 22);
    PrintReportTo(view, recorder);
    ASSERT_EQ(view.LinesPerPage(), 22);
    ASSERT_EQ(recorder.pages(), 3);
    // Page 1: the criteria end at line 7, "Network Data" at 8; Q1 with its heading from 10 to
    // 16; Q2 at 17 would need lines up to 21 = 22 - 1, and 17 + 5 >= 22.
    const Lines page1 = BodyLines(recorder, 1);
    ASSERT_EQ(page1.size(), 12u);
    EXPECT_EQ(page1[6], "Point Data");
    EXPECT_EQ(page1[8], Columns("Net  : Net", "Type : Input"));
    EXPECT_EQ(RuleLines(recorder, 1), (std::vector<int>{9, 11}));
    const Lines page2 = BodyLines(recorder, 2);
    EXPECT_EQ(page2, Join({{"Point Data", ""}, PointBlock("Q2", "Input", "1", "Y"), PointBlock("Q3", "Input", "1", "Y"),
                           PointBlock("Q4", "Input", "1", "Y")}));
    EXPECT_EQ(RuleLines(recorder, 2), (std::vector<int>{5}));
    EXPECT_EQ(BodyLines(recorder, 3), Join({{"Point Data", ""}, PointBlock("Q5", "Input", "1", "Y")}));
}

// Names shared by APMs of two networks show once; choosing one reports every APM of that
// name. A network narrows the APM and point lists, an APM the point list.
TEST_P(SystemConfiguration, ListsNarrowByNetworkAndApm) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    ConfigurationSite s(GetParam());
    for (const char *n : {"N1", "N2"})
        s.Add<pxNetwork>({{"Name", n}});
    AddApm(s, "Gate", "N1", "4410", "1");
    AddApm(s, "Gate", "N2", "4410", "1");
    AddApm(s, "Dock", "N1", "4410", "2");
    AddPoint(s, "In1", "Input", "101", "N1", "Gate");
    AddPoint(s, "In2", "Input", "102", "N1", "Dock");
    AddPoint(s, "In1", "Input", "101", "N2", "Gate");
    AddPoint(s, "In3", "Input", "103", "N2", "Gate");
    V view(nullptr, nullptr);
    view.OnInitialUpdate();
    EXPECT_EQ(ListLines(List(view, V::kNetworkList)), (Lines{"<all>", "<none>", "N1", "N2"}));
    EXPECT_EQ(ListLines(List(view, V::kApmList)), (Lines{"<all>", "<none>", "Dock", "Gate"}));
    EXPECT_EQ(ListLines(List(view, V::kPointList)), (Lines{"<all>", "<none>", "In1", "In2", "In3"}));

    Choose(List(view, V::kNetworkList), "<none>");
    Choose(List(view, V::kApmList), "Gate");
    EXPECT_EQ(ListLines(List(view, V::kPointList)), (Lines{"<all>", "<none>", "In1", "In3"}));
    auto both = CellRecorder(100, 90);
    PrintReportTo(view, both);
    std::vector<std::string> apms;
    for (const auto &t : both.texts())
        if (t.text.rfind("Net : ", 0) == 0)
            apms.push_back(t.text.substr(6));
    EXPECT_EQ(apms, (Lines{"N1", "N2"})) << "both APMs named Gate";
    for (const auto &[list, choice] : std::vector<std::pair<int, std::string>>{
             {V::kPointList, "In3"}, {V::kApmList, "Dock"}, {V::kNetworkList, "N1"}}) {
        PrintReportTo(view, both);
        ASSERT_TRUE(view.IsBuilt());
        Choose(List(view, list), choice);
        EXPECT_FALSE(view.IsBuilt()) << "choosing " << choice << " discards the built report";
    }

    Choose(List(view, V::kNetworkList), "N2");
    EXPECT_EQ(ListLines(List(view, V::kApmList)), (Lines{"<all>", "<none>", "Gate"}));
    EXPECT_EQ(List(view, V::kApmList)->GetSelString().toStdString(), "<all>");
    EXPECT_EQ(ListLines(List(view, V::kPointList)), (Lines{"<all>", "<none>", "In1", "In3"}));
    Choose(List(view, V::kNetworkList), "N1");
    Choose(List(view, V::kApmList), "Gate");
    EXPECT_EQ(ListLines(List(view, V::kPointList)), (Lines{"<all>", "<none>", "In1"}));
    Choose(List(view, V::kApmList), "<none>");
    EXPECT_EQ(ListLines(List(view, V::kApmList)), (Lines{"<all>", "<none>", "Dock", "Gate"}));
    EXPECT_EQ(List(view, V::kApmList)->GetSelString().toStdString(), "<none>");
    EXPECT_EQ(ListLines(List(view, V::kPointList)), (Lines{"<all>", "<none>", "In1", "In2"}));

    Choose(List(view, V::kNetworkList), "<none>");
    EXPECT_EQ(List(view, V::kNetworkList)->GetSelString().toStdString(), "<none>");
    EXPECT_EQ(ListLines(List(view, V::kApmList)), (Lines{"<all>", "<none>", "Dock", "Gate"}));
    EXPECT_EQ(ListLines(List(view, V::kPointList)), (Lines{"<all>", "<none>", "In1", "In2", "In3"}));
    auto recorder = CellRecorder(100, 90);
    PrintReportTo(view, recorder);
    const Lines body = BodyLines(recorder, 1);
    EXPECT_EQ(Lines(body.begin(), body.begin() + 3), (Lines{"Search Criteria:", "     Network: <none>", ""}));
    EXPECT_EQ(std::count_if(body.begin(), body.end(), [](const std::string &l) { return l.rfind("Name : ", 0) == 0; }),
              4)
        << "\"<none>\" as network leaves the networks out but narrows nothing";
}

INSTANTIATE_TEST_SUITE_P(BothEngines, SystemConfiguration, ::testing::Values(Engine::Files, Engine::Sql), EngineName);

// Printed to PDF and read back as a person would, the report is the same from table files and
// from the SQL server.
TEST(SystemConfigurationPdf, SamePagesOnTableFilesAndOnTheSqlServer) {
    if (!orvessa::test::sharedCluster().running())
        GTEST_SKIP() << "no PostgreSQL server here: " << orvessa::test::sharedCluster().failure();
    auto pagesOn = [](Engine engine) {
        ConfigurationSite s(engine);
        s.Add<pxNetwork>({{"Name", "Net"}, {"Type", "Serial"}, {"Description", "O'Hare loop"}});
        AddApm(s, "X", "Net", "4420k", "2");
        s.Add<pxAPM4420k>({{"Name", "X"}, {"Network", "Net"}, {"Event Buffer Size", "256"}, {"Site Codes", "5"}});
        AddPoint(s, "Main Gate", "Access", "20");
        V view(nullptr, nullptr);
        view.OnInitialUpdate();
        return PdfTextOf(view, s.Root() / "configuration.pdf");
    };
    const std::string files = pagesOn(Engine::Files), squeezed = SqueezeBlanks(files);
    for (const char *text : {"System Configuration Report", "Network Data", "Descript: O'Hare loop", "APM Data",
                             "Card Format : Wiegand", "Buffer Size : 256 Add'l Site Codes: 5", "Point Data",
                             "Name : Main Gate Pnt #: 1", "Sched: Always Shunt:\n"})
        EXPECT_NE(squeezed.find(text), std::string::npos) << text << " in\n" << files;
    EXPECT_EQ(files, pagesOn(Engine::Sql));
}

} // namespace
