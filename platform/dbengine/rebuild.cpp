// Rebuilding a damaged table file: the original is held exclusively and kept as the backup,
// its readable rows go into a new table file (the rows that break the key or do not fit the
// description into tables of their own beside the backup), and the new file is renamed over
// the original in one step, so no program ever opens a half-made table.
#include "platform/dbengine/internal.h"
#include "platform/dbengine/page_recovery.h"
#include "platform/dbengine/rebuild_aside.h"
#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace orvessa::dbengine {

using namespace detail;

namespace {

// SQLite's lock bytes (pending, reserved, the shared range) and the persistent lock's byte
// after them: a write lock over all of them keeps every other reader and writer out. An
// open-file-description lock, so closing other descriptors of the file does not drop it.
constexpr off_t kLockStart = 0x40000000;
constexpr off_t kLockLength = 0x201;

class ExclusiveHold {
public:
    // Not taken, the descriptor stays open and forgotten: the lock may have been refused for a
    // connection of this program, and closing a descriptor of the file would drop its locks.
    // Taken, no connection of this program holds one.
    ~ExclusiveHold() {
        if (fd_ >= 0 && held_)
            ::close(fd_);
    }
    // Waits up to the busy time-out for other programs to finish what they are doing.
    Result take(const std::string &host, const std::string &path) {
        fd_ = ::open(host.c_str(), O_RDWR | O_CLOEXEC); // a write lock wants a descriptor that may write
        if (fd_ < 0)
            return fail(kFailure, std::string("The table cannot be opened: ") + std::strerror(errno) + ".",
                        {"Table: " + path, "Operation: rebuild"});
        const auto until = std::chrono::steady_clock::now() + busyTimeout();
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kLockStart;
        lock.l_len = kLockLength;
        while (::fcntl(fd_, F_OFD_SETLK, &lock) != 0) {
            if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= until)
                return fail(kFailure, "Another program kept the table busy; it cannot be rebuilt now.",
                            {"Table: " + path, "Operation: rebuild"});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        held_ = true;
        return kOk;
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

// A name in folder that no file has yet: base + ext, else base-2 + ext, ...
std::string freeName(const std::string &folder, const std::string &base, const std::string &ext) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        const auto candidate =
            std::filesystem::path(folder) / (base + (n > 1 ? "-" + std::to_string(n) : std::string()) + ext);
        if (!std::filesystem::exists(candidate, ec))
            return candidate.string();
    }
}

Result copyFile(const std::string &from, const std::string &to, const std::string &path) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = in < 0 ? -1 : filemodes::createNew(to, O_WRONLY | O_CLOEXEC, ini::siteAccess());
    bool ok = in >= 0 && out >= 0;
    char buffer[1 << 16];
    for (ssize_t n; ok && (n = ::read(in, buffer, sizeof buffer)) != 0;)
        ok = n > 0 && ::write(out, buffer, static_cast<std::size_t>(n)) == n;
    ok = ok && ::fsync(out) == 0;
    const int err = errno;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return ok ? kOk
              : fail(kFailure, std::string("The backup cannot be written: ") + std::strerror(err) + ".",
                     {"Table: " + path, "Backup: " + to});
}

// The original under the backup's name as well: a second link to the same file when the
// folder allows it (after the swap only the backup names it), else a copy.
Result keepBackup(const std::string &host, const std::string &backup, const std::string &path) {
    if (::link(host.c_str(), backup.c_str()) == 0)
        return kOk;
    return copyFile(host, backup, path);
}

std::vector<std::string> integrityFindings(const std::string &file) {
    std::vector<std::string> findings;
    sqlite3 *db = nullptr;
    // Immutable: read as it lies, with no locks and no journal.
    const std::string uri = "file:" + file + "?immutable=1";
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt *stmt = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(20)", -1, &stmt, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        if (const auto *text = sqlite3_column_text(stmt, 0))
            findings.emplace_back(reinterpret_cast<const char *>(text));
    if (rc != SQLITE_OK || (stmt && sqlite3_errcode(db) != SQLITE_DONE && sqlite3_errcode(db) != SQLITE_OK))
        findings.emplace_back(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return findings;
}

// The description the file holds, else the declared one.
Result descriptionFor(const std::string &host, const std::string &path, const TableDesc *declared, TableDesc &desc) {
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Result r = kFailure;
    if (rc == SQLITE_OK) {
        waitWhenBusy(db);
        // SQLite refuses a file shorter than its header says unless the schema may be written;
        // only read here, it lets the description of a file cut short be read.
        sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
        r = readStoredDescription(db, path, desc);
    }
    closeTableConnection(db);
    if (r == kOk)
        return kOk;
    if (!declared)
        return fail(kFailure,
                    "The table's description in the file is unreadable, and the suite declares no table of this "
                    "name: it must be rebuilt by hand.",
                    {"Table: " + path, "Operation: rebuild"});
    desc = *declared;
    return kOk;
}

// Opens and closes the file: as the last connection, that checkpoints it and removes the -wal.
void checkpointIntoFile(const std::string &host) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        waitWhenBusy(db);
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    closeTableConnection(db);
}

