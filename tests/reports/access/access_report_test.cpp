// The Authorized Access report: access groups with their doors, floors, schedules and
// intervals, the cards that hold them through card groups and alone, sorted; the criteria and
// the lists that narrow one another; the build's slices; headings across pages; the same pages
// from table files and from the SQL server.
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "reports/access/access_report.h"
#include "tests/reports/card_site.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace {

std::unique_ptr<CAccessView> OpenView() {
    auto view = std::make_unique<CAccessView>(nullptr, nullptr);
    view->OnInitialUpdate();
    return view;
}

std::vector<std::string> Printed(CAccessView &view, int columns = 100, int lines = 60) {
    auto recorder = CellRecorder(columns, lines);
    PrintTo(view, recorder);
    EXPECT_TRUE(recorder.finished());
    return BodyLines(recorder, 4);
}

// A card line: number at column 6, name at 20, misc value at 50.
std::string CardLine(const std::string &number, const std::string &name, const std::string &misc = "") {
    std::string line = "      " + number;
    line += std::string(20 - line.size(), ' ') + name;
    if (!misc.empty())
        line += std::string(50 - line.size(), ' ') + misc;
    return line;
}

void Choose(CAccessView &view, int id, const std::string &text) {
    auto *box = view.control<ui::ComboBox>(id);
    ASSERT_NE(box, nullptr);
    const int at = box->FindExactString(QString::fromStdString(text));
    ASSERT_GE(at, 0) << text;
    box->setCurrentIndex(at); // as the operator chooses: the selection change is notified
}

std::vector<std::string> Entries(CAccessView &view, int id) {
    std::vector<std::string> texts;
    auto *box = view.control<ui::ComboBox>(id);
    for (int i = 0; i < box->GetCount(); ++i)
        texts.push_back(box->GetString(i).toStdString());
    return texts;
}

// AG1 opens door D1 on schedule S1 (two intervals); card group CG1 holds cards 9 and 10 (and
// 404, which has no card row); card 12 holds AG1 alone.
void OneGroup(CardSite &s) {
    s.Card("9", "Nine Nilsson");
    s.Card("10", "Ten Tanaka");
    s.Card("12", "Twelve Tor");
    s.Door("D1");
    s.Interval("S1", "Mornings");
    s.Interval("S1", "Evenings");
    s.CardGroup("CG1", {"10", "9", "404"});
    s.AccessGroup("AG1", {"CG1"}, {"12"});
    s.Schedule("AG1", "D1", "S1");
}

const std::vector<std::string> kOneGroupBody = {
    "ACCESS GROUP: AG1",
    "",
    "Access Sched: D1 -> S1",
    "   Access Point Group: D1",
    "      D1",
    "   Schedule: S1",
    "      Evenings",
    "      Mornings",
    "",
    "   Card Group: CG1",
    CardLine("9", "Nine Nilsson"),
    CardLine("10", "Ten Tanaka"),
    "",
    "   Individual Cards:",
    CardLine("12", "Twelve Tor"),
};

std::vector<std::string> WithCriteria(const std::vector<std::string> &criteria, const std::vector<std::string> &body) {
    std::vector<std::string> all = criteria;
    all.insert(all.end(), {"", "", ""});
    all.insert(all.end(), body.begin(), body.end());
    return all;
}

} // namespace

TEST(AccessReport, DoorsSchedulesIntervalsAndTheCardsThatHoldTheGroup) {
    CardSite s;
    OneGroup(s);
    auto view = OpenView();
    EXPECT_EQ(Printed(*view), WithCriteria({"Search Criteria:", "   none (show all)"}, kOneGroupBody));
}

// Each step stores one kind of output and returns to the dialog: the group, its schedule, the
// doors, the intervals, a card group's heading and sorted list, its copy, the individual cards
// and their copy.
TEST(AccessReport, BuildReturnsToTheDialogAfterEveryOutputStep) {
    CardSite s;
    OneGroup(s);
    auto view = OpenView();
    ASSERT_TRUE(view->BeginReport());
    std::vector<int> added;
    int result = 1;
    for (bool first = true; result == 1 && added.size() < 50; first = false) {
        const int before = view->GetStore()->GetCount();
        result = view->BuildStep(first);
        added.push_back(view->GetStore()->GetCount() - before);
    }
    EXPECT_EQ(result, 2);
    EXPECT_EQ(added, (std::vector<int>{0, 0, 1, 1, 1, 2, 0, 1, 2, 0, 1, 1, 0}));
    EXPECT_TRUE(view->GetStore()->IsFinished());
}

