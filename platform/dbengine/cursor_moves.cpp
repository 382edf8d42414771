// Cursor moves, counts and writes.
#include "platform/dbengine/cursor_impl.h"
#include "platform/dbengine/row_check.h"

#include <cstring>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace orvessa::dbengine {

using namespace detail;
using Pos = Cursor::Impl::Pos;

namespace {

std::string placeholders(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return text;
}

// Runs a statement that yields one integer (count, existence).
Result queryInteger(Cursor::Impl &impl, const std::string &sql, long &value) {
    Result r;
    sqlite3_stmt *stmt = impl.file->statement(sql, r);
    if (!stmt)
        return r;
    impl.bindParams(stmt);
    const int rc = sqlite3_step(stmt);
    value = rc == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(stmt, 0)) : 0;
    r = rc == SQLITE_ROW || rc == SQLITE_DONE ? kOk : failSqlite(impl.file->db(), rc, impl.table(), "count");
    sqlite3_reset(stmt);
    return r;
}

// Steps a write statement; changed tells whether a row was touched.
Result stepWrite(Cursor::Impl &impl, sqlite3_stmt *stmt, const char *operation, bool &changed) {
    const int rc = sqlite3_step(stmt);
    const Result r = rc == SQLITE_DONE ? kOk : failSqlite(impl.file->db(), rc, impl.table(), operation);
    changed = r == kOk && sqlite3_changes(impl.file->db()) > 0;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt); // the record buffers bound may go away
    if (changed)
        ++impl.file->generation().value;
    return r;
}

} // namespace

Result Cursor::setToBegin() {
    impl_->pos = Pos::beforeFirst;
    impl_->dropReadAhead();
    impl_->chunk = kFirstReadAhead; // a fresh walk may want one row only
    return kOk;
}

Result Cursor::setToEnd() {
    impl_->pos = Pos::afterLast;
    impl_->dropReadAhead();
    return kOk;
}

Result Cursor::next(std::uint8_t *record) { return impl_->stepTo(true, record); }
Result Cursor::previous(std::uint8_t *record) { return impl_->stepTo(false, record); }

Result Cursor::current(std::uint8_t *record, bool lockForWrite) {
    bool began = false;
    if (lockForWrite && !impl_->rowLocked) {
        if (Result r = impl_->checkWritable("lock record"); r != kOk)
            return r;
        if (!impl_->inTransaction) {
            if (Result r = impl_->file->exec("BEGIN IMMEDIATE", "lock record"); r != kOk)
                return r;
            began = true;
        }
        impl_->rowLocked = true;
        // Found within this run of changes: no other program can have written it since.
        if (impl_->inTransaction && impl_->rowTransaction == impl_->transaction && impl_->pos == Impl::Pos::onRow) {
            if (record)
                std::memcpy(record, impl_->currentRow.data(), impl_->currentRow.size());
            return kOk;
        }
    }
    Result r = impl_->readCurrent(record);
    if (r != kOk && began) {
        impl_->file->exec("ROLLBACK", "unlock record");
        impl_->rowLocked = false;
    }
    return r;
}

