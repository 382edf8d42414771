/*
 * Brings up a program's database access, closes it down, and judges the table engine's results.
 * The pxManager constructor reads the settings, opens the SQL connections when UsingSql is set and
 * gives the engine its private folder; the destructor shuts the engine down. Settings,
 * connections, names and the installed checker are shared by the whole process, so SetClientBuild
 * and SetDbLibApplicationName must come before the manager is made if the first connections are to
 * carry the right name. Engine results enter through CheckTableResult, which passes them to the
 * installed checker or else to CheckEngineResult.
 */
#include "common/pxmanager.h"

#include "common/pxclass.h"
#include "platform/ini/ini.h"
#include "platform/msgbox/msgbox.h"
#include "platform/paths/paths.h"
#include "platform/sqlclient/sqlclient.h"

#include <cstdio>

using namespace orvessa;

bool UsingSql = false;

namespace {

pxProcessSettings processSettings;
bool clientBuild = false;
// The pointer is kept, not a copy of the text, so the name must stay valid as long as connections
// may be opened. Null means the name follows from clientBuild.
const char *ownApplicationName = nullptr;
DatabaseErrorChecker installedChecker = nullptr;

// Every SQL setting is read fresh and cut to 59 characters.
std::string SqlSetting(const char *key, const char *def) { return ini::profileString("SQL", key, def, 60); }

// The login of [SQL]: "Server" is the server's host name or address, or the folder of its
// Unix socket. There is no built-in password: an empty "AdminPassword" leaves the password to
// libpq's own password file.
sql::Login SqlLogin(const char *applicationName) {
    sql::Login login;
    login.user = SqlSetting("AdminName", "sa");
    const std::string password = SqlSetting("AdminPassword", "");
    if (!password.empty())
        login.password = password;
    login.server = SqlSetting("Server", "Server");
    login.database = SqlSetting("Database", "Access");
    login.applicationName = applicationName;
    return login;
}

std::unique_ptr<sql::Connection> OpenSqlConnection(const char *applicationName) {
    return sql::Connection::open(SqlLogin(applicationName));
}

void InstallSqlHandlers() {
    // The system error reaches DbLibErrorHandler as 0 when the client gives a system text and as
    // -1 when it gives none; on -1 the handler leaves out its operating-system lines. The
    // handler's answer is dropped here.
    sql::setErrorHandler([](const sql::ClientError &e) {
        DbLibErrorHandler(e.connection, static_cast<int>(e.severity), static_cast<int>(e.failure),
                          e.systemText ? 0 : -1, e.text.c_str(), e.systemText ? e.systemText->c_str() : "");
    });
    sql::setMessageHandler([](const sql::ServerMessage &m) {
        DbLibMessageHandler(m.connection, m.number, m.state, m.severity, m.text.c_str());
    });
}

// Opens the main connection and query slot 0; false when either cannot be opened.
bool OpenSqlConnections() {
    auto &connections = pxSqlConnections();
    // Starts from a fresh set: connections still held are destroyed, and the query list is back to
    // its ten empty, free slots.
    connections = pxConnections{};
    connections.main = OpenSqlConnection(DbLibApplicationName());
    if (!connections.main)
        return false;
    // Only slot 0 is opened at start-up, under the program's own name; AcquireQueryConnection
    // opens the others when they are first needed.
    connections.query[0] = OpenSqlConnection(DbLibApplicationName());
    return connections.query[0] != nullptr;
}

} // namespace

const pxProcessSettings &pxSettings() { return processSettings; }

// Changes the settings in memory only; the ini file is not written here.
void pxStoreDiagnostics(bool debug, bool trace, const std::string &traceFile) {
    processSettings.debug = debug;
    processSettings.trace = trace;
    processSettings.traceFile = traceFile;
}

pxConnections &pxSqlConnections() {
    // Made at the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static pxConnections connections;
    return connections;
}

void SetClientBuild(bool isClientBuild) { clientBuild = isClientBuild; }
void SetDbLibApplicationName(const char *name) { ownApplicationName = name; }
const char *DbLibApplicationName() {
    if (ownApplicationName)
        return ownApplicationName;
    return clientBuild ? "Client" : "Report Manager";
}

