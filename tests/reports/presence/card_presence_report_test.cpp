// The Card Difference and Card States reports: which cards each lists for a history (from table
// files and from the SQL server, the same pages), their criteria, the "All" card walk, a day
// archived without its files with rows written since, and a Card Difference that reads the
// history again for every printout.
#include "reports/presence/card_diff_report.h"
#include "reports/presence/card_states_report.h"
#include "tests/reports/configuration_site.h"

#include "client/archive/tarchive.h"
#include "platform/ini/ini.h"
#include "platform/ui/print_dialogs.h"
#include "reports/history/history_range.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QPrintPreviewDialog>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <set>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;
namespace fs = std::filesystem;

namespace {

// timedate seconds of a local date and time in June 2024.
timedate::Seconds At(int day, int hour = 0, int minute = 0, int second = 0) {
    // Months count from 0 in this date, so 5 is June, while the QDate values in SetPeriod count
    // from 1. The day number less that of 1970 gives whole days, and kOffset shifts the result to
    // the timedate base. At(3, 8) is midnight of 3 June plus 8 * 3600 = 28800 seconds, which the
    // reports print as 08:00 06/03/24.
    return (timedate::DateToDayNumber({2024, 5, day}) - timedate::kDayNumber1970) * timedate::kSecondsPerDay +
           timedate::kOffset + hour * 3600 + minute * 60 + second;
}

// One row for AddAccesses. Tests fill it by position, and five neighbouring fields are strings, so
// a changed field order would still compile but put values in the wrong columns.
struct Access {
    timedate::Seconds at;
    std::string point, card, holder;
    // "E" is an entry and "X" an exit. The tests also pass an empty direction, which both reports
    // count as an entry.
    std::string direction = "E";
    // This default counts as an access. Rows with "invalid access" are expected to change nothing
    // in either report.
    std::string state = "valid access";
};

// A configuration site with history and archive folders, empty card tables and its own temporary
// folder. History tables are not made here: AddAccesses creates them as rows need them, and
// ArchiveAndDelete takes them away again.
class PresenceSite : public ConfigurationSite {
public:
    // moreIni is appended after the two folder settings, so text that starts with a section header
    // opens a new section, as CardStatesForm does.
    explicit PresenceSite(Engine engine, const std::string &moreIni = "")
        : ConfigurationSite(engine, "HistoryDir=C:\\History\nArchiveDir=C:\\Archive\n" + moreIni) {
        // The site keeps drive C: under Root()/c, so these are the folders that HistoryDir and
        // ArchiveDir name.
        fs::create_directories(Root() / "c" / "History");
        fs::create_directories(Root() / "c" / "Archive");
        fs::create_directories(tmp);
        // The old value is copied before setenv, because the pointer from getenv may no longer
        // hold it afterwards. hadTmp keeps "not set" apart from "set to an empty text", which the
        // destructor must restore differently.
        const char *old = std::getenv("TMPDIR");
        hadTmp = old != nullptr;
        oldTmp = old ? old : "";
        // Code that asks for the temporary folder through TMPDIR now gets one inside this site.
        // The last argument, 1, replaces a value that is already there.
        setenv("TMPDIR", tmp.c_str(), 1);
        // The card tables exist even in tests that add no cards.
        pxCard().Create();
        pxCardGroupName().Create();
        pxCardGroups().Create();
    }
    // The environment belongs to the whole process, so it is put back here; otherwise later tests
    // would get a temporary folder of a site that is gone.
    ~PresenceSite() {
        if (hadTmp)
            setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // A point group of type "Access" with its doors on NET1/APM1.
    void DoorGroup(const std::string &name, const std::vector<std::string> &points) {
        // One row names the group and its type, then one row per door ties the point to it. The
        // same point may be in two groups, as door S is. Network and APM are the ones AddAccesses
        // writes, so in these tests the point name alone tells doors apart.
        Add<pxPointGroupType>({{"Name", name}, {"Type", "Access"}});
        for (const std::string &point : points)
            Add<pxPointGroup>({{"Name", name}, {"Point", point}, {"APM", "APM1"}, {"Network", "NET1"}, {"Type", "Access"}});
    }
    // Fills the card table only. Accesses carry their own holder name, so a card can have history
    // without a row here, as in the Card Difference tests.
    void Card(const std::string &number, const std::string &name) { Add<pxCard>({{"Number", number}, {"Name", name}}); }
    void CardGroup(const std::string &name, const std::vector<std::string> &numbers) {
        Add<pxCardGroupName>({{"Name", name}});
        for (const std::string &number : numbers)
            Add<pxCardGroups>({{"Name", name}, {"Number", number}});
    }

    // Writes each row to the history table its time selects, creating that table when it is first
    // met. It can be called again between printouts to extend the history.
    void AddAccesses(const std::vector<Access> &rows) {
        // Handles must not repeat between calls, so counting goes on from the last one used. With
        // one table made and next at 1, the second call starts from 1001 and its first row gets
        // 1002. After ArchiveAndDelete the table count is 0 again, but next is kept, so the
        // numbers still rise.
        int handle = static_cast<int>(made.size()) * 1000 + next;
        for (const Access &a : rows) {
            pxEvHistory table(a.at);
            // insert reports true only for a name not yet in the set, so Create runs once per
            // table however many rows go into it.
            if (made.insert(table.TableName()).second)
                table.Create();
            pxEvHistoryRecord row;
            row.SetText("hisTimeStampTrig", std::to_string(a.at));
            row.SetText("hisEHandle", std::to_string(++handle));
            row.SetText("hisNet", "NET1");
            row.SetText("hisApm", "APM1");
            row.SetText("hisPoint", a.point);
            row.SetText("hisState", a.state);
            row.SetText("hisCard", a.card);
            row.SetText("hisCardHolder", a.holder);
            row.SetText("hisEntryExit", a.direction);
            row.SetText("hisComment", "N");
            // ASSERT_TRUE returns from this method only, which is why it has to be void; the
            // message names the card whose row failed.
            ASSERT_TRUE(table.Insert(row)) << a.card;
        }
        next = handle;
    }

    // One archiving pass of the history folder without keeping its files.
    void ArchiveAndDelete() {
        // The days found in the history folder are taken one by one. First must succeed, since the
        // do loop handles a day before it asks for the next.
        client::TArchive archiver;
        archiver.ListHistoryFiles(History().string());
        ASSERT_TRUE(archiver.First());
        archiver.SetComment("Y", true);
        do {
            // A failed archive returns here, before DeleteHistoryDay, so a day's files go only
            // after the archive has reported success.
            ASSERT_TRUE(archiver.ArchiveHistoryDay(History().string(), (Root() / "c" / "Archive").string()))
                << archiver.ErrorText();
            archiver.DeleteHistoryDay();
        } while (archiver.Next());
        // The live tables are gone, so their names are forgotten. Without this, the next
        // AddAccesses for the same day would skip Create and insert into a table that no longer
        // exists.
        made.clear();
    }

    fs::path History() const { return Root() / "c" / "History"; }

    // The initialiser may use Root() because the base class is built before the members; the
    // constructor body then creates the folder.
    fs::path tmp = Root() / "tmp";
    // Names of the history tables that exist now. AddAccesses adds to it and ArchiveAndDelete
    // empties it.
    std::set<std::string> made;
    // The last event handle given out; it is not reset when days are archived.
    int next = 0;
    std::string oldTmp;
    bool hadTmp = false;
};

// Sets whole days, from 00:00 of the first to 23:59 of the last. It is a template because each
// report view has its own picker ids. SetPeriod(view, 3, 5) takes in a row of 4 June 07:00 and
// leaves out one of 6 June.
template <class View> void SetPeriod(View &view, int startDay, int endDay) {
    view.Picker(View::kStartDate)->setDate(QDate(2024, 6, startDay));
    view.Picker(View::kStartTime)->setTime(QTime(0, 0));
    view.Picker(View::kEndDate)->setDate(QDate(2024, 6, endDay));
    view.Picker(View::kEndTime)->setTime(QTime(23, 59));
}

// Uses click, not setChecked, so that the view's click handling runs as for a user. A click
// toggles the box, so it is sent only when the state differs.
void SetBox(CPrintView &view, int id, bool on) {
    auto *box = view.control<QCheckBox>(id);
    ASSERT_NE(box, nullptr);
    if (box->isChecked() != on)
        box->click();
}

void SetText(CPrintView &view, int id, const std::string &text) {
    auto *edit = view.control<QLineEdit>(id);
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(text));
}

// Prints the report to a recorder and returns its text lines. The default page is tall so that
// these short lists stay on one page. Each call is a new printout, which for Card Difference also
// means a new build.
std::vector<std::string> Body(CPrintView &view, int lines = 200) {
    auto recorder = CellRecorder(100, lines);
    PrintReportTo(view, recorder);
    return BodyLines(recorder, 1);
}

// The lines of text under the criteria block.
std::vector<std::string> Listed(CPrintView &view) {
    // The first blank line ends the criteria. Later blank lines are dropped, so neither the second
    // blank before the list nor spacing between entries shows in the result. Without a blank line
    // the result is empty.
    std::vector<std::string> body = Body(view);
    std::vector<std::string> listed;
    bool past = false;
    for (const std::string &line : body) {
        if (!past) {
            past = line.empty();
            continue;
        }
        if (!line.empty())
            listed.push_back(line);
    }
    return listed;
}

// The name starts at column 11: "102" is followed by 8 spaces. The number must have at most 11
// characters, or the unsigned subtraction wraps round.
std::string DiffLine(const std::string &number, const std::string &name) {
    return number + std::string(11 - number.size(), ' ') + name;
}

// Each test of this suite runs once on table files and once on the SQL server, with the same
// expected lines.
class CardDifference : public ::testing::TestWithParam<Engine> {};

// Base B holds doors B1, B2 and the shared door S; comparison C holds C1 and S.
TEST_P(CardDifference, ListsWhoEnteredAtTheBaseAndHasNotReportedAtTheComparison) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    PresenceSite s(GetParam());
    s.DoorGroup("Building", {"B1", "B2", "S"});
    s.DoorGroup("Muster", {"C1", "S"});
    // Card 101 reports at C1 after entering, so it goes; 102 entered the base last, so it stays.
    // 103 left through a base door. An exit at C1 is no report, so 104 stays. Door S is in both
    // groups, yet 105 stays listed. 106 was refused, and 107 used a door of neither group. "under
    // DURESS" counts as an access, so 108 stays. 109 is inside the period, 110 after it.
    s.AddAccesses({
        {At(3, 8), "B1", "101", "Base then muster"},
        {At(3, 9), "C1", "101", "Base then muster"},
        {At(3, 8), "C1", "102", "Muster then base"},
        {At(3, 9), "B2", "102", "Muster then base"},
        {At(3, 8), "B1", "103", "Left again", "E"},
        {At(3, 9), "B1", "103", "Left again", "X"},
        {At(3, 8), "B1", "104", "Exit at muster"},
        {At(3, 9), "C1", "104", "Exit at muster", "X"},
        {At(3, 8), "S", "105", "Shared door", ""},
        {At(3, 8), "B1", "106", "Refused", "E", "invalid access"},
        {At(3, 8), "X9", "107", "Other door"},
        {At(3, 8), "B1", "108", "Under duress", "E", "under DURESS"},
        {At(4, 7), "B2", "109", "Second day"},
        {At(6, 7), "B2", "110", "After the period"},
    });
    CCardDiffView view(nullptr, nullptr);
    view.OnInitialUpdate();
    // The base starts on the first group, Building, so the comparison list offers only Muster.
    EXPECT_EQ(ListLines(view.control<ui::ComboBox>(CCardDiffView::kBaseList)), (std::vector<std::string>{"Building", "Muster"}));
    EXPECT_EQ(ListLines(view.control<ui::ComboBox>(CCardDiffView::kCompareList)), (std::vector<std::string>{"Muster"}));
    SetPeriod(view, 3, 5);
    const std::vector<std::string> expected = {
        "Search Criteria:",
        "           Start: 6/3/24 00:00",
        "           End:   6/5/24 23:59",
        "           Base Door Group: Building",
        "           Comparison Door Group: Muster",
        "",
        "",
        DiffLine("102", "Muster then base"),
        DiffLine("104", "Exit at muster"),
        DiffLine("105", "Shared door"),
        DiffLine("108", "Under duress"),
        DiffLine("109", "Second day"),
    };
    std::vector<std::string> body = Body(view);
    // Cuts off what follows the expected lines, and min keeps a short body from being padded with
    // empty strings. The complete list is compared through Listed below.
    body.resize(std::min(body.size(), expected.size()));
    EXPECT_EQ(body, expected);
    EXPECT_FALSE(view.IsBuilt()) << "a finished printout drops the build";

