#pragma once
// What the card report tests share: a private site whose card, group, schedule and door tables
// hold the rows a test gives, on table files or on the SQL server, and helpers that print a
// view to a recorder or a PDF file and read its pages back.
#include "common/pxtables/pxtables.h"
#include "reports/app/report_tables.h"
#include "reports/print_view.h"
#include "tests/reports/report_test_support.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/pg_shared.h"

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvessa::reports::test {

class CardSite {
public:
    // moreIni: further sections of the settings.
    explicit CardSite(bool sql = false, const std::string &moreIni = "")
        : site("", "[Commander]\nDataBaseDir=C:\\Data\n" +
                       (sql ? orvessa::test::sqlIniSection() + "UsingSql=1\n" : std::string()) + moreIni) {
        std::filesystem::create_directories(site.site.root() / "c" / "Data");
        if (sql)
            orvessa::test::emptySqlDatabase();
        manager = StartTableAccess(sql);
        tables = std::make_unique<Tables>();
        for (_pxClass *table : std::initializer_list<_pxClass *>{
                 &tables->cards, &tables->groupNames, &tables->members, &tables->misc, &tables->accessGroups,
                 &tables->groupLinks, &tables->cardGroupsOf, &tables->schedules, &tables->doors,
                 &tables->pointGroups, &tables->intervals})
            table->Create();
    }
    ~CardSite() {
        tables.reset();
        manager.reset();
        StopTableAccess();
        UsingSql = false;
    }

    void Card(const std::string &number, const std::string &name, const std::string &status = "A",
              const std::string &start = "", const std::string &end = "") {
        pxCardRecord row;
        row.SetText("Number", number);
        row.SetText("Name", name);
        row.SetText("Status", status);
        row.SetText("Start Date", start);
        row.SetText("End Date", end);
        tables->cards.Insert(row);
    }
    // A card group and its members (the card numbers need no card row).
    void CardGroup(const std::string &name, const std::vector<std::string> &numbers) {
        pxCardGroupNameRecord group;
        group.SetText("Name", name);
        tables->groupNames.Insert(group);
        for (const std::string &number : numbers) {
            pxCardGroupsRecord member;
            member.SetText("Name", name);
            member.SetText("Number", number);
            tables->members.Insert(member);
        }
    }
    // The misc row of a card: field number (1-18) to value.
    void Misc(const std::string &number, const std::map<int, std::string> &fields) {
        pxMiscRecord row;
        row.SetText("Number", number);
        for (const auto &[field, value] : fields)
            pxSetText(row, pxMiscRecord::Index("Field_1") + field - 1, value);
        tables->misc.Insert(row);
    }
    // An access group with the card groups that hold it and the cards that hold it alone.
    void AccessGroup(const std::string &name, const std::vector<std::string> &cardGroups = {},
                     const std::vector<std::string> &cardNumbers = {}) {
        pxAccessGroupRecord group;
        group.SetText("Name", name);
        tables->accessGroups.Insert(group);
        for (const std::string &cg : cardGroups) {
            pxAGCGRecord link;
            link.SetText("AGName", name);
            link.SetText("CGName", cg);
            tables->groupLinks.Insert(link);
        }
        for (const std::string &number : cardNumbers) {
            pxCardAGRecord link;
            link.SetText("Card", number);
            link.SetText("Access Group", name);
            tables->cardGroupsOf.Insert(link);
        }
    }
    // One access schedule: the group opens the door or floor group on the time schedule.
    void Schedule(const std::string &accessGroup, const std::string &door, const std::string &timeSchedule,
                  const std::string &hash = "1") {
        pxAccessScheduleRecord row;
        row.SetText("Access Group", accessGroup);
        row.SetText("Door", door);
        row.SetText("Hash Number", hash);
        row.SetText("Time Schedule", timeSchedule);
        tables->schedules.Insert(row);
    }
    void Door(const std::string &name, const std::string &apm = "APM1") {
        pxAccessPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "NET1");
        row.SetText("APM", apm);
        tables->doors.Insert(row);
    }
    // A point group of the type given with its points.
    void PointGroup(const std::string &name, const std::string &type, const std::vector<std::string> &points) {
        for (const std::string &point : points) {
            pxPointGroupRecord row;
            row.SetText("Name", name);
            row.SetText("Point", point);
            row.SetText("APM", "APM1");
            row.SetText("Network", "NET1");
            row.SetText("Type", type);
            tables->pointGroups.Insert(row);
        }
    }
    void Interval(const std::string &timeSchedule, const std::string &name) {
        pxTimeIntervalRecord row;
        row.SetText("Name", name);
        row.SetText("Time Schedule Name", timeSchedule);
        tables->intervals.Insert(row);
    }

    // The tables, made once the table access has started.
    struct Tables {
        pxCard cards;
        pxCardGroupName groupNames;
        pxCardGroups members;
        pxMisc misc;
        pxAccessGroup accessGroups;
        pxAGCG groupLinks;
        pxCardAG cardGroupsOf;
        pxAccessSchedule schedules;
        pxAccessPoint doors;
        pxPointGroup pointGroups;
        pxTimeInterval intervals;
    };

    ReportSite site;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<Tables> tables;
};

inline void Print(CPrintView &view, ui::PrintDialogAnswer answer) {
    ui::queuePrintDialogAnswer(answer);
    view.PrintReport();
    Settle();
}

inline void PrintTo(CPrintView &view, ui::TextRecorder &recorder) {
    ui::PrintDialogAnswer answer;
    answer.recorder = &recorder;
    Print(view, answer);
}

// The report printed to a PDF file of A4 pages, read back as text.
inline std::string PdfTextOf(CPrintView &view, const std::filesystem::path &pdf) {
    ui::PrintDialogAnswer answer;
    answer.target = ui::PrintTarget::toPdf(pdf.string());
    answer.paperMm = QSizeF(210, 297);
    Print(view, answer);
    return orvessa::test::pdfText(pdf);
}

// Every page's lines, trailing blanks cut, pages one after another from line `from` of each.
inline std::vector<std::string> BodyLines(const ui::TextRecorder &recorder, int from) {
    std::vector<std::string> out;
    for (int page = 1; page <= recorder.pages(); ++page) {
        const std::vector<std::string> lines = recorder.pageLines(page);
        for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i) {
            std::string line = lines[i];
            line.erase(line.find_last_not_of(' ') + 1);
            out.push_back(line);
        }
    }
    return out;
}

// The lines of one page from..to, trailing blanks cut (lines past the last text are empty).
inline std::vector<std::string> PageLines(const ui::TextRecorder &recorder, int page, int from, int to) {
    std::vector<std::string> lines = recorder.pageLines(page);
    lines.resize(std::max<std::size_t>(lines.size(), static_cast<std::size_t>(to) + 1));
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
        std::string line = lines[static_cast<std::size_t>(i)];
        line.erase(line.find_last_not_of(' ') + 1);
        out.push_back(line);
    }
    return out;
}

// The text of the first line of a page that starts with prefix (blanks before it skipped),
// or "<none>".
inline std::string LineStarting(const ui::TextRecorder &recorder, const std::string &prefix) {
    for (int page = 1; page <= recorder.pages(); ++page)
        for (std::string line : recorder.pageLines(page)) {
            line.erase(0, line.find_first_not_of(' '));
            if (line.rfind(prefix, 0) == 0) {
                line.erase(line.find_last_not_of(' ') + 1);
                return line;
            }
        }
    return "<none>";
}

} // namespace orvessa::reports::test
