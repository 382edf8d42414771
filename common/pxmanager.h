#pragma once
// pxManager: the one database connection set of a program. Made once at start-up, after the
// program has set UsingSql, and destroyed at exit. It reads where the tables live, opens the
// SQL-server connections in SQL mode, and starts the table engine (used in both modes: table
// "badge" always stays a table file). CheckEngineResult is the one place where every engine
// result of the table layer is judged and, with [Commander] "Debug" on, shown.
#include "platform/dbengine/dbengine.h"

#include <array>
#include <memory>
#include <string>

namespace orvessa::sql {
class Connection;
}
class _pxClass;

// SQL-server mode for the whole process; set by the program's start-up before the manager is
// made, read by the table layer.
extern bool UsingSql;

// Settings read by the manager's constructor, one set per process.
struct pxProcessSettings {
    std::string dataFolder = "C:\\"; // [Commander] "DataBaseDir"
    bool debug = false;              // [<section>] "Debug"
    bool trace = false;              // [<section>] "Trace"; the table layer writes no trace
    std::string traceFile;           // [<section>] "TraceFile", read while "Trace" is on
};
const pxProcessSettings &pxSettings();

// The query connections that SQL row iterations hold, and whether each is in use.
inline constexpr int kQueryConnectionSlots = 10;
struct pxConnections {
    std::unique_ptr<orvessa::sql::Connection> main;
    std::array<std::unique_ptr<orvessa::sql::Connection>, kQueryConnectionSlots> query;
    std::array<bool, kQueryConnectionSlots> busy{};
};
pxConnections &pxSqlConnections();

// The monitoring client's build names itself "Client" to the SQL server and in the caption of
// engine messages; every other program's build is "Report Manager" and shows the path alone.
void SetClientBuild(bool clientBuild);
const char *DbLibApplicationName();

class pxManager {
public:
    explicit pxManager(const char *section);
    virtual ~pxManager();

    pxManager(const pxManager &) = delete;
    pxManager &operator=(const pxManager &) = delete;
};

// 0 for success, 1 for any failure; shows the failure when [Commander] "Debug" is non-zero,
// except for the everyday codes (end of table, key not found, ...). callSite names the
// calling place in the message.
int CheckEngineResult(const _pxClass &table, orvessa::dbengine::Result result, int callSite);

// The slot (0-9) a new SQL row iteration should use; the caller marks it busy.
int AcquireQueryConnection();