Result Cursor::seekKey(int keyFields, const std::uint8_t *keyRecord, std::uint8_t *record) {
    auto &impl = *impl_;
    if (!keyRecord)
        return fail(kFailure, "No key record was given.", {"Table: " + path()});
    const int keys = impl.desc().keyCount;
    const int n = keyFields <= 0 || keyFields >= keys ? keys : keyFields;
    if (impl.matchesNothing)
        return fail(kRowNotFound, "No row has that key.", {"Table: " + path()});
    const int first = static_cast<int>(impl.params.size()) + 1;
    Result r;
    // A plain table's seeks keep their statement on the connection; a query's are made per answer.
    sqlite3_stmt *stmt = impl.condition.empty() && impl.rangeLow.empty()
                             ? impl.file->keySeek(n, r)
                             : impl.file->statement("SELECT " + impl.file->columns() + " FROM rows" +
                                                        impl.whereClause(impl.keyEquals(first, n)) + " ORDER BY " +
                                                        impl.file->keyColumns() + " LIMIT 1",
                                                    r);
    if (!stmt)
        return r;
    impl.bindParams(stmt);
    impl.bindKey(stmt, first, keyRecord, n);
    const int rc = sqlite3_step(stmt);
    RowCheck check(*impl.file, true);
    RowValues values;
    if (rc == SQLITE_ROW)
        values.read(stmt);
    // One row has no order to keep: its cells are what is checked. Only a sound row becomes
    // the current one; every byte of it is stored.
    if (rc == SQLITE_ROW && !check.cellsFit(values, impl.file->allColumns())) {
        r = check.damage();
    } else if (rc == SQLITE_ROW) {
        impl.currentRow.resize(static_cast<std::size_t>(impl.recordSize()));
        for (int i = 0; i < props_.fieldCount; ++i)
            storeValue(values[i], impl.desc(), impl.layout(), impl.currentRow.data(), i);
        r = kOk;
    } else if (rc == SQLITE_DONE) {
        r = fail(kRowNotFound, "No row has that key.", {"Table: " + path()});
    } else {
        r = failSqlite(impl.file->db(), rc, path(), "find key");
    }
    sqlite3_reset(stmt);
    if (r != kOk)
        return r;
    impl.pos = Pos::onRow;
    impl.rowVersion = -1;
    impl.rowTransaction = impl.inTransaction ? impl.transaction : 0;
    impl.dropReadAhead();
    if (record)
        std::memcpy(record, impl.currentRow.data(), impl.currentRow.size());
    return kOk;
}

// A read transaction costs a lock, a look for a journal and a read of the file's header, once
// for all the seeks instead of once for each. It never outlives the call, so no other program
// waits for it longer than the seeks take.
Result Cursor::seekKeys(const std::vector<std::uint8_t *> &records, std::vector<Result> &results) {
    auto &impl = *impl_;
    results.assign(records.size(), kOk);
    if (records.empty())
        return kOk;
    const bool ownRead = !impl.inTransaction && !impl.rowLocked &&
                         sqlite3_get_autocommit(impl.file->db()) != 0 &&
                         sqlite3_exec(impl.file->db(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; i < records.size(); ++i)
        results[i] = seekKey(0, records[i], records[i]);
    if (ownRead && sqlite3_exec(impl.file->db(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(impl.file->db(), "ROLLBACK", nullptr, nullptr, nullptr);
    return kOk;
}

Result Cursor::readBlock(int maxRows, std::uint8_t *buffer, int &rowsRead) {
    rowsRead = 0;
    if (!buffer || maxRows < 1)
        return fail(kFailure, "No room was given for the block.", {"Table: " + path()});
    for (; rowsRead < maxRows; ++rowsRead) {
        const Result r =
            impl_->stepTo(true, buffer + static_cast<std::size_t>(rowsRead) * props_.recordSize);
        if (r == kAtEnd)
            return kAtEnd;
        if (r != kOk)
            return r;
    }
    return kOk;
}

// One job at a time on a thread of its own, for the blocks of one bulk read (a thread per block
// would cost its start each time).
class Cursor::Impl::BlockReader {
public:
    BlockReader() = default;
    BlockReader(const BlockReader &) = delete;
    BlockReader &operator=(const BlockReader &) = delete;
    ~BlockReader() {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Starts the thread, idle; false when the system gives no thread (the walk then reads its
    // blocks itself rather than wait for a reader that never came).
    bool prepare() {
        if (thread_.joinable())
            return true;
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            return false;
        }
        return true;
    }
    // After prepare() answered true.
    void start(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            job_ = std::move(job);
            done_ = false;
        }
        wake_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return done_; });
    }

private:
    void run() {
        pthread_setname_np(pthread_self(), "table-read");
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || job_; });
            if (!job_)
                return;
            const std::function<void()> job = std::move(job_);
            job_ = nullptr;
            lock.unlock();
            job();
            lock.lock();
            done_ = true;
            wake_.notify_all();
        }
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> job_;
    bool done_ = true, quit_ = false;
};

