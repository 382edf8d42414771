/*
 * Fills the site with a week of history, then opens the Archiving dialog and pictures it twice:
 * idle, and part-way through a run. The dialog work sits in a driver queued before the menu
 * command, and the second picture is taken from the archive's step hook while the button click is
 * still being handled. Driver and hook report back through two locals of archiveShots, so both
 * must be finished before it returns.
 */
#include "tools/client-screenshots/archive_shots.h"

#include "client/archive/archive_dialog.h"
#include "client/shell/client_ids.h"
#include "client/archive/tarchive.h"
#include "client/shell/zandrel_window.h"
#include "common/pxmanager.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>

using namespace orvessa;
using namespace orvessa::client;
using namespace orvessa::shots;

namespace {

// A week of daily history, a few hundred events a day.
void addHistory() {
    pxManager manager("Commander");
    const timedate::Seconds today = timedate().StartOfDay();
    for (int day = 7; day >= 1; --day) {
        pxEvHistory table(today - day * timedate::kSecondsPerDay);
        table.Create();
        for (int i = 0; i < 400; ++i) {
            pxEvHistoryRecord row;
            // One event a minute, so 400 rows cover 6 hours 39 minutes. Handles stay distinct
            // across the week: day 7, row 399 gives 0007399.
            const timedate::Seconds at = today - day * timedate::kSecondsPerDay + 60 * i;
            char handle[16];
            std::snprintf(handle, sizeof handle, "%07d", day * 1000 + i);
            row.SetText("hisTimeStampTrig", std::to_string(at));
            row.SetText("hisEHandle", handle);
            row.SetText("hisNet", "Plant");
            row.SetText("hisApm", "Main Building");
            row.SetText("hisPoint", i % 2 ? "Front Door" : "Lobby");
            row.SetText("hisState", i % 3 ? "valid access" : "alarm");
            table.Insert(row);
        }
    }
}

} // namespace

bool archiveShots(ZandrelWindow &window, const QDir &dir, const QString &siteRoot) {
    addHistory();
    const std::string archives = siteRoot.toStdString() + "/archives";
    QDir(siteRoot).mkpath("archives");
    ini::writeProfileString("Commander", "ArchiveDir", archives);
    ini::writeProfileString("Badge", "Enabled", "Y");
    bool ok = true, during = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        d.control<QCheckBox>(ArchiveKeepHistoryId)->setChecked(true);
        ok = saveFramed(d, dir, "client-archive.png", {120, 120}) && ok;
        // Half-way through the database archive, as the run paints it.
        TArchive::StepHook = [&](const char *) {
            QString percent = d.control(ArchivePercentId)->property("text").toString();
            percent.chop(1); // "45%"
            // Text that is not a number converts to 0 and is passed over, as is every step after
            // the picture.
            if (during || percent.toInt() < 45)
                return;
            // Set before events are processed, so a step reached from there cannot take a second
            // picture.
            during = true;
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            ok = savePicture(screenAround(&d), dir, "client-archive-running.png") && ok;
        };
        QTest::mouseClick(d.control<QAbstractButton>(ArchiveButtonId), Qt::LeftButton);
        // The hook refers to the dialog and to locals, so it must not outlive this driver.
        TArchive::StepHook = {};
        ok = QTest::qWaitFor([&] { return !d.isRunning(); }, 60000) && ok;
    });
    window.command(CmArchiveId);
    // A run that never reports 45 percent or more fails, even if every save succeeded.
    return ok && during;
}
