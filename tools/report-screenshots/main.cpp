// Shows the report manager as a person sees it and saves PNGs: the Logon dialog over the main
// frame, the main frame with the Operator report's form, and the Operator report's print
// preview; then the Point States and System Configuration reports' forms and previews, and the
// Cardholder and Authorized Access reports' forms and the latter's preview. It runs on a private
// site made for the purpose (an operator "ADMIN" and a few more, a small plant).
// Run under a real X server (scripts/screenshot uses xvfb-run): report-screenshots <folder>
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/operator_password.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "platform/ui/print_dialogs.h"
#include "programs/kindrel/resources/kindrel_resources.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_app.h"
#include "reports/app/report_ids.h"
#include "reports/print_view.h"
#include "tools/report-screenshots/screens.h"
#include "tools/report-screenshots/card_shots.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::screens;

namespace {

// The site, and a PDF file for the printer so nothing asks for one; the window is big enough
// for a report.
void UseSite(const QTemporaryDir &site) {
    shots::useSite(site);
    const std::string root = site.path().toStdString();
    ini::writeProfileString("Commander", "HistoryDir", root + "/data");
    ini::writeProfileString("Commander", "ArchiveDir", root + "/archives");
    ini::writeProfileString("Report Manager", "PrintDevice", ",," + root + "/printed.pdf");
    ini::writeProfileString("Report Manager", "Slice", "10");
    ini::writeProfileString("Report Manager", "X", "20");
    ini::writeProfileString("Report Manager", "Y", "20");
    ini::writeProfileString("Report Manager", "W", "900");
    ini::writeProfileString("Report Manager", "H", "620");
    ini::writeProfileString("Operator Report", "X", "24");
    ini::writeProfileString("Operator Report", "Y", "18");
}

void MakeDatabase() {
    struct Operator {
        const char *id, *name;
        unsigned mask;
    } operators[] = {
        {"ADMIN", "Site Administrator", 0x1FFFF}, {"GUARD1", "Maria Lindqvist", 0x1115},
        {"GUARD2", "Tomas Berg", 0x1115},          {"CARDS", "Anna Kowalska", 0x3030},
        {"TECH", "James Okafor", 0x3C2E},         {"VIEWER", "Lena Fischer", 0x1000},
    };
    pxManager manager("Commander");
    ConstructGlobalTables();
    InitializeDatabase();
    for (const Operator &o : operators) {
        pxOperatorRecord row;
        row.SetText("UserId", o.id);
        row.SetText("Name", o.name);
        row.SetNumber("Privilege Mask", o.mask);
        pxSetOperatorPassword(row, "admin");
        GlobalTables.Operator->Insert(row);
    }
    AddConfiguration();
    AddSystemEvents();
    AddPointAndCardEvents();
    DestroyGlobalTables();
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir site;
    UseSite(site);
    QApplication qt(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    RegisterKindrelResources();
    MakeDatabase();
    AddCardShotRows();

    bool ok = true;
    int appArgc = 1;
    char name[] = "kindrel32";
    char *appArgv[] = {name, nullptr};
    CReportApp app(appArgc, appArgv);
    ui::queueDialogDriver([&](ui::Dialog &logon) {
        settle();
        QTest::keyClicks(logon.control<QLineEdit>(IDC_LOGON_USERID), QStringLiteral("ADMIN"));
        QTest::keyClicks(logon.control<QLineEdit>(IDC_LOGON_PASSWORD), QStringLiteral("admin"));
        settle();
        ok = savePicture(shots::screenAround(app.MainFrame()), dir, "kindrel-logon.png") && ok;
        logon.notify(ui::IdOk, ui::Notify::Clicked);
    });
    if (!app.InitInstance()) {
        std::fprintf(stderr, "report-screenshots: the report manager did not start\n");
        return 1;
    }
    CMainFrame *frame = app.MainFrame();
    frame->command(kReports[RptOperator].commandId);
    settle();
    ok = savePicture(frame->grab(), dir, "kindrel-main.png") && ok;

    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        preview.resize(820, 740);
        settle();
        ok = savePicture(preview.grab(), dir, "kindrel-operator-preview.png") && ok;
    });
    frame->command(ID_FILE_PRINT_PREVIEW);
    settle();
    ok = ShootConfigurationReports(*frame, dir) && ok;
    ok = TakeCardReportShots(*frame, dir) && ok;
    ok = ShootSystemEventsReport(*frame, dir) && ok;
    ok = ShootPointAndCardEvents(*frame, dir) && ok;
    ok = ShootArchiveDialog(*frame, dir) && ok;
    frame->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
