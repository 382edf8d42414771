// Shows the grab application ZOG as a person sees it on the simulated board and saves its window
// as PNGs: live video, and the frame frozen by a grab. Run under a real X server
// (scripts/screenshot uses xvfb-run): board-screenshots <folder>
#include "board/zog_program.h"
#include "platform/board/board_simulation.h"
#include "platform/ui/test_hooks.h"
#include "programs/ZOG/zog_resources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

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
    zog.Exit();
    return ok ? 0 : 1;
}
