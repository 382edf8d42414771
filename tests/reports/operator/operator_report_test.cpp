// The Operator report: its right words, its criteria block, its blocks on the page, and the
// same pages from table files and from the SQL server.
#include "common/pxtables/operator_password.h"
#include "platform/ui/list_controls.h"
#include "reports/app/report_tables.h"
#include "reports/operator/operator_report.h"
#include "tests/reports/report_test_support.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/pg_shared.h"

#include <QLineEdit>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace {

// One operator to insert. The mask is stored in a numeric field as a double, which holds masks of
// this size exactly.
struct Row {
    std::string userId, name;
    long mask;
};

// A site whose operator table holds the rows, on table files or on the SQL server.
class OperatorSite {
public:
    // The ini text is complete before the site is built, because table access starts from it. For
    // SQL, the UsingSql line is appended straight after the server's own section and so belongs to
    // the section that text ends in.
    explicit OperatorSite(const std::vector<Row> &rows, bool sql = false)
        : site("", "[Commander]\nDataBaseDir=C:\\Data\n" +
                       (sql ? orvessa::test::sqlIniSection() + "UsingSql=1\n" : std::string())) {
        // This folder stands for C:\Data of the ini text and has to exist before the operator
        // table is created in it.
        std::filesystem::create_directories(site.site.root() / "c" / "Data");
        // The SQL database is shared between tests, so rows left by an earlier one are cleared
        // before access starts and the table is created again.
        if (sql)
            orvessa::test::emptySqlDatabase();
        manager = StartTableAccess(sql);
        pxOperator table;
        table.Create();
        // Rows go in by the caller's order, and each operator gets the same password, since the
        // report's expected text depends only on id, name and mask.
        for (const Row &r : rows) {
            pxOperatorRecord row;
            row.SetText("UserId", r.userId);
            row.SetText("Name", r.name);
            row.SetNumber("Privilege Mask", static_cast<double>(r.mask));
            pxSetOperatorPassword(row, "pw");
            table.Insert(row);
        }
    }
    // The manager goes before table access stops, and the site's folder outlives both because
    // members are destroyed after this body. UsingSql is a global: left true, it would carry over
    // into the next test's site.
    ~OperatorSite() {
        manager.reset();
        StopTableAccess();
        UsingSql = false;
    }

    // Declared before the manager, so it is built first and destroyed last.
    ReportSite site;
    std::unique_ptr<pxManager> manager;
};

// Prints the view with a prepared dialog answer. The answer must be queued before PrintReport asks
// for it, and results are read only after Settle.
void Print(CPrintView &view, ui::PrintDialogAnswer answer) {
    ui::queuePrintDialogAnswer(answer);
    view.PrintReport();
    Settle();
}

// The answer keeps only a pointer to the recorder, so the caller's recorder has to live until
// Print returns.
void PrintTo(CPrintView &view, ui::TextRecorder &recorder) {
    ui::PrintDialogAnswer answer;
    answer.recorder = &recorder;
    Print(view, answer);
}

// The page's lines from the first line that holds text, trailing blanks cut.
std::vector<std::string> Lines(const ui::TextRecorder &recorder, int page, int from, int to) {
    std::vector<std::string> lines = recorder.pageLines(page);
    // A page may hold fewer lines than asked for; the missing ones are added as empty strings, so
    // that a range past the last text reads as blank instead of running out of bounds.
    lines.resize(std::max<std::size_t>(lines.size(), static_cast<std::size_t>(to) + 1));
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
        std::string line = lines[static_cast<std::size_t>(i)];
        // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out.push_back(line);
    }
    return out;
}

// Puts the right text at column 42. "Operator ID:op2" has 15 characters and gets 27 blanks. The
// left text must not be longer than 42, or the unsigned subtraction wraps.
std::string Pad(const std::string &left, const std::string &right) {
    return left + std::string(42 - left.size(), ' ') + right;
}

} // namespace

