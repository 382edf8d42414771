/*
 * Sets up the shared table layer for this program and takes the setup down again. StartTableAccess
 * fills process-wide settings and then creates the manager; from then on the layer reports engine
 * results through ReportManagerEngineError. StopTableAccess clears the checker, the name and the
 * connections, and belongs after the manager's destruction.
 */
#include "reports/app/report_tables.h"

#include "common/pxclass.h"
#include "platform/ini/ini.h"
#include "platform/msgbox/msgbox.h"

#include <cstdio>

namespace orvessa::reports {

namespace {
constexpr const char *kProgramTitle = "Report Manager";
}

int ReportManagerEngineError(const _pxClass &table, dbengine::Result result, int callSite) {
    if (result == 0)
        return 0;
    // Everyday results still count as failures for the caller, but leave no log line and no box.
    if (IsEverydayEngineResult(result))
        return 1;
    // The last error's message is used only if it belongs to this result; otherwise the text is
    // looked up from the code.
    const auto &info = dbengine::lastError();
    std::fprintf(stderr, "kindrel: table engine error %#x at %d on %s: %s\n", result, callSite,
                 table.FullPath().c_str(),
                 info.code == result ? info.message.c_str() : dbengine::resultText(result).c_str());
    if (!ini::profileFlag("Commander", "Debug"))
        return 1;
    char code[16];
    // Result 8449 is shown as "2101", without a prefix.
    std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(result));
    msgbox::showMessage(code, "BDE Error", {msgbox::Buttons::ok, msgbox::Icon::warning});
    return 1;
}

std::unique_ptr<pxManager> StartTableAccess(bool usingSql) {
    UsingSql = usingSql;
    SetClientBuild(false);
    SetDbLibApplicationName(kProgramTitle);
    SetDatabaseErrorChecker(ReportManagerEngineError);
    auto manager = std::make_unique<pxManager>(kProgramTitle);
    // On this path the manager is destroyed on return, while the name and the checker stay set
    // until StopTableAccess.
    if (usingSql && !pxSqlConnections().main)
        return nullptr;
    return manager;
}

void StopTableAccess() {
    SetDatabaseErrorChecker(nullptr);
    SetDbLibApplicationName(nullptr);
    pxSqlConnections() = pxConnections{};
}

} // namespace orvessa::reports
