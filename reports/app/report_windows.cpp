// The report windows: one per report of the menus, each made when its command is chosen.
#include "reports/app/report_app.h"
#include "reports/cardevents/card_events_report.h"
#include "reports/config/config_report.h"
#include "reports/cards/card_report_windows.h"
#include "reports/operator/operator_report.h"
#include "reports/pointevents/point_events_report.h"
#include "reports/pointstates/point_states_report.h"
#include "reports/presence/card_states_report.h"
#include "reports/sysevents/system_events_report.h"

namespace orvessa::reports {

namespace {

// A report view on the tables of the current database folder.
template <class View> std::function<CPrintView *(CRptChildFrame *)> ViewOnCurrentFolder(CReportApp &app) {
    // The returned function keeps a reference to the application object, which must therefore
    // outlive it. The folder is read when a view is made, not at registration, so a changed
    // setting applies to the next window opened.
    return [&app](CRptChildFrame *frame) -> CPrintView * {
        const std::string &folder = app.Settings().currentDatabaseDir;
        // An unset folder reaches the view as a null pointer, not as an empty text. Otherwise the
        // pointer leads into the application's own setting and holds only as long as that string
        // is unchanged.
        return new View(frame, folder.empty() ? nullptr : folder.c_str());
    };
}

} // namespace

// Stores two factories per report: one makes the frame, the other makes the view inside the frame
// it is handed. No window is created here, so this can run before any report is chosen. The last
// two calls pass the same application on for further registrations.
void RegisterReportWindows(CReportApp &app) {
    // Written out in full, but with the same folder rule as ViewOnCurrentFolder.
    app.SetReportWindows(RptOperator, {[] { return new COperatorFrame; }, [&app](CRptChildFrame *frame) -> CPrintView * {
                                           const std::string &folder = app.Settings().currentDatabaseDir;
                                           return new COperator(frame, folder.empty() ? nullptr : folder.c_str());
                                       }});
    // The frame factories capture nothing; only the view factories depend on the application
    // object.
    app.SetReportWindows(RptPointStates, {[] { return new CPointStatesFrame; }, ViewOnCurrentFolder<CPointstatesView>(app)});
    app.SetReportWindows(RptSystem, {[] { return new CConfigFrame; }, ViewOnCurrentFolder<CConfigView>(app)});
    // The event reports take three folders in the order current, history, archive. All three are
    // plain text pointers, so swapping two would still compile.
    app.SetReportWindows(RptSystemEvents, {[] { return new CSystemEventsFrame; }, [&app](CRptChildFrame *frame) -> CPrintView * {
                                               const ReportSettings &s = app.Settings();
                                               // The parameter is a reference so that the returned
                                               // pointer leads into the stored setting; a copy
                                               // would be gone once the lambda returned.
                                               auto orNull = [](const std::string &f) { return f.empty() ? nullptr : f.c_str(); };
                                               return new CSystemEventsView(frame, orNull(s.currentDatabaseDir),
                                                                            orNull(s.historyDir), orNull(s.archiveDir));
                                           }});
    // The view opens its network and access point tables in the first folder and gives the other
    // two to its history range. Each folder is tested on its own, so one may be null while the
    // others are set.
    app.SetReportWindows(RptCardEvents, {[] { return new CCardEventsFrame; }, [&app](CRptChildFrame *frame) -> CPrintView * {
                                             const ReportSettings &s = app.Settings();
                                             auto orNull = [](const std::string &f) { return f.empty() ? nullptr : f.c_str(); };
                                             return new CCardeventsView(frame, orNull(s.currentDatabaseDir),
                                                                        orNull(s.historyDir), orNull(s.archiveDir));
                                         }});
    // The settings are bound inside the lambda, so all three folders are those in force when the
    // window opens.
    app.SetReportWindows(RptPointEvents, {[] { return new CPointEventsFrame; }, [&app](CRptChildFrame *frame) -> CPrintView * {
                                              const ReportSettings &s = app.Settings();
                                              auto orNull = [](const std::string &f) { return f.empty() ? nullptr : f.c_str(); };
                                              return new CPointevents(frame, orNull(s.currentDatabaseDir),
                                                                      orNull(s.historyDir), orNull(s.archiveDir));
                                          }});
    RegisterCardReportWindows(app);
    RegisterPresenceReportWindows(app);
}

} // namespace orvessa::reports
