#include "platform/dbengine/internal.h"

#include "platform/paths/paths.h"

#include <atomic>

namespace orvessa::dbengine {

namespace {
thread_local ErrorInfo lastErrorInfo;
std::atomic<long long> busyTimeoutMs{10000};
} // namespace

const ErrorInfo &lastError() { return lastErrorInfo; }

std::string resultText(Result code) {
    switch (code) {
    case kOk: return "Success.";
    case kAtBeginning: return "At beginning of table.";
    case kAtEnd: return "At end of table.";
    case kRowDeleted: return "Record or key deleted.";
    case kRowNotFound: return "Record not found.";
    case kRecordChanged: return "Record changed by another user.";
    case kDuplicateKey: return "Key violation.";
    case kNotLocked: return "Record or table not locked.";
    case kIndexOutOfDate: return "Index is out of date.";
    case kTableExists: return "Table already exists.";
    case kFailure: return "Table engine failure.";
    default: return "Unknown table engine result.";
    }
}

void setBusyTimeout(std::chrono::milliseconds timeout) { busyTimeoutMs = timeout.count(); }

namespace detail {

std::chrono::milliseconds busyTimeout() { return std::chrono::milliseconds(busyTimeoutMs.load()); }

Result fail(Result code, std::string message, std::vector<std::string> context) {
    if (context.size() > 4)
        context.resize(4);
    lastErrorInfo = ErrorInfo{code, std::move(message), std::move(context)};
    return code;
}

Result failSqlite(sqlite3 *db, int rc, const std::string &table, const std::string &operation) {
    Result code = kFailure;
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT)
        code = kIndexOutOfDate;
    else if (rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        code = kDuplicateKey;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        message += " (another program kept the table busy)";
    return fail(code, message, {"Table: " + table, "Operation: " + operation});
}

std::string hostPathOf(const std::string &tablePath) { return paths::hostPath(tablePath); }

} // namespace detail
} // namespace orvessa::dbengine
