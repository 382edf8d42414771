// Shows the monitoring client's main window as a person sees it and saves PNGs: the frame
// before logon, the logon box over it, the frame after an operator has logged on, the door
// and output point command dialogs with a point chosen and the scheduled-command dialog, the
// group command dialogs and the queued-command preview (group_shots.cpp), and the windows of
// one event (comment dialog, instructions, event graphic, cardholder picture), and the Archiving
// dialog before and during a run (archive_shots.cpp). The
// station runs on a private site made for the purpose (an operator "ADMIN", a network "Plant"
// of two APMs with doors and outputs in several states).
// Run under a real X server (scripts/screenshot uses xvfb-run): client-screenshots <folder>
#include "client/shell/client_ids.h"
#include "client/commands/command_door_dialog.h"
#include "client/commands/command_point_dialogs.h"
#include "client/commands/command_resources.h"
#include "client/events/ev_comment_dialog.h"
#include "client/events/ev_list_box.h"
#include "client/events/ev_windows.h"
#include "common/pxtables/badge.h"
#include "platform/image/pcx_encoder.h"
#include "client/shell/zandrel_app.h"
#include "client/shell/zandrel_frame.h"
#include "client/shell/zandrel_window.h"
#include "custlib/general_options.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "programs/oskeln/resources/oskeln_resources.h"
#include "tools/client-screenshots/archive_shots.h"
#include "tools/client-screenshots/group_shots.h"
#include "tools/client-screenshots/logon_shots.h"
#include "tools/client-screenshots/module_shots.h"
#include "tools/client-screenshots/plant_rows.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

using namespace orvessa;
using namespace orvessa::shots;

namespace {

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

// What the event windows show: a response with instructions and a graphic, a floor plan, the
// steps to follow, and a cardholder with a badge picture.
void addEventViews(const QString &root) {
    pxManager manager("Commander");
    const auto response = [](const char *name, const char *instructions, const char *graphics) {
        pxExceptionRecord row;
        row.SetText("Name", name);
        row.SetText("Priority", "1");
        row.SetText("Persistent Priority", "2");
        row.SetText("Alert", "Y");
        row.SetText("Log", "N");
        row.SetText("Instructions", instructions);
        row.SetText("Graphics", graphics);
        row.SetText("Auto Display", "N");
        pxException().Insert(row);
    };
    response("Door Forced", "Forced Door Steps", "Main Building Plan");
    response("Valid Access", "", "");
    pxInstructionRecord steps;
    steps.SetText("Name", "Forced Door Steps");
    steps.SetText("Filename", "C:\\instruct\\forced.txt");
    pxInstruction().Insert(steps);
    pxGraphicRecord plan;
    plan.SetText("Name", "Main Building Plan");
    plan.SetText("Filename", "C:\\plans\\main.bmp");
    pxGraphic().Insert(plan);

    QDir(root).mkpath("c/instruct");
    QFile text(root + "/c/instruct/forced.txt");
    if (text.open(QIODevice::WriteOnly))
        text.write("DOOR FORCED OPEN\r\n\r\n1. Call the guard on duty (ext. 2210).\r\n"
                   "2. Watch the door camera until the guard arrives.\r\n3. Do not reset the alarm before the "
                   "guard reports.\r\n4. Write what was found in the event's comment.\r\n");

    QDir(root).mkpath("c/plans");
    QImage picture(280, 180, QImage::Format_RGB32);
    picture.fill(QColor(0xF4, 0xF1, 0xE8));
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x1F, 0x3A, 0x5F), 3));
        p.drawRect(10, 10, 260, 160);
        p.drawLine(130, 10, 130, 110);
        p.drawLine(10, 110, 270, 110);
        p.setPen(QPen(QColor(0xF4, 0xF1, 0xE8), 5));
        p.drawLine(60, 170, 90, 170); // the front door
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0x30, 0x30));
        p.drawEllipse(QPointF(75, 168), 8, 8);
        p.setPen(QColor(0x1F, 0x3A, 0x5F));
        p.drawText(QRect(10, 110, 260, 50), Qt::AlignCenter, "Lobby");
        p.drawText(QRect(10, 10, 120, 100), Qt::AlignCenter, "Offices");
        p.drawText(QRect(130, 10, 140, 100), Qt::AlignCenter, "Server Room");
    }
    picture.save(root + "/c/plans/main.bmp");

    QDir(root).mkpath("badge/velcor.~~~");
    QImage photo(120, 150, QImage::Format_RGB32);
    photo.fill(QColor(0xCF, 0xDD, 0xEA));
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2A, 0x4A, 0x6F));
        p.drawEllipse(QRectF(20, 95, 80, 80));
        p.setBrush(QColor(0xE8, 0xC4, 0xA0));
        p.drawEllipse(QRectF(38, 30, 44, 54));
    }
    QFile pcx(root + "/badge/velcor.~~~/JANE.PCX");
    if (pcx.open(QIODevice::WriteOnly))
        pcx.write(image::pcx::encode(photo));
    pxBadge badges;
    badges.Create();
    pxBadgeRecord badge;
    badge.SetNumber("Datakey", 4711);
    badge.SetText("PhotoFile", "JANE.PCX");
    badges.Insert(badge);
    pxCardByNumberRecord number;
    number.SetNumber("IntNumber", 4711);
    number.SetText("Number", "4711");
    number.SetText("Name", "Jane Doe");
    pxCardByNumber().Insert(number);
    pxCardRecord card;
    card.SetText("Number", "4711");
    card.SetText("Name", "Jane Doe");
    card.SetText("Tracking", "N");
    pxCard().Insert(card);
}

