// The Cardholder report: its criteria, the status and misc filters, the PIN, the line forms and
// the misc columns, the card group sections, the sort and the re-sort of a built report, and
// the same pages from table files and from the SQL server.
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "reports/cardholder/cardholder_report.h"
#include "tests/reports/card_site.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace {

std::unique_ptr<CCardView> OpenView() {
    auto view = std::make_unique<CCardView>(nullptr, nullptr);
    view->OnInitialUpdate();
    return view;
}

std::vector<std::string> Printed(CCardView &view, int columns = 100, int lines = 60) {
    auto recorder = CellRecorder(columns, lines);
    PrintTo(view, recorder);
    EXPECT_TRUE(recorder.finished());
    return BodyLines(recorder, 4);
}

std::string Pad(const std::string &left, const std::string &right, std::size_t column = 42) {
    return left + std::string(column - left.size(), ' ') + right;
}

void Check(CCardView &view, int id, bool on) { view.control<QAbstractButton>(id)->setChecked(on); }

void Choose(CCardView &view, int id, const std::string &text) {
    auto *box = view.control<ui::ComboBox>(id);
    ASSERT_NE(box, nullptr);
    const int at = box->FindExactString(QString::fromStdString(text));
    ASSERT_GE(at, 0) << text;
    box->setCurrentIndex(at); // as the operator chooses: the selection change is notified
}

void Setting(const std::string &section, const std::string &key, const std::string &value) {
    ini::writeProfileString(section, key, value);
}

} // namespace

// No criteria: the short form, by number (9 before 10); by name the bytes decide ("Carl" before
// "bob"), and names equal in their first 14 characters keep the table's order.
TEST(CardholderReport, ShortLinesByNumberOrByName) {
    CardSite s;
    s.Card("10", "bob");
    s.Card("9", "Carl");
    s.Card("20", "Alexandra Smithson");
    s.Card("3", "Alexandra Smithers");
    auto view = OpenView();
    EXPECT_EQ(Printed(*view), (std::vector<std::string>{"Search Criteria:", "     none (show all)", "", "",
                                                        "3          Alexandra Smithers", "9          Carl",
                                                        "10         bob", "20         Alexandra Smithson"}));
    view.reset();
    Setting(kCardholderReportTitle, "SortByNumber", "No");
    view = OpenView();
    const std::vector<std::string> byName = Printed(*view);
    EXPECT_EQ(std::vector<std::string>(byName.begin() + 4, byName.end()),
              (std::vector<std::string>{"20         Alexandra Smithson", "3          Alexandra Smithers",
                                        "9          Carl", "10         bob"}));
}

// The sort buttons order a built report again; nothing is read from the tables again.
TEST(CardholderReport, SortButtonsReorderTheBuiltReportWithoutRebuildingIt) {
    CardSite s;
    s.Card("10", "bob");
    s.Card("9", "Carl");
    auto view = OpenView();
    Printed(*view);
    ASSERT_TRUE(view->IsBuilt());
    s.Card("11", "Added later");
    view->control<QAbstractButton>(CCardView::kByNameButton)->click();
    const std::vector<std::string> byName = Printed(*view);
    EXPECT_EQ(std::vector<std::string>(byName.begin() + 4, byName.end()),
              (std::vector<std::string>{"9          Carl", "10         bob"}));
    view->control<QAbstractButton>(CCardView::kByNumberButton)->click();
    const std::vector<std::string> byNumber = Printed(*view);
    EXPECT_EQ(std::vector<std::string>(byNumber.begin() + 4, byNumber.end()),
              (std::vector<std::string>{"9          Carl", "10         bob"}));
    view->control<QLineEdit>(CCardView::kNameEdit)->setText("*");
    EXPECT_FALSE(view->IsBuilt()) << "a criterion discards the build";
    EXPECT_EQ(Printed(*view).back(), "11         Added later");
}

