// Shows the grab application ZOG as a person sees it on the simulated board and saves its windows
// as PNGs: live video, the frame frozen by a grab, live video keyed through a colour of the frozen
// frame, and each of its dialogs. Run under a real X server (scripts/screenshot uses xvfb-run):
// board-screenshots <folder>
#include "board/zog_printing.h"
#include "board/zog_program.h"
#include "platform/ui/dialog.h"
#include "platform/board/board_simulation.h"
#include "platform/ui/test_hooks.h"
#include "programs/ZOG/zog_resources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace orvessa;

namespace {

// Lets the window system show the window and live video run for a while.
void runFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool save(QWidget *w, const QDir &dir, const char *name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

// Opens the dialog of a menu command, saves it once shown, and closes it.
bool saveDialog(zog::ZogProgram &zog, int commandId, const QDir &dir, const char *name) {
    bool ok = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        runFor(600);
        ok = save(&d, dir, name);
        d.closeWindow(ui::IdCancel);
    });
    zog.Frame().command(commandId);
    return ok;
}

// The key colour picked on the frozen frame's second bar, then live video runs through it.
bool saveKeyed(zog::ZogProgram &zog, const QDir &dir) {
    zog::ZogSession &session = zog.Session();
    if (session.live)
        zog.Frame().command(zog::kCmGrab);
    session.SetKey();
    const QPoint bar = zog.Frame().View()->mapToGlobal(QPoint(zog.Frame().View()->width() * 3 / 14, 40));
    session.OnClientClick(bar);
    runFor(1000); // the live stripe a third of its way round from the frozen one
    return save(&zog.Frame(), dir, "zog-keyed.png");
}

bool savePrintStatus(zog::ZogProgram &zog, const QDir &dir) {
    zog::PrintStatusDialog status(&zog.Frame(), "Sparvel ZOG", "PDF", "/home/operator/picture.pdf");
    status.create();
    status.ShowSending();
    runFor(600);
    return save(&status, dir, "zog-print-status.png");
}

} // namespace

int main(int argc, char **argv) {
    // A site of its own: the default board on the real screen, ZOG's settings at their defaults
    // but for a larger window.
    QTemporaryDir site;
    setenv("ORVESSA_SITE_ROOT", site.path().toLocal8Bit().constData(), 1);
    setenv("ORVESSA_RUNTIME_DIR", (site.path() + "/run").toLocal8Bit().constData(), 1);
    QFile ini(site.filePath(QStringLiteral("ZOG.INI")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Window]\nWinX=40\nWinY=40\nWinWidth=480\nWinHeight=360\n");
    ini.close();
    QApplication app(argc, argv);
    ui::BoxRecorder boxes; // nothing should ask; nothing waits if something does
    zog::RegisterZogResources();
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));

    zog::ZogProgram zog(zog::ZogMenu());
    if (!zog.Start()) {
        std::fprintf(stderr, "ZOG did not start: %s\n", boxes.boxes.empty() ? "?" : boxes.boxes[0].text.c_str());
        return 1;
    }
    runFor(1200);
    bool ok = save(&zog.Frame(), dir, "zog-live.png");
    zog.Frame().command(zog::kCmGrab);
    runFor(1500); // live video would have moved on by now; the frozen frame stays
    ok = save(&zog.Frame(), dir, "zog-frozen.png") && ok;
    ok = saveKeyed(zog, dir) && ok;
    zog.Frame().command(4150); // Clear Key
    const std::pair<int, const char *> dialogs[] = {{4001, "zog-video-setup.png"}, {4002, "zog-grab-setup.png"},
                                                    {4120, "zog-configure.png"},   {4121, "zog-configure-advanced.png"},
                                                    {4020, "zog-about.png"},       {4025, "zog-print-scaling.png"}};
    for (const auto &[commandId, name] : dialogs)
        ok = saveDialog(zog, commandId, dir, name) && ok;
    ok = savePrintStatus(zog, dir) && ok;
    zog.Exit();
    return ok ? 0 : 1;
}