// A block read on a connection of its own: the cursor's condition and range, from a key to
// the key found the block's number of rows of the table further on (hasNext; the next block
// starts there), or to the end.
struct Cursor::Impl::Lane {
    Impl reader;
    BlockReader thread;
    bool running = false, probed = false, hasNext = false; // guarded by the walk's chain
    Result read = kOk;
    ErrorInfo error;
    Lane() = default;
    Lane(const Lane &) = delete;
    Lane &operator=(const Lane &) = delete;
    ~Lane() {
        thread.wait();
        // An idle connection keeps no pages of a walk another connection has taken on.
        if (reader.file)
            sqlite3_db_release_memory(reader.file->db());
        returnTableFile(std::move(reader.file));
    }
};

// Lanes only for a walk that sees nothing but the file (no transaction of this cursor's own),
// with connections to the very file the cursor has open.
bool Cursor::Impl::openLanes(Impl &impl, std::unique_ptr<Lane[]> &lanes) {
    if (impl.inTransaction || impl.rowLocked || impl.matchesNothing || impl.desc().keyCount < 1)
        return false;
    auto made = std::make_unique<Lane[]>(kLanes);
    for (int i = 0; i < kLanes; ++i) {
        Result r;
        auto file = borrowTableFile(impl.table(), r);
        if (!file)
            return false;
        if (!made[i].thread.prepare())
            return false;
        Impl &reader = made[i].reader;
        reader.file = std::move(file);
        if (!reader.file->sameFileAs(*impl.file))
            return false;
        reader.answer = impl.answer;
        reader.condition = impl.condition;
        reader.params = impl.params;
        reader.rangeLow = impl.rangeLow;
        reader.rangeHigh = impl.rangeHigh;
    }
    lanes = std::move(made);
    return true;
}

// The cursor takes over the lane's block, standing before row next, and the connection it was
// read on (the cursor's goes to the lane), so that what it read of the file still applies.
void Cursor::Impl::adoptBlock(Lane &lane, int next) {
    Impl &in = lane.reader;
    file.swap(in.file);
    ahead.swap(in.ahead);
    aheadCount = in.aheadCount;
    aheadIndex = next;
    aheadGeneration = rowGeneration = in.aheadGeneration;
    aheadVersion = in.aheadVersion;
    aheadEndsAnswer = in.aheadEndsAnswer;
    aheadDamaged = in.aheadDamaged;
    aheadForward = in.aheadForward;
    aheadDamage = in.aheadDamage;
    rowVersion = next > 0 ? in.aheadVersion : -1;
    pos = Pos::onRow;
}

Result Cursor::readRows(const std::function<bool(const std::uint8_t *record)> &take) {
    auto &impl = *impl_;
    Impl::BlockReader reader;
    std::unique_ptr<Impl::Lane[]> lanes;
    bool lanesTried = false, readsItself = false;
    const std::size_t size = static_cast<std::size_t>(props_.recordSize);
    // The rows are handed where the read-ahead holds them; the cursor's copy of the current
    // row is made only where a read goes on from it, and at the end.
    const std::uint8_t *taken = nullptr;
    for (;;) {
        const bool reads = impl.aheadIndex >= impl.aheadCount || impl.aheadGeneration != impl.file->generation().value;
        if (taken && reads) {
            impl.currentRow.assign(taken, taken + size);
            impl.rowTransaction = 0;
            taken = nullptr;
        }
        // Once the walk is long (a whole block of the largest size taken), the next blocks are
        // read while the rest of this one is taken: a walk of a few hundred rows does not pay
        // for the readers; a read-ahead that holds the answer's end has no next block to read.
        const bool readsOn = taken && impl.chunk >= kMaxReadAhead && impl.aheadCount >= kMaxReadAhead &&
                             !impl.aheadEndsAnswer && !impl.aheadDamaged;
        if (!lanesTried && readsOn) {
            lanesTried = true;
            Impl::openLanes(impl, lanes);
            readsItself = !lanes && !reader.prepare();
        }
        if (readsOn && !readsItself) {
            Result r = kOk;
            const auto end = lanes ? impl.takeRestReadingAhead(lanes.get(), take, taken, r)
                                   : impl.takeRestReadingNext(reader, take, taken, r);
            if (end == Impl::BlockEnd::changed)
                continue;
            if (end == Impl::BlockEnd::stopped)
                break;
            // The block is done: the cursor's row is already its last.
            taken = nullptr;
            if (r != kOk)
                return r;
            continue;
        }
        const std::uint8_t *row = nullptr;
        if (Result r = impl.advance(true, row); r != kOk)
            return r;
        taken = row;
        if (!take(row))
            break;
    }
    impl.currentRow.assign(taken, taken + size);
    impl.rowTransaction = 0;
    return kOk;
}