    // By name, with the number at Indent_B.
    view.control<QAbstractButton>(CCardDiffView::kByNameButton)->click();
    // Sorted by name, the order differs from that by number: 104 now comes before 102. The number
    // starts at column 34, so "Exit at muster" with 14 letters gets 20 spaces.
    EXPECT_EQ(Listed(view), (std::vector<std::string>{
                                "Exit at muster" + std::string(34 - 14, ' ') + "104",
                                "Muster then base" + std::string(34 - 16, ' ') + "102",
                                "Second day" + std::string(34 - 10, ' ') + "109",
                                "Shared door" + std::string(34 - 11, ' ') + "105",
                                "Under duress" + std::string(34 - 12, ' ') + "108",
                            }));
}

// Only one Access group: no comparison doors, every card whose last base event was an entry.
// An empty period gives the header and criteria only.
TEST_P(CardDifference, OneAccessGroupAndAnEmptyPeriod) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    PresenceSite s(GetParam());
    s.DoorGroup("Building", {"B1"});
    // A group of another type must not be offered, so with Building as the base the comparison
    // list is empty.
    s.Add<pxPointGroupType>({{"Name", "Lights"}, {"Type", "Output"}});
    s.AddAccesses({
        {At(3, 8), "B1", "201", "In"},
        {At(3, 8), "B1", "202", "Out", "E"},
        {At(3, 9), "B1", "202", "Out", "X"},
    });
    CCardDiffView view(nullptr, nullptr);
    view.OnInitialUpdate();
    EXPECT_EQ(ListLines(view.control<ui::ComboBox>(CCardDiffView::kCompareList)), std::vector<std::string>{});
    SetPeriod(view, 3, 3);
    EXPECT_EQ(Listed(view), std::vector<std::string>{DiffLine("201", "In")});
    // No history table was ever made for 10 June, so this also covers a period whose days have no
    // table.
    SetPeriod(view, 10, 10);
    const std::vector<std::string> body = Body(view);
    ASSERT_GE(body.size(), 5u);
    EXPECT_EQ(body[0], "Search Criteria:");
    EXPECT_EQ(Listed(view), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Engines, CardDifference, ::testing::Values(Engine::Files, Engine::Sql), EngineName);

