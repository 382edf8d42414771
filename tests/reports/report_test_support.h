#pragma once
// What the report view tests share: a private site with a fast build slice, a fixed clock, an
// operator with every right, the sample view's rows, and recorders.
#include "common/timedate.h"
#include "platform/ui/print_dialogs.h"
#include "platform/ui/test_hooks.h"
#include "reports/report_app_state.h"
#include "tests/support/temp_site.h"
#include "tools/report-sample/sample_view.h"

#include <QCoreApplication>
#include <ctime>
#include <string>
#include <vector>

namespace orvessa::reports::test {

// 5 June 2024, noon UTC: the same date in every time zone the tests may run in.
inline constexpr std::time_t kJune5th2024 = 1717588800;
inline constexpr const char *kHeaderDate = "June 05, 2024";
inline constexpr long kAllRights = 0x1FFFF;

class ReportSite {
public:
    // reportManager: more keys of [Report Manager] (a fast Slice=1 unless they name one).
    explicit ReportSite(const std::string &reportManager = "", const std::string &moreIni = "") {
        const bool slice = reportManager.find("Slice=") != std::string::npos;
        site.writeIni("[Report Manager]\n" + std::string(slice ? "" : "Slice=1\n") + reportManager + moreIni);
        oldClock = timedate::SetClock([] { return kJune5th2024; });
        ReportApp() = CReportAppState{};
        ReportApp().m_nPrivilegeMask = kAllRights;
    }
    ~ReportSite() {
        timedate::SetClock(oldClock);
        ui::clearPrintDialogAnswers();
        ui::clearPreviewDrivers();
        ui::clearFontDialogAnswers();
        ui::clearDialogDrivers();
        ReportApp() = CReportAppState{};
    }

    orvessa::test::TempSite site;
    ui::BoxRecorder boxes;
    timedate::Clock oldClock;
};

// Rows "row 0", "row 1", ... with their numbers and notes lines each.
inline std::vector<SampleRow> Rows(int count, int notes = 0) {
    std::vector<SampleRow> rows;
    for (int i = 0; i < count; ++i) {
        SampleRow row{"row " + std::to_string(i), std::to_string(i), {}};
        for (int n = 0; n < notes; ++n)
            row.notes.push_back("note " + std::to_string(n) + " of row " + std::to_string(i));
        rows.push_back(row);
    }
    return rows;
}

// A page of columns x lines cells of 10 x 10 pixels (with the layout's 10 pixels of slack and
// the line it keeps free) on A4 paper.
inline ui::TextRecorder CellRecorder(int columns, int lines) {
    ui::PageGeometry g;
    g.widthPx = columns * 10 + 10;
    g.heightPx = (lines + 1) * 10 + 10;
    g.dpiX = g.dpiY = 100;
    g.paperWidthMm = 210;
    g.paperHeightMm = 297;
    ui::TextRecorder recorder(g);
    recorder.setFixedCell({10, 10, 8});
    return recorder;
}

// Lets the posted build-and-print message run, with all it opens.
inline void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Prints the view's report on the recorder through the Print command.
inline void PrintTo(CSampleView &view, ui::TextRecorder &recorder, int from = 0, int to = 0) {
    ui::PrintDialogAnswer answer;
    answer.recorder = &recorder;
    answer.fromPage = from;
    answer.toPage = to;
    ui::queuePrintDialogAnswer(answer);
    view.PrintReport();
    Settle();
}

// The first recorded text of a page that starts with prefix, or nullptr.
inline const ui::RecordedText *FindText(const ui::TextRecorder &recorder, int page, const std::string &prefix) {
    for (const ui::RecordedText &t : recorder.texts())
        if (t.page == page && t.text.rfind(prefix, 0) == 0)
            return &t;
    return nullptr;
}

} // namespace orvessa::reports::test