namespace {

// Hands rows from .. count - 1 of a block to take. On a stop, a write through another handle
// meanwhile (the generation moved) or an exception, leave(next) puts the cursor before row
// next; BlockEnd::next when every row was handed.
Cursor::Impl::BlockEnd handRows(const std::uint8_t *block, std::size_t size, int from, int count,
                                std::uint64_t generation, const FileGeneration &written,
                                const std::function<bool(const std::uint8_t *)> &take, const std::uint8_t *&taken,
                                const std::function<void(int next)> &leave) {
    for (int i = from; i < count; ++i) {
        taken = block + static_cast<std::size_t>(i) * size;
        bool more;
        try {
            more = take(taken);
        } catch (...) {
            leave(i + 1);
            throw;
        }
        if (!more || written.value != generation) {
            leave(i + 1);
            return more ? Cursor::Impl::BlockEnd::changed : Cursor::Impl::BlockEnd::stopped;
        }
    }
    return Cursor::Impl::BlockEnd::next;
}

} // namespace

// The rows of the read-ahead not taken yet go to take while a thread of its own reads the block
// after them, from the block's last row, as advance would once they are all taken. The cursor is
// left as the serial walk would leave it: on a stop, on the row taken with the rest of this
// block ahead; after the block, on its last row (copied; taken no longer points at it) with the
// next block ahead.
Cursor::Impl::BlockEnd Cursor::Impl::takeRestReadingNext(BlockReader &reader,
                                                         const std::function<bool(const std::uint8_t *)> &take,
                                                         const std::uint8_t *&taken, Result &result) {
    const std::size_t size = static_cast<std::size_t>(recordSize());
    // The block moves aside and the read goes into the spare one, which keeps its room.
    std::vector<std::uint8_t> block;
    block.swap(ahead);
    ahead.swap(aheadSpare);
    const int count = aheadCount, from = aheadIndex;
    const std::uint64_t generation = aheadGeneration;
    const long long version = aheadVersion;
    const std::uint8_t *last = block.data() + static_cast<std::size_t>(count - 1) * size;
    currentRow.assign(last, last + size);
    rowTransaction = 0;
    Result read = kOk;
    ErrorInfo error;
    reader.start([this, &read, &error] {
        try {
            read = fetch(true, kBulkReadAhead);
        } catch (...) {
            read = fail(kFailure, "The table could not be read: out of memory.", {"Table: " + table()});
        }
        if (read != kOk)
            error = lastError();
    });
    // Puts this block back as the read-ahead, standing before row next.
    auto restore = [&](int next) {
        reader.wait();
        aheadSpare.swap(ahead);
        ahead.swap(block);
        aheadCount = count;
        aheadIndex = next;
        aheadGeneration = generation;
        aheadVersion = version;
        aheadEndsAnswer = aheadDamaged = false;
    };
    if (const BlockEnd end = handRows(block.data(), size, from, count, generation, file->generation(), take, taken, restore);
        end != BlockEnd::next)
        return end;
    reader.wait();
    aheadSpare.swap(block);
    result = read == kOk ? kOk : fail(error.code, error.message, error.context);
    return BlockEnd::next;
}

