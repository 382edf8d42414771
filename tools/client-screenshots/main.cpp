// Shows the monitoring client's main window as a person sees it and saves PNGs: the frame
// before logon, the logon box over it, the frame after an operator has logged on, and the door
// and output point command dialogs with a point chosen and the scheduled-command dialog. The
// station runs on a private site made for the purpose (an operator "ADMIN", a network "Plant"
// of two APMs with doors and outputs in several states).
// Run under a real X server (scripts/screenshot uses xvfb-run): client-screenshots <folder>
#include "client/client_ids.h"
#include "client/command_door_dialog.h"
#include "client/command_point_dialogs.h"
#include "client/command_resources.h"
#include "client/zandrel_app.h"
#include "client/zandrel_frame.h"
#include "client/zandrel_window.h"
#include "custlib/general_options.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "programs/oskeln/resources/oskeln_resources.h"
#include "tools/client-screenshots/module_shots.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTreeWidget>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

using namespace orvessa;
using namespace orvessa::shots;

namespace {

// The rows the I/O server would keep for a small plant.
void addPlant() {
    pxManager manager("Commander");
    pxNetworkRecord network;
    network.SetText("Name", "Plant");
    network.SetText("Type", "Direct");
    network.SetText("In Use", "Y");
    pxNetwork().Insert(network);
    const auto point = [](const char *apm, const char *name, const char *state) {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Plant");
        row.SetText("APM", apm);
        row.SetText("Current State", state);
        row.SetText("Shunted", "N");
        pxPoint().Insert(row);
    };
    for (const char *apmName : {"Main Building", "Warehouse"}) {
        pxAPMRecord apm;
        apm.SetText("Name", apmName);
        apm.SetText("Network", "Plant");
        pxAPM().Insert(apm);
    }
    const std::pair<const char *, const char *> doors[] = {
        {"Front Door", "5"}, {"Lobby", "3"}, {"Server Room", "19"}};
    for (const auto &[name, state] : doors) {
        pxAccessPointRecord door;
        door.SetText("Name", name);
        door.SetText("Network", "Plant");
        door.SetText("APM", "Main Building");
        door.SetText("Locked", "N");
        pxAccessPoint().Insert(door);
        point("Main Building", name, state);
    }
    pxAccessPointRecord dock;
    dock.SetText("Name", "Loading Dock");
    dock.SetText("Network", "Plant");
    dock.SetText("APM", "Warehouse");
    pxAccessPoint().Insert(dock);
    point("Warehouse", "Loading Dock", "3");
    for (const char *name : {"Siren", "Yard Lights"}) {
        pxOutputPointRecord output;
        output.SetText("Name", name);
        output.SetText("Network", "Plant");
        output.SetText("APM", "Main Building");
        output.SetText("Open Name", std::string(name) == "Siren" ? "Sounding" : "On");
        output.SetText("Closed Name", std::string(name) == "Siren" ? "Quiet" : "Off");
        pxOutputPoint().Insert(output);
        point("Main Building", name, "2");
    }
}

template <typename D> D *openCommandDialog() {
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<D *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

// The door dialog on "Front Door", the schedule dialog over it, then the output dialog.
bool commandShots(ZandrelWindow &window, const QDir &dir) {
    using namespace client;
    bool ok = true;
    window.command(CmDoorId);
    auto *door = openCommandDialog<CommandAccessPointDialog>();
    if (!door)
        return false;
    door->Tree()->expandAll();
    door->Tree()->setCurrentItem(
        door->Tree()->findItems("[DOOR] Front Door", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    ok = saveFramed(*door, dir, "client-command-door.png") && ok;
    ui::queueDialogDriver([&](ui::Dialog &schedule) {
        QTest::mouseClick(schedule.control<QAbstractButton>(FirstActionId), Qt::LeftButton);
        ok = saveFramed(schedule, dir, "client-command-schedule.png", {120, 120}) && ok;
        schedule.closeWindow(ui::IdCancel);
    });
    door->CmSchedule();
    door->closeWindow(ui::IdOk);
    settle();
    window.command(CmOutputPointsId);
    auto *output = openCommandDialog<CommandOutputPointDialog>();
    if (!output)
        return false;
    ok = saveFramed(*output, dir, "client-command-output.png") && ok;
    output->closeWindow(ui::IdOk);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir site;
    useSite(site);
    ini::writeProfileString("Commander", "HistoryDir", site.path().toStdString() + "/data");
    QApplication qt(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    RegisterOskelnResources();
    makeDatabase("Commander");
    addPlant();

    TGeneralOptions options("Commander");
    SetProgramOptions(&options);
    bool ok = true;
    // No event manager runs beside this station: its "Cannot find Server" box is answered and said.
    ui::setMessageBoxHook([](const ui::BoxRequest &box) {
        std::printf("box: %s - %s\n", box.caption.c_str(), box.text.c_str());
        return ui::defaultAnswer(box.style);
    });
    {
        ZandrelApp app(argc, argv);
        app.InitMainWindow();
        ZandrelFrame *frame = app.Frame();
        ui::queueDialogDriver([&](ui::Dialog &logon) {
            settle();
            ok = savePicture(frame->grab(), dir, "client-before-logon.png") && ok;
            QTest::keyClicks(logon.control<QLineEdit>(LogonUserIdEdit), QStringLiteral("ADMIN"));
            QTest::keyClicks(logon.control<QLineEdit>(LogonPasswordEdit), QStringLiteral("admin"));
            settle();
            ok = savePicture(screenAround(frame), dir, "client-logon.png") && ok;
            QTest::mouseClick(logon.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        frame->show();
        const bool loggedOn = QTest::qWaitFor([&] { return frame->Client()->IsLoggedOn(); }, 10000);
        settle();
        ok = loggedOn && savePicture(frame->grab(), dir, "client-after-logon.png") && ok;
        ok = loggedOn && commandShots(*frame->Client(), dir) && ok;
        ok = loggedOn && moduleShots(*frame->Client(), dir) && ok;
    }
    SetProgramOptions(nullptr);
    return ok ? 0 : 1;
}
