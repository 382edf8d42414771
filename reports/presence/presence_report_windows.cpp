// The windows of the Card States and Card Difference reports for the report manager.
#include "reports/app/report_app.h"
#include "reports/presence/card_diff_report.h"
#include "reports/presence/card_states_report.h"

namespace orvessa::reports {

namespace {

// Gives the report manager a frame maker and a view maker for each of the two presence reports.
// The view maker holds a reference to app and reads the folders only when a view is made, so app
// must outlive it. An empty folder setting reaches the view as null.
const char *OrNull(const std::string &folder) { return folder.empty() ? nullptr : folder.c_str(); }

template <class View> std::function<CPrintView *(CRptChildFrame *)> ViewOnHistory(CReportApp &app) {
    return [&app](CRptChildFrame *frame) -> CPrintView * {
        const ReportSettings &s = app.Settings();
        return new View(frame, OrNull(s.currentDatabaseDir), OrNull(s.historyDir), OrNull(s.archiveDir));
    };
}

} // namespace

void RegisterPresenceReportWindows(CReportApp &app) {
    app.SetReportWindows(RptCardStates, {[] { return new CCardStatesFrame; }, ViewOnHistory<CCardStateView>(app)});
    app.SetReportWindows(RptCardDifference, {[] { return new CCardDiffFrame; }, ViewOnHistory<CCardDiffView>(app)});
}

} // namespace orvessa::reports
