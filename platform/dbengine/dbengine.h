#pragma once
// The table engine: keyed tables of fixed-width fields, one file per table, reached through
// cursors that move in key order. Each table file is an SQLite database that holds its rows
// and its own description, so several programs can share one data folder on one computer.
// Once written it is in write-ahead logging (synchronous NORMAL); its last close puts it back
// to a rollback journal, so a table at rest is exactly one file (docs/architecture.md, "What a
// commit survives").
//
// Every call answers a result code; 0 is success. A failure also leaves lastError() with a
// message and context lines for the caller to show.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvessa::dbengine {

using Result = std::uint16_t;

// Everyday outcomes: callers expect these and do not report them.
inline constexpr Result kOk = 0;
inline constexpr Result kAtBeginning = 0x2201;  // moved before the first row
inline constexpr Result kAtEnd = 0x2202;        // moved past the last row; no more rows
inline constexpr Result kRowDeleted = 0x2204;   // the current row is gone
inline constexpr Result kRowNotFound = 0x2206;  // no row with that key
inline constexpr Result kRecordChanged = 0x2209; // the row changed since it was read; read it again
inline constexpr Result kDuplicateKey = 0x2601; // a row with that key already exists
inline constexpr Result kNotLocked = 0x2728;    // a lock was released that was not held
// Failures.
inline constexpr Result kIndexOutOfDate = 0x2F02; // the file is damaged: verify and rebuild it
inline constexpr Result kTableExists = 0x3301;
inline constexpr Result kFailure = 0x3F00; // anything else; lastError() carries the reason

struct ErrorInfo {
    Result code = kOk;
    std::string message;
    std::vector<std::string> context; // at most four lines: the table, the operation, ...
};

// The last failure on this thread (code kOk before any).
const ErrorInfo &lastError();
// A short text for a result code.
std::string resultText(Result code);

enum class OpenMode { readWrite = 0, readOnly = 1 };

// Field type letters: 'A' text of a given width, 'N' 8-byte number, 'S' short integer.
struct FieldDesc {
    std::string name;
    char type = 'A';
    int width = 0; // text width for 'A'; ignored otherwise
};

// The key is the first keyCount fields, unique, in field order.
struct TableDesc {
    std::vector<FieldDesc> fields;
    int keyCount = 0;
    std::string indexName;
};

// How long a call waits for another program's write to finish before it fails (default 10 s).
void setBusyTimeout(std::chrono::milliseconds timeout);
// Remembers the engine's private folder; nothing is written there yet.
void setPrivateFolder(const std::string &folder);
// Closes every idle pooled handle; open cursors stay valid.
void shutdown();

// Makes every change committed to the table so far, by any program, survive a power cut or
// an OS crash before it returns (a kill never loses a commit). Call it before anything is
// done that relies on the change being there after a power cut: before the panel is told
// that its events are stored, before a number that counts the change is written to another
// table. Costs one sync of the table's -wal.
Result syncTable(const std::string &path);

// Puts the table file in write-ahead logging now, as its first write would (a file at rest
// is in a rollback journal, and the switch costs a few syncs): a caller about to write many
// files switches them several at once. The connection stays in the pool for those writes.
Result prepareForWrites(const std::string &path);

// Renames from over the host path to as rename() does; when to is a table file some program
// has open, its -wal and -shm go with it (they are the replaced file's), while no program can
// start to open it. False with errno set on failure.
bool renameOverFile(const std::string &from, const std::string &to);

// Paths given to the engine are table paths as the settings write them: "C:\Data\card.db"
// maps into the site folder, POSIX paths are used as given.

// Creates a new, empty table file; never replaces one (kTableExists).
// tableName names the view a person reads the rows by with the sqlite3 tool (empty: the
// file's name without its extension).
Result createTable(const std::string &path, const TableDesc &desc, const std::string &tableName = {});
// Full integrity check of a table file; kIndexOutOfDate with the findings as context.
Result verifyTable(const std::string &path);
// Copies a table file as it stands at one moment (read-locked for the copy, so never a mix of
// two moments) into a new file at copyHostPath, a host path that must not exist yet; the copy
// gets the site's mode and group. On failure no copy is left.
Result snapshotTable(const std::string &path, const std::string &copyHostPath);
// The first bytes of the file at a host path into `into` (as many as it holds, the rest zero)
// and its size; false with errno set when it cannot be opened. Read through SQLite's own file
// layer, which keeps the descriptor open while this program's connections hold locks on the
// file: closing a descriptor of the file would drop them all.
bool readFileStart(const std::string &hostPath, void *into, std::size_t bytes, long long &size);
// True while some program holds a persistent lock on the table.
bool tableInUse(const std::string &path);
// Remembers a table password. Table files are not encrypted; the call exists so programs can
// register their password as they always have.
void addPassword(const std::string &password);

// ---- The table utility's calls ----

