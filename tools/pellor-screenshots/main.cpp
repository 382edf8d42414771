// Shows the restore program as a person sees it and saves PNGs: its window with History Archives
// chosen (pellor-history.png) and its progress window (pellor-progress.png). It runs on a private
// site made for the purpose, with a few archives of each kind.
// Run under a real X server (scripts/screenshot uses xvfb-run): pellor-screenshots <folder>
#include "platform/archive/archive.h"
#include "platform/ini/ini.h"
#include "programs/pellor/resources/pellor_resources.h"
#include "tools/screenshot-kit/shot_kit.h"
#include "utilities/pellor/arc_progress_dlg.h"
#include "utilities/pellor/restore_app.h"
#include "utilities/pellor/restore_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace orvessa;

namespace {

// Archives of every kind in the archive folder, each holding one small file.
void MakeArchives(const QString &root) {
    QDir(root).mkpath("archives");
    QDir(root).mkpath("history");
    const std::string file = (root + "/sample.db").toStdString();
    QFile sample(QString::fromStdString(file));
    if (sample.open(QIODevice::WriteOnly))
        sample.write("sample");
    sample.close();
    for (const char *name : {"db110126.zip", "db121826.zip", "hi121526.zip", "hi121626.zip", "hi121726.zip",
                             "hi010126.zip", "bg121826.zip", "4711.pct", "4712.pct"})
        archive::createArchive((root + "/archives/" + name).toStdString(), {{file, "sample.db"}}, std::nullopt);
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir site;
    shots::useSite(site);
    const std::string root = site.path().toStdString();
    ini::writeProfileString("Commander", "HistoryDir", root + "/history");
    ini::writeProfileString("Commander", "ArchiveDir", root + "/archives");
    ini::writeProfileString("Badge", "BadgePath", "C:\\Badges\\Main");
    QApplication qt(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    RegisterPellorResources();
    MakeArchives(site.path());

    auto *client = new RestoreWindow;
    RestoreFrame frame(RestoreApp::Name, client);
    frame.create();
    frame.show();
    client->notify(RestoreWindow::IdHistory, ui::Notify::Clicked);
    bool ok = shots::saveFramed(frame, dir, "pellor-history.png");

    TArcProgressDlg progress(&frame, "Restoring Database...");
    progress.SetModeless();
    progress.create();
    progress.show();
    const std::pair<int, const char *> texts[] = {{TArcProgressDlg::IdOperation, "Restoring Archived History:"},
                                                  {TArcProgressDlg::IdFile, "Extracting hi121626.db"},
                                                  {TArcProgressDlg::IdPercent, "42%"}};
    for (const auto &[id, text] : texts)
        progress.control<QLabel>(id)->setText(QString::fromLatin1(text));
    shots::settle(20);
    ok = shots::savePicture(shots::screenAround(&progress), dir, "pellor-progress.png") && ok;
    progress.closeWindow(ui::IdCancel);
    return ok ? 0 : 1;
}
