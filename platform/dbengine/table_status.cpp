// What the table utility asks of a table file: its properties, and how damaged it is.
#include "platform/dbengine/internal.h"
#include "platform/dbengine/page_recovery.h"

#include <sys/stat.h>

namespace orvessa::dbengine {

using namespace detail;

namespace {

// Answers two questions about one table file: its basic properties, read through a borrowed open
// table, and its state of damage. The damage check runs from cheap to thorough: file present,
// header, first read, stored description, length, then the full verification, and stops at the
// first step that settles the status. It uses a bare connection of its own, because the normal
// open refuses the damaged files it has to describe.
constexpr int kUtf8CodePage = 65001;

// Returns the first column of the first row, or 0 on failure, so only rc tells a real 0 from an
// error. A statement that gives no row leaves SQLITE_DONE in rc, which callers comparing with
// SQLITE_OK take as failure. Each call overwrites rc, so check it before the next one.
long long pragmaValue(sqlite3 *db, const char *sql, int &rc) {
    sqlite3_stmt *stmt = nullptr;
    long long value = 0;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return value;
}

// Another program's lock held past the time-out, or the disk failing: the check could not
// run, which says nothing of the file. A read past the end is a file cut short: damage.
bool couldNotRun(int rc) {
    // The low byte is the primary code: SQLITE_IOERR_SHORT_READ is 522, and 522 & 0xff is 10,
    // SQLITE_IOERR. Telling it from other I/O errors needs extended result codes switched on for
    // the connection.
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ||
           (primary == SQLITE_IOERR && rc != SQLITE_IOERR_SHORT_READ) || primary == SQLITE_CANTOPEN;
}

// Closes the connection on every early return, including after a failed open, which can still
// leave a handle to release.
struct RawConnection {
    sqlite3 *db = nullptr;
    ~RawConnection() { closeTableConnection(db); }
};

// SQLite refuses a file shorter than its header says unless the schema may be written; only
// read here, it lets the description of a file cut short be read.
void allowShortFile(sqlite3 *db) { sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr); }

void addFindings(VerifyReport &report, const ErrorInfo &error) {
    report.findings.push_back(error.message);
    for (const auto &line : error.context)
        if (!line.starts_with("Table: "))
            report.findings.push_back(line);
}

} // namespace

Result tableProperties(const std::string &path, TableProperties &out) {
    out = TableProperties{};
    Result r;
    auto file = borrowTableFile(path, r);
    if (!file)
        return r;
    int rc = SQLITE_OK;
    out.restructureVersion = static_cast<int>(pragmaValue(file->db(), "PRAGMA schema_version", rc));
    if (rc == SQLITE_OK)
        out.blockSize = static_cast<int>(pragmaValue(file->db(), "PRAGMA page_size", rc));
    if (rc == SQLITE_OK)
        out.tableLevel = static_cast<int>(pragmaValue(file->db(), "PRAGMA user_version", rc));
    if (rc != SQLITE_OK) {
        // The error is built before the file goes back, while the connection is still ours to ask.
        r = failSqlite(file->db(), rc, path, "read properties");
        returnTableFile(std::move(file));
        return r;
    }
    out.fieldCount = static_cast<int>(file->desc().fields.size());
    // Bytes by field type: an 'A' field of width 20 takes 21, an 'N' 8 and an 'S' 2, together 31.
    out.recordSize = file->layout().recordSize;
    out.indexCount = 1;
    out.codePage = kUtf8CodePage;
    returnTableFile(std::move(file));
    return kOk;
}

// Damage is reported through report with a kOk result; only a missing or non-regular file makes
// the call itself fail.
Result verifyTableStatus(const std::string &path, const TableDesc *declared, VerifyReport &report) {
    report = VerifyReport{};
    const std::string host = hostPathOf(path);
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(kFailure, "The table does not exist.", {"Table: " + path});
    const FileHeader header = readFileHeader(host);
    if (!header.tableFile) {
        report.status = VerifyStatus::cannotRebuild;
        report.findings.push_back(header.why);
        return kOk;
    }
    // Opened read-write, so a journal a crashed writer left is rolled back first.
    RawConnection raw;
    int rc = sqlite3_open_v2(host.c_str(), &raw.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(raw.db, 1);
        waitWhenBusy(raw.db);
        allowShortFile(raw.db);
        // Opening reads nothing from the file; this first read does, and only rc matters here.
        pragmaValue(raw.db, "PRAGMA schema_version", rc);
    }
    if (couldNotRun(rc)) {
        report.status = VerifyStatus::notCompleted;
        // When memory runs out SQLite may give no handle, so the text then comes from the code
        // alone.
        report.findings.push_back(raw.db ? sqlite3_errmsg(raw.db) : sqlite3_errstr(rc));
        return kOk;
    }
    TableDesc stored;
    if (rc != SQLITE_OK || readStoredDescription(raw.db, path, stored) != kOk) {
        // A busy or failing disk can also stop the description being read; the connection's last
        // error separates that from damage.
        const int why = sqlite3_extended_errcode(raw.db);
        if (rc == SQLITE_OK && couldNotRun(why)) {
            report.status = VerifyStatus::notCompleted;
            report.findings.push_back(sqlite3_errmsg(raw.db));
            return kOk;
        }
        report.status = declared ? VerifyStatus::damaged : VerifyStatus::rebuildManually;
        report.findings.push_back(declared ? "The table's description in the file is unreadable; the table the suite "
                                             "declares under this name will be used."
                                           : "The table's description in the file is unreadable, and the suite "
                                             "declares no table of this name.");
        return kOk;
    }
    const long long pages = pragmaValue(raw.db, "PRAGMA page_count", rc);
    // With 4096-byte pages, 10 pages need 40960 bytes; a file of 30000 is reported as 7 of 10.
    if (rc == SQLITE_OK && fileShorterThanPages(host, pages * header.pageSize)) {
        report.status = VerifyStatus::damaged;
        report.findings.push_back("The file is shorter than its contents (truncated): " +
                                  std::to_string(st.st_size / header.pageSize) + " of " + std::to_string(pages) +
                                  " pages are there.");
        return kOk;
    }
    closeTableConnection(raw.db);
    // Cleared so that the destructor does not close it again.
    raw.db = nullptr;
    const Result r = verifyTable(path);
    if (r == kOk)
        return kOk;
    report.status = r == kIndexOutOfDate ? VerifyStatus::damaged : VerifyStatus::notCompleted;
    addFindings(report, lastError());
    return kOk;
}

} // namespace orvessa::dbengine