// A/L/S/E follow their boxes; any other status is always kept. The criteria block names the
// statuses kept once a box is clear.
TEST(CardholderReport, StatusBoxesFilterOnlyTheFourStatuses) {
    CardSite s;
    s.Card("1", "Active", "A");
    s.Card("2", "Lost", "L");
    s.Card("3", "Suspended", "S");
    s.Card("4", "Inactive", "E");
    s.Card("5", "Other", "X");
    s.Card("6", "Blank", "");
    auto view = OpenView();
    Check(*view, CCardView::kLostBox, false);
    Check(*view, CCardView::kInactiveBox, false);
    EXPECT_EQ(Printed(*view), (std::vector<std::string>{"Search Criteria:", "     Card Status: Suspended Active", "",
                                                        "", "1          Active", "3          Suspended",
                                                        "5          Other", "6          Blank"}));
}

// Name and number range narrow the cards; a report without cards has its criteria only.
TEST(CardholderReport, NameAndRangeCriteria) {
    CardSite s;
    s.Card("100", "Anna");
    s.Card("150", "Alan");
    s.Card("201", "Amy");
    s.Card("99", "alex");
    auto view = OpenView();
    view->control<QLineEdit>(CCardView::kNameEdit)->setText("A*");
    view->control<QLineEdit>(CCardView::kCardRangeEdit)->setText("100-200");
    EXPECT_EQ(Printed(*view), (std::vector<std::string>{"Search Criteria:", "     Name: A*", "     Card Range: 100-200",
                                                        "", "", "100        Anna", "150        Alan"}));
    view->control<QLineEdit>(CCardView::kNameEdit)->setText("Z*");
    EXPECT_EQ(Printed(*view), (std::vector<std::string>{"Search Criteria:", "     Name: Z*", "     Card Range: 100-200"}));
}

// The PIN is the number plus the keypad index; an empty number has an empty PIN. With the PIN
// or the period shown every cardholder is a block: number and name, PIN and period, a blank.
TEST(CardholderReport, LongFormWithPinAndLimitedUse) {
    CardSite s(false, "[Database Prefs]\nKPIndex=1000\n[Cardholder Report]\nPIN=Yes\nLimitedUse=Yes\n");
    s.Card("4711", "Ida", "A", "01/01/2024", "12/31/2024");
    s.Card("", "Nobody");
    auto view = OpenView();
    EXPECT_EQ(Printed(*view), (std::vector<std::string>{
                                  "Search Criteria:", "     none (show all)", "", "",
                                  Pad("Number : ", "Name   : Nobody"), Pad("PIN    : ", "Ltd Use:  -"), "",
                                  Pad("Number : 4711", "Name   : Ida"),
                                  Pad("PIN    : 5711", "Ltd Use: 01/01/2024 - 12/31/2024")}));
    EXPECT_EQ(view->LinesPerItem(), 2);
    view.reset();
    Setting(kCardholderReportTitle, "SortByNumber", "No");
    Setting(kCardholderReportTitle, "PIN", "No");
    view = OpenView();
    const std::vector<std::string> byName = Printed(*view);
    EXPECT_EQ(byName.at(4), Pad("Name   : Ida", "Number : 4711")) << "by name, the name comes first";
    EXPECT_EQ(byName.at(5), "Ltd Use: 01/01/2024 - 12/31/2024") << "without the PIN the period takes column 0";
}

