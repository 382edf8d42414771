// The Card Events and Point Events reports as a person sees them: door, input and output events
// and card events of the small plant added to yesterday's history, each report's form in the main
// frame and a page of its print preview.
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "platform/ui/print_dialogs.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_frame.h"
#include "reports/app/report_table.h"
#include "reports/cardevents/card_events_report.h"
#include "reports/pointevents/point_events_report.h"
#include "tools/report-screenshots/screens.h"

#include <QDateTimeEdit>
#include <QPrintPreviewDialog>

namespace orvessa::reports::screens {

namespace {

// Adds door, input, output and card events to yesterday's history and photographs the two reports
// on them. AddPointAndCardEvents writes the rows into the day's tables that AddSystemEvents has
// already created, so it has to run after that function. ShootPointAndCardEvents then calls the
// Shoot template once per report, which opens the report, sets its dates and saves the form and a
// preview page. The view type given to Shoot must match the report number, or nothing is saved and
// the result is false.
struct PointRow {
    int hour, minute;
    const char *net, *apm, *point, *state, *anc, *card, *holder, *entryExit, *op, *comment;
};

// The form over yesterday and today, and a page of its preview.
template <class View> bool Shoot(CMainFrame &frame, const QDir &dir, int report, const char *form, const char *page) {
    // Open reports are closed and the events processed first, so that the active frame looked up
    // below is the one the command opens.
    for (CRptChildFrame *open : frame.ReportFrames())
        open->close();
    settle();
    frame.command(kReports[report].commandId);
    settle();
    CRptChildFrame *open = frame.ActiveReportFrame();
    // The cast checks that the report number and the View argument belong together; a mismatch
    // gives null, as does having no active report.
    auto *view = open ? dynamic_cast<View *>(open->GetView()) : nullptr;
    if (!view)
        return false;
    const QDate today = QDate::currentDate();
    view->Picker(View::kStartDate)->setDate(today.addDays(-1));
    view->Picker(View::kEndDate)->setDate(today);
    settle();
    bool ok = savePicture(frame.grab(), dir, form);
    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        preview.resize(820, 740);
        settle();
        // The picture is saved before ok is looked at, so a failed form picture does not stop the
        // preview from being saved, yet still makes the result false.
        ok = savePicture(preview.grab(), dir, page) && ok;
    });
    frame.command(ID_FILE_PRINT_PREVIEW);
    settle();
    return ok;
}

} // namespace

void AddPointAndCardEvents() {
    const timedate::Seconds day = timedate().StartOfDay() - timedate::kSecondsPerDay;
    const PointRow rows[] = {
        {6, 40, "Main Plant", "Hall APM", "Front Entrance", "valid access", "", "10234", "Maria Lindqvist", "E", "", ""},
        {6, 55, "Main Plant", "Hall APM", "Hall Motion", "alarm", "zone 3", "", "", "", "GUARD1",
         "Cleaner arrived early; the motion was hers, checked on the camera and with the cleaning company"},
        {7, 5, "Main Plant", "Office APM", "Office Door", "pass-back violation", "", "10871", "Tomas Berg", "E", "GUARD1",
         "Badge lent to a colleague; both told the rule again"},
        {8, 12, "Main Plant", "Office APM", "Office Window", "open", "", "", "", "", "", ""},
        {8, 30, "Main Plant", "Hall APM", "Siren", "latched on", "test", "", "", "", "TECH", ""},
        {8, 31, "Main Plant", "Hall APM", "Siren", "latched off", "test", "", "", "", "", ""},
        {10, 3, "Warehouse", "Dock APM", "Dock Door", "under DURESS", "", "20017", "James Okafor", "X", "ADMIN", ""},
        {10, 4, "Warehouse", "Dock APM", "Dock Door", "door ajar", "", "", "", "", "", ""},
        {16, 45, "Warehouse", "Dock APM", "Dock Door", "valid access", "", "20017", "James Okafor", "X", "", ""},
    };
    // Neither table is created here: AddSystemEvents did that for the same day, and these rows
    // join the ones it inserted.
    pxEvHistory history(day);
    pxEvComment comments(day);
    // Numbering starts well above the system events' handles, 101 to 108. The nine rows here get
    // 301 to 309, so no handle occurs twice in the day.
    int handle = 300;
    for (const PointRow &e : rows) {
        const timedate::Seconds at = day + e.hour * 3600 + e.minute * 60;
        pxEvHistoryRecord row;
        row.SetText("hisTimeStampTrig", std::to_string(at));
        row.SetText("hisEHandle", std::to_string(++handle));
        row.SetText("hisNet", e.net);
        row.SetText("hisApm", e.apm);
        row.SetText("hisPoint", e.point);
        row.SetText("hisState", e.state);
        row.SetText("hisAncData", e.anc);
        row.SetText("hisCard", e.card);
        row.SetText("hisCardHolder", e.holder);
        row.SetText("hisEntryExit", e.entryExit);
        // An operator's name means the event was acknowledged, here 70 seconds later: the 6:55:00
        // alarm is answered at 6:56:10. Rows without one store "0".
        const bool acked = *e.op != 0;
        row.SetText("hisTimeStampAck", acked ? std::to_string(at + 70) : "0");
        row.SetText("hisOpAck", e.op);
        row.SetText("hisComment", *e.comment ? "Y" : "N");
        history.Insert(row);
        if (!*e.comment)
            continue;
        // The comment is tied to its event by the same time stamp and handle; the Hall Motion
        // alarm, the second row, has handle 302 in both tables.
        pxEvCommentRecord c;
        c.SetText("commTimeStampTrig", std::to_string(at));
        c.SetText("commEHandle", std::to_string(handle));
        c.SetText("commCommentText", e.comment);
        comments.Insert(c);
    }
}

bool ShootPointAndCardEvents(CMainFrame &frame, const QDir &dir) {
    bool ok = Shoot<CCardeventsView>(frame, dir, RptCardEvents, "kindrel-cardevents.png", "kindrel-cardevents-preview.png");
    // Shoot stands to the left of &&, so the Point Events pictures are taken even when the Card
    // Events ones failed.
    return Shoot<CPointevents>(frame, dir, RptPointEvents, "kindrel-pointevents.png", "kindrel-pointevents-preview.png") && ok;
}

} // namespace orvessa::reports::screens