// A holder's stored name is compared as text: "J*" is not a pattern that takes "Jo"'s entry.
TEST(CardDifferenceLists, NamesAreTextNotPatterns) {
    PresenceSite s(Engine::Files);
    s.DoorGroup("Building", {"B1"});
    s.DoorGroup("Muster", {"C1"});
    // One card number under two holder names makes two separate entries. Jo's exit at 09:00 takes
    // off Jo's entry only, so "J*" stays listed.
    s.AddAccesses({
        {At(3, 8), "B1", "301", "J*"},
        {At(3, 8), "B1", "301", "Jo"},
        {At(3, 9), "B1", "301", "Jo", "X"},
    });
    CCardDiffView view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 3, 3);
    EXPECT_EQ(Listed(view), std::vector<std::string>{DiffLine("301", "J*")});
}

// Printing twice builds twice: an access written between the two printouts is in the second;
// "Re-Run Report" previews at once with the history read again.
TEST(CardDifferenceLists, EveryPrintoutReadsTheHistoryAgain) {
    PresenceSite s(Engine::Files);
    s.DoorGroup("Building", {"B1"});
    s.DoorGroup("Muster", {"C1"});
    s.AddAccesses({{At(3, 8), "B1", "401", "First"}});
    CCardDiffView view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 3, 3);
    EXPECT_EQ(Listed(view), std::vector<std::string>{DiffLine("401", "First")});
    // Both changes must show in the next printout: 402 appears, and 401 drops out because it
    // reports at C1 at 10:00.
    s.AddAccesses({{At(3, 9), "B1", "402", "Second"}, {At(3, 10), "C1", "401", "First"}});
    EXPECT_EQ(Listed(view), std::vector<std::string>{DiffLine("402", "Second")});

    // Written after the second printout, so card 403 can appear only if the re-run reads the
    // history again.
    s.AddAccesses({{At(3, 11), "B1", "403", "Third"}});
    auto recorder = CellRecorder(100, 200);
    int previews = 0;
    // Queued before the click, so that the driver is waiting when the preview opens. Inside it,
    // the print dialog's answer is queued before the Print action that will ask for it.
    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        ++previews;
        ui::PrintDialogAnswer answer;
        answer.recorder = &recorder;
        ui::queuePrintDialogAnswer(answer);
        ui::previewPrintAction(preview)->trigger();
    });
    view.control<QPushButton>(CCardDiffView::kReRunButton)->click();
    // The checks below must wait for this, since preview and printing have to finish before the
    // counter and the recorder are read.
    Settle();
    EXPECT_EQ(previews, 1);
    const std::vector<std::string> printed = BodyLines(recorder, 1);
    EXPECT_NE(std::find(printed.begin(), printed.end(), DiffLine("403", "Third")), printed.end());
    EXPECT_FALSE(view.IsBuilt()) << "the printout ended and dropped its build";
}