// Misc columns (operator bit 0x40): labels of up to 11 characters two to a page line, at
// columns 0 and 42; one of 12 puts every field on a line of its own. A card without misc row
// shows empty values.
TEST(CardholderReport, MiscColumnsTwoToALineOrOneEach) {
    CardSite s(false, "[Misc Fields]\nField_1=Badge\nField_2=Dept\n[Cardholder Report]\nShowField 1=Yes\n"
                      "ShowField 2=Yes\n");
    s.Card("1", "Ann");
    s.Card("2", "Bo");
    s.Misc("1", {{1, "B-17"}, {2, "Sales"}});
    auto view = OpenView();
    EXPECT_EQ(Printed(*view), (std::vector<std::string>{"Search Criteria:", "     none (show all)", "", "",
                                                        Pad("Number : 1", "Name   : Ann"),
                                                        Pad("Badge:B-17", "Dept :Sales"), "",
                                                        Pad("Number : 2", "Name   : Bo"), Pad("Badge:", "Dept :")}));
    EXPECT_TRUE(view->TwoMiscPerLine());
    view.reset();
    Setting("Misc Fields", "Field_2", "Department12");
    view = OpenView();
    const std::vector<std::string> wide = Printed(*view);
    EXPECT_EQ(std::vector<std::string>(wide.begin() + 4, wide.begin() + 8),
              (std::vector<std::string>{Pad("Number : 1", "Name   : Ann"), "Badge       :B-17", "Department12:Sales", ""}));
    EXPECT_FALSE(view->TwoMiscPerLine());
    view.reset();

    ReportApp().m_nPrivilegeMask = kAllRights & ~CCardView::kPrivilegeMisc;
    view = OpenView();
    EXPECT_EQ(Printed(*view).at(4), "1          Ann") << "without the misc right, no misc columns";
    view->show();
    auto *columns = view->control<ui::ListBox>(CCardView::kMiscColumnsList);
    EXPECT_FALSE(columns->isEnabled());
    EXPECT_FALSE(view->control(CCardView::kMiscFieldList)->isEnabled());
    EXPECT_EQ(columns->GetSelCount(), 0) << "shown without the right, nothing is selected";
    view.reset();
    EXPECT_EQ(ini::profileString(kCardholderReportTitle, "ShowField 1", ""), "Yes") << "the settings stay";
}

// The misc filter tests every field whose label begins with the chosen one: "Field_1" also
// tests Field_10 to Field_18. A card without misc row fails it.
TEST(CardholderReport, MiscFilterTestsEveryFieldWhoseLabelBeginsWithTheChoice) {
    CardSite s;
    for (const char *n : {"1", "2", "3", "4", "5"})
        s.Card(n, std::string("Holder ") + n);
    s.Misc("1", {{10, "blue jeans"}});
    s.Misc("2", {{1, "blue sky"}});
    s.Misc("3", {{2, "blue jeans"}});
    s.Misc("5", {{1, "red"}});
    auto view = OpenView();
    EXPECT_FALSE(view->control(CCardView::kMiscRangeEdit)->isEnabled()) << "no misc field chosen";
    Choose(*view, CCardView::kMiscFieldList, "Field_1");
    EXPECT_TRUE(view->control(CCardView::kMiscRangeEdit)->isEnabled());
    view->control<QLineEdit>(CCardView::kMiscRangeEdit)->setText("blue*");
    EXPECT_EQ(Printed(*view), (std::vector<std::string>{"Search Criteria:", "     Misc Field: Field_1   Misc Range: blue*",
                                                        "", "", Pad("Number : 1", "Name   : Holder 1"), "",
                                                        Pad("Number : 2", "Name   : Holder 2")}));
    Choose(*view, CCardView::kMiscFieldList, "<none>");
    EXPECT_EQ(view->control<QLineEdit>(CCardView::kMiscRangeEdit)->text(), "") << "<none> empties the range";
    EXPECT_FALSE(view->control(CCardView::kMiscRangeEdit)->isEnabled());
}

// A chosen card group prints in sections even with the box clear; with the box and every
// group, one section per group. A member without a card row is left out.
TEST(CardholderReport, CardGroupSections) {
    CardSite s;
    s.Card("9", "Carl");
    s.Card("10", "bob");
    s.Card("12", "Anna");
    s.Card("13", "Dora");
    s.CardGroup("Night", {"10", "9", "77"});
    s.CardGroup("Day", {"12"});
    auto view = OpenView();
    Choose(*view, CCardView::kCardGroupList, "Night");
    EXPECT_EQ(Printed(*view), (std::vector<std::string>{"Search Criteria:", "     Card Group: Night", "", "",
                                                        "CARD GROUP: Night", "", "9          Carl", "10         bob"}));
    EXPECT_EQ(view->GroupNames(), (std::vector<std::string>{"Night"}));
    view.reset();

    Setting(kCardholderReportTitle, "CardGroup", "Yes");
    view = OpenView();
    EXPECT_EQ(Printed(*view), (std::vector<std::string>{"Search Criteria:", "     none (show all)", "", "",
                                                        "CARD GROUP: Day", "", "12         Anna", "",
                                                        "CARD GROUP: Night", "", "9          Carl", "10         bob"}));
    view->control<QAbstractButton>(CCardView::kByNameButton)->click();
    const std::vector<std::string> byName = Printed(*view);
    EXPECT_EQ(std::vector<std::string>(byName.begin() + 10, byName.end()),
              (std::vector<std::string>{"9          Carl", "10         bob"}))
        << "each section sorted on its own";
}