// Names are only names: a group, door or schedule called like a marker word prints as any
// other, and the groups keep their own cards.
TEST(AccessReport, NamesThatLookLikeQueueMarkersPrintAsAnyOther) {
    CardSite s;
    s.Card("1", "One");
    s.Card("2", "Two");
    s.Door("tazbegin");
    s.Interval("tazdone", "taz");
    s.AccessGroup("taz", {}, {"1"});
    s.Schedule("taz", "tazbegin", "tazdone");
    s.AccessGroup("tazdone", {}, {"2"});
    s.Schedule("tazdone", "taz", "tazbegin");
    auto view = OpenView();
    EXPECT_EQ(Printed(*view), WithCriteria({"Search Criteria:", "   none (show all)"},
                                           {"ACCESS GROUP: taz", "", "Access Sched: tazbegin -> tazdone",
                                            "   Access Point Group: tazbegin", "      tazbegin", "   Schedule: tazdone",
                                            "      taz", "", "   Individual Cards:", CardLine("1", "One"), "", "",
                                            "ACCESS GROUP: tazdone", "", "Access Sched: taz -> tazbegin", "",
                                            "   Individual Cards:", CardLine("2", "Two")}));
}

// A chosen card group: only the access groups that hold it, each with all its card groups;
// the access group list narrows to them.
TEST(AccessReport, ChosenCardGroupListsTheGroupsHoldingItWithAllTheirCardGroups) {
    CardSite s;
    s.Card("1", "One");
    s.Card("2", "Two");
    s.Card("3", "Three");
    s.CardGroup("CG1", {"1"});
    s.CardGroup("CG2", {"2"});
    s.CardGroup("CG3", {"3"});
    s.AccessGroup("AG1", {"CG1", "CG2"});
    s.AccessGroup("AG2", {"CG3"});
    auto view = OpenView();
    EXPECT_EQ(Entries(*view, CAccessView::kAccessGroupList), (std::vector<std::string>{"<all>", "AG1", "AG2"}));
    Choose(*view, CAccessView::kCardGroupList, "CG2");
    EXPECT_EQ(Entries(*view, CAccessView::kAccessGroupList), (std::vector<std::string>{"<all>", "AG1"}));
    EXPECT_EQ(Printed(*view), WithCriteria({"Search Criteria:", "   none (show all)"},
                                           {"ACCESS GROUP: AG1", "", "   Card Group: CG1", CardLine("1", "One"), "",
                                            "   Card Group: CG2", CardLine("2", "Two")}))
        << "the card group is not among the criteria printed";
    Choose(*view, CAccessView::kAccessGroupList, "AG1");
    EXPECT_EQ(Entries(*view, CAccessView::kCardGroupList), (std::vector<std::string>{"<all>", "CG1", "CG2"}));
    EXPECT_EQ(view->control<ui::ComboBox>(CAccessView::kCardGroupList)->GetSelString().toStdString(), "CG2");
}

// A door group that is a door and a floor group at once: the door and its floors under one
// heading. The door list holds doors and floor groups once each, and narrows to the doors of
// a chosen access group; a chosen door keeps only its schedules.
TEST(AccessReport, DoorAndFloorGroupOfOneNameUnderOneHeading) {
    CardSite s;
    s.Door("Lobby");
    s.Door("Garage");
    s.PointGroup("Lobby", "Floor", {"Floor 1", "Floor 2"});
    s.PointGroup("Tower", "Floor", {"Floor 9"});
    s.PointGroup("Alarms", "Input", {"Smoke"});
    s.AccessGroup("AG1");
    s.Schedule("AG1", "Lobby", "Always");
    s.Schedule("AG1", "Garage", "Nights", "2");
    s.AccessGroup("AG2");
    s.Schedule("AG2", "Tower", "Always");
    auto view = OpenView();
    EXPECT_EQ(Entries(*view, CAccessView::kDoorGroupList),
              (std::vector<std::string>{"<all>", "Garage", "Lobby", "Tower"}));
    Choose(*view, CAccessView::kAccessGroupList, "AG2");
    EXPECT_EQ(Entries(*view, CAccessView::kDoorGroupList), (std::vector<std::string>{"<all>", "Garage", "Lobby", "Tower"}))
        << "an access group chosen with every card group leaves the door list whole";
    Choose(*view, CAccessView::kAccessGroupList, "<all>");
    Choose(*view, CAccessView::kDoorGroupList, "Lobby");
    EXPECT_EQ(view->DoorGroup(), "Lobby");
    EXPECT_EQ(Printed(*view), WithCriteria({"Search Criteria:", "   Access Point Group: Lobby", "   Access Point: Lobby"},
                                           {"ACCESS GROUP: AG1", "", "Access Sched: Lobby -> Always",
                                            "   Access Point Group: Lobby", "      Lobby", "      Floor 1",
                                            "      Floor 2"}));
}