// As takeRestReadingNext, with the blocks after this one read on the lanes at once, in turn,
// and handed on as long as each ends where the next begins. The cursor ends as the serial
// walk would leave it: on a stop or a write meanwhile, on the row taken, with the rest of its
// block ahead; after the last block, or one that did not reach its end key (rows came
// meanwhile) or stopped at a damaged row, on its last row; after a failed read, on the last
// row of the block before.
Cursor::Impl::BlockEnd Cursor::Impl::takeRestReadingAhead(Lane *lanes,
                                                          const std::function<bool(const std::uint8_t *)> &take,
                                                          const std::uint8_t *&taken, Result &result) {
    const std::size_t size = static_cast<std::size_t>(recordSize());
    const FileGeneration &written = file->generation();
    // Which lane reads which block. A free lane waits for the end key of the block before its
    // own; the lane that finds that key starts it, so the caller never waits for a key.
    struct Chain {
        std::mutex mutex;
        std::condition_variable started;
        int newest = 0;           // the lane of the last block started
        std::vector<int> waiting; // free lanes, in the order of the blocks they will read
        bool closing = false;
        int rows = kFirstLaneBlock; // the first blocks are smaller, so that the first comes soon
    } chain;
    std::function<void(int, const std::uint8_t *)> start; // with chain.mutex held
    start = [&](int at, const std::uint8_t *from) {
        Lane &lane = lanes[at];
        Impl &in = lane.reader;
        in.chunk = chain.rows;
        chain.rows = std::min(chain.rows * 2, kBulkReadAhead);
        in.currentRow.assign(from, from + size);
        in.rowTransaction = 0;
        in.pos = Pos::onRow;
        in.rowVersion = -1;
        lane.running = true;
        lane.probed = false;
        chain.newest = at;
        chain.started.notify_all();
        lane.thread.start([&lane, &chain, &start] {
            Impl &reader = lane.reader;
            bool found = false, next = false;
            try {
                next = reader.findBound(reader.currentRow.data(), reader.chunk, found) == kOk && found;
            } catch (...) {
                next = false;
            }
            reader.bounded = next;
            {
                std::lock_guard lock(chain.mutex);
                lane.hasNext = next;
                lane.probed = true;
                if (next && !chain.closing && !chain.waiting.empty()) {
                    const int free = chain.waiting.front();
                    chain.waiting.erase(chain.waiting.begin());
                    start(free, reader.boundRecord.data());
                }
            }
            try {
                lane.read = reader.fetch(true, reader.chunk);
            } catch (...) {
                lane.read = fail(kFailure, "The table could not be read: out of memory.", {"Table: " + reader.table()});
            }
            if (lane.read != kOk)
                lane.error = lastError();
        });
    };
    // Lane at is free: it reads the block after the newest, now or once that one's end key is found.
    auto release = [&](int at) {
        std::lock_guard lock(chain.mutex);
        const Lane &newest = lanes[chain.newest];
        if (!chain.waiting.empty() || !newest.probed)
            chain.waiting.push_back(at);
        else if (newest.hasNext)
            start(at, newest.reader.boundRecord.data());
    };
    auto settle = [&] {
        {
            std::lock_guard lock(chain.mutex);
            chain.closing = true;
            chain.waiting.clear();
        }
        for (int i = 0; i < kLanes; ++i) {
            bool running;
            {
                std::lock_guard lock(chain.mutex);
                running = lanes[i].running;
            }
            if (running)
                lanes[i].thread.wait();
            std::lock_guard lock(chain.mutex);
            lanes[i].running = false;
        }
    };
    // Hands the rows of a block from row from on; false when take stopped or a write came (the
    // lanes then stop and leave puts the cursor back).
    auto hand = [&](const std::vector<std::uint8_t> &block, int from, int count, std::uint64_t generation,
                    const std::function<void(int next)> &leave, BlockEnd &end) {
        end = handRows(block.data(), size, from, count, generation, written, take, taken, [&](int next) {
            settle();
            leave(next);
        });
        return end == BlockEnd::next;
    };

    // This block's last row is where the next begins; each one after starts at the end key of
    // the one before, found first thing by that block's lane.
    const std::uint8_t *last = ahead.data() + static_cast<std::size_t>(aheadCount - 1) * size;
    currentRow.assign(last, last + size);
    rowTransaction = 0;
    {
        std::lock_guard lock(chain.mutex);
        start(0, currentRow.data());
    }
    for (int at = 1; at < kLanes; ++at)
        release(at);
    BlockEnd end = BlockEnd::next;
    if (!hand(ahead, aheadIndex, aheadCount, aheadGeneration, [this](int next) { aheadIndex = next; }, end))
        return end;
    for (int at = 0;; at = (at + 1) % kLanes) {
        Lane &lane = lanes[at];
        {
            // Its block follows a block with an end key, so it is started (or about to be).
            std::unique_lock lock(chain.mutex);
            chain.started.wait(lock, [&lane] { return lane.running; });
        }
        lane.thread.wait();
        {
            std::lock_guard lock(chain.mutex);
            lane.running = false;
        }
        if (lane.read != kOk) {
            settle();
            dropReadAhead(); // on the last row of the block before
            rowVersion = -1;
            result = fail(lane.error.code, lane.error.message, lane.error.context);
            return BlockEnd::next;
        }
        Impl &in = lane.reader;
        if (!hand(in.ahead, 0, in.aheadCount, in.aheadGeneration, [&](int next) { adoptBlock(lane, next); }, end))
            return end;
        if (in.aheadCount > 0) {
            last = in.ahead.data() + static_cast<std::size_t>(in.aheadCount - 1) * size;
            currentRow.assign(last, last + size);
            rowTransaction = 0;
        }
        if (!in.bounded || !in.boundReached) {
            settle();
            adoptBlock(lane, in.aheadCount);
            taken = nullptr;
            return BlockEnd::next;
        }
        release(at);
    }
}

