#pragma once
// The host half of the engine: SQLite connections to table files, their descriptions and
// record layouts, the pool of idle connections, and the mapping of SQLite's errors to the
// engine's result codes.
#include "platform/dbengine/dbengine.h"

#include <atomic>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace orvessa::dbengine::detail {

// Marks a table file as ours (stored in the SQLite header), and the layout version.
inline constexpr int kApplicationId = 0x4F525654; // "ORVT"
inline constexpr int kFormatVersion = 1;
// The widest text field a table may have.
inline constexpr int kMaxTextWidth = 255;

// Sets lastError() and returns code.
Result fail(Result code, std::string message, std::vector<std::string> context = {});
// Maps an SQLite failure on db to a result and sets lastError().
Result failSqlite(sqlite3 *db, int rc, const std::string &table, const std::string &operation);

std::string hostPathOf(const std::string &tablePath);
std::chrono::milliseconds busyTimeout();
// Has db wait up to the busy time-out whenever another program holds the file.
void waitWhenBusy(sqlite3 *db);

// Where each field lives in a record buffer.
struct Layout {
    std::vector<int> offsets;
    int recordSize = 0;
    explicit Layout(const TableDesc &desc);
    Layout() = default;
};

// Counts committed writes to one file by this process, so cursors can drop rows they read
// ahead once the table has changed under them.
struct FileGeneration {
    std::atomic<std::uint64_t> value{0};
    std::atomic<std::uint64_t> synced{0}; // value when the last syncTable of it began
};

// One open SQLite connection to one table file, with what was read of the file at open.
class TableFile {
public:
    static Result open(const std::string &tablePath, std::unique_ptr<TableFile> &out);
    ~TableFile();

    sqlite3 *db() const { return db_; }
    const std::string &tablePath() const { return tablePath_; }
    const std::string &hostPath() const { return hostPath_; }
    const TableDesc &desc() const { return desc_; }
    const Layout &layout() const { return layout_; }
    bool writable() const { return writable_; }
    bool sameFileAsOnDisk() const;
    bool sameFileAs(const TableFile &other) const { return dev_ == other.dev_ && ino_ == other.ino_; }
    FileGeneration &generation() const { return *generation_; }

    // A prepared statement kept for the life of the connection; reset before it is handed out.
    sqlite3_stmt *statement(const std::string &sql, Result &result);
    // "SELECT <all columns> FROM rows WHERE c1 = ?1 AND ... c<n> = ?<n> ORDER BY <key> LIMIT 1",
    // reset, made once per n for the life of the connection; the caller binds all n.
    sqlite3_stmt *keySeek(int keyFields, Result &result);
    // Before the first write of this connection: puts the file in write-ahead logging, so a
    // program that only reads never changes the file.
    void prepareToWrite();
    // Runs a statement text without rows (BEGIN, COMMIT, ...).
    Result exec(const char *sql, const std::string &operation);

    // Column list "c1, c2, ..." and key list "c1, ..., ck" of the rows table.
    const std::string &columns() const { return columns_; }
    const std::string &keyColumns() const { return keyColumns_; }
    // Field i in column i: the cells a walk over the full column list checks.
    const std::vector<int> &allColumns() const { return allColumns_; }

private:
    TableFile() = default;
    Result readDescription();

    sqlite3 *db_ = nullptr;
    std::string tablePath_, hostPath_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    bool writable_ = true;
    bool logging_ = false; // prepareToWrite has run
    TableDesc desc_;
    Layout layout_;
    std::string columns_, keyColumns_;
    std::vector<int> allColumns_;
    std::shared_ptr<FileGeneration> generation_;
    std::unordered_map<std::string, sqlite3_stmt *> statements_;
    std::vector<sqlite3_stmt *> keySeeks_; // by key fields compared; owned by statements_
};

// Idle connections by file, so that opening and closing a table for every operation costs
// no more than a look at the file.
std::unique_ptr<TableFile> borrowTableFile(const std::string &tablePath, Result &result);
void returnTableFile(std::unique_ptr<TableFile> file);
void closeIdleTableFiles();
void closeIdleTableFilesOf(const std::string &hostPath);
Result syncTableFile(const std::string &tablePath);
std::shared_ptr<FileGeneration> generationFor(const std::string &hostPath);

// True when the table's -wal holds frames: committed pages that the file itself may not have yet.
bool walHoldsPages(const std::string &hostPath);
// True when the file is shorter than bytes while no -wal holds pages for it: cut short.
bool fileShorterThanPages(const std::string &hostPath, long long bytes);
// Closes a connection to a table file. The last one of any program checkpoints the -wal into
// the file and puts it back to a rollback journal (one file at rest); a connection to a file
// that was replaced leaves the -wal and -shm under the name alone.
void closeTableConnection(sqlite3 *db, bool fileStillThere = true);

// The description the file holds of itself; kIndexOutOfDate when it is damaged.
Result readStoredDescription(sqlite3 *db, const std::string &tablePath, TableDesc &desc);

// Writes an empty table as createTable makes it into a new file at hostPath (the file must not
// exist); tablePath names the table (its view) and the site's modes apply.
Result writeNewFile(const std::string &hostPath, const std::string &tablePath, const TableDesc &desc,
                    const std::string &tableName = {});

// A name beside hostPath under which a file is built before it is linked or renamed into
// place; what a killed program leaves under such names is removed later (leftovers).
std::string privateBuildName(const std::string &hostPath);

// "CREATE VIEW <name> AS SELECT c1 AS <field 1>, ... FROM rows": the rows by the table's
// name and field names, for people reading the file with the sqlite3 tool; empty for a
// name the file itself uses (rows, fields, info).
std::string tableViewSql(const std::string &tableName, const TableDesc &desc);

// Removes what creations of tables in folder left when their program was killed: always
// (before a creation), or once per folder and program (on opening a table there).
void removeAbandonedCreations(const std::string &folder);
void removeAbandonedCreationsOnce(const std::string &folder);

// Where a text longer than max bytes may be cut without splitting a UTF-8 character.
std::size_t utf8CutPoint(std::string_view text, std::size_t max);

// The SQL functions of query conditions ("wildcard_match(text, pattern)"), on a connection.
Result registerQueryFunctions(sqlite3 *db, const std::string &table);

// Binds a field of a record buffer as a statement parameter.
void bindField(sqlite3_stmt *stmt, int param, const TableDesc &desc, const Layout &layout, const std::uint8_t *record,
               int field);

} // namespace orvessa::dbengine::detail