// Cards by name compare bytes ("Carl" before "bob"); keys equal in 14 characters keep the
// member order; the misc field shows at the fourth column, "<none>" leaves it blank; the name
// pattern and the number range narrow the cards.
TEST(AccessReport, CardListsSortedWithTheirMiscFieldAndNarrowed) {
    CardSite s(false, "[Misc Fields]\nField_2=Dept\n");
    s.Card("10", "bob");
    s.Card("9", "Carl");
    s.Card("20", "Alexandra Smithson");
    s.Card("3", "Alexandra Smithers");
    s.Misc("9", {{2, "Security"}});
    s.CardGroup("CG1", {"10", "20", "3", "9"});
    s.AccessGroup("AG1", {"CG1"});
    auto view = OpenView();
    view->control<QAbstractButton>(CAccessView::kByNameButton)->click();
    EXPECT_TRUE(view->SortByName());
    EXPECT_EQ(ini::profileString(kAccessReportSection, "SortByNumber", ""), "No");
    EXPECT_EQ(Printed(*view), WithCriteria({"Search Criteria:", "   none (show all)"},
                                           {"ACCESS GROUP: AG1", "", "   Card Group: CG1",
                                            CardLine("20", "Alexandra Smithson"), CardLine("3", "Alexandra Smithers"),
                                            CardLine("9", "Carl"), CardLine("10", "bob")}));
    auto *misc = view->control<ui::ListBox>(CAccessView::kMiscList);
    ASSERT_EQ(misc->GetString(0).toStdString(), "<none>");
    ASSERT_EQ(misc->GetString(2).toStdString(), "Dept");
    misc->SetSelIndex(2);
    view->notify(CAccessView::kMiscList, ui::Notify::SelectionChanged);
    EXPECT_EQ(view->MiscField(), 2);
    view->control<QAbstractButton>(CAccessView::kByNumberButton)->click();
    view->control<QLineEdit>(CAccessView::kNameEdit)->setText("*");
    view->control<QLineEdit>(CAccessView::kCardRangeEdit)->setText("5-19");
    EXPECT_EQ(Printed(*view), WithCriteria({"Search Criteria:", "   Name: *", "   Card Range: 5-19"},
                                           {"ACCESS GROUP: AG1", "", "   Card Group: CG1",
                                            CardLine("9", "Carl", "Security"), CardLine("10", "bob")}));
}

// More cards than a chunk of the card list: sorted all the same.
TEST(AccessReport, LongCardListsAreSortedWhole) {
    CardSite s;
    std::vector<std::string> members;
    for (int i = 0; i < 90; ++i) {
        const std::string number = std::to_string((i * 37) % 90 + 1);
        s.Card(number, "Holder " + number);
        members.push_back(number);
    }
    s.CardGroup("Everyone", members);
    s.AccessGroup("AG1", {"Everyone"});
    auto view = OpenView();
    const std::vector<std::string> lines = Printed(*view, 100, 200);
    std::vector<std::string> expected;
    for (int n = 1; n <= 90; ++n)
        expected.push_back(CardLine(std::to_string(n), "Holder " + std::to_string(n)));
    ASSERT_GE(lines.size(), 90u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 90, lines.end()), expected);
}

// Nothing passes: criteria only. A group with nothing: its heading and rule.
TEST(AccessReport, EmptyReportAndEmptyGroup) {
    CardSite s;
    s.AccessGroup("Empty");
    auto view = OpenView();
    EXPECT_EQ(Printed(*view), WithCriteria({"Search Criteria:", "   none (show all)"}, {"ACCESS GROUP: Empty"}));
    EXPECT_EQ(view->GetStore()->GetCount(), 1);
    Choose(*view, CAccessView::kAccessGroupList, "Empty");
    view->control<QLineEdit>(CAccessView::kNameEdit)->setText("x");
    view.reset();
    view = OpenView();
    view->control<QLineEdit>(CAccessView::kCardRangeEdit)->setText("1");
    CardSite::Tables &t = *s.tables;
    pxAccessGroupRecord row;
    row.SetText("Name", "Empty");
    ASSERT_TRUE(t.accessGroups.Delete(row));
    EXPECT_EQ(Printed(*view), (std::vector<std::string>{"Search Criteria:", "   Card Range: 1"}));
}

