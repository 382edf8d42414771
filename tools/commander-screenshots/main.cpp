// Shows the commander station's main window as a person sees it and saves PNGs: the frame
// before logon, the logon box over it, the frame after an operator has logged on and its
// System menu open (with Archiving), and its event list holding an event of each priority in its
// colour, one of them commented. The station runs on a private site made for the purpose
// (an operator "ADMIN"); the I/O server is not started.
// Run under a real X server (scripts/screenshot uses xvfb-run): commander-screenshots <folder>
#include "client/client_ids.h"
#include "client/ev_comment_dialog.h"
#include "client/ev_list_box.h"
#include "client/zandrel_frame.h"
#include "commander/commander_app.h"
#include "commander/commander_window.h"
#include "common/dde/dde_stations.h"
#include "custlib/general_options.h"
#include "platform/ini/ini.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_hooks.h"
#include "programs/bravoc/resources/bravoc_resources.h"
#include "tools/client-screenshots/logon_shots.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QScreen>
#include <QDir>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <cstdio>

using namespace orvessa;
using namespace orvessa::shots;

namespace {

// The System popup of the menu bar, open under its title.
bool systemMenuShot(ZandrelFrame &frame, const QDir &dir) {
    QMenu *system = frame.popupMenu(5);
    QMenuBar *bar = frame.menuBar();
    if (!system || !bar || bar->actions().size() < 6)
        return false;
    const QRect title = bar->actionGeometry(bar->actions().at(5));
    system->popup(bar->mapToGlobal(title.bottomLeft()));
    settle();
    const QRect area = frame.frameGeometry().united(system->geometry());
    const bool ok = savePicture(QApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                           area.height()),
                                dir, "commander-system-menu.png");
    system->hide();
    return ok;
}

// Four responses, one of each priority, then an event of each; the High one commented.
bool eventListShot(commander::ZandrelWindow &window, ZandrelFrame &frame, const QDir &dir) {
    auto *list = window.EventListControl();
    if (!list)
        return false;
    const struct {
        const char *response, *priority, *point;
        int state;
    } events[] = {
        {"Door Forced", "1", "Front Door", 4},
        {"Door Held", "2", "Loading Dock", 19},
        {"Access Granted", "3", "Yard Gate", 6},
        {"Door Ajar", "4", "Lobby", 2},
    };
    {
        pxException responses;
        for (const auto &e : events) {
            pxExceptionRecord row;
            row.SetText("Name", e.response);
            responses.Delete(row);
            row.SetText("Priority", e.priority);
            row.SetText("Persistent Priority", "0");
            row.SetText("Alert", "Y");
            row.SetText("History", "Y");
            row.SetText("Log", "N");
            responses.Insert(row);
        }
    }
    const timedate::Seconds now = timedate().GetSeconds();
    for (const auto &e : events)
        window.ReceiveEventText(std::string(e.response) + "\rPlant@Main Building@" + e.point + "\r" +
                                std::to_string(e.state) + "\r" + std::to_string(now) + "\r0\r0\r");
    if (list->Count() != 4)
        return false;
    list->SelectRow(1);
    ui::queueDialogDriver([](ui::Dialog &comment) {
        comment.control<QLineEdit>(client::EvCmntDialog::CommentEditId)->setText("Guard on the way.");
        QTest::mouseClick(comment.control<QPushButton>(ui::IdOk), Qt::LeftButton);
    });
    window.CommentSelectedEvent();
    // No row selected, so that every row shows its own colour.
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    return saveFramed(frame, dir, "commander-event-list.png");
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir site;
    useSite(site);
    ini::writeProfileString("Commander", "HistoryDir", site.path().toStdString() + "/data");
    ini::writeProfileString("Commander", "NoLoadIOServer", "0");
    UseStationBuild(StationBuild::Commander);
    QApplication qt(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    RegisterBravocResources();
    makeDatabase("Commander");
    // Urgent red, High orange, Medium blue, Low dark green (0x00BBGGRR).
    for (const auto &[key, colour] : {std::pair{"EvColor Urgent", 0x0000C0}, std::pair{"EvColor High", 0x0080E0},
                                      std::pair{"EvColor Medium", 0xC04000}, std::pair{"EvColor Low", 0x008000}})
        ini::writeProfileString("Commander Prefs", key, std::to_string(colour));
    ini::writeProfileString("Commander", "EvCol1", "60");

    TGeneralOptions options("Commander");
    SetProgramOptions(&options);
    ui::setMessageBoxHook([](const ui::BoxRequest &box) {
        std::printf("box: %s - %s\n", box.caption.c_str(), box.text.c_str());
        return ui::defaultAnswer(box.style);
    });
    bool ok = true;
    {
        commander::ZandrelApp app(argc, argv);
        app.InitMainWindow();
        ZandrelFrame *frame = app.Frame();
        const bool loggedOn = logonShots(*frame, dir, "commander");
        ok = loggedOn && systemMenuShot(*frame, dir) && ok;
        auto *window = dynamic_cast<commander::ZandrelWindow *>(frame->Client());
        ok = loggedOn && window && eventListShot(*window, *frame, dir) && ok;
    }
    SetProgramOptions(nullptr);
    return ok ? 0 : 1;
}