// The comparison list is every Access group but the base; a new base keeps the comparison group
// when it can. Name, card range and card group narrow the list and are printed.
TEST(CardDifferenceForm, GroupListsAndCriteria) {
    PresenceSite s(Engine::Files);
    s.DoorGroup("Building", {"B1"});
    s.DoorGroup("Muster", {"C1"});
    s.DoorGroup("Annex", {"A1"});
    s.CardGroup("Staff", {"601", "602"});
    s.AddAccesses({
        {At(3, 8), "B1", "601", "Ann Staff"},
        {At(3, 8), "B1", "602", "Bob Staff"},
        {At(3, 8), "B1", "603", "Cy Visitor"},
        {At(3, 8), "A1", "604", "Dee Annex"},
    });
    CCardDiffView view(nullptr, nullptr);
    view.OnInitialUpdate();
    auto *base = view.control<ui::ComboBox>(CCardDiffView::kBaseList);
    auto *compare = view.control<ui::ComboBox>(CCardDiffView::kCompareList);
    // The groups were created as Building, Muster, Annex but are listed by name, so the base
    // starts on Annex.
    EXPECT_EQ(ListLines(base), (std::vector<std::string>{"Annex", "Building", "Muster"}));
    EXPECT_EQ(ListLines(compare), (std::vector<std::string>{"Building", "Muster"}));
    // Muster is chosen before the base changes. The new base Building then leaves the comparison
    // list and Annex enters it, while Muster is in both lists and can stay chosen.
    Choose(compare, "Muster");
    Choose(base, "Building");
    EXPECT_EQ(ListLines(compare), (std::vector<std::string>{"Annex", "Muster"}));
    EXPECT_EQ(compare->GetSelString().toStdString(), "Muster") << "the comparison group stays chosen";
    SetPeriod(view, 3, 3);
    // Each criterion cuts the list: "*Staff" drops Cy Visitor and "602-" drops 601. Card 604
    // entered only at Annex, which is not the base. That leaves 602.
    SetText(view, CCardDiffView::kNameEdit, "*Staff");
    SetText(view, CCardDiffView::kCardRangeEdit, "602-");
    Choose(view.control<ui::ComboBox>(CCardDiffView::kCardGroupList), "Staff");
    const std::vector<std::string> body = Body(view);
    // The name, range and card group lines are printed here because they were set; the first Card
    // Difference test leaves them out and expects no such lines.
    const std::vector<std::string> expected = {
        "Search Criteria:",
        "           Start: 6/3/24 00:00",
        "           End:   6/3/24 23:59",
        "           Name: *Staff",
        "           Card Range: 602-",
        "           Card Group: Staff",
        "           Base Door Group: Building",
        "           Comparison Door Group: Muster",
        "",
        "",
        DiffLine("602", "Bob Staff"),
    };
    EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + static_cast<long>(std::min(body.size(), expected.size()))),
              expected);
}