// A section heading goes to the next page with its first cardholder's whole block, so no PIN
// line falls below the page.
TEST(CardholderReport, SectionHeadingKeepsItsFirstCardholderWhole) {
    CardSite s(false, "[Cardholder Report]\nCardGroup=Yes\nPIN=Yes\n");
    const int groups = 12;
    for (int g = 0; g < groups; ++g) {
        const std::string number = std::to_string(100 + g);
        s.Card(number, "Holder " + number);
        s.CardGroup("Group " + std::to_string(10 + g), {number});
    }
    auto view = OpenView();
    auto recorder = CellRecorder(100, 23);
    PrintTo(*view, recorder);
    ASSERT_GT(recorder.pages(), 2);
    int numbers = 0, pins = 0;
    for (int page = 1; page <= recorder.pages(); ++page) {
        const std::vector<std::string> lines = recorder.pageLines(page);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            numbers += lines[i].rfind("Number : ", 0) == 0;
            pins += lines[i].rfind("PIN    : ", 0) == 0;
            if (lines[i].rfind("CARD GROUP: ", 0) == 0) {
                ASSERT_LT(i + 3, lines.size()) << "page " << page << ": a heading without its cardholder";
                EXPECT_EQ(lines[i + 2].substr(0, 9), "Number : ") << "page " << page;
                EXPECT_EQ(lines[i + 3].substr(0, 9), "PIN    : ") << "page " << page;
            }
        }
    }
    EXPECT_EQ(numbers, groups);
    EXPECT_EQ(pins, groups);
}

// Printed to PDF and read back, the report is the same from table files and from the SQL
// server.
TEST(CardholderReport, SamePagesOnTableFilesAndOnTheSqlServer) {
    if (!orvessa::test::sharedCluster().running())
        GTEST_SKIP() << "no PostgreSQL server here: " << orvessa::test::sharedCluster().failure();
    auto pagesOn = [](bool sql) {
        CardSite s(sql, "[Database Prefs]\nKPIndex=500\n[Misc Fields]\nField_3=Department\n"
                        "[Cardholder Report]\nCardGroup=Yes\nPIN=Yes\nLimitedUse=Yes\nShowField 3=Yes\n");
        s.Card("9", "Carl Carlsson", "A", "01/01/2024", "06/30/2024");
        s.Card("10", "bob o'Brien", "L");
        s.Card("12", "Anna Åström", "S");
        s.Card("13", "Dora", "E");
        s.CardGroup("Night Shift", {"10", "9"});
        s.CardGroup("Day Shift", {"12", "13", "404"});
        s.Misc("9", {{3, "Security"}});
        s.Misc("12", {{3, "Front desk"}});
        auto view = OpenView();
        return PdfTextOf(*view, s.site.site.root() / "cardholders.pdf");
    };
    const std::string files = pagesOn(false);
    const std::string server = pagesOn(true);
    ASSERT_NE(files.find("Cardholder Report"), std::string::npos) << files;
    EXPECT_NE(files.find("CARD GROUP: Night Shift"), std::string::npos) << files;
    EXPECT_NE(files.find("Anna Åström"), std::string::npos) << files;
    EXPECT_NE(files.find("Department:Front desk"), std::string::npos) << files;
    EXPECT_NE(files.find("509"), std::string::npos) << "the PIN of card 9";
    EXPECT_EQ(files.find("404"), std::string::npos) << "a member without card row";
    EXPECT_EQ(files, server);
}
