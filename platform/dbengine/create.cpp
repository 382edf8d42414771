// Making and checking table files.
#include "platform/dbengine/internal.h"
#include "platform/dbengine/network_folder.h"
#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace orvessa::dbengine {

using namespace detail;

namespace {

// Creates table files as SQLite databases and checks existing ones. createTable validates the
// description, has writeNewFile build the complete file under a private name, then links it to its
// real name and removes the private one. Each file holds its field descriptions in fields, the
// index name in info and the data in rows. The description check must come first, because the SQL
// built later relies on a key count within the fields. verifyTable runs SQLite's own integrity
// check and then reads the rows through a cursor. Failures name the caller's path, not the private
// one.
Result checkDescription(const TableDesc &desc, const std::string &path) {
    const std::vector<std::string> context{"Table: " + path};
    const int count = static_cast<int>(desc.fields.size());
    if (count == 0)
        return fail(kFailure, "A table needs at least one field.", context);
    if (desc.keyCount < 1 || desc.keyCount > count)
        return fail(kFailure, "A table needs between one and all of its fields as key.", context);
    // Names are compared in lower case, so "Id" and "ID" in one table are refused as duplicates.
    std::set<std::string> names;
    for (const auto &field : desc.fields) {
        std::string folded;
        for (char c : field.name)
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (field.name.empty() || !names.insert(folded).second)
            return fail(kFailure, "Field names must be present and distinct: \"" + field.name + "\".", context);
        // Width matters for type A only; a width given with N or S is neither checked here nor
        // stored later.
        const bool typeOk =
            field.type == 'N' || field.type == 'S' || (field.type == 'A' && field.width >= 1 && field.width <= kMaxTextWidth);
        if (!typeOk)
            return fail(kFailure, "Field \"" + field.name + "\" has an unknown type or width.", context);
    }
    return kOk;
}

// Columns are named by position, so field names never enter this statement. Fields A, N, S with a
// key count of 2 give c1 TEXT, c2 REAL, c3 INTEGER and PRIMARY KEY (c1, c2). The key is always the
// leading fields, and WITHOUT ROWID stores the rows in key order.
std::string rowsTableSql(const TableDesc &desc) {
    std::string sql = "CREATE TABLE rows (";
    for (std::size_t i = 0; i < desc.fields.size(); ++i) {
        const char type = desc.fields[i].type;
        sql += "c" + std::to_string(i + 1) + (type == 'A' ? " TEXT" : type == 'N' ? " REAL" : " INTEGER") + " NOT NULL, ";
    }
    sql += "PRIMARY KEY (";
    for (int i = 1; i <= desc.keyCount; ++i)
        sql += (i > 1 ? ", c" : "c") + std::to_string(i);
    return sql + ")) WITHOUT ROWID";
}

// Makes the empty file with the site's mode and group before SQLite opens it: SQLite would make
// it by the umask, and its journals take the mode of the table file.
Result makeEmptyFile(const std::string &hostPath, const std::string &path) {
    const int fd = filemodes::createNew(hostPath, O_RDWR, ini::siteAccess());
    if (fd < 0)
        return fail(kFailure, std::strerror(errno), {"Table: " + path, "Operation: create"});
    ::close(fd);
    return kOk;
}

} // namespace

// Writes to hostPath, while path serves for messages and the default view name. After a failure
// the partly written file stays, and the caller must remove it, as createTable does.
Result detail::writeNewFile(const std::string &hostPath, const std::string &path, const TableDesc &desc,
                            const std::string &tableName) {
    if (Result r = makeEmptyFile(hostPath, path); r != kOk)
        return r;
    // The default name comes from path because hostPath may be a private build name: the stem of
    // "parts.db.new-812-0" would be "parts.db" instead of "parts".
    const std::string view =
        tableViewSql(tableName.empty() ? std::filesystem::path(hostPathOf(path)).stem().string() : tableName, desc);
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE the file must already exist, so SQLite cannot make one with the
    // wrong mode.
    int rc = sqlite3_open_v2(hostPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The error is taken from the handle before it is closed. Closing also rolls back an open
    // transaction, and a handle from a failed open needs closing too.
    auto failed = [&](int code) {
        Result r = failSqlite(db, code, path, "create");
        sqlite3_close_v2(db);
        return r;
    };
    if (rc != SQLITE_OK)
        return failed(rc);
    // The journal mode cannot change inside a transaction, so it is set before BEGIN. That
    // transaction stays open until the COMMIT below, so the tables and their description are
    // stored together.
    const std::string setup = "PRAGMA journal_mode = DELETE; PRAGMA application_id = " +
                              std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                              std::to_string(kFormatVersion) +
                              "; BEGIN; CREATE TABLE fields (number INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                              "type TEXT NOT NULL, width INTEGER NOT NULL, key INTEGER NOT NULL); "
                              "CREATE TABLE info (name TEXT PRIMARY KEY, value TEXT NOT NULL); " +
                              rowsTableSql(desc) + ";" + (view.empty() ? "" : " " + view + ";");
    if ((rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failed(rc);
    sqlite3_stmt *stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "INSERT INTO fields VALUES (?, ?, ?, ?, ?)", -1, &stmt, nullptr);
    for (std::size_t i = 0; rc == SQLITE_OK && i < desc.fields.size(); ++i) {
        const auto &field = desc.fields[i];
        const char type[2] = {field.type, 0};
        sqlite3_bind_int(stmt, 1, static_cast<int>(i + 1));
        sqlite3_bind_text(stmt, 2, field.name.c_str(), -1, SQLITE_STATIC);
        // type lives only for this pass of the loop, so SQLite is told to make its own copy; the
        // names in desc outlast the statement.
        sqlite3_bind_text(stmt, 3, type, 1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 4, field.type == 'A' ? field.width : 0);
        sqlite3_bind_int(stmt, 5, static_cast<int>(i) < desc.keyCount);
        rc = sqlite3_step(stmt) == SQLITE_DONE ? sqlite3_reset(stmt) : sqlite3_errcode(db);
    }
    // Finalizing a null statement does nothing, so this also covers a failed prepare.
    sqlite3_finalize(stmt);
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db, "INSERT INTO info VALUES ('index', ?)", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, desc.indexName.c_str(), -1, SQLITE_STATIC);
            rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
        sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return failed(rc);
    // Unlike sqlite3_close_v2, this reports SQLITE_BUSY if a statement was left unfinalized.
    rc = sqlite3_close(db);
    return rc == SQLITE_OK ? kOk : fail(kFailure, sqlite3_errstr(rc), {"Table: " + path, "Operation: create"});
}

