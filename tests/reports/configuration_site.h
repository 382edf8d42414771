#pragma once
// What the tests of the Point States and System Configuration reports share: a site whose
// configuration tables are table files or tables on the SQL server, rows put in through the
// table classes, a user's choice in a criteria list, and the pages a view prints.
#include "common/pxtables/pxtables.h"
#include "platform/ui/list_controls.h"
#include "programs/kindrel/resources/kindrel_resources.h"
#include "reports/app/report_tables.h"
#include "reports/print_view.h"
#include "tests/reports/report_test_support.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/pg_shared.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvessa::reports::test {

enum class Engine { Files, Sql };

inline std::string EngineName(const ::testing::TestParamInfo<Engine> &info) {
    return info.param == Engine::Files ? "TableFiles" : "SqlServer";
}

// Field values by display name; the fields not named stay empty.
using Fields = std::vector<std::pair<std::string, std::string>>;

class ConfigurationSite {
public:
    explicit ConfigurationSite(Engine engine, const std::string &moreIni = "")
        : site("", "[Commander]\nDataBaseDir=C:\\Data\n" + moreIni +
                       (engine == Engine::Sql ? "\n" + orvessa::test::sqlIniSection() + "UsingSql=1\n" : "")) {
        RegisterKindrelResources();
        std::filesystem::create_directories(site.site.root() / "c" / "Data");
        if (engine == Engine::Sql)
            orvessa::test::emptySqlDatabase();
        manager = StartTableAccess(engine == Engine::Sql);
        CreateTables<pxNetwork, pxAPM, pxAPM4410, pxAPM4420, pxAPM4420e, pxAPM4420p, pxAPM4420k, pxPoint,
                     pxAccessPoint, pxInputPoint, pxOutputPoint, pxPointGroup, pxPointGroupType>();
    }
    ~ConfigurationSite() {
        manager.reset();
        StopTableAccess();
        UsingSql = false;
    }

    template <class Table> void Add(const Fields &values) {
        Table table;
        pxRecordOf<Table::Layout> row;
        for (const auto &[name, text] : values) {
            const int i = schema::fieldIndex(Table::Layout.fields, name);
            ASSERT_GE(i, 0) << "no field \"" << name << "\" in " << Table::Layout.name;
            pxSetText(row, i, text);
        }
        ASSERT_TRUE(table.Insert(row)) << Table::Layout.name;
    }

    std::filesystem::path Root() const { return site.site.root(); }

    ReportSite site;
    std::unique_ptr<pxManager> manager;

private:
    template <class... Tables> void CreateTables() { (Tables().Create(), ...); }
};

// Skips a case on the SQL server where no PostgreSQL server can run.
#define SKIP_WITHOUT_SQL_SERVER(engine)                                                                             \
    if ((engine) == Engine::Sql && !orvessa::test::sharedCluster().running())                                      \
    GTEST_SKIP() << "no PostgreSQL server here: " << orvessa::test::sharedCluster().failure()

// Picks the line of a criteria list as the user does (the box tells its dialog).
inline void Choose(ui::ComboBox *box, const std::string &text) {
    ASSERT_NE(box, nullptr);
    const int index = box->FindExactString(QString::fromStdString(text));
    ASSERT_GE(index, 0) << "no \"" << text << "\" in the list";
    box->setCurrentIndex(index);
}

inline std::vector<std::string> ListLines(const ui::ComboBox *box) {
    std::vector<std::string> lines;
    for (int i = 0; box && i < box->GetCount(); ++i)
        lines.push_back(box->GetString(i).toStdString());
    return lines;
}

inline void PrintReportTo(CPrintView &view, ui::PrintDialogAnswer answer) {
    ui::queuePrintDialogAnswer(answer);
    view.PrintReport();
    Settle();
}

inline void PrintReportTo(CPrintView &view, ui::TextRecorder &recorder) {
    ui::PrintDialogAnswer answer;
    answer.recorder = &recorder;
    PrintReportTo(view, answer);
}

// The text of the report printed to a PDF file on A4 paper, as pdftotext reads it.
inline std::string PdfTextOf(CPrintView &view, const std::filesystem::path &pdf) {
    ui::PrintDialogAnswer answer;
    answer.target = ui::PrintTarget::toPdf(pdf.string());
    answer.paperMm = QSizeF(210, 297);
    PrintReportTo(view, answer);
    return orvessa::test::pdfText(pdf);
}

// Runs of blanks as one: pdftotext places words by their position, so the blanks between two
// values in a line need not come back as printed.
inline std::string SqueezeBlanks(const std::string &text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

// The lines of a page below the header (from line 4), trailing blanks cut, up to the last
// line that holds text.
inline std::vector<std::string> BodyLines(const ui::TextRecorder &recorder, int page) {
    std::vector<std::string> lines = recorder.pageLines(page);
    std::vector<std::string> body;
    for (std::size_t i = 4; i < lines.size(); ++i) {
        std::string line = lines[i];
        line.erase(line.find_last_not_of(' ') + 1);
        body.push_back(line);
    }
    return body;
}

// Two values on one page line: the left one at column 0, the right one at column 42.
inline std::string Columns(const std::string &left, const std::string &right) {
    return left + std::string(left.size() < 42 ? 42 - left.size() : 1, ' ') + right;
}

} // namespace orvessa::reports::test
