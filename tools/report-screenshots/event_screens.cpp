// The System Events report as a person sees it: a day of the small plant's history (APM and
// power events, logons, an acknowledged event with a comment), the report's form in the main
// frame and a page of its print preview.
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/print_dialogs.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_frame.h"
#include "reports/app/report_table.h"
#include "reports/sysevents/system_events_report.h"
#include "tools/report-screenshots/screens.h"

#include <QDateTimeEdit>
#include <QPrintPreviewDialog>

namespace orvessa::reports::screens {

namespace {

// Fills yesterday's history with a fixed list of events, then photographs the report that shows
// them. AddSystemEvents turns each EventRow into one history record, and adds a comment record
// under the same time stamp and handle when the row has comment text. ShootSystemEventsReport
// drives the main frame through a fresh report, its dates and its states, and saves the form and a
// preview page. The two functions share only the stored tables, so the rows have to be in place
// before the pictures are taken.
struct EventRow {
    int hour, minute;
    const char *net, *apm, *state, *anc, *op, *comment;
};

// The result is copied into a string, so it outlives the local buffer; the pattern used below
// needs 19 characters and a terminator, which fit in 32.
std::string Stamp(timedate::Seconds at, const char *pattern) {
    char text[32];
    return timedate(at).Format(text, sizeof text, pattern);
}

} // namespace

void AddSystemEvents() {
    const timedate::Seconds day = timedate().StartOfDay() - timedate::kSecondsPerDay;
    const EventRow rows[] = {
        {6, 2, "Main Plant", "Hall APM", "apm failed", "no answer", "ADMIN",
         "Power supply of the hall cabinet replaced by the electrician; the APM came back at once"},
        {6, 9, "Main Plant", "Hall APM", "apm returned to normal", "", "", ""},
        {7, 30, "", "", "Logon", "GUARD1", "", ""},
        {9, 14, "Warehouse", "Dock APM", "AC power fail", "mains", "GUARD1", ""},
        {9, 58, "Warehouse", "Dock APM", "AC power normal", "mains", "", ""},
        {12, 0, "Warehouse", "", "connected", "555-0142", "", ""},
        {12, 20, "Warehouse", "", "disconnected", "555-0142", "", ""},
        {15, 30, "", "", "Logoff", "GUARD1", "", ""},
    };
    pxEvHistory history(day);
    history.Create();
    pxEvComment comments(day);
    int handle = 100;
    for (const EventRow &e : rows) {
        // The hour and minute become seconds after the day's start: 6:02 gives 6 * 3600 + 2 * 60 =
        // 21720.
        const timedate::Seconds at = day + e.hour * 3600 + e.minute * 60;
        pxEvHistoryRecord row;
        row.SetText("hisTimeStampTrig", std::to_string(at));
        // The handle is raised before use, so the eight rows get 101 to 108, and the comment
        // record below can reuse the value unchanged.
        row.SetText("hisEHandle", std::to_string(++handle));
        row.SetText("hisDateTimeTrig", Stamp(at, "%m/%d/%Y %H:%M:%S"));
        row.SetText("hisNet", e.net);
        row.SetText("hisApm", e.apm);
        row.SetText("hisState", e.state);
        row.SetText("hisAncData", e.anc);
        // A non-empty operator marks the event as acknowledged, 95 seconds after it happened:
        // 6:02:00 is answered at 6:03:35. The logon rows carry GUARD1 as ancillary data, not as
        // operator, so they stay unacknowledged with a stamp of "0".
        const bool acked = *e.op != 0;
        row.SetText("hisTimeStampAck", acked ? std::to_string(at + 95) : "0");
        row.SetText("hisDateTimeAck", acked ? Stamp(at + 95, "%m/%d/%Y %H:%M:%S") : "");
        row.SetText("hisOpAck", e.op);
        row.SetText("hisComment", *e.comment ? "Y" : "N");
        history.Insert(row);
        if (!*e.comment)
            continue;
        comments.Create();
        pxEvCommentRecord c;
        c.SetText("commTimeStampTrig", std::to_string(at));
        c.SetText("commEHandle", std::to_string(handle));
        c.SetText("commCommentText", e.comment);
        comments.Insert(c);
    }
}

// The form over yesterday and today with every state chosen, and a page of its preview.
bool ShootSystemEventsReport(CMainFrame &frame, const QDir &dir) {
    for (CRptChildFrame *open : frame.ReportFrames())
        open->close();
    settle();
    frame.command(kReports[RptSystemEvents].commandId);
    settle();
    CRptChildFrame *report = frame.ActiveReportFrame();
    // Null when no report is active or the active one has another kind of view; the function then
    // fails before it touches a control.
    auto *view = report ? dynamic_cast<CSystemEventsView *>(report->GetView()) : nullptr;
    if (!view)
        return false;
    const QDate today = QDate::currentDate();
    view->Picker(CSystemEventsView::kStartDate)->setDate(today.addDays(-1));
    view->Picker(CSystemEventsView::kEndDate)->setDate(today);
    if (auto *states = view->control<ui::ListBox>(CSystemEventsView::kStateList)) {
        for (int i = 0; i < states->GetCount(); ++i)
            states->SetSel(i, true);
        states->scrollToTop();
    }
    settle();
    bool ok = savePicture(frame.grab(), dir, "kindrel-sysevents.png");
    // Queued before the command that opens the preview. It writes to ok by reference, so it has to
    // run before this function returns.
    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        preview.resize(820, 740);
        settle();
        ok = savePicture(preview.grab(), dir, "kindrel-sysevents-preview.png") && ok;
    });
    frame.command(ID_FILE_PRINT_PREVIEW);
    settle();
    return ok;
}

} // namespace orvessa::reports::screens
