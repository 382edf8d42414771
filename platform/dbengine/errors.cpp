#include "platform/dbengine/busy.h"
#include "platform/dbengine/internal.h"

#include "platform/paths/paths.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace orvessa::dbengine {

namespace {
thread_local ErrorInfo lastErrorInfo;
thread_local bool lastErrorBusy = false;
std::atomic<long long> busyTimeoutMs{10000};
} // namespace

const ErrorInfo &lastError() { return lastErrorInfo; }
bool lastFailureWasBusy() { return lastErrorBusy; }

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

namespace {

// SQLite's own wait sleeps up to 100 ms between tries. A writer that commits row after row
// leaves the file free only for moments between its commits, and a reader that looks that
// seldom can miss every one of them until its time-out ends; this one looks every
// millisecond. tries is 0 at the first try of a wait.
int waitWhileBusy(void *timeoutMs, int tries) {
    thread_local std::chrono::steady_clock::time_point started;
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        started = now;
    if (now - started >= std::chrono::milliseconds(reinterpret_cast<std::intptr_t>(timeoutMs)))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

} // namespace

void waitWhenBusy(sqlite3 *db) {
    const long long ms = busyTimeout().count();
    if (ms > 0)
        sqlite3_busy_handler(db, waitWhileBusy, reinterpret_cast<void *>(static_cast<std::intptr_t>(ms)));
    else
        sqlite3_busy_handler(db, nullptr, nullptr);
}

Result fail(Result code, std::string message, std::vector<std::string> context) {
    if (context.size() > 4)
        context.resize(4);
    lastErrorInfo = ErrorInfo{code, std::move(message), std::move(context)};
    lastErrorBusy = false;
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
    const bool busy = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    if (busy)
        message += " (another program kept the table busy)";
    fail(code, message, {"Table: " + table, "Operation: " + operation});
    lastErrorBusy = busy;
    return code;
}

std::string hostPathOf(const std::string &tablePath) { return paths::hostPath(tablePath); }

} // namespace detail
} // namespace orvessa::dbengine