// Like CardDifference, runs its test on both engines with the same expected lines.
class CardStates : public ::testing::TestWithParam<Engine> {};

TEST_P(CardStates, LastCountedEventGivesTheState) {
    SKIP_WITHOUT_SQL_SERVER(GetParam());
    PresenceSite s(GetParam());
    s.DoorGroup("Front", {"F1"});
    s.DoorGroup("Back", {"K1"});
    // The card numbers have two and three digits on purpose: 99 must come before 100, while a sort
    // as text would put it last. Card 150 gets no history at all.
    s.Card("100", "Ann");
    s.Card("99", "Bob");
    s.Card("150", "Cy");
    s.Card("200", "Dee");
    s.CardGroup("Staff", {"100", "150"});
    // Ann ends as Out at 09:00. Bob's empty direction counts as an entry. Dee's refused access at
    // 09:00 is not counted, so she stays In with the time 08:00.
    s.AddAccesses({
        {At(3, 8), "F1", "100", "Ann", "E"},
        {At(3, 9), "F1", "100", "Ann", "X"},
        {At(3, 8), "K1", "99", "Bob", ""},
        {At(3, 8), "F1", "200", "Dee", "E"},
        {At(3, 9), "F1", "200", "Dee", "E", "invalid access"},
    });
    CCardStateView view(nullptr, nullptr);
    view.OnInitialUpdate();
    SetPeriod(view, 3, 3);
    const std::string ann = "Time  : " + std::string("09:00 06/03/24");
    struct Case {
        const char *what;
        bool in, out, all;
        std::string range, group, doors;
        std::vector<std::string> listed;
    } cases[] = {
        {"In only: the exit takes Ann off", true, false, false, "", "<all>", "<all>",
         {"99         Bob                                08:00 06/03/24", "200        Dee                                08:00 06/03/24"}},
        {"Out only", false, true, false, "", "<all>", "<all>", {"100        Ann                                09:00 06/03/24"}},
        {"none of the boxes: empty", false, false, false, "", "<all>", "<all>", {}},
        {"range 100-", true, false, false, "100-", "<all>", "<all>", {"200        Dee                                08:00 06/03/24"}},
        {"range -100", true, false, false, "-100", "<all>", "<all>", {"99         Bob                                08:00 06/03/24"}},
    };
    for (const Case &c : cases) {
        // All is cleared first because setting it also sets In and Out; the two boxes set after it
        // then hold the case's own values.
        SetBox(view, CCardStateView::kAllBox, false);
        SetBox(view, CCardStateView::kInBox, c.in);
        SetBox(view, CCardStateView::kOutBox, c.out);
        SetText(view, CCardStateView::kCardRangeEdit, c.range);
        std::vector<std::string> listed = Listed(view);
        // Trailing blanks are not part of the comparison. For a line of blanks only, npos + 1 is 0
        // and the whole line is erased.
        for (std::string &l : listed)
            l.erase(l.find_last_not_of(' ') + 1);
        EXPECT_EQ(listed, c.listed) << c.what;
    }

    // "All" over the card table, in the two-line form; the door group narrows the history only.
    SetText(view, CCardStateView::kCardRangeEdit, "");
    SetBox(view, CCardStateView::kAllBox, true);
    EXPECT_TRUE(view.control<QCheckBox>(CCardStateView::kInBox)->isChecked());
    // Bob's only event is at K1 in Back, so with Front chosen he becomes Undefined with no time.
    // He is still listed, because "All" goes through the card table and not the history.
    Choose(view.control<ui::ComboBox>(CCardStateView::kDoorGroupList), "Front");
    const std::vector<std::string> all = {
        Columns("Number: 99", "Status: Undefined"), Columns("Name  : Bob", "Time  : -"),
        Columns("Number: 100", "Status: Out"),      Columns("Name  : Ann", ann),
        Columns("Number: 150", "Status: Undefined"), Columns("Name  : Cy", "Time  : -"),
        Columns("Number: 200", "Status: In"),       Columns("Name  : Dee", "Time  : 08:00 06/03/24"),
    };
    EXPECT_EQ(Listed(view), all);
    // The card group narrows the card walk.
    Choose(view.control<ui::ComboBox>(CCardStateView::kCardGroupList), "Staff");
    // Each card takes two lines, so entries 2 to 5 are cards 100 and 150, the members of Staff.
    // Card 150 is listed although it has no history.
    EXPECT_EQ(Listed(view), (std::vector<std::string>{all[2], all[3], all[4], all[5]}));
}

