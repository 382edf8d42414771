// Shows the overlay device as a person sees it through the MCI layer and saves PNGs: the MCI
// driver's video window with live video, the same window frozen, and its configuration dialog
// "ZOVCFG". Run under a real X server (scripts/screenshot uses xvfb-run): mci-screenshots <folder>
#include "platform/mci/mci.h"
#include "platform/mci/mci_driver.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace orvessa;

namespace {

void runFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool save(QWidget *w, const QDir &dir, const char *name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool ok = w && w->grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

bool send(const std::string &command, std::string *answer = nullptr) {
    const int error = mci::sendString(command, answer);
    if (error != 0)
        std::fprintf(stderr, "mci-screenshots: %s: error %d: %s\n", command.c_str(), error,
                     mci::errorText(error).c_str());
    return error == 0;
}

bool saveVideoWindow(const QDir &dir) {
    std::string handle;
    if (!send("open overlay alias v") || !send("window v text \"Sparvel VGA\"") || !send("window v at 120 90 384 288") ||
        !send("window v state show") || !send("status v window handle", &handle))
        return false;
    QWidget *window = mci::windowFromHandle(std::stoll(handle));
    runFor(800);
    bool ok = save(window, dir, "mci-video-live.png");
    ok = send("freeze v") && ok;
    runFor(300);
    ok = save(window, dir, "mci-video-frozen.png") && ok;
    return send("close v") && ok;
}

bool saveConfigDialog(const QDir &dir) {
    bool ok = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        runFor(600);
        ok = save(&d, dir, "mci-config.png");
        d.closeWindow(0);
    });
    mci::Field answer = 0;
    return mci::configureDevice("overlay", 0, &answer) == 0 && ok;
}

} // namespace

int main(int argc, char **argv) {
    // A site of its own: SYSTEM.INI names the driver, the default board drives the real screen.
    QTemporaryDir site;
    setenv("ORVESSA_SITE_ROOT", site.path().toLocal8Bit().constData(), 1);
    setenv("ORVESSA_RUNTIME_DIR", (site.path() + "/run").toLocal8Bit().constData(), 1);
    QFile systemIni(site.filePath(QStringLiteral("SYSTEM.INI")));
    if (systemIni.open(QIODevice::WriteOnly))
        systemIni.write("[mci]\noverlay=MCIZOV32\n");
    systemIni.close();
    QApplication app(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        return 1;
    const bool ok = saveVideoWindow(dir) && saveConfigDialog(dir);
    mci::closeAllDevices();
    return ok ? 0 : 1;
}
