/*
 * Gives the app two factories for each card report, one for the frame and one for the view that is
 * handed the frame. The view factories hold the app by reference and ask for the table folder only
 * when they run, so the app must still exist then and a changed folder is picked up.
 */
#include "reports/cards/card_report_windows.h"

#include "reports/access/access_report.h"
#include "reports/app/report_app.h"
#include "reports/cardholder/cardholder_report.h"

namespace orvessa::reports {

namespace {

// The folder the report's tables are read from (null: the database folder).
const char *TableFolder(CReportApp &app) {
    const std::string &folder = app.Settings().currentDatabaseDir;
    return folder.empty() ? nullptr : folder.c_str();
}

} // namespace

void RegisterCardReportWindows(CReportApp &app) {
    app.SetReportWindows(RptCardholder, {[] { return new CCardholderFrame; }, [&app](CRptChildFrame *frame) -> CPrintView * {
                                             return new CCardView(frame, TableFolder(app));
                                         }});
    app.SetReportWindows(RptAccess, {[] { return new CAccessFrame; }, [&app](CRptChildFrame *frame) -> CPrintView * {
                                         return new CAccessView(frame, TableFolder(app));
                                     }});
}

} // namespace orvessa::reports