// The process id separates programs and the atomic serial separates calls and threads within one.
// In process 812 the first call for "a.db" gives "a.db.new-812-0". The name stays in the table's
// own folder, as a hard link cannot cross file systems.
std::string detail::privateBuildName(const std::string &hostPath) {
    static std::atomic<unsigned> serial{0};
    return hostPath + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
}

namespace {

// A walk through every row with the checks every cursor makes: a cell of the wrong kind is
// no fault of the file's pages, so the integrity check passes it.
Result walkWholeTable(const std::string &path) {
    std::unique_ptr<Database> db;
    std::unique_ptr<Cursor> cursor;
    if (Result r = Database::open(OpenMode::readOnly, db); r != kOk)
        return r;
    if (Result r = db->openTable(path, OpenMode::readOnly, cursor); r != kOk)
        return r;
    Result r;
    // No record is wanted, so the loop only steps; it ends at kAtEnd, which counts as success, or
    // at the first error.
    while ((r = cursor->next(nullptr)) == kOk) {
    }
    return r == kAtEnd ? kOk : r;
}

} // namespace

Result createTable(const std::string &path, const TableDesc &desc, const std::string &tableName) {
    if (Result r = checkDescription(desc, path); r != kOk)
        return r;
    const std::string hostPath = hostPathOf(path);
    if (Result r = checkTableFolder(std::filesystem::path(hostPath).parent_path().string(), path); r != kOk)
        return r;
    std::error_code ec;
    // An early answer for the usual case; a table that appears after this test is still caught by
    // link.
    if (std::filesystem::exists(hostPath, ec))
        return fail(kTableExists, "The table already exists.", {"Table: " + path});
    const auto folder = std::filesystem::path(hostPath).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return fail(kFailure, "The table's folder does not exist.", {"Table: " + path, "Folder: " + folder.string()});
    removeAbandonedCreations(folder.string());

    // Built under a private name and linked into place, so no program ever opens a half-made
    // table and two programs creating the same table at once make exactly one.
    const std::string temp = privateBuildName(hostPath);
    Result r = writeNewFile(temp, path, desc, tableName);
    // link fails with EEXIST when the name is taken, where a rename would replace the other
    // program's table.
    if (r == kOk && ::link(temp.c_str(), hostPath.c_str()) != 0) {
        // Saved at once, since building the messages could change errno.
        const int err = errno;
        r = err == EEXIST ? fail(kTableExists, "The table already exists.", {"Table: " + path})
                          : fail(kFailure, std::strerror(err), {"Table: " + path, "Operation: create"});
    }
    ::unlink(temp.c_str());
    ::unlink((temp + "-journal").c_str());
    return r;
}

Result verifyTable(const std::string &path) {
    std::unique_ptr<TableFile> file;
    if (Result r = TableFile::open(path, file); r != kOk)
        return r;
    sqlite3_stmt *stmt = nullptr;
    // Stops after three problems; a sound file gives the single row "ok".
    int rc = sqlite3_prepare_v2(file->db(), "PRAGMA integrity_check(3)", -1, &stmt, nullptr);
    std::vector<std::string> findings{"Table: " + path};
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            findings.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return failSqlite(file->db(), rc, path, "verify");
    // The table's name is the first entry, so a size of 2 means exactly one result row, which must
    // be "ok".
    if (findings.size() != 2 || findings[1] != "ok")
        return fail(kIndexOutOfDate, "The table failed its integrity check.", findings);
    // Gives up this hold on the file before the walk opens the table for itself.
    file.reset();
    return walkWholeTable(path);
}



} // namespace orvessa::dbengine
