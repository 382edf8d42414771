// Shows the kit's windows as a person sees them and saves each as a PNG: the logon box, a
// main frame with its tool bar and status bar, the About box, the splash picture, a dialog
// holding one of each list control, each page of the preferences dialog, the table utility's
// window after a rebuild, the badge designer stand-in's main window and capture window, and a
// report's print preview.
// Run under a real X server (scripts/screenshot uses xvfb-run): kit-screenshots <folder>
#include "custlib/about_dialog.h"
#include "custlib/access_frame.h"
#include "custlib/access_window.h"
#include "custlib/kit_artwork.h"
#include "custlib/logon_dialog.h"
#include "custlib/splash.h"
#include "controls_dialog.h"
#include "platform/ui/dialog.h"
#include "tools/kit-screenshots/badge_shots.h"
#include "tools/kit-screenshots/prefs_shots.h"
#include "tools/kit-screenshots/report_shots.h"
#include "tools/kit-screenshots/vosker_shot.h"

#include <QApplication>
#include <QDir>
#include <QStatusBar>
#include <QThread>
#include <cstdio>
#include <cstdlib>

using namespace orvessa;

namespace {

// An operator table for the box to hold; the screenshot never presses Logon.
class NoAccounts : public OperatorAccounts {
public:
    long CountRows() override { return 0; }
    std::string DataFilePath() const override { return {}; }
    bool Find(const std::string &, OperatorAccount &) override { return false; }
};

bool save(QWidget *w, const QDir &dir, const char *name) {
    w->show();
    w->raise();
    // Let the window system map and paint it.
    for (int i = 0; i < 30; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

std::unique_ptr<TAccessFrame> commanderFrame() {
    auto frame = std::make_unique<TAccessFrame>("Commander", new TAccessWindow("Commander"), "BravocHelp");
    frame->setMenu({
        {0, "&File", {{102, "&Logon..."}, {103, "Log&off"}, {}, {TAccessWindow::CmExitId, "E&xit"}}},
        {0, "&Programs", {{110, "&Access Control"}, {111, "&Hardware Setup"}, {112, "&Report Manager"}}},
        {0, "&Help",
         {{TAccessWindow::CmHelpContentsId, "&Contents"},
          {TAccessWindow::CmHelpSearchId, "&Search for Help On..."},
          {TAccessWindow::CmHelpUsingId, "&How to Use Help"},
          {},
          {TAccessWindow::CmAboutId, "&About..."}}},
    });
    frame->insertToolBar({
        {ui::Gadget::Button, 102, GlyphLogon, "Log on an operator"},
        {ui::Gadget::Separator},
        {ui::Gadget::Button, 110, GlyphCards, "Access Control"},
        {ui::Gadget::Button, 111, GlyphHardware, "Hardware Setup"},
        {ui::Gadget::Button, 112, GlyphReports, "Report Manager"},
        {ui::Gadget::Separator},
        {ui::Gadget::Button, TAccessWindow::CmHelpContentsId, GlyphHelp, "Help contents"},
        {ui::Gadget::Button, TAccessWindow::CmAboutId, GlyphAbout, "About Velcor Access"},
        {ui::Gadget::Button, TAccessWindow::CmExitId, GlyphExit, "Exit"},
    });
    frame->addStatusGadget(1, 10);
    frame->setStatusText("Ready");
    frame->setStatusGadgetText(1, "ADMIN");
    return frame;
}

} // namespace

int main(int argc, char **argv) {
    // The frame reads its place from the per-operator store: keep a private one.
    const QString scratch = QDir::temp().filePath(QStringLiteral("orvessa-kit-screenshots"));
    setenv("ORVESSA_REGISTRY_DIR", scratch.toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    RegisterKitArtwork();
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));

    bool ok = true;
    NoAccounts accounts;
    OperatorAccount row;
    LogonDialog logon(nullptr, {accounts, row});
    ok = save(&logon, dir, "logon.png") && ok;
    logon.hide();

    auto frame = commanderFrame();
    frame->create();
    ok = save(frame.get(), dir, "frame.png") && ok;
    frame->hide();

    AboutDialog about(nullptr);
    ok = save(&about, dir, "about.png") && ok;
    about.hide();

    auto controls = makeControlsDialog();
    ok = save(controls.get(), dir, "controls.png") && ok;
    controls->hide();

    TSplash splash(nullptr, 101, BitmapSplash, 0);
    splash.create();
    ok = save(&splash, dir, "splash.png") && ok;
    splash.Dismiss();

    ok = shots::SavePreferencesPages(dir, save) && ok;
    ok = shots::SaveTableUtilityAfterRebuild(dir, save) && ok;
    ok = shots::SaveBadgeDesigner(dir, save) && ok;
    ok = shots::SaveReportPreview(dir, save) && ok;
    return ok ? 0 : 1;
}
