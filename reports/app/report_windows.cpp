// The report windows built so far; the other reports' commands stay disabled until theirs come.
#include "reports/app/report_app.h"
#include "reports/operator/operator_report.h"

namespace orvessa::reports {

void RegisterReportWindows(CReportApp &app) {
    app.SetReportWindows(RptOperator, {[] { return new COperatorFrame; }, [&app](CRptChildFrame *frame) -> CPrintView * {
                                           const std::string &folder = app.Settings().currentDatabaseDir;
                                           return new COperator(frame, folder.empty() ? nullptr : folder.c_str());
                                       }});
}

} // namespace orvessa::reports