INSTANTIATE_TEST_SUITE_P(Engines, CardStates, ::testing::Values(Engine::Files, Engine::Sql), EngineName);

// The section's switches: read at construction, written when the view goes; In and Out cleared
// clear All, All set sets both.
TEST(CardStatesForm, SwitchesAndSettings) {
    // Out is left out of the section, so the check that its box is set shows the default.
    PresenceSite s(Engine::Files, "[Card States Report]\nIn=No\nAll=No\nSortByNumber=No\n");
    // Held by pointer so that the test can destroy the view itself and then look at what it wrote.
    auto view = std::make_unique<CCardStateView>(nullptr, nullptr);
    view->OnInitialUpdate();
    EXPECT_FALSE(view->control<QCheckBox>(CCardStateView::kInBox)->isChecked());
    EXPECT_TRUE(view->control<QCheckBox>(CCardStateView::kOutBox)->isChecked());
    EXPECT_FALSE(view->control<QCheckBox>(CCardStateView::kAllBox)->isChecked());
    EXPECT_TRUE(view->control<QAbstractButton>(CCardStateView::kByNameButton)->isChecked());
    // Setting All turns In back on. Clearing Out afterwards clears All but leaves In set, which
    // gives the Yes, No, No expected at the end.
    SetBox(*view, CCardStateView::kAllBox, true);
    EXPECT_TRUE(view->control<QCheckBox>(CCardStateView::kInBox)->isChecked());
    SetBox(*view, CCardStateView::kOutBox, false);
    EXPECT_FALSE(view->control<QCheckBox>(CCardStateView::kAllBox)->isChecked());
    view->control<QAbstractButton>(CCardStateView::kByNumberButton)->click();
    // The settings are written as the view is destroyed, so this must come before the reads below.
    view.reset();
    EXPECT_EQ(ini::profileString(kCardStatesTitle, "In", ""), "Yes");
    EXPECT_EQ(ini::profileString(kCardStatesTitle, "Out", ""), "No");
    EXPECT_EQ(ini::profileString(kCardStatesTitle, "All", ""), "No");
    EXPECT_EQ(ini::profileString(kCardStatesTitle, "SortByNumber", ""), "Yes");
}