Result Cursor::setKeyRange(double low, double high) {
    auto &impl = *impl_;
    if (impl.desc().keyCount < 1 || impl.desc().fields[0].type != 'N')
        return fail(kFailure, "A key range needs a number as the first key field.", {"Table: " + path()});
    BoundValue from, to;
    from.kind = to.kind = BoundValue::Kind::real;
    from.real = low;
    to.real = high;
    impl.params.push_back(from);
    impl.params.push_back(to);
    // A second range narrows the first: both hold.
    auto both = [](const std::string &earlier, const std::string &term) {
        return earlier.empty() ? term : earlier + " AND " + term;
    };
    impl.rangeLow = both(impl.rangeLow, "c1 >= ?" + std::to_string(impl.params.size() - 1));
    impl.rangeHigh = both(impl.rangeHigh, "c1 <= ?" + std::to_string(impl.params.size()));
    impl.pos = Pos::beforeFirst;
    impl.dropReadAhead();
    impl.chunk = kFirstReadAhead;
    return kOk;
}

Result Cursor::recordCount(long &count) {
    count = 0;
    if (impl_->matchesNothing)
        return kOk;
    return queryInteger(*impl_, "SELECT count(*) FROM rows" + impl_->whereClause(""), count);
}

Result Cursor::hasRows(bool &any) {
    long found = 0;
    const Result r =
        impl_->matchesNothing ? kOk : queryInteger(*impl_, "SELECT 1 FROM rows" + impl_->whereClause("") + " LIMIT 1", found);
    any = found != 0;
    return r;
}

Result Cursor::dataVersion(long &version) { return queryInteger(*impl_, "PRAGMA data_version", version); }

