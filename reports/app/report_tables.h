#pragma once
// The report manager's table access: the suite's table layer with the report manager's
// settings. Its name to the SQL server is "Report Manager"; engine failures are logged and,
// with [Commander] "Debug" on, shown as the bare code in lowercase hexadecimal in a box
// captioned "BDE Error"; table "badge" stays a table file in SQL mode, as the layer keeps it.
#include "common/pxmanager.h"

#include <memory>

namespace orvessa::reports {

// The report manager's checker of engine results (0 success, 1 failure).
int ReportManagerEngineError(const _pxClass &table, orvessa::dbengine::Result result, int callSite);

// Sets the SQL mode, names the program to the SQL server, installs the checker and makes the
// database manager; nullptr when the SQL server could not be reached (the layer has shown
// "dbopen failed"). StopTableAccess undoes the settings after the manager has gone.
std::unique_ptr<pxManager> StartTableAccess(bool usingSql);
void StopTableAccess();

} // namespace orvessa::reports
