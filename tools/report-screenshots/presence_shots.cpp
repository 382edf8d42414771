// The Card Difference and Card States reports as a person sees them: two door groups of the
// small plant (the building's entrances and the assembly point's reader), a morning of accesses,
// each report's form in the main frame and a page of the Card Difference preview.
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/print_dialogs.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_frame.h"
#include "reports/app/report_table.h"
#include "reports/presence/card_diff_report.h"
#include "reports/presence/card_states_report.h"
#include "tools/report-screenshots/screens.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPrintPreviewDialog>

namespace orvessa::reports::screens {

namespace {

// Prepares two door groups and a morning of card accesses, then photographs the two reports built
// on them. AddPresenceRows stores the groups, their member doors and the accesses, and
// ShootPresenceReports opens each report through OpenReport, sets its period with ChooseToday and
// saves the form and a preview page. The accesses are dated today, so the rows and the pictures
// have to be made on the same day. Group and door names are plain text repeated in the tables and
// in the form's choice, and must agree everywhere.
struct AccessRow {
    int hour, minute;
    const char *point, *card, *holder, *direction;
};

// Closes the open reports and opens one; its view.
template <class View> View *OpenReport(CMainFrame &frame, int report) {
    for (CRptChildFrame *open : frame.ReportFrames())
        open->close();
    settle();
    frame.command(kReports[report].commandId);
    settle();
    CRptChildFrame *child = frame.ActiveReportFrame();
    // Null when no report became active or its view is of another type, so callers test the result
    // before using it.
    return child ? dynamic_cast<View *>(child->GetView()) : nullptr;
}

// The whole of today, 00:00 to 23:59, which takes in every access below, from 7:02 to 9:12.
template <class View> void ChooseToday(View &view) {
    const QDate today = QDate::currentDate();
    view.Picker(View::kStartDate)->setDate(today);
    view.Picker(View::kStartTime)->setTime(QTime(0, 0));
    view.Picker(View::kEndDate)->setDate(today);
    view.Picker(View::kEndTime)->setTime(QTime(23, 59));
}

} // namespace

void AddPresenceRows() {
    pxPointGroupType types;
    pxPointGroup members;
    for (const auto &[group, points] : std::vector<std::pair<const char *, std::vector<const char *>>>{
             {"Building Entrances", {"Front Entrance", "Dock Door"}}, {"Assembly Point", {"Office Door"}}}) {
        // One row describes the group itself, and the inner loop adds one row per member door,
        // linked to it by the group's name.
        pxPointGroupTypeRecord type;
        type.SetText("Name", group);
        type.SetText("Type", "Access");
        type.SetText("Network", "Main Plant");
        types.Insert(type);
        for (const char *point : points) {
            pxPointGroupRecord row;
            row.SetText("Name", group);
            row.SetText("Point", point);
            // The panel and network follow from the door's name: Dock Door is on the Dock APM in
            // Warehouse, any other on the Hall APM in Main Plant. Building Entrances therefore has
            // members on both networks.
            row.SetText("APM", std::string(point) == "Dock Door" ? "Dock APM" : "Hall APM");
            row.SetText("Network", std::string(point) == "Dock Door" ? "Warehouse" : "Main Plant");
            row.SetText("Type", "Access");
            members.Insert(row);
        }
    }
    // The rows give different cases: card 1004 enters at the Front Entrance and is later read at
    // the Office Door, so it appears in both groups; 1002 enters at 7:15 and leaves at 9:10; 1010
    // has only an exit.
    const AccessRow rows[] = {
        {7, 2, "Front Entrance", "1001", "Maria Lindqvist", "E"}, {7, 15, "Dock Door", "1002", "Tomas Berg", "E"},
        {7, 40, "Front Entrance", "1004", "James Okafor", "E"},   {8, 5, "Front Entrance", "1005", "Lena Fischer", "E"},
        {8, 30, "Office Door", "1004", "James Okafor", "E"},      {9, 10, "Dock Door", "1002", "Tomas Berg", "X"},
        {9, 12, "Front Entrance", "1010", "Night Cleaner", "X"},
    };
    const timedate::Seconds day = timedate().StartOfDay();
    pxEvHistory history(day);
    // Today's history is created here before the first insert; the handles that follow run from
    // 501 to 507.
    history.Create();
    int handle = 500;
    for (const AccessRow &a : rows) {
        const timedate::Seconds at = day + a.hour * 3600 + a.minute * 60;
        const bool dock = std::string(a.point) == "Dock Door";
        pxEvHistoryRecord row;
        char when[32];
        row.SetText("hisTimeStampTrig", std::to_string(at));
        row.SetText("hisEHandle", std::to_string(++handle));
        row.SetText("hisDateTimeTrig", timedate(at).Format(when, sizeof when, "%m/%d/%Y %H:%M:%S"));
        row.SetText("hisNet", dock ? "Warehouse" : "Main Plant");
        row.SetText("hisApm", dock ? "Dock APM" : "Hall APM");
        row.SetText("hisPoint", a.point);
        row.SetText("hisState", "valid access");
        row.SetText("hisEntryExit", a.direction);
        row.SetText("hisCard", a.card);
        row.SetText("hisCardHolder", a.holder);
        // No access is acknowledged or commented, so the stamp is "0" and the flag "N", and no
        // comment table is needed.
        row.SetText("hisTimeStampAck", "0");
        row.SetText("hisComment", "N");
        history.Insert(row);
    }
}

bool ShootPresenceReports(CMainFrame &frame, const QDir &dir) {
    auto *diff = OpenReport<CCardDiffView>(frame, RptCardDifference);
    if (!diff)
        return false;
    ChooseToday(*diff);
    // The text must match the group name inserted by AddPresenceRows exactly, as the index is
    // looked up by the full string.
    if (auto *base = diff->control<ui::ComboBox>(CCardDiffView::kBaseList))
        base->setCurrentIndex(base->FindExactString(QStringLiteral("Building Entrances")));
    settle();
    bool ok = savePicture(frame.grab(), dir, "kindrel-carddiff.png");
    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        preview.resize(820, 740);
        settle();
        ok = savePicture(preview.grab(), dir, "kindrel-carddiff-preview.png") && ok;
    });
    frame.command(ID_FILE_PRINT_PREVIEW);
    settle();
    // OpenReport closes the Card Difference report first, so diff must not be used from here on.
    auto *states = OpenReport<CCardStateView>(frame, RptCardStates);
    if (!states)
        return false;
    ChooseToday(*states);
    // A click toggles the box and emits its clicked signal as a person's click would, which
    // setChecked does not. The test keeps a box that is already checked from being cleared.
    if (auto *all = states->control<QCheckBox>(CCardStateView::kAllBox); all && !all->isChecked())
        all->click();
    settle();
    ok = savePicture(frame.grab(), dir, "kindrel-cardstates.png") && ok;
    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        preview.resize(820, 740);
        settle();
        ok = savePicture(preview.grab(), dir, "kindrel-cardstates-preview.png") && ok;
    });
    frame.command(ID_FILE_PRINT_PREVIEW);
    settle();
    return ok;
}

} // namespace orvessa::reports::screens