// A table file's header properties, as the table utility shows them.
struct TableProperties {
    int fieldCount = 0;
    int recordSize = 0;         // bytes of one record buffer
    int indexCount = 0;         // the key is the one index
    int validityChecks = 0;     // table files keep none
    int references = 0;         // table files keep none
    int restructureVersion = 0; // SQLite's schema version of the file
    int auxPasswords = 0;
    int codePage = 0;           // 65001: texts are UTF-8
    int blockSize = 0;          // the file's page size
    int tableLevel = 0;         // the format version the file was written in
};
Result tableProperties(const std::string &path, TableProperties &out);

enum class VerifyStatus {
    clean = 0,           // no errors
    damaged = 1,         // damage found; a rebuild recovers what can be read
    notCompleted = 2,    // the check could not finish (busy past the time-out, I/O error)
    rebuildManually = 3, // the file's description is unreadable and none is declared
    cannotRebuild = 4,   // not a table file
};
struct VerifyReport {
    VerifyStatus status = VerifyStatus::clean;
    std::vector<std::string> findings; // what the check found, for the log
};
// The integrity check and a walk through every row with the checks cursors make. declared is
// the description the suite declares for a table of this name (nullptr: none), used when the
// file's own is unreadable. Fails (nothing reported) only when there is no file to check.
Result verifyTableStatus(const std::string &path, const TableDesc *declared, VerifyReport &report);

// Phases of a rebuild as its progress calls name them.
inline constexpr int kRebuildPhaseHeader = 0;  // reading the description
inline constexpr int kRebuildPhaseIndexes = 1; // the integrity check of the damaged file
inline constexpr int kRebuildPhaseData = 2;    // recovering the rows into a new file
inline constexpr int kRebuildPhaseRebuild = 8; // putting the new file in place

struct RebuildRequest {
    const TableDesc *declared = nullptr; // used when the file's own description is unreadable
    std::string asideFolder;             // an existing folder for the backup and the rows left out
    std::function<void(int phase, int percent)> progress;
};
struct RebuildOutcome {
    long rowsKept = 0, keyViolations = 0, problems = 0, unreadable = 0;
    std::string backup;            // the original file as it was
    std::string keyViolationTable; // rows whose key another row had (empty: none)
    std::string problemTable;      // rows that do not fit the description (empty: none)
    std::vector<std::string> findings; // of the integrity check
};
// Rebuilds a table file: every readable row of the original goes into a new table file made as
// createTable makes it, which then takes the original's place; the original goes to the
// backup. The table is held exclusively meanwhile (other programs wait or fail); a table in
// use (persistent lock) is refused. On failure the original is left in place unchanged.
Result rebuildTable(const std::string &path, const RebuildRequest &request, RebuildOutcome &outcome);

class Cursor;
class Statement;
struct DatabaseState;

struct CursorProperties {
    int fieldCount = 0;
    int keyCount = 0;
    int recordSize = 0; // bytes of one record buffer
    bool answer = false; // a query answer (read-only) rather than a table
};

// A session: opens tables, holds persistent table locks and query statements.
class Database {
public:
    static Result open(OpenMode mode, std::unique_ptr<Database> &out);
    ~Database(); // releases the persistent locks still held

    OpenMode mode() const;
    Result openTable(const std::string &path, OpenMode mode, std::unique_ptr<Cursor> &out);
    // A shared "in use" lock on the table that outlives cursors; it does not stop other
    // programs from reading and writing rows, and lets maintenance tools see the table in use.
    Result acquirePersistentLock(const std::string &path);
    Result releasePersistentLock(const std::string &path); // kNotLocked when not held
    Result allocateStatement(std::unique_ptr<Statement> &out);

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

private:
    Database();
    std::unique_ptr<DatabaseState> state_;
};

struct TableHandle;

// A position in a table, or in the answer of a query, in key order. A record buffer is
// recordSize bytes: 'A' fields width+1 bytes (zero-terminated text), 'N' 8 bytes, 'S' 2 bytes.
// Field numbers count from 1.
class Cursor {
public:
    ~Cursor();
    const CursorProperties &properties() const { return props_; }
    const TableDesc &description() const;
    const std::string &path() const;

    // Record buffers.
    Result initRecord(std::uint8_t *record) const;
    // Text of any field (numbers as decimal text), cut to destSize - 1 bytes.
    Result getText(const std::uint8_t *record, int fieldNo, char *dest, std::size_t destSize) const;
    Result getNumber(const std::uint8_t *record, int fieldNo, double &value) const;
    Result getShort(const std::uint8_t *record, int fieldNo, std::int16_t &value) const;
    // A text longer than its field is cut to the width (never inside a UTF-8 character);
    // a key field refuses it instead, as a cut key could name another row.
    Result putText(std::uint8_t *record, int fieldNo, std::string_view text) const;
    Result putNumber(std::uint8_t *record, int fieldNo, double value) const;
    Result putShort(std::uint8_t *record, int fieldNo, long value) const; // refuses values beyond 16 bits