TEST(OperatorRights, EachBitPairReadsAsItsWord) {
    const std::string none = "None";
    // Each word belongs to two bits of the mask, the lowest pair first. 0x2D is 10 11 01 in
    // binary: the first pair is 1 (View), the second 3 (Command), the third 2 (Edit). In 0x300
    // both bits of the fifth pair are set and the higher one decides, giving Clear. A bit in the
    // ninth pair, 0x10000 or 0x20000, replaces the nine words with a single one.
    struct Case {
        long mask;
        CStringArray words;
    } cases[] = {
        {0x2D, {"View", "Command", "Edit", none, none, none, none, none, none}},
        {0, {none, none, none, none, none, none, none, none, none}},
        {0x100, {none, none, none, none, "Ack", none, none, none, none}},
        {0x200, {none, none, none, none, "Clear", none, none, none, none}},
        {0x300, {none, none, none, none, "Clear", none, none, none, none}},
        {0x3000, {none, none, none, none, none, none, "Print", none, none}},
        {0x4000, {none, none, none, none, none, none, none, "View", none}},
        {0x8000, {none, none, none, none, none, none, none, "Connect", none}},
        {0xC0, {none, none, none, "Edit", none, none, none, none, none}},
        {0x10000, {"All Privileges"}},
        {0x20000, {"All Privileges"}},
        {0x1FFFF, {"All Privileges"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OperatorRightWords(c.mask), c.words) << std::hex << "mask 0x" << c.mask;
}

// Header, criteria, then one block per operator in table order: the id and name line, the
// rights, a blank line.
TEST(OperatorReport, BlocksOfRightsUnderTheCriteria) {
    // One operator with mixed rights, one whose nine lines shrink to one, and one with no rights
    // at all.
    OperatorSite s({{"op2", "Bob Brown", 0x2D}, {"op4", "Dana Dahl", 0x10000}, {"op9", "Carl Cole", 0}});
    COperator view(nullptr, nullptr);
    view.OnInitialUpdate();
    auto recorder = CellRecorder(100, 60);
    PrintTo(view, recorder);
    ASSERT_TRUE(recorder.finished());
    ASSERT_EQ(recorder.pages(), 1);
    const std::vector<std::string> expected = {
        "Search Criteria:",
        "     none (show all)",
        "",
        Pad("Operator ID:op2", "Name:Bob Brown"),
        "     Administration: View",
        "     Points        : Command",
        "     Cards         : Edit",
        "     Misc          : None",
        "     Events        : None",
        "     Configuration : None",
        "     Reports       : None",
        "     Network       : None",
        "     Master        : None",
        "",
        Pad("Operator ID:op4", "Name:Dana Dahl"),
        "     All Privileges",
        "",
        Pad("Operator ID:op9", "Name:Carl Cole"),
    };
    EXPECT_EQ(Lines(recorder, 1, 4, 21), expected);
    // The nine rights lines of op9 are checked for their indent only; an empty line would give a
    // shorter substring and fail.
    for (int line = 22; line <= 30; ++line)
        EXPECT_EQ(Lines(recorder, 1, line, line)[0].substr(0, 5), "     ") << "line " << line;
    EXPECT_EQ(Lines(recorder, 1, 30, 30)[0], "     Master        : None");
    EXPECT_EQ(Lines(recorder, 1, 31, 33), (std::vector<std::string>{"", "", ""}));
}

// The name pattern is case-sensitive and a "*" needs no characters but the pattern's: A*
// takes "Anna" and "Al", not "A" nor "alice". The chosen id narrows it further.
TEST(OperatorReport, CriteriaNarrowTheOperatorsAndArePrinted) {
    OperatorSite s({{"a1", "Anna", 0}, {"a2", "A", 0}, {"a3", "alice", 0}, {"a4", "Al", 0x10000}});
    COperator view(nullptr, nullptr);
    view.OnInitialUpdate();
    auto *ids = view.control<ui::ListBox>(COperator::kIdList);
    ASSERT_NE(ids, nullptr);
    std::vector<std::string> listed;
    for (int i = 0; i < ids->GetCount(); ++i)
        listed.push_back(ids->GetString(i).toStdString());
    EXPECT_EQ(listed, (std::vector<std::string>{"<all>", "a1", "a2", "a3", "a4"}));
    EXPECT_EQ(ids->GetSelIndex(), 0);

    // idIndex counts from "<all>" at 0, so 4 selects a4 and 3 selects a3, which the pattern A*
    // then rejects.
    struct Case {
        const char *name;
        std::string pattern;
        int idIndex;
        std::vector<std::string> criteria;
        std::vector<std::string> ids;
    } cases[] = {
        {"name", "A*", 0, {"Search Criteria:", "     Name: A*", ""}, {"a1", "a4"}},
        {"id", "", 4, {"Search Criteria:", "     Operator Id: a4", ""}, {"a4"}},
        {"both", "A*", 1, {"Search Criteria:", "     Name: A*", "     Operator Id: a1", ""}, {"a1"}},
        {"both, nothing matches", "A*", 3, {"Search Criteria:", "     Name: A*", "     Operator Id: a3", ""}, {}},
    };
    for (const Case &c : cases) {
        view.control<QLineEdit>(COperator::kNameEdit)->setText(QString::fromStdString(c.pattern));
        ids->SetSelIndex(c.idIndex);
        // The same view serves the four cases, so the report of the case before is dropped and the
        // next print uses the criteria just set.
        view.ClearReport();
        auto recorder = CellRecorder(100, 60);
        PrintTo(view, recorder);
        const int lines = static_cast<int>(c.criteria.size());
        EXPECT_EQ(Lines(recorder, 1, 4, 3 + lines), c.criteria) << c.name;
        std::vector<std::string> found;
        // Id and name are printed as separate texts, so what follows the 12 characters of the
        // label is the id alone. The indented "Operator Id:" criteria line does not match the
        // prefix.
        for (const auto &t : recorder.texts())
            if (t.text.rfind("Operator ID:", 0) == 0)
                found.push_back(t.text.substr(12));
        EXPECT_EQ(found, c.ids) << c.name;
    }
}

// A block that would end below the page's last line moves whole to the next page.
TEST(OperatorReport, BlockThatDoesNotFitMovesWholeToTheNextPage) {
    OperatorSite s({{"op1", "One", 0}, {"op2", "Two", 0}, {"op3", "Three", 0x10000}});
    COperator view(nullptr, nullptr);
    view.OnInitialUpdate();
    auto recorder = CellRecorder(100, 25); // body from line 7: the first block ends at 17, the second would at 28
    PrintTo(view, recorder);
    ASSERT_EQ(view.LinesPerPage(), 25);
    ASSERT_EQ(recorder.pages(), 2);
    EXPECT_EQ(Lines(recorder, 1, 7, 7)[0], Pad("Operator ID:op1", "Name:One"));
    EXPECT_EQ(Lines(recorder, 1, 16, 16)[0], "     Master        : None");
    for (int line = 17; line <= 25; ++line)
        EXPECT_EQ(Lines(recorder, 1, line, line)[0], "") << "page 1, line " << line;
    // The criteria are not repeated on page two: the block follows the four header lines directly.
    EXPECT_EQ(Lines(recorder, 2, 4, 4)[0], Pad("Operator ID:op2", "Name:Two"));
    EXPECT_EQ(Lines(recorder, 2, 13, 13)[0], "     Master        : None");
    EXPECT_EQ(Lines(recorder, 2, 15, 16), (std::vector<std::string>{Pad("Operator ID:op3", "Name:Three"),
                                                                     "     All Privileges"}));
}

// Printed to PDF and read back as a person would, the report is the same from table files and
// from the SQL server.
TEST(OperatorReport, SamePagesOnTableFilesAndOnTheSqlServer) {
    if (!orvessa::test::sharedCluster().running())
        GTEST_SKIP() << "no PostgreSQL server here: " << orvessa::test::sharedCluster().failure();
    // The apostrophe in one id and name has to survive the SQL statements, and the masks range
    // from a single right to every bit of the nine pairs' lower 17.
    const std::vector<Row> rows = {{"admin", "Site Administrator", 0x1FFFF}, {"guard", "Night Guard", 0x1115},
                                   {"clerk", "Card Clerk", 0x1030},         {"o'neil", "Pat O'Neil", 0x2D},
                                   {"viewer", "Report Viewer", 0x1000}};
    // The site lives only for one call, so the files run is torn down before the SQL run starts.
    // The PDF lies in the site's folder and is read before that goes.
    auto pagesOn = [&](bool sql) {
        OperatorSite s(rows, sql);
        COperator view(nullptr, nullptr);
        view.OnInitialUpdate();
        const auto pdf = s.site.site.root() / "operators.pdf";
        ui::PrintDialogAnswer answer;
        answer.target = ui::PrintTarget::toPdf(pdf.string());
        // A fixed paper size keeps the page breaks of both runs equal, whatever the default
        // printer has.
        answer.paperMm = QSizeF(210, 297);
        Print(view, answer);
        return orvessa::test::pdfText(pdf);
    };
    const std::string files = pagesOn(false);
    const std::string server = pagesOn(true);
    // Known texts are looked for first, because two empty or broken PDFs would also compare equal.
    ASSERT_NE(files.find("Operator Report"), std::string::npos) << files;
    EXPECT_NE(files.find("Operator ID:o'neil"), std::string::npos) << files;
    EXPECT_NE(files.find("Points        : Command"), std::string::npos);
    EXPECT_NE(files.find(kHeaderDate), std::string::npos);
    EXPECT_EQ(files, server);
}