Result Cursor::insert(const std::uint8_t *record) {
    auto &impl = *impl_;
    if (Result r = impl.checkWritable("insert"); r != kOk)
        return r;
    if (!record)
        return fail(kFailure, "No record buffer was given.", {"Table: " + path()});
    Result r;
    if (impl.insertSql.empty())
        impl.insertSql = "INSERT INTO rows (" + impl.file->columns() + ") VALUES (" + placeholders(props_.fieldCount) + ")";
    sqlite3_stmt *stmt = impl.file->statement(impl.insertSql, r);
    if (!stmt)
        return r;
    for (int i = 0; i < props_.fieldCount; ++i)
        bindField(stmt, i + 1, impl.desc(), impl.layout(), record, i);
    bool changed;
    if ((r = stepWrite(impl, stmt, "insert", changed)) != kOk)
        return r;
    impl.currentRow.assign(record, record + props_.recordSize);
    impl.rowTransaction = 0;
    impl.pos = Pos::onRow;
    impl.rowVersion = -1;
    impl.dropReadAhead();
    return kOk;
}

Result Cursor::insertRows(const std::vector<const std::uint8_t *> &records, bool overKeys) {
    auto &impl = *impl_;
    if (Result r = impl.checkWritable("insert"); r != kOk)
        return r;
    if (!impl.inTransaction)
        return fail(kFailure, "Rows are inserted many at a time only within a transaction.", {"Table: " + path()});
    constexpr std::size_t kRowsAtOnce = 100;
    const int fields = props_.fieldCount;
    for (std::size_t from = 0; from < records.size(); from += kRowsAtOnce) {
        const std::size_t count = std::min(kRowsAtOnce, records.size() - from);
        std::string sql = std::string(overKeys ? "INSERT OR REPLACE" : "INSERT") + " INTO rows (" +
                          impl.file->columns() + ") VALUES ";
        for (std::size_t row = 0; row < count; ++row) {
            sql += row ? ", (" : "(";
            for (int i = 0; i < fields; ++i)
                sql += (i ? ", ?" : "?") + std::to_string(row * fields + i + 1);
            sql += ")";
        }
        Result r;
        sqlite3_stmt *stmt = impl.file->statement(sql, r);
        if (!stmt)
            return r;
        for (std::size_t row = 0; row < count; ++row) {
            if (!records[from + row])
                return fail(kFailure, "No record buffer was given.", {"Table: " + path()});
            for (int i = 0; i < fields; ++i)
                bindField(stmt, static_cast<int>(row * fields + i + 1), impl.desc(), impl.layout(), records[from + row], i);
        }
        bool changed;
        if ((r = stepWrite(impl, stmt, "insert", changed)) != kOk)
            return r;
    }
    if (!records.empty()) {
        impl.currentRow.assign(records.back(), records.back() + props_.recordSize);
        impl.rowTransaction = 0;
        impl.pos = Pos::onRow;
        impl.rowVersion = -1;
    }
    impl.dropReadAhead();
    return kOk;
}

Result Cursor::deleteCurrent() {
    auto &impl = *impl_;
    if (Result r = impl.checkWritable("delete"); r != kOk)
        return r;
    if (impl.pos != Pos::onRow)
        return impl.readCurrent(nullptr); // reports why there is no row to delete
    Result r;
    sqlite3_stmt *stmt = impl.file->statement("DELETE FROM rows WHERE " + impl.keyEquals(1, props_.keyCount), r);
    if (!stmt)
        return r;
    impl.bindKey(stmt, 1, impl.currentRow.data(), props_.keyCount);
    bool changed;
    if ((r = stepWrite(impl, stmt, "delete", changed)) != kOk)
        return r;
    impl.pos = Pos::gone;
    return changed ? kOk : fail(kRowDeleted, "The current row was already deleted.", {"Table: " + path()});
}

Result Cursor::deleteKeys(const std::vector<const std::uint8_t *> &records, std::vector<Result> &results) {
    auto &impl = *impl_;
    results.assign(records.size(), kOk);
    if (Result r = impl.checkWritable("delete"); r != kOk)
        return r;
    Result r;
    sqlite3_stmt *stmt = impl.file->statement("DELETE FROM rows WHERE " + impl.keyEquals(1, props_.keyCount), r);
    if (!stmt)
        return r;
    for (std::size_t i = 0; i < records.size(); ++i) {
        impl.bindKey(stmt, 1, records[i], props_.keyCount);
        bool changed = false;
        if ((r = stepWrite(impl, stmt, "delete", changed)) != kOk)
            return r;
        if (!changed)
            results[i] = kRowNotFound;
    }
    impl.pos = Pos::gone;
    return kOk;
}