    // Moves. A record pointer may be null when only the position matters.
    Result setToBegin();
    Result setToEnd();
    Result next(std::uint8_t *record);
    Result previous(std::uint8_t *record);
    // Reads the current row; with lockForWrite the table stays write-locked for this cursor
    // until modifyCurrent or releaseRecordLock.
    Result current(std::uint8_t *record, bool lockForWrite = false);
    // Positions on the first row whose first keyFields key fields (0: all) equal the key
    // record's and reads it; kRowNotFound leaves the position unchanged.
    Result seekKey(int keyFields, const std::uint8_t *keyRecord, std::uint8_t *record);
    // seekKey by all key fields for each record in turn, each record holding its key and then
    // the row found (results[i] is that seek's result). Outside a transaction the seeks read one
    // state of the file under one read lock, taken and given back within this call, instead of
    // one lock each. Answers kOk.
    Result seekKeys(const std::vector<std::uint8_t *> &records, std::vector<Result> &results);
    // Reads up to maxRows rows after the current position into buffer (maxRows * recordSize).
    Result readBlock(int maxRows, std::uint8_t *buffer, int &rowsRead);
    // The text of one field of every row (of a query answer: every row of the answer), in key
    // order, as getText gives it (cut to destSize - 1 bytes), handed to take one by one; only
    // that field is read. take must not use this cursor. The cursor ends after the last row.
    Result readFieldTexts(int fieldNo, std::size_t destSize, const std::function<void(const char *)> &take);
    // The same for several fields in one pass: take gets each row's texts in the order of
    // fieldNos.
    Result readFieldTexts(const std::vector<int> &fieldNos, std::size_t destSize,
                          const std::function<void(const std::vector<const char *> &)> &take);
    // The rows after the current position (from the first when there is none), in key order,
    // each handed to take as a record buffer that is valid only during that call: read ahead
    // and checked as next() reads them, without copying each row out. take answers false to
    // stop; the cursor then stands on that row, as if next() had read it, so a later next()
    // or readRows goes on after it. take must not use this cursor. kAtEnd after the last row.
    Result readRows(const std::function<bool(const std::uint8_t *record)> &take);
    // Narrows the rows this cursor moves over (of a table or a query answer) to those whose
    // first key field, a number field, lies from low to high, both included; the key's index
    // finds them. Moves, counts and reads then meet only those rows; the position goes
    // before the first.
    Result setKeyRange(double low, double high);
    Result recordCount(long &count);
    Result hasRows(bool &any);
    // A number that changes when another connection, of this program or another, has
    // committed to the file since it was last asked on this connection (this connection's own
    // commits leave it); the same connection must be asked both times.
    Result dataVersion(long &version);

    // Writes (tables opened read-write only).
    Result insert(const std::uint8_t *record);
    // Inserts the records as insert does, up to 100 to a statement (each statement's rows go in
    // whole or not at all); within a transaction, so that the caller can undo the rows of
    // earlier statements when a later one fails. The cursor then stands on the last.
    // overKeys: a row of a record's key goes first (where two records share a key, the later stays).
    Result insertRows(const std::vector<const std::uint8_t *> &records, bool overKeys = false);
    Result deleteCurrent();
    // The rows of these keys (record buffers holding at least the key fields) deleted, one
    // statement kept for all of them: results[i] is kRowNotFound for a key no row has.
    Result deleteKeys(const std::vector<const std::uint8_t *> &records, std::vector<Result> &results);
    Result modifyCurrent(const std::uint8_t *record, bool releaseLock = true);
    Result recordLocked(bool &locked) const;
    Result releaseRecordLock();
    // Groups the following writes of this cursor into one all-or-nothing change.
    Result beginTransaction();
    Result commit();
    Result rollback();

    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;
    struct Impl; // the engine's own

private:
    friend class Database;
    friend class Statement;
    explicit Cursor(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    CursorProperties props_;
};

// Statement properties the table layer sets; other ids are refused.
inline constexpr std::uint32_t kAnswerKindProperty = 0x60021;

// A query in the table layer's query-by-example text (see qbe.h).
class Statement {
public:
    ~Statement();
    Result setProperty(std::uint32_t id, std::uint32_t value);
    Result prepare(const std::string &text);
    // A selecting query gives its answer cursor (read-only, key order); a CHANGETO query
    // changes the rows and gives no cursor.
    Result execute(std::unique_ptr<Cursor> &answer);
    // Runs a CHANGETO query within one write transaction: the rows its condition holds are read
    // as they are, changed by the query's one statement, and handed to noted before the commit,
    // each as it was and as it now is (record buffers, one after the other, in was and now).
    // noted answering false rolls the change back (kFailure). No row to change: noted is not
    // called. So the rows noted are exactly the rows changed, and no other program writes
    // between.
    using ChangeNote = std::function<bool(const std::vector<std::uint8_t> &was, const std::vector<std::uint8_t> &now)>;
    Result executeChange(const ChangeNote &noted);

    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    struct Impl; // the engine's own

private:
    friend class Database;
    explicit Statement(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace orvessa::dbengine
