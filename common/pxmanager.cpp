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

// The SQL-server side of the manager comes with SQL mode; until then an SQL open fails loudly.
std::unique_ptr<sql::Connection> OpenSqlConnection(const char *applicationName) {
    std::fprintf(stderr, "pxManager: SQL-server mode is not built yet (connection \"%s\" not opened)\n",
                 applicationName);
    return nullptr;
}

// Every SQL setting is read fresh and cut to the original's 59 characters.
std::string SqlSetting(const char *key, const char *def) { return ini::profileString("SQL", key, def, 60); }

} // namespace

const pxProcessSettings &pxSettings() { return processSettings; }

pxConnections &pxSqlConnections() {
    static pxConnections connections;
    return connections;
}

void SetClientBuild(bool isClientBuild) { clientBuild = isClientBuild; }
const char *DbLibApplicationName() { return clientBuild ? "Client" : "Report Manager"; }

pxManager::pxManager(const char *section) {
    const std::string program = section ? section : "";
    processSettings.dataFolder = ini::profileString("Commander", "DataBaseDir", "C:\\", 128);
    processSettings.debug = ini::profileInt(program, "Debug", 0) != 0;
    processSettings.trace = ini::profileInt(program, "Trace", 0) != 0;
    if (processSettings.trace)
        processSettings.traceFile = ini::profileString(program, "TraceFile", "C:\\PXTRACE.LOG", 128);

    if (UsingSql) {
        auto &connections = pxSqlConnections();
        connections.main.reset();
        for (auto &slot : connections.query)
            slot.reset();
        connections.busy.fill(false);
        (void)SqlSetting("AdminName", "sa");
        (void)SqlSetting("Server", "Server");
        (void)SqlSetting("Database", "Access");
        connections.main = OpenSqlConnection(DbLibApplicationName());
        if (connections.main)
            connections.query[0] = OpenSqlConnection(DbLibApplicationName());
        if (!connections.main || !connections.query[0]) {
            msgbox::showMessage("dbopen failed\n", "Init Error");
            return; // the engine is then not started, as with a failed server open
        }
    }
    orvessa::dbengine::setPrivateFolder(paths::joinPath(processSettings.dataFolder, "priv"));
}

pxManager::~pxManager() { orvessa::dbengine::shutdown(); }

int AcquireQueryConnection() {
    auto &connections = pxSqlConnections();
    for (int slot = 0; slot < kQueryConnectionSlots; ++slot) {
        if (connections.busy[slot])
            continue;
        if (!connections.query[slot]) {
            (void)SqlSetting("AdminName", "sa");
            (void)SqlSetting("Server", "Server");
            (void)SqlSetting("Database", "Access");
            connections.query[slot] = OpenSqlConnection("FindFirst");
        }
        return slot;
    }
    return 0; // all ten in use: the caller shares slot 0, as the original did
}

namespace {

// Codes the callers expect and do not report: end and beginning of table, a deleted or
// missing row, a duplicate key, a lock not held.
bool IsSilent(dbengine::Result result) {
    switch (result) {
    case 0x2201: case 0x2202: case 0x2204: case 0x2206: case 0x2601: case 0x2728: return true;
    default: return false;
    }
}

} // namespace

int CheckEngineResult(const _pxClass &table, dbengine::Result result, int callSite) {
    if (result == 0)
        return 0;
    if (IsSilent(result))
        return 1;
    const std::string captionText = (clientBuild ? "Client - " : "") + table.FullPath();
    const auto &info = dbengine::lastError();
    std::fprintf(stderr, "Table engine error %#x at %d on %s: %s\n", result, callSite, table.FullPath().c_str(),
                 info.code == result ? info.message.c_str() : dbengine::resultText(result).c_str());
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
    std::snprintf(caption, sizeof caption, "BDE Error in Line: %d -- %s", callSite, captionText.c_str());
    msgbox::showMessage(message, caption, {msgbox::Buttons::ok, msgbox::Icon::warning});
    return 1;
}
