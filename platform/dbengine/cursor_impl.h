#pragma once
// The inside of a cursor: a position by key over one table file, optionally narrowed by a
// query's condition. No read transaction is held between calls, so other programs can write
// while a cursor is open; rows are read ahead in growing chunks and dropped when this program
// writes the table through another handle.
#include "platform/dbengine/internal.h"
#include "platform/dbengine/row_check.h"

namespace orvessa::dbengine {

// A lookup reads a few rows; a walk through the table soon reads hundreds at a time.
inline constexpr int kFirstReadAhead = 8;
inline constexpr int kMaxReadAhead = 512;
// A long bulk read (readRows) reads blocks of this many rows, the next while its caller takes
// the rows of the one before.
inline constexpr int kBulkReadAhead = 8192;
// The connections, each on a thread of its own, that read a long bulk read's blocks at once.
// A lane waits while its block is being taken, so four read at once; reading a block takes a
// lane about five times as long as its caller takes to take it.
inline constexpr int kLanes = 5;
inline constexpr int kFirstLaneBlock = 1024;

struct DatabaseState {
    OpenMode mode = OpenMode::readWrite;
    std::vector<std::string> locks; // host paths, once per lock held
};

struct BoundValue {
    enum class Kind { text, real, integer } kind = Kind::text;
    std::string text;
    double real = 0;
    long long integer = 0;
};

struct Cursor::Impl {
    std::unique_ptr<detail::TableFile> file;
    bool writable = false;
    bool answer = false;
    std::string condition; // SQL over c1..cn with parameters ?1..?m, or empty
    std::vector<BoundValue> params;
    bool matchesNothing = false;
    // A range of the first key field (setKeyRange): its two bounds, parameters among params.
    std::string rangeLow, rangeHigh; // "c1 >= ?n", "c1 <= ?m", or empty

    enum class Pos { beforeFirst, onRow, gone, afterLast };
    Pos pos = Pos::beforeFirst;
    std::vector<std::uint8_t> currentRow;

    std::vector<std::uint8_t> ahead;
    std::vector<std::uint8_t> aheadSpare; // a bulk read's second block, kept for the next
    int aheadCount = 0, aheadIndex = 0;
    std::uint64_t aheadGeneration = 0;
    // The file's data version (PRAGMA data_version) when the read-ahead was read, and when
    // the current row was, if it came from a read-ahead (-1 otherwise): a row read while
    // nothing has changed since is certainly still there.
    long long aheadVersion = -1, rowVersion = -1;
    bool aheadEndsAnswer = false; // the read-ahead holds the last rows of the answer
    // The read-ahead ends before a damaged row (read forward or not): the step past its rows
    // fails with aheadDamage.
    bool aheadDamaged = false, aheadForward = true;
    ErrorInfo aheadDamage;
    std::uint64_t rowGeneration = 0;
    int chunk = 0;
    // A block of a long bulk read may end at a key (included): bound, also as a record's key
    // fields in boundRecord; boundReached once a read met a row beyond it.
    bool bounded = false, boundReached = false;
    detail::RowCheck::Key bound;
    std::vector<std::uint8_t> boundRecord;

    bool rowLocked = false, inTransaction = false;
    // Transactions begun on this cursor, and the one in which the current row was last read
    // from the file (0: read outside one, or taken from a read-ahead): a row read while this
    // connection holds the write lock is what the file holds until that lock goes.
    std::uint64_t transaction = 0, rowTransaction = 0;
    std::string insertSql; // made at the first insert: a run of inserts looks its statement up by it

    const TableDesc &desc() const { return file->desc(); }
    const detail::Layout &layout() const { return file->layout(); }
    int recordSize() const { return file->layout().recordSize; }
    const std::string &table() const { return file->tablePath(); }

    Result fetch(bool forward, int limit);
    Result readRows(bool forward, int rangeField, bool withCurrent, int limit, detail::RowCheck &check);
    Result checkNonePassed(bool forward, const std::uint8_t *row, const detail::RowCheck::Key &mark,
                           detail::RowCheck &check);
    Result keyExists(const detail::RowCheck::Key &key, bool &exists);
    Result findBound(const std::uint8_t *from, int rows, bool &found);
    Result advance(bool forward, const std::uint8_t *&row);
    Result stepTo(bool forward, std::uint8_t *record);
    // How takeRestReadingNext ended: take stopped on a row; the next block is in the read-ahead
    // (or its read failed: result); the table was written through another handle meanwhile,
    // so the rest of the block is to be read anew.
    enum class BlockEnd { stopped, next, changed };
    class BlockReader; // the thread that reads the blocks of one bulk read
    BlockEnd takeRestReadingNext(BlockReader &reader, const std::function<bool(const std::uint8_t *)> &take,
                                 const std::uint8_t *&taken, Result &result);
    // Blocks read at once, each on a connection and a thread of its own (Lane); the same
    // ends as takeRestReadingNext, over as many blocks as follow one another.
    struct Lane;
    static bool openLanes(Impl &impl, std::unique_ptr<Lane[]> &lanes);
    BlockEnd takeRestReadingAhead(Lane *lanes, const std::function<bool(const std::uint8_t *)> &take,
                                  const std::uint8_t *&taken, Result &result);
    void adoptBlock(Lane &lane, int next);
    Result readCurrent(std::uint8_t *record);
    Result checkWritable(const char *operation) const;
    Result beginWrite(const char *operation);
    Result endWrite(Result result, bool keepOpen);
    void dropReadAhead() {
        aheadCount = aheadIndex = 0;
        aheadEndsAnswer = aheadDamaged = false;
    }
    long long dataVersion();
    void bindParams(sqlite3_stmt *stmt) const;
    void bindKey(sqlite3_stmt *stmt, int firstParam, const std::uint8_t *record, int keyFields) const;
    std::string keyEquals(int firstParam, int keyFields) const;
    // The condition, the key range's bounds named by rangeEnds (kLowEnd, kHighEnd) and more.
    // A read that bounds the first key field itself names only the other end of the range:
    // SQLite seeks the index by one bound on each side, so a second one would be the bound it
    // seeks by and the other a test of every row between.
    static constexpr int kLowEnd = 1, kHighEnd = 2;
    std::string whereClause(const std::string &more, int rangeEnds = kLowEnd | kHighEnd) const;
};

} // namespace orvessa::dbengine