// A day archived without keeping its files, with new rows written since: both reports count
// both (the reader merges the archive with the live table).
TEST(CardPresenceArchive, ArchivedDayWithNewRowsCountsBoth) {
    PresenceSite s(Engine::Files);
    s.DoorGroup("Building", {"B1"});
    s.DoorGroup("Muster", {"C1"});
    s.Card("501", "Archived");
    s.Card("502", "Live");
    s.AddAccesses({{At(3, 8), "B1", "501", "Archived"}});
    s.ArchiveAndDelete();
    // Same day as the archived row, so AddAccesses makes a new live table and 3 June now has one
    // row in the archive and one in that table.
    s.AddAccesses({{At(3, 9), "B1", "502", "Live"}});
    CCardDiffView diff(nullptr, nullptr);
    diff.OnInitialUpdate();
    SetPeriod(diff, 3, 3);
    EXPECT_EQ(Listed(diff), (std::vector<std::string>{DiffLine("501", "Archived"), DiffLine("502", "Live")}));
    CCardStateView states(nullptr, nullptr);
    states.OnInitialUpdate();
    SetPeriod(states, 3, 3);
    SetBox(states, CCardStateView::kOutBox, false);
    std::vector<std::string> listed = Listed(states);
    for (std::string &l : listed)
        l.erase(l.find_last_not_of(' ') + 1);
    // The 08:00 row can come only from the archive and the 09:00 row only from the live table, so
    // losing either source would drop a line.
    EXPECT_EQ(listed, (std::vector<std::string>{"501        Archived                           08:00 06/03/24",
                                                "502        Live                               09:00 06/03/24"}));
}

} // namespace
