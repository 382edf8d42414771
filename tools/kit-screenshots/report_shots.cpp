/*
 * Fills a sample report with sixty invented rows, opens its print preview and passes the preview
 * window to the caller's save function. The private INI file is written before the report code is
 * first used. The picture is taken in a callback queued ahead of the preview, and that callback
 * alone can set the result to true, so a preview that never appears counts as a failure.
 */
#include "tools/kit-screenshots/report_shots.h"

#include "platform/ui/print_dialogs.h"
#include "reports/report_app_state.h"
#include "tools/report-sample/sample_view.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <cstdlib>

namespace orvessa::shots {

namespace {

const char *const kNames[] = {"Maria Lindqvist", "Tomas Berg",     "Anna Kowalska", "James Okafor",
                              "Lena Fischer",    "Oskar Nyberg",   "Priya Raman",   "Henrik Dahl",
                              "Sofia Marquez",   "Erik Johansson", "Mei Chen",      "David Levin"};

std::vector<reports::SampleRow> SampleRows() {
    std::vector<reports::SampleRow> rows;
    for (int i = 0; i < 60; ++i) {
        reports::SampleRow row{kNames[i % 12], std::to_string(10240 + i * 17), {}};
        // Names repeat every 12 rows and doors every 4, while the number grows by 17. Row 13 is
        // Tomas Berg, 10461, at Main Entrance 2.
        row.notes.push_back("Door: Main Entrance " + std::to_string(i % 4 + 1) + "   Access: valid access");
        rows.push_back(row);
    }
    return rows;
}

// A private INI file: a quick build slice and the report's own settings.
void PrivateSettings() {
    const QString ini = QDir::temp().filePath(QStringLiteral("orvessa-kit-screenshots-report.ini"));
    QFile file(ini);
    file.open(QIODevice::WriteOnly);
    file.write("[Report Manager]\nSlice=10\n");
    file.close();
    setenv("ORVESSA_INI", ini.toLocal8Bit().constData(), 1);
}

} // namespace

bool SaveReportPreview(const QDir &dir, bool (*save)(QWidget *, const QDir &, const char *)) {
    PrivateSettings();
    reports::ReportApp().m_nPrivilegeMask = 0x1FFFF;
    reports::CSampleView view(nullptr, SampleRows());
    view.OnInitialUpdate();
    bool ok = false;
    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        preview.resize(820, 740);
        ok = save(&preview, dir, "report-preview.png");
    });
    view.PreviewReport();
    // Events still waiting are handled here, while the view and the result variable that the
    // callback refers to are alive.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return ok;
}

} // namespace orvessa::shots