// The comment dialog over the station, then the instructions, the floor plan and the badge
// picture of two events.
bool eventShots(ZandrelWindow &window, const QDir &dir) {
    auto *list = dynamic_cast<client::EvClientListBox *>(window.EventList());
    if (!list)
        return false;
    const std::string now = std::to_string(timedate().GetSeconds());
    list->AddEventFromManager("00000101", "Door Forced\rPlant@Main Building@Front Door\r4\r" + now + "\r0\r0\r");
    list->AddEventFromManager("00000102", "Valid Access\rPlant@Main Building@Lobby\r2048\r" + now + "\r0\r4711\r");
    bool ok = true;
    list->SelectRow(1);
    ui::queueDialogDriver([&](ui::Dialog &comment) {
        QTest::keyClicks(comment.control<QLineEdit>(client::EvCmntDialog::CommentEditId),
                         QStringLiteral("Guard sent; the door was left ajar by a delivery."));
        ok = saveFramed(comment, dir, "client-event-comment.png", {120, 120}) && ok;
        comment.closeWindow(ui::IdCancel);
    });
    window.CommentSelectedEvent();
    window.ShowSelectedInstructions();
    if (auto *w = client::CurrentInstructionsWindow())
        ok = saveFramed(*w, dir, "client-event-instructions.png", {40, 40}) && ok;
    else
        ok = false;
    window.ShowSelectedEventGraphic();
    if (auto *w = client::CurrentGraphicWindow())
        ok = saveFramed(*w, dir, "client-event-graphic.png", {400, 40}) && ok;
    else
        ok = false;
    list->SelectRow(0);
    window.ShowSelectedCardGraphic();
    if (auto *w = client::CurrentCardWindow())
        ok = saveFramed(*w, dir, "client-event-card.png", {700, 40}) && ok;
    else
        ok = false;
    client::CloseEvWindows();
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
    ini::writeProfileString("Badge", "Exists", "Y");
    ini::writeProfileString("Badge", "BadgePath", site.path().toStdString() + "/badge/velcor.idc");
    makeDatabase("Commander");
    AddPlantRows();
    addEventViews(site.path());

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
        const bool loggedOn = logonShots(*frame, dir, "client");
        ok = loggedOn && ok;
        ok = loggedOn && commandShots(*frame->Client(), dir) && ok;
        ok = loggedOn && groupShots(*frame->Client(), dir) && ok;
        ok = loggedOn && eventShots(*frame->Client(), dir) && ok;
        ok = loggedOn && moduleShots(*frame->Client(), dir) && ok;
        ok = loggedOn && archiveShots(*frame->Client(), dir, site.path()) && ok;
    }
    SetProgramOptions(nullptr);
    return ok ? 0 : 1;
}
