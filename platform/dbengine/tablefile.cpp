#include "platform/dbengine/internal.h"
#include "platform/dbengine/network_folder.h"

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace orvessa::dbengine::detail {

namespace {
// Pages a connection keeps, in KiB (SQLite's default is 2 MiB); only pages read take room.
constexpr const char *kPageCacheSize = "PRAGMA cache_size = -8192";

// SQLite looks for a WAL file beside a table file at the start of every read outside a
// transaction: one file-system call in ten of a key seek. The table connections use SQLite's
// own file system in every other way and answer that look themselves. A file in write-ahead
// logging says so in its header, and SQLite opens the -wal on reading that (before it trusts
// any page of the main file), so a -wal that a writer, another process or a killed one left is
// always read; a connection that has its -wal open does not look again.
sqlite3_vfs *hostVfs = nullptr;

int accessWithoutWalLook(sqlite3_vfs *, const char *path, int flags, int *result) {
    if (flags == SQLITE_ACCESS_EXISTS && std::string_view(path).ends_with("-wal")) {
        *result = 0;
        return SQLITE_OK;
    }
    return hostVfs->xAccess(hostVfs, path, flags, result);
}

// The name of that file system, registered once; null where SQLite has no "unix" one.
const char *tableVfs() {
    static const char *name = [] () -> const char * {
        hostVfs = sqlite3_vfs_find("unix");
        if (!hostVfs)
            return nullptr;
        static sqlite3_vfs vfs = *hostVfs; // "unix" reads only its own fields of the copy
        vfs.zName = "orvessa-table";
        vfs.pNext = nullptr;
        vfs.xAccess = accessWithoutWalLook;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
    }();
    return name;
}
} // namespace

Layout::Layout(const TableDesc &desc) {
    for (const auto &field : desc.fields) {
        offsets.push_back(recordSize);
        recordSize += field.type == 'A' ? field.width + 1 : field.type == 'N' ? 8 : 2;
    }
}

Result TableFile::open(const std::string &tablePath, std::unique_ptr<TableFile> &out) {
    auto file = std::unique_ptr<TableFile>(new TableFile);
    file->tablePath_ = tablePath;
    file->hostPath_ = hostPathOf(tablePath);
    if (Result r = checkTableFolder(std::filesystem::path(file->hostPath_).parent_path().string(), tablePath); r != kOk)
        return r;
    struct stat st {};
    if (::stat(file->hostPath_.c_str(), &st) != 0)
        return fail(kFailure, "The table does not exist.", {"Table: " + tablePath});
    if (!S_ISREG(st.st_mode))
        return fail(kFailure, "The table path is not a file.", {"Table: " + tablePath});
    removeAbandonedCreationsOnce(std::filesystem::path(file->hostPath_).parent_path().string());
    file->dev_ = st.st_dev;
    file->ino_ = st.st_ino;
    // Opened read-write whenever the file allows, so a reader can roll back a journal that a
    // crashed writer left; read-only use is enforced by the cursor.
    int rc = sqlite3_open_v2(file->hostPath_.c_str(), &file->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             tableVfs());
    if (rc != SQLITE_OK)
        return failSqlite(file->db_, rc, tablePath, "open");
    sqlite3_extended_result_codes(file->db_, 1);
    waitWhenBusy(file->db_);
    // Pages are checked as they are read, so a damaged page fails instead of giving fewer rows.
    sqlite3_exec(file->db_, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    // Room for the pages of a large table (a site's 50,000 points take about 5 MB), so that a
    // walk through it is read from the file once while no one writes it, not on every walk.
    sqlite3_exec(file->db_, kPageCacheSize, nullptr, nullptr, nullptr);
    file->writable_ = sqlite3_db_readonly(file->db_, "main") == 0;
    if (Result r = registerQueryFunctions(file->db_, tablePath); r != kOk)
        return r;
    if (Result r = file->readDescription(); r != kOk)
        return r;
    file->generation_ = generationFor(file->hostPath_);
    out = std::move(file);
    return kOk;
}

TableFile::~TableFile() {
    for (auto &[sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    closeTableConnection(db_, sameFileAsOnDisk());
}

void TableFile::prepareToWrite() {
    // Write-ahead logging while the file is written: a commit is one append to the -wal, not
    // four syncs, and readers never wait for writers. A kill loses no commit; a power cut at most
    // those since the -wal's last sync, and never damages the file. The last close puts the file
    // back to a rollback journal. A failure here (the file busy) leaves the journal as it was.
    if (logging_ || !writable_ || sqlite3_get_autocommit(db_) == 0)
        return;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        logging_ = sqlite3_strnicmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "wal", 4) == 0;
    sqlite3_finalize(stmt);
    // Synchronous NORMAL only here: a commit in a rollback journal stays synced in full. A -wal
    // that a large change made long is cut back after the checkpoint that empties it.
    if (logging_)
        sqlite3_exec(db_, "PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = 8388608", nullptr, nullptr,
                     nullptr);
}

bool TableFile::sameFileAsOnDisk() const {
    struct stat st {};
    if (::stat(hostPath_.c_str(), &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_)
        return false;
    // The -wal is found by name: one removed or replaced under this connection is not the file's.
    sqlite3_file *wal = nullptr;
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) == SQLITE_OK && wal && wal->pMethods &&
        wal->pMethods->xFileControl(wal, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return false;
    return true;
}

namespace {

long long singleInteger(sqlite3 *db, const char *sql, int &rc) {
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

std::string joinColumns(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? ", c" : "c") + std::to_string(i);
    return text;
}

std::string quotedName(const std::string &name) {
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

// The rows under the table's own name and field names, for a person with the sqlite3 tool:
// sqlite3 card.db 'select * from "card"'. Empty for a name the file itself uses.
std::string tableViewSql(const std::string &tableName, const TableDesc &desc) {
    std::string lower;
    for (char c : tableName)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty() || lower == "rows" || lower == "fields" || lower == "info" || lower.starts_with("sqlite_"))
        return "";
    std::string sql = "CREATE VIEW " + quotedName(tableName) + " AS SELECT ";
    for (std::size_t i = 0; i < desc.fields.size(); ++i)
        sql += (i ? ", c" : "c") + std::to_string(i + 1) + " AS " + quotedName(desc.fields[i].name);
    return sql + " FROM rows";
}


bool walHoldsPages(const std::string &hostPath) {
    constexpr off_t kWalHeaderBytes = 32;
    struct stat wal {};
    return ::stat((hostPath + "-wal").c_str(), &wal) == 0 && wal.st_size > kWalHeaderBytes;
}

bool fileShorterThanPages(const std::string &hostPath, long long bytes) {
    // Committed pages may still sit in the -wal: only a file without one must hold them all.
    struct stat st {};
    return !walHoldsPages(hostPath) && ::stat(hostPath.c_str(), &st) == 0 && st.st_size < bytes;
}

namespace {
bool inWal(sqlite3 *db) {
    sqlite3_stmt *stmt = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        wal = sqlite3_strnicmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "wal", 4) == 0;
    sqlite3_finalize(stmt);
    return wal;
}
} // namespace

void closeTableConnection(sqlite3 *db, bool fileStillThere) {
    if (!db)
        return;
    if (!fileStillThere) {
        // The file was replaced: the -wal and -shm under its name are the new file's now, and
        // SQLite would remove them by name on the last close of the old one.
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    } else if (sqlite3_db_readonly(db, "main") == 0 && sqlite3_get_autocommit(db) != 0 && inWal(db)) {
        // The last connection of any program puts the file back to a rollback journal, so a table
        // at rest is one file that counts its commits; while others have it open this is refused
        // at once and the -wal stays for them.
        sqlite3_busy_timeout(db, 0);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode = DELETE", -1, &stmt, nullptr) == SQLITE_OK)
            sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
}

// The description the file holds of itself: its fields in order, the key, the index name.
Result readStoredDescription(sqlite3 *db, const std::string &tablePath, TableDesc &desc) {
    desc = TableDesc{};
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT number, name, type, width, key FROM fields ORDER BY number", -1, &stmt,
                            nullptr);
    if (rc != SQLITE_OK)
        return failSqlite(db, rc, tablePath, "read description");
    bool keysDone = false, valid = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        FieldDesc field;
        const int number = sqlite3_column_int(stmt, 0);
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
        field.name = name ? name : "";
        const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2));
        field.type = type && type[0] && !type[1] ? type[0] : '?';
        field.width = sqlite3_column_int(stmt, 3);
        const bool key = sqlite3_column_int(stmt, 4) != 0;
        // The same limits as createTable: a damaged description must not size record buffers.
        valid = valid && name && number == static_cast<int>(desc.fields.size()) + 1 &&
                (field.type == 'N' || field.type == 'S' ||
                 (field.type == 'A' && field.width >= 1 && field.width <= kMaxTextWidth)) &&
                !(key && keysDone);
        keysDone = keysDone || !key;
        desc.keyCount += key ? 1 : 0;
        desc.fields.push_back(field);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return failSqlite(db, rc, tablePath, "read description");
    if (!valid || desc.fields.empty() || desc.keyCount == 0)
        return fail(kIndexOutOfDate, "The table description in the file is damaged.", {"Table: " + tablePath});
    sqlite3_stmt *info = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM info WHERE name = 'index'", -1, &info, nullptr) == SQLITE_OK &&
        sqlite3_step(info) == SQLITE_ROW && sqlite3_column_text(info, 0))
        desc.indexName = reinterpret_cast<const char *>(sqlite3_column_text(info, 0));
    sqlite3_finalize(info);
    return kOk;
}

Result TableFile::readDescription() {
    int rc = SQLITE_OK;
    const long long appId = singleInteger(db_, "PRAGMA application_id", rc);
    if (rc != SQLITE_OK)
        return failSqlite(db_, rc, tablePath_, "open");
    if (appId != kApplicationId)
        return fail(kFailure, "The file is not a table file.", {"Table: " + tablePath_});
    // A file cut short reads as a smaller table until a lost page is needed; catch it here.
    const long long pages = singleInteger(db_, "PRAGMA page_count", rc);
    const long long pageSize = rc == SQLITE_OK ? singleInteger(db_, "PRAGMA page_size", rc) : 0;
    if (rc != SQLITE_OK)
        return failSqlite(db_, rc, tablePath_, "open");
    if (fileShorterThanPages(hostPath_, pages * pageSize))
        return fail(kIndexOutOfDate, "The table file is shorter than its contents (truncated).",
                    {"Table: " + tablePath_});

    if (Result r = readStoredDescription(db_, tablePath_, desc_); r != kOk)
        return r;
    layout_ = Layout(desc_);
    columns_ = joinColumns(static_cast<int>(desc_.fields.size()));
    keyColumns_ = joinColumns(desc_.keyCount);
    for (std::size_t i = 0; i < desc_.fields.size(); ++i)
        allColumns_.push_back(static_cast<int>(i));
    return kOk;
}

sqlite3_stmt *TableFile::statement(const std::string &sql, Result &result) {
    result = kOk;
    if (auto it = statements_.find(sql); it != statements_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        result = failSqlite(db_, rc, tablePath_, "prepare");
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

sqlite3_stmt *TableFile::keySeek(int keyFields, Result &result) {
    const auto slot = static_cast<std::size_t>(keyFields);
    if (keySeeks_.size() <= slot)
        keySeeks_.resize(slot + 1, nullptr);
    if (sqlite3_stmt *kept = keySeeks_[slot]) {
        // A seek resets its statement after its step and binds every parameter: the work of a
        // reset and of clearing the bindings is left for a statement still under way.
        result = kOk;
        if (sqlite3_stmt_busy(kept))
            sqlite3_reset(kept);
        return kept;
    }
    std::string where;
    for (int i = 1; i <= keyFields; ++i)
        where += (i > 1 ? " AND c" : "c") + std::to_string(i) + " = ?" + std::to_string(i);
    keySeeks_[slot] = statement("SELECT " + columns_ + " FROM rows WHERE " + where + " ORDER BY " + keyColumns_ +
                                    " LIMIT 1",
                                result);
    return keySeeks_[slot];
}

Result TableFile::exec(const char *sql, const std::string &operation) {
    // Kept prepared: a loader begins and commits a run on every pass.
    Result r;
    sqlite3_stmt *stmt = statement(sql, r);
    if (!stmt)
        return r;
    int rc = sqlite3_step(stmt);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    r = rc == SQLITE_DONE ? kOk : failSqlite(db_, rc, tablePath_, operation);
    sqlite3_reset(stmt);
    return r;
}

std::size_t utf8CutPoint(std::string_view text, std::size_t max) {
    if (text.size() <= max)
        return text.size();
    std::size_t n = max;
    while (n > 0 && max - n < 3 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return (static_cast<unsigned char>(text[n]) & 0xC0) == 0xC0 ? n : max;
}

void bindField(sqlite3_stmt *stmt, int param, const TableDesc &desc, const Layout &layout, const std::uint8_t *record,
               int field) {
    const std::uint8_t *slot = record + layout.offsets[field];
    const FieldDesc &f = desc.fields[field];
    if (f.type == 'A') {
        const auto *text = reinterpret_cast<const char *>(slot);
        sqlite3_bind_text(stmt, param, text, static_cast<int>(strnlen(text, f.width)), SQLITE_STATIC);
    } else if (f.type == 'N') {
        double value;
        std::memcpy(&value, slot, sizeof value);
        sqlite3_bind_double(stmt, param, value);
    } else {
        std::int16_t value;
        std::memcpy(&value, slot, sizeof value);
        sqlite3_bind_int(stmt, param, value);
    }
}

} // namespace orvessa::dbengine::detail

namespace orvessa::dbengine {

bool readFileStart(const std::string &hostPath, void *into, std::size_t bytes, long long &size) {
    std::memset(into, 0, bytes);
    size = 0;
    // SQLite's "unix" layer closes a descriptor only once no connection of this program holds
    // a lock on the file, and gives a descriptor it kept back to the next open.
    sqlite3_vfs *vfs = sqlite3_vfs_find("unix");
    if (!vfs) {
        errno = ENOSYS;
        return false;
    }
    std::vector<std::max_align_t> space(static_cast<std::size_t>(vfs->szOsFile) / sizeof(std::max_align_t) + 1);
    auto *file = reinterpret_cast<sqlite3_file *>(space.data());
    int flags = 0;
    errno = 0;
    if (vfs->xOpen(vfs, hostPath.c_str(), file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) != SQLITE_OK) {
        if (errno == 0)
            errno = EIO;
        if (file->pMethods)
            file->pMethods->xClose(file);
        return false;
    }
    sqlite3_int64 length = 0;
    if (file->pMethods->xFileSize(file, &length) == SQLITE_OK)
        size = length;
    const int rc = file->pMethods->xRead(file, into, static_cast<int>(bytes), 0);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        std::memset(into, 0, bytes);
    file->pMethods->xClose(file);
    return true;
}

} // namespace orvessa::dbengine
