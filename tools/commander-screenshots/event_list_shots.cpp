/*
 * Sends one event of each priority to the commander's window, comments one, saves a picture of the
 * list and acknowledges the events again. Colours and response rows are set up before the events
 * are sent. The new events are told from older ones by comparing handles before and after, and
 * those handles then serve to pick the row to comment and to clear up.
 */
#include "tools/commander-screenshots/event_list_shots.h"

#include "client/events/ev_comment_dialog.h"
#include "client/events/ev_list_box.h"
#include "commander/commander_window.h"
#include "common/event_prefs.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "platform/ui/test_hooks.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvessa::shots {

namespace {

struct ShotEvent {
    const char *response, *priority, *point;
    int state;
};
constexpr ShotEvent Events[] = {
    {"Door Forced", "1", "Front Door", 4},
    {"Door Held", "2", "Loading Dock", 19},
    {"Access Granted", "3", "Yard Gate", 6},
    {"Door Ajar", "4", "Lobby", 2},
};

void addResponses() {
    pxException responses;
    for (const ShotEvent &e : Events) {
        pxExceptionRecord row;
        row.SetText("Name", e.response);
        // Removes a row of the same name first, so that the insert below decides all the settings
        // whether or not the response already existed.
        responses.Delete(row);
        row.SetText("Priority", e.priority);
        row.SetText("Persistent Priority", "0");
        row.SetText("Alert", "Y");
        row.SetText("History", "Y");
        row.SetText("Log", "N");
        responses.Insert(row);
    }
}

} // namespace

bool CommanderEventListShot(commander::ZandrelWindow &window, const QDir &dir) {
    client::EvClientListBox *list = window.EventListControl();
    if (!list)
        return false;
    // Urgent red, High orange, Medium blue, Low dark green (0x00BBGGRR).
    for (const auto &[key, colour] : {std::pair{"EvColor Urgent", 0x0000C0}, std::pair{"EvColor High", 0x0080E0},
                                      std::pair{"EvColor Medium", 0xC04000}, std::pair{"EvColor Low", 0x008000}})
        ini::writeProfileString("Commander Prefs", key, std::to_string(colour));
    // Reads the colours just written, so it must follow the loop. They are stored as decimal text:
    // 0x0000C0 is written as "192".
    LoadEventPrefs();
    list->setColumnWidth(0, 60);
    addResponses();
    // The list may hold the station's own events already (its "Logon"): the shot counts what it sent.
    std::set<std::string> before;
    for (int i = 0; i < list->Count(); ++i)
        before.insert(list->EventAt(i).Handle());
    // One time is taken for all the events, so they carry the same stamp.
    const timedate::Seconds now = timedate().GetSeconds();
    // Fields end in a carriage return, and the place is network@APM@point. The first event becomes
    // "Door Forced", "Plant@Main Building@Front Door", "4", the time, "0" and "0".
    for (const ShotEvent &e : Events)
        window.ReceiveEventText(std::string(e.response) + "\rPlant@Main Building@" + e.point + "\r" +
                                std::to_string(e.state) + "\r" + std::to_string(now) + "\r0\r0\r");
    std::vector<std::string> sent;
    for (int i = 0; i < list->Count(); ++i)
        if (!before.count(list->EventAt(i).Handle()))
            sent.push_back(list->EventAt(i).Handle());
    // Also guards the use of sent[1] below.
    if (sent.size() != std::size(Events))
        return false;
    // sent follows list order, so sent[1] is the second new row from the top. It is searched by
    // handle because older events can shift the row numbers.
    for (int i = 0; i < list->Count(); ++i)
        if (list->EventAt(i).Handle() == sent[1])
            list->SelectRow(i);
    // The driver must be waiting before CommentSelectedEvent is called; it types the comment and
    // clicks OK.
    ui::queueDialogDriver([](ui::Dialog &comment) {
        comment.control<QLineEdit>(client::EvCmntDialog::CommentEditId)->setText("Guard on the way.");
        QTest::mouseClick(comment.control<QPushButton>(ui::IdOk), Qt::LeftButton);
    });
    window.CommentSelectedEvent();
    // No row selected, so that every row shows its own colour.
    list->clearSelection();
    // Clearing the selection leaves the current index in place, so that is reset separately.
    list->setCurrentIndex(QModelIndex());
    QWidget *frame = window.window();
    const bool ok = frame && saveFramed(*frame, dir, "commander-event-list.png");
    // Runs even if the picture failed, and touches only the events sent here, not those that were
    // listed before.
    for (const std::string &handle : sent)
        list->AcknowledgeHere(handle, true);
    settle();
    return ok;
}

} // namespace orvessa::shots
