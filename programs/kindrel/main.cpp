// kindrel32: the report manager. Started with no arguments, with a report code, or with a
// report code and a user id (as the operator stations start it).
#include "programs/kindrel/resources/kindrel_resources.h"
#include "reports/app/report_app.h"

#include <csignal>

int main(int argc, char **argv) {
    // Its standard streams may be a station's that has ended: writing there must not end it.
    std::signal(SIGPIPE, SIG_IGN);
    orvessa::RegisterKindrelResources();
    orvessa::reports::CReportApp app(argc, argv);
    return app.Run();
}
