// A table file copied as it stands at one moment, for archives.
#include "platform/dbengine/internal.h"
#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace orvessa::dbengine {

using namespace detail;

Result snapshotTable(const std::string &path, const std::string &copyHostPath) {
    const std::string host = hostPathOf(path);
    const std::vector<std::string> context{"Table: " + path, "Operation: snapshot"};
    if (!std::filesystem::is_regular_file(host))
        return fail(kFailure, "The table file does not exist.", context);
    // The copy is made with the site's mode before SQLite opens it, as a new table is.
    const int fd = filemodes::createNew(copyHostPath, O_RDWR | O_CLOEXEC, ini::siteAccess());
    if (fd < 0)
        return fail(kFailure, std::strerror(errno), {"Table: " + path, "Copy: " + copyHostPath});
    ::close(fd);

    sqlite3 *source = nullptr, *copy = nullptr;
    // Read-write, so that a journal left by a killed writer is rolled back first.
    int rc = sqlite3_open_v2(host.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr);
    Result r = kOk;
    if (rc == SQLITE_OK) {
        waitWhenBusy(source);
        rc = sqlite3_open_v2(copyHostPath.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK)
            r = failSqlite(copy, rc, path, "snapshot");
    } else {
        r = failSqlite(source, rc, path, "snapshot");
    }
    if (r == kOk) {
        // One step over all pages: the source stays read-locked for the whole copy, so the copy
        // is the table at one moment and never a mix of two.
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (!backup) {
            r = failSqlite(copy, sqlite3_errcode(copy), path, "snapshot");
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finish = sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                r = failSqlite(copy, rc == SQLITE_OK ? finish : rc, path, "snapshot");
            else if (finish != SQLITE_OK)
                r = failSqlite(copy, finish, path, "snapshot");
        }
    }
    // The pages carry the source's journal mode; the copy is a table at rest: a rollback journal.
    if (r == kOk && sqlite3_exec(copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        r = failSqlite(copy, sqlite3_errcode(copy), path, "snapshot");
    if (copy && sqlite3_close(copy) != SQLITE_OK && r == kOk)
        r = fail(kFailure, "The copy could not be closed.", context);
    closeTableConnection(source);
    if (r != kOk)
        std::filesystem::remove(copyHostPath);
    return r;
}

} // namespace orvessa::dbengine