void syncFolder(const std::string &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct Rebuild {
    Rebuild(const std::string &path_, const RebuildRequest &request_, RebuildOutcome &outcome_)
        : path(path_), request(request_), outcome(outcome_) {}

    const std::string &path;
    const RebuildRequest &request;
    RebuildOutcome &outcome;
    std::string host, stem, newFile;
    TableDesc desc;

    void progress(int phase, int percent) const {
        if (request.progress)
            request.progress(phase, percent);
    }

    Result prepare() {
        host = hostPathOf(path);
        stem = std::filesystem::path(host).stem().string();
        progress(kRebuildPhaseHeader, 0);
        const FileHeader header = readFileHeader(host);
        if (!header.tableFile)
            return fail(kFailure, header.why + " It cannot be rebuilt.", {"Table: " + path, "Operation: rebuild"});
        if (Result r = descriptionFor(host, path, request.declared, desc); r != kOk)
            return r;
        if (tableInUse(path))
            return fail(kFailure, "The table is in use by another program; close it before the rebuild.",
                        {"Table: " + path, "Operation: rebuild"});
        progress(kRebuildPhaseHeader, 100);
        return kOk;
    }

    Result recover() {
        progress(kRebuildPhaseIndexes, 0);
        outcome.findings = integrityFindings(outcome.backup);
        progress(kRebuildPhaseIndexes, 100);
        progress(kRebuildPhaseData, 0);
        newFile = privateBuildName(host);
        if (Result r = writeNewFile(newFile, path, desc); r != kOk)
            return r;
        AsideTables aside(request.asideFolder, stem, desc);
        RowSink sink(newFile, path, desc);
        if (Result r = sink.begin(); r != kOk)
            return r;
        const Layout layout(desc);
        RowCheck check(desc, layout, path, true);
        std::vector<int> cells(desc.fields.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = static_cast<int>(i);
        Result failed = kOk;
        long number = 0;
        auto take = [&](const RowValues &row) {
            ++number;
            if (failed != kOk)
                return;
            if (row.size() != static_cast<int>(desc.fields.size())) {
                failed = aside.problem(number, row, "The row has " + std::to_string(row.size()) +
                                                        " values; the table has " +
                                                        std::to_string(desc.fields.size()) + " fields.");
                return;
            }
            if (!check.cellsFit(row, cells)) {
                failed = aside.problem(number, row, check.reason());
                return;
            }
            bool duplicate = false;
            failed = sink.insert(row, duplicate);
            if (failed == kOk && duplicate)
                failed = aside.keyViolation(number, row);
        };
        RecoveryCounts counts;
        Result r = recoverRows(outcome.backup, static_cast<int>(desc.fields.size()), take,
                               [&](int percent) { progress(kRebuildPhaseData, percent); }, counts);
        if (r == kOk)
            r = failed;
        if (r == kOk)
            r = sink.commit();
        if (r == kOk)
            r = aside.commit();
        outcome.rowsKept = sink.rows();
        outcome.keyViolations = aside.keyViolations();
        outcome.problems = aside.problems();
        outcome.unreadable = counts.unreadable;
        outcome.keyViolationTable = aside.keyViolationTable();
        outcome.problemTable = aside.problemTable();
        if (r != kOk)
            aside.discard();
        return r;
    }

    Result swap() {
        progress(kRebuildPhaseRebuild, 0);
        if (::rename(newFile.c_str(), host.c_str()) != 0)
            return fail(kFailure, std::string("The new table cannot take the old one's place: ") + std::strerror(errno) +
                                      ".",
                        {"Table: " + path, "Operation: rebuild"});
        newFile.clear();
        syncFolder(std::filesystem::path(host).parent_path().string());
        progress(kRebuildPhaseRebuild, 100);
        return kOk;
    }

    void cleanUp(bool succeeded) {
        if (!newFile.empty()) {
            ::unlink(newFile.c_str());
            ::unlink((newFile + "-journal").c_str());
        }
        // The original stayed where it was: a backup of it is not wanted.
        if (!succeeded && !outcome.backup.empty()) {
            ::unlink(outcome.backup.c_str());
            outcome.backup.clear();
        }
    }

    Result run() {
        if (Result r = prepare(); r != kOk)
            return r;
        // The rows are read from the file's pages: what the -wal holds goes into the file first.
        // This program's idle handles go, and a last close puts the file back to a rollback
        // journal; another program's open handle keeps the table busy below.
        closeIdleTableFilesOf(host);
        checkpointIntoFile(host);
        ExclusiveHold hold;
        if (Result r = hold.take(host, path); r != kOk)
            return r;
        if (walHoldsPages(host))
            return fail(kFailure, "Another program kept the table busy; it cannot be rebuilt now.",
                        {"Table: " + path, "Operation: rebuild"});
        outcome.backup = freeName(request.asideFolder, stem, ".Backup.db");
        Result r = keepBackup(host, outcome.backup, path);
        if (r != kOk)
            outcome.backup.clear();
        if (r == kOk)
            r = recover();
        if (r == kOk)
            r = swap();
        cleanUp(r == kOk);
        return r;
    }
};

} // namespace

Result rebuildTable(const std::string &path, const RebuildRequest &request, RebuildOutcome &outcome) {
    outcome = RebuildOutcome{};
    std::error_code ec;
    if (!std::filesystem::is_directory(request.asideFolder, ec))
        return fail(kFailure, "The folder for the backup does not exist.",
                    {"Table: " + path, "Folder: " + request.asideFolder});
    return Rebuild(path, request, outcome).run();
}

} // namespace orvessa::dbengine