// A page that begins with further doors of the door group before it has no heading, and a page
// printed alone is the page as the whole report printed it.
TEST(AccessReport, PagesCarryTheHeadingsOfTheLinesBeforeThem) {
    CardSite s;
    std::vector<std::string> floors;
    for (int i = 1; i <= 30; ++i)
        floors.push_back("Floor " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    s.PointGroup("Tower", "Floor", floors);
    s.Card("1", "One");
    s.AccessGroup("AG1", {}, {"1"});
    s.Schedule("AG1", "Tower", "Always");
    auto view = OpenView();
    auto whole = CellRecorder(100, 30);
    PrintTo(*view, whole);
    ASSERT_EQ(whole.pages(), 2);
    const std::vector<std::string> page2 = PageLines(whole, 2, 4, 8);
    EXPECT_EQ(page2[0].substr(0, 12), "      Floor ") << "no new heading at the top of the page";
    auto alone = CellRecorder(100, 30);
    ui::PrintDialogAnswer answer;
    answer.recorder = &alone;
    answer.fromPage = answer.toPage = 2;
    Print(*view, answer);
    ASSERT_EQ(alone.pages(), 1);
    EXPECT_EQ(alone.pageLines(1), whole.pageLines(2));
}

TEST(AccessReport, SettingsAndIndents) {
    CardSite s(false, "[Access Report]\nSortByNumber=yes\nIndent_A=1\nIndent_B=2\nIndent_C=10\nIndent_D=30\n");
    OneGroup(s);
    auto view = OpenView();
    EXPECT_TRUE(view->SortByName()) << "anything but \"Yes\" sorts by name";
    EXPECT_TRUE(view->control<QAbstractButton>(CAccessView::kByNameButton)->isChecked());
    const std::vector<std::string> lines = Printed(*view);
    EXPECT_EQ(lines.at(1), " none (show all)");
    EXPECT_EQ(lines.at(8), " Access Point Group: D1");
    EXPECT_EQ(lines.at(9), "  D1");
    EXPECT_EQ(lines.at(15), "  9       Nine Nilsson");
    view.reset();
    EXPECT_EQ(ini::profileString(kAccessReportSection, "Indent_A", ""), "1") << "never written back";
}

// Printed to PDF and read back, the report is the same from table files and from the SQL
// server.
TEST(AccessReport, SamePagesOnTableFilesAndOnTheSqlServer) {
    if (!orvessa::test::sharedCluster().running())
        GTEST_SKIP() << "no PostgreSQL server here: " << orvessa::test::sharedCluster().failure();
    auto pagesOn = [](bool sql) {
        CardSite s(sql, "[Misc Fields]\nField_1=Badge\n");
        OneGroup(s);
        s.Door("Lobby");
        s.PointGroup("Lobby", "Floor", {"Floor 1", "Floor 2"});
        s.AccessGroup("Staff", {"CG1"});
        s.Schedule("Staff", "Lobby", "S1");
        s.Misc("10", {{1, "B-10"}});
        auto view = OpenView();
        auto *misc = view->control<ui::ListBox>(CAccessView::kMiscList);
        misc->SetSelIndex(1);
        view->notify(CAccessView::kMiscList, ui::Notify::SelectionChanged);
        return PdfTextOf(*view, s.site.site.root() / "access.pdf");
    };
    const std::string files = pagesOn(false);
    const std::string server = pagesOn(true);
    ASSERT_NE(files.find("Authorized Access Report"), std::string::npos) << files;
    EXPECT_NE(files.find("ACCESS GROUP: Staff"), std::string::npos) << files;
    EXPECT_NE(files.find("Floor 2"), std::string::npos) << files;
    EXPECT_NE(files.find("B-10"), std::string::npos) << files;
    EXPECT_EQ(files.find("404"), std::string::npos) << "a member without card row";
    EXPECT_EQ(files, server);
}