pxManager::pxManager(const char *section) {
    // A std::string cannot be made from a null pointer, so a null section becomes an empty name.
    const std::string program = section ? section : "";
    processSettings.dataFolder = ini::profileString("Commander", "DataBaseDir", "C:\\", 128);
    processSettings.debug = ini::profileInt(program, "Debug", 0) != 0;
    processSettings.trace = ini::profileInt(program, "Trace", 0) != 0;
    if (processSettings.trace)
        processSettings.traceFile = ini::profileString(program, "TraceFile", "C:\\PXTRACE.LOG", 128);

    if (UsingSql) {
        // The handlers go in before the first connection is opened, so that reports made while
        // connecting reach them too.
        InstallSqlHandlers();
        if (!OpenSqlConnections()) {
            msgbox::showMessage("dbopen failed\n", "Init Error");
            // The object still counts as constructed, so the destructor and its shutdown run in
            // this case as well.
            return; // the engine is then not started
        }
    }
    orvessa::dbengine::setPrivateFolder(paths::joinPath(processSettings.dataFolder, "priv"));
}

pxManager::~pxManager() { orvessa::dbengine::shutdown(); }

// The slot is only chosen here, not reserved: a second call before the caller has set its busy
// flag gets the same slot. A slot that already holds a connection is handed out without connecting
// again.
int AcquireQueryConnection() {
    auto &connections = pxSqlConnections();
    int slot = 0;
    while (slot < static_cast<int>(connections.query.size()) && connections.busy[slot])
        ++slot;
    // Every slot in use: a further one, never a busy one shared.
    if (slot == static_cast<int>(connections.query.size())) {
        // Both lists grow together because one index serves both. With slots 0 to 9 busy the
        // search ends at 10, the size of the list, and the new entry is slot 10.
        connections.query.emplace_back();
        connections.busy.push_back(false);
    }
    // A slot that could not be opened stays empty; the iteration on it then fails.
    if (!connections.query[slot])
        connections.query[slot] = OpenSqlConnection("FindFirst");
    return slot;
}

int DbLibErrorHandler(const sql::Connection *connection, int, int, int osErrorNumber, const char *text,
                      const char *osText) {
    std::printf("DB-LIBRARY error:\n\t%s\n", text ? text : "");
    if (osErrorNumber != -1)
        std::printf("Operating-system error:\n\t%s\n", osText ? osText : "");
    std::fflush(stdout);
    // A null connection counts as gone, just like one that is no longer alive.
    return connection == nullptr || !connection->alive() ? 0 : 2;
}

int DbLibMessageHandler(const sql::Connection *, long messageNumber, int state, int severity, const char *text) {
    std::printf("SQL Server message %ld, state %d, severity %d:\n\t%s\n", messageNumber, state, severity,
                text ? text : "");
    std::fflush(stdout);
    return 0;
}

bool IsEverydayEngineResult(dbengine::Result result) {
    switch (result) {
    case 0x2201: case 0x2202: case 0x2204: case 0x2206: case 0x2601: case 0x2728: return true;
    default: return false;
    }
}

void SetDatabaseErrorChecker(DatabaseErrorChecker checker) { installedChecker = checker; }

int CheckTableResult(const _pxClass &table, dbengine::Result result, int callSite) {
    return installedChecker ? installedChecker(table, result, callSite) : CheckEngineResult(table, result, callSite);
}

int CheckEngineResult(const _pxClass &table, dbengine::Result result, int callSite) {
    if (result == 0)
        return 0;
    // Everyday codes leave before anything is printed or shown, yet still count as failures, so
    // callers see 1 and not 0.
    if (IsEverydayEngineResult(result))
        return 1;
    const std::string captionText = (clientBuild ? "Client - " : "") + table.FullPath();
    // The engine's last error may belong to another result. Its message is used only when its code
    // equals this result; otherwise the general text for the code stands in.
    const auto &info = dbengine::lastError();
    // "Table exists" is Create's everyday answer for a site that is already set up: only the
    // debug box reports it.
    if (result != dbengine::kTableExists)
        std::fprintf(stderr, "Table engine error %#x at %d on %s: %s\n", result, callSite, table.FullPath().c_str(),
                     info.code == result ? info.message.c_str() : dbengine::resultText(result).c_str());
    // Read again at each failure that gets this far, so a changed setting takes effect without a
    // restart. It is the switch of [Commander], not processSettings.debug, which comes from the
    // program's own section.
    if (ini::profileInt("Commander", "Debug", 0) == 0)
        return 1;
    std::string message;
    if (info.code == result) {
        message = info.message;
        for (const auto &line : info.context)
            if (!line.empty())
                message += "\r\n    " + line;
    } else {
        message = dbengine::resultText(result);
    }
    char caption[512];
    // A long table path is cut to fit the 512 bytes, the terminating zero included.
    std::snprintf(caption, sizeof caption, "BDE Error in Line: %d -- %s", callSite, captionText.c_str());
    msgbox::showMessage(message, caption, {msgbox::Buttons::ok, msgbox::Icon::warning});
    return 1;
}
