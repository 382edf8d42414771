/*
 * Builds a throwaway badge site in the temporary folder, drives the designer with command strings
 * until its capture window opens, and saves that window and the main one. The site must exist
 * before the designer, and its table manager is held until the pictures are done. A failed step
 * makes the result false but does not stop the later ones.
 */
#include "tools/kit-screenshots/badge_shots.h"

#include "common/pxmanager.h"
#include "common/pxtables/badge.h"
#include "tools/badgedesigner/designer/designer.h"
#include "tools/badgedesigner/designer/main_window.h"
#include "tools/badgedesigner/designer/trace.h"

#include <QApplication>
#include <QFile>
#include <QThread>
#include <cstdlib>
#include <filesystem>

namespace orvessa::shots {

namespace {

// A site whose badge layout and table lie in its own folder, with one badge row.
std::unique_ptr<pxManager> makeSite(std::filesystem::path &layout) {
    const std::filesystem::path root =
        QDir::temp().filePath(QStringLiteral("orvessa-kit-screenshots-badges")).toStdString();
    // Rows and settings left by an earlier run go first, so each run starts with an empty table.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "run");
    // The last argument replaces values already set. All three must be in place before the manager
    // is made below.
    setenv("ORVESSA_SITE_ROOT", root.c_str(), 1);
    setenv("ORVESSA_INI", (root / "PRAXON32.INI").c_str(), 1);
    setenv("ORVESSA_RUNTIME_DIR", (root / "run").c_str(), 1);
    layout = root / "badges" / "velcor.idc";
    QFile ini(QString::fromStdString((root / "PRAXON32.INI").string()));
    ini.open(QIODevice::WriteOnly);
    ini.write(("[Commander]\nDataBaseDir=" + (root / "data").string() +
               "\n[Badge]\nExists=Y\nEnabled=Y\nBadgePath=" + layout.string() + "\n")
                  .c_str());
    ini.close();
    return std::make_unique<pxManager>("Badge Designer");
}

void insertRow() {
    pxBadge table;
    pxBadgeRecord row;
    row.SetNumber("Datakey", 1234);
    row.SetText("Name", "Maria Lindqvist");
    row.SetText("CardNumber", "1234");
    row.SetText("Field1", "Engineering");
    row.SetText("Field2", "Building 4, Level 2");
    table.Insert(row);
}

QWidget *captureWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QLatin1String("Bitmap Capture Window"))
            return w;
    return nullptr;
}

} // namespace

bool SaveBadgeDesigner(const QDir &dir, bool (*save)(QWidget *, const QDir &, const char *)) {
    std::filesystem::path layout;
    const auto manager = makeSite(layout);
    badgedesigner::Settings settings; // Master Mode, the drawn portrait as the capture source
    badgedesigner::Trace trace;
    badgedesigner::Designer designer(settings, trace);
    badgedesigner::DesignerWindow window(designer, trace);
    bool ok = designer.execute("[OPEN " + layout.string() + "]");
    // The row must be stored before the SELECT below looks for key 1234.
    insertRow();
    // With ok tested last, the commands run even when the OPEN failed.
    ok = designer.execute("[SELECT WHERE DataKey = 1234]") && designer.execute("[BITMAP]") && ok;
    QWidget *capture = captureWindow();
    ok = capture && save(capture, dir, "badge-capture.png") && ok;
    if (capture)
        capture->close();
    // The capture window has been closed by now, so a designer still busy counts as a failure.
    ok = save(&window, dir, "badge-designer.png") && !designer.busy() && ok;
    window.hide();
    return ok;
}

} // namespace orvessa::shots