Result Cursor::modifyCurrent(const std::uint8_t *record, bool releaseLock) {
    auto &impl = *impl_;
    Result r = impl.checkWritable("modify");
    if (r == kOk && !record)
        r = fail(kFailure, "No record buffer was given.", {"Table: " + path()});
    if (r == kOk && impl.pos != Pos::onRow)
        r = impl.readCurrent(nullptr);
    if (r == kOk) {
        const int fields = props_.fieldCount, keys = props_.keyCount;
        std::string sql = "UPDATE rows SET ";
        for (int i = 1; i <= fields; ++i)
            sql += (i > 1 ? ", c" : "c") + std::to_string(i) + " = ?" + std::to_string(i);
        sqlite3_stmt *stmt = impl.file->statement(sql + " WHERE " + impl.keyEquals(fields + 1, keys), r);
        if (stmt) {
            for (int i = 0; i < fields; ++i)
                bindField(stmt, i + 1, impl.desc(), impl.layout(), record, i);
            impl.bindKey(stmt, fields + 1, impl.currentRow.data(), keys);
            bool changed;
            r = stepWrite(impl, stmt, "modify", changed);
            if (r == kOk && !changed) {
                impl.pos = Pos::gone;
                r = fail(kRowDeleted, "The current row was deleted by another program.", {"Table: " + path()});
            }
            if (r == kOk) {
                impl.currentRow.assign(record, record + props_.recordSize);
                impl.rowTransaction = 0;
                impl.rowVersion = -1;
                impl.dropReadAhead();
            }
        }
    }
    if (impl.rowLocked && releaseLock) {
        impl.rowLocked = false;
        if (!impl.inTransaction) {
            const Result end = impl.file->exec(r == kOk ? "COMMIT" : "ROLLBACK", "unlock record");
            if (r == kOk && end != kOk) {
                impl.file->exec("ROLLBACK", "unlock record");
                r = end;
            }
        }
    }
    return r;
}

Result Cursor::recordLocked(bool &locked) const {
    locked = impl_->rowLocked;
    return kOk;
}

Result Cursor::releaseRecordLock() {
    auto &impl = *impl_;
    if (!impl.rowLocked)
        return fail(kNotLocked, "The record is not locked.", {"Table: " + path()});
    impl.rowLocked = false;
    if (impl.inTransaction)
        return kOk;
    const Result r = impl.file->exec("COMMIT", "unlock record");
    if (r != kOk)
        impl.file->exec("ROLLBACK", "unlock record");
    return r;
}

Result Cursor::beginTransaction() {
    auto &impl = *impl_;
    if (Result r = impl.checkWritable("begin transaction"); r != kOk)
        return r;
    if (impl.inTransaction)
        return fail(kFailure, "A transaction is already open.", {"Table: " + path()});
    if (!impl.rowLocked) // a held record lock is already a write transaction
        if (Result r = impl.file->exec("BEGIN IMMEDIATE", "begin transaction"); r != kOk)
            return r;
    impl.inTransaction = true;
    ++impl.transaction;
    return kOk;
}

Result Cursor::commit() {
    auto &impl = *impl_;
    if (!impl.inTransaction)
        return fail(kFailure, "No transaction is open.", {"Table: " + path()});
    impl.inTransaction = impl.rowLocked = false;
    const Result r = impl.file->exec("COMMIT", "commit");
    if (r != kOk) {
        impl.file->exec("ROLLBACK", "commit");
        ++impl.file->generation().value;
    }
    return r;
}

Result Cursor::rollback() {
    auto &impl = *impl_;
    if (!impl.inTransaction)
        return fail(kFailure, "No transaction is open.", {"Table: " + path()});
    impl.inTransaction = impl.rowLocked = false;
    ++impl.file->generation().value;
    impl.dropReadAhead();
    return impl.file->exec("ROLLBACK", "rollback");
}

} // namespace orvessa::dbengine
