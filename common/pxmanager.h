#pragma once
// pxManager: the one database connection set of a program. Made once at start-up, after the
// program has set UsingSql, and destroyed at exit. It reads where the tables live, opens the
// SQL-server connections in SQL mode, and starts the table engine (used in both modes: table
// "badge" always stays a table file). CheckEngineResult is the one place where every engine
// result of the table layer is judged and, with [Commander] "Debug" on, shown.
#include "platform/dbengine/dbengine.h"
#include "platform/sqlclient/sqlclient.h"

#include <memory>
#include <string>
#include <vector>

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
// The switches the I/O server's diagnostics dialog stores; the table layer reads them again at
// the next start.
void pxStoreDiagnostics(bool debug, bool trace, const std::string &traceFile);

// The SQL connections: the main one for operations by key, and the query connections that
// row iterations hold, with whether each is in use. There are ten query slots; when all ten
// are in use a further one is opened rather than sharing one that is busy.
inline constexpr int kQueryConnectionSlots = 10;
struct pxConnections {
    using Slot = std::unique_ptr<orvessa::sql::Connection>;
    Slot main;
    std::vector<Slot> query = std::vector<Slot>(kQueryConnectionSlots);
    std::vector<bool> busy = std::vector<bool>(kQueryConnectionSlots, false);
};
pxConnections &pxSqlConnections();

// The monitoring client's build names itself "Client" to the SQL server and in the caption of
// engine messages; every other program's build is "Report Manager" and shows the path alone,
// unless the program gives its own name to the SQL server (the I/O server: "IOServer").
void SetClientBuild(bool clientBuild);
void SetDbLibApplicationName(const char *name);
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

// The program's checker of engine results: the table layer hands every result of every
// operation to it. A program may install its own (the I/O server does); nullptr restores
// CheckEngineResult. The checker answers 0 for success, 1 for a failure.
using DatabaseErrorChecker = int (*)(const _pxClass &table, orvessa::dbengine::Result result, int callSite);
void SetDatabaseErrorChecker(DatabaseErrorChecker checker);
int CheckTableResult(const _pxClass &table, orvessa::dbengine::Result result, int callSite);
// The codes every checker passes over without a word: end and beginning of table, a deleted
// or missing row, a duplicate key, a lock not held.
bool IsEverydayEngineResult(orvessa::dbengine::Result result);

// The slot a new SQL row iteration should use: the first free one (0-9), or a further one when
// all are busy. The caller marks it busy and frees it when the iteration ends.
int AcquireQueryConnection();

// The SQL client's reports, in the texts of the table layer's original client library, on
// standard output. The answers (0: the connection is gone, 2: cancel the call) are kept for
// their callers; the client never ends the program on them.
int DbLibErrorHandler(const orvessa::sql::Connection *connection, int severity, int errorNumber, int osErrorNumber,
                      const char *text, const char *osText);
int DbLibMessageHandler(const orvessa::sql::Connection *connection, long messageNumber, int state, int severity,
                        const char *text);
