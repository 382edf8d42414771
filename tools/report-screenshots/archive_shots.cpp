// The Archive dialog over the main frame, listing a few database archives of the site.
#include "platform/archive/archive.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_controls.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_ids.h"
#include "tools/report-screenshots/screens.h"

#include <QDir>

namespace orvessa::reports::screens {

bool ShootArchiveDialog(CMainFrame &frame, const QDir &dir) {
    const std::string archives = ini::profileString("Commander", "ArchiveDir", "");
    const std::string data = paths::hostPath(ini::profileString("Commander", "DataBaseDir", ""));
    QDir().mkpath(QString::fromStdString(archives));
    // Each archive packs the site's operator.db, so the database has to be there before this runs.
    for (const char *name : {"db110126.zip", "db120126.zip", "db121826.zip"})
        archive::createArchive(archives + "/" + name, {{data + "/operator.db", "operator.db"}}, std::nullopt);
    bool ok = true;
    // Queued before the command that opens the dialog, so that it is ready to work the dialog when
    // it appears. It writes to ok by reference and therefore has to run before this function
    // returns.
    ui::queueDialogDriver([&](ui::Dialog &archive) {
        archive.control<ui::ListBox>(IDC_ARCHIVE_LIST)->SetSelIndex(2);
        settle();
        ok = savePicture(shots::screenAround(&archive), dir, "kindrel-archive.png");
        // Cancelling comes after the picture is saved, since it ends the dialog the picture is
        // taken of.
        archive.notify(ui::IdCancel, ui::Notify::Clicked);
    });
    frame.command(ID_ARCHIVE);
    settle();
    return ok;
}

} // namespace orvessa::reports::screens
