#include "platform/dbengine/cursor_impl.h"
#include "platform/dbengine/row_check.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orvessa::dbengine {

using namespace detail;

namespace {

std::string columnList(int first, int count, const char *suffix = "") {
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += (i > first ? ", c" : "c") + std::to_string(i) + suffix;
    return text;
}


} // namespace

// ---- helpers of Impl ----

void Cursor::Impl::bindParams(sqlite3_stmt *stmt) const {
    for (std::size_t i = 0; i < params.size(); ++i) {
        const auto &p = params[i];
        const int index = static_cast<int>(i) + 1;
        if (p.kind == BoundValue::Kind::text)
            sqlite3_bind_text(stmt, index, p.text.data(), static_cast<int>(p.text.size()), SQLITE_STATIC);
        else if (p.kind == BoundValue::Kind::real)
            sqlite3_bind_double(stmt, index, p.real);
        else
            sqlite3_bind_int64(stmt, index, p.integer);
    }
}

void Cursor::Impl::bindKey(sqlite3_stmt *stmt, int firstParam, const std::uint8_t *record, int keyFields) const {
    for (int i = 0; i < keyFields; ++i)
        bindField(stmt, firstParam + i, desc(), layout(), record, i);
}

std::string Cursor::Impl::keyEquals(int firstParam, int keyFields) const {
    std::string text;
    for (int i = 0; i < keyFields; ++i)
        text += (i ? " AND c" : "c") + std::to_string(i + 1) + " = ?" + std::to_string(firstParam + i);
    return text;
}

std::string Cursor::Impl::whereClause(const std::string &more, int rangeEnds) const {
    std::string terms = condition.empty() ? "" : "(" + condition + ")";
    auto add = [&terms](const std::string &term) {
        if (!term.empty())
            terms += (terms.empty() ? "" : " AND ") + term;
    };
    if (rangeEnds & kLowEnd)
        add(rangeLow);
    if (rangeEnds & kHighEnd)
        add(rangeHigh);
    add(more);
    return terms.empty() ? "" : " WHERE " + terms;
}

// Reads up to limit rows beyond the current position into the read-ahead. Rows go through
// check as they come, so a damaged file fails instead of giving fewer or blank rows; one row
// more than fits is read and checked too, so a row out of place at the end of a block is
// seen next to the row after it.
//
// From a row, the read continues key field by key field: first the rows that share the whole
// key but the last field (from the current row itself on, which is skipped), then those that
// share one field less, and so on. A seek on the whole key (a row-value range) would have
// SQLite drop every row below the bound, and with it a row whose key was damaged into the
// wrong place; equal leading fields and one range field are taken as the file orders them.
Result Cursor::Impl::fetch(bool forward, int limit) {
    aheadGeneration = file->generation().value;
    ahead.resize(static_cast<std::size_t>(limit) * recordSize());
    aheadCount = aheadIndex = 0;
    // One read transaction for the rows and the checks on them, so another program's write
    // cannot pass for damage.
    const bool ownRead = !inTransaction && !rowLocked;
    if (ownRead)
        if (Result r = file->exec("BEGIN", "read"); r != kOk)
            return r;
    RowCheck check(*file, forward);
    Result r = kOk;
    boundReached = false;
    aheadVersion = dataVersion();
    if (pos == Pos::beforeFirst || pos == Pos::afterLast) {
        r = readRows(forward, 0, false, limit + 1, check);
    } else {
        check.startAt(currentRow.data());
        for (int field = desc().keyCount; field >= 1 && aheadCount < limit && r == kOk && !boundReached; --field) {
            const bool fromCurrent = field == desc().keyCount;
            r = readRows(forward, field, fromCurrent, limit - aheadCount + (fromCurrent ? 2 : 1), check);
        }
        if (r == kOk && aheadCount < limit && !boundReached)
            r = checkNonePassed(forward, nullptr, check.mark(), check); // the end: is it the file's end?
    }
    if (ownRead)
        file->exec("COMMIT", "read");
    // Fewer rows than asked: this read saw the end of the answer, and so does the next step
    // while nothing has been written since.
    aheadEndsAnswer = r == kOk && aheadCount < limit && !boundReached;
    // The rows before a damaged one are given, and the step past them fails: a seek from the
    // last of them could lead past the damaged row, so it is not read again.
    aheadDamaged = r == kIndexOutOfDate && check.rowDamaged() && aheadCount > 0;
    if (aheadDamaged) {
        aheadForward = forward;
        aheadDamage = lastError();
        r = kOk;
    }
    if (r != kOk)
        aheadCount = 0;
    return r;
}

// A seek leads through the file's index pages; a damaged one can lead past rows. The row
// before the first row a seek gave (or, at the end of a walk, the last row of all) must be
// the one the walk stood on.
Result Cursor::Impl::checkNonePassed(bool forward, const std::uint8_t *row, const RowCheck::Key &mark,
                                     RowCheck &check) {
    const int first = static_cast<int>(params.size()) + 1, keys = desc().keyCount;
    std::string before;
    if (row)
        before = keys == 1 ? "c1" + std::string(forward ? " < " : " > ") + "?" + std::to_string(first)
                           : "(" + file->keyColumns() + ")" + (forward ? " < " : " > ") + "(" +
                                 [&] {
                                     std::string list;
                                     for (int i = 0; i < keys; ++i)
                                         list += (i ? ", ?" : "?") + std::to_string(first + i);
                                     return list;
                                 }() + ")";
    Result r;
    // Rows before the given one lie beyond its side of the range only.
    const int ends = !row ? kLowEnd | kHighEnd : forward ? kLowEnd : kHighEnd;
    sqlite3_stmt *stmt = file->statement("SELECT " + file->keyColumns() + " FROM rows" + whereClause(before, ends) +
                                             " ORDER BY " + columnList(1, keys, forward ? " DESC" : "") + " LIMIT 1",
                                         r);
    if (!stmt)
        return r;
    bindParams(stmt);
    if (row)
        bindKey(stmt, first, row, keys);
    const int rc = sqlite3_step(stmt);
    int found = 2; // no row there
    if (rc == SQLITE_ROW && !mark.empty()) {
        RowValues values;
        values.read(stmt);
        found = check.direction(values, 0, mark);
    }
    r = rc == SQLITE_ROW || rc == SQLITE_DONE ? kOk : failSqlite(file->db(), rc, table(), "read");
    sqlite3_reset(stmt);
    if (r != kOk || found == 0 || mark.empty())
        return r;
    if (found == 1) {
        check.noteDamage("Rows the walk passed over are not where the file's index leads.");
        return check.damage();
    }
    // Something other than the row the walk stood on comes before: fine only when that row
    // is gone (another program deleted it). A lookup can be led astray as the seek was, so
    // a row read while the file has not changed since counts as there.
    bool markThere = false;
    if ((r = keyExists(mark, markThere)) != kOk)
        return r;
    const bool unchangedSinceRead =
        rowVersion >= 0 && rowVersion == aheadVersion && rowGeneration == file->generation().value;
    if (!markThere && !unchangedSinceRead)
        return kOk;
    check.noteDamage("Rows are missing where the file's index leads.");
    return check.damage();
}

long long Cursor::Impl::dataVersion() {
    Result r;
    sqlite3_stmt *stmt = file->statement("PRAGMA data_version", r);
    if (!stmt)
        return -1;
    const long long version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_reset(stmt);
    return version;
}

Result Cursor::Impl::keyExists(const RowCheck::Key &key, bool &exists) {
    const int first = static_cast<int>(params.size()) + 1;
    Result r;
    sqlite3_stmt *stmt = file->statement("SELECT 1 FROM rows" + whereClause(keyEquals(first, desc().keyCount)), r);
    if (!stmt)
        return r;
    bindParams(stmt);
    RowCheck::bindKey(stmt, first, key);
    const int rc = sqlite3_step(stmt);
    exists = rc == SQLITE_ROW;
    r = rc == SQLITE_ROW || rc == SQLITE_DONE ? kOk : failSqlite(file->db(), rc, table(), "read");
    sqlite3_reset(stmt);
    return r;
}

// The key of the row `rows` rows after from's key among the rows of the key range, whatever
// the condition, into bound (found false when fewer rows follow): where a block of a bulk read
// may end. SQLite skips the rows before it without reading their cells.
Result Cursor::Impl::findBound(const std::uint8_t *from, int rows, bool &found) {
    found = false;
    const int first = static_cast<int>(params.size()) + 1, keys = desc().keyCount;
    std::string after = "(" + file->keyColumns() + ") > (";
    for (int i = 0; i < keys; ++i)
        after += (i ? ", ?" : "?") + std::to_string(first + i);
    after += ")";
    std::string terms;
    for (const std::string *term : {&rangeLow, &rangeHigh, &after})
        if (!term->empty())
            terms += (terms.empty() ? " WHERE " : " AND ") + *term;
    const int offsetParam = first + keys;
    Result r;
    sqlite3_stmt *stmt = file->statement("SELECT " + file->keyColumns() + " FROM rows" + terms + " ORDER BY " +
                                             file->keyColumns() + " LIMIT 1 OFFSET ?" + std::to_string(offsetParam),
                                         r);
    if (!stmt)
        return r;
    bindParams(stmt);
    bindKey(stmt, first, from, keys);
    sqlite3_bind_int(stmt, offsetParam, rows - 1);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        RowValues values;
        values.read(stmt);
        std::vector<std::uint8_t> record(static_cast<std::size_t>(recordSize()));
        for (int i = 0; i < keys; ++i)
            storeValue(values[i], desc(), layout(), record.data(), i);
        bound = RowCheck::keyOf(desc(), layout(), record.data());
        boundRecord = std::move(record);
        found = true;
    }
    r = rc == SQLITE_ROW || rc == SQLITE_DONE ? kOk : failSqlite(file->db(), rc, table(), "read");
    sqlite3_reset(stmt);
    return r;
}

// One step of fetch: rows equal to the current row on the key fields before rangeField and
// beyond it (or, withCurrent, from it) on that field; rangeField 0 reads from the edge.
Result Cursor::Impl::readRows(bool forward, int rangeField, bool withCurrent, int limit, RowCheck &check) {
    const int first = static_cast<int>(params.size()) + 1, keys = desc().keyCount;
    std::string keyPart;
    for (int i = 1; i <= rangeField; ++i) {
        const char *op = i < rangeField ? " = " : forward ? (withCurrent ? " >= " : " > ") : (withCurrent ? " <= " : " < ");
        keyPart += (i > 1 ? " AND c" : "c") + std::to_string(i) + op + "?" + std::to_string(first + i - 1);
    }
    const int limitParam = first + rangeField;
    // Past the first key field the rows share the current row's, which lies in the range.
    const int ends = rangeField == 0 ? kLowEnd | kHighEnd : rangeField > 1 ? 0 : forward ? kHighEnd : kLowEnd;
    const std::string sql = "SELECT " + file->columns() + " FROM rows" + whereClause(keyPart, ends) + " ORDER BY " +
                            columnList(1, keys, forward ? "" : " DESC") + " LIMIT ?" + std::to_string(limitParam);
    Result r;
    sqlite3_stmt *stmt = file->statement(sql, r);
    if (!stmt)
        return r;
    bindParams(stmt);
    bindKey(stmt, first, currentRow.data(), rangeField);
    sqlite3_bind_int(stmt, limitParam, bounded ? limit + 1 : limit); // and the row after the one past the bound
    const int fields = static_cast<int>(desc().fields.size()), room = static_cast<int>(ahead.size()) / recordSize();
    const RowCheck::Key before = check.mark();
    RowValues values;
    const int firstTaken = aheadCount;
    int rc;
    bool beyond = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        values.read(stmt);
        const auto verdict = check.check(values, 0, file->allColumns());
        if (verdict == RowCheck::Verdict::damaged)
            break;
        if (verdict == RowCheck::Verdict::skip)
            continue;
        // The first row past the bound is checked as the row after the block, not kept, and
        // the row after it is checked too: a row out of place beyond the bound can have rows
        // of the block behind it, which the next block, starting past the bound, never sees.
        if (bounded && check.direction(values, 0, bound) > 0) {
            const int after = sqlite3_step(stmt);
            bool afterFits = after == SQLITE_DONE;
            if (after == SQLITE_ROW) {
                values.read(stmt);
                afterFits = check.check(values, 0, file->allColumns()) != RowCheck::Verdict::damaged;
            }
            if (!afterFits) {
                rc = after;
                break;
            }
            beyond = boundReached = true;
            break;
        }
        if (aheadCount == room)
            continue;
        std::uint8_t *row = ahead.data() + static_cast<std::size_t>(aheadCount++) * recordSize();
        for (int i = 0; i < fields; ++i)
            storeValue(values[i], desc(), layout(), row, i);
    }
    const bool atDamagedRow = rc == SQLITE_ROW && !beyond;
    r = rc == SQLITE_DONE || beyond ? kOk : atDamagedRow ? check.damage() : failSqlite(file->db(), rc, table(), "read");
    sqlite3_reset(stmt);
    // The rows before a damaged row are sound only if the seek that led to them passed none over.
    if ((r == kOk || atDamagedRow) && rangeField > 0 && aheadCount > firstTaken)
        if (const Result passed = checkNonePassed(forward, ahead.data() + static_cast<std::size_t>(firstTaken) * recordSize(),
                                                  before, check);
            passed != kOk || r == kOk)
            r = passed;
    return r;
}

// One move: the row comes from the read-ahead (read anew when used up, or when this program
// wrote the table since); row points at it there, valid until the next read. The copy of the
// current row is the caller's to make (fetch reads on from it, so it is made before).
Result Cursor::Impl::advance(bool forward, const std::uint8_t *&row) {
    const Result edge = forward ? kAtEnd : kAtBeginning;
    if (matchesNothing || (forward && pos == Pos::afterLast) || (!forward && pos == Pos::beforeFirst)) {
        pos = forward ? Pos::afterLast : Pos::beforeFirst;
        return edge;
    }
    if (aheadDamaged && aheadForward == forward && aheadIndex >= aheadCount &&
        aheadGeneration == file->generation().value)
        return fail(aheadDamage.code, aheadDamage.message, aheadDamage.context);
    Result r = kOk;
    if (!forward) {
        r = fetch(false, 1);
    } else if (aheadIndex >= aheadCount && aheadEndsAnswer && aheadGeneration == file->generation().value &&
               aheadVersion >= 0 && dataVersion() == aheadVersion) {
        aheadCount = aheadIndex = 0; // the end seen by the last read stands
    } else if (aheadIndex >= aheadCount || aheadGeneration != file->generation().value) {
        r = fetch(true, chunk);
        chunk = std::min(chunk * 4, kMaxReadAhead);
    }
    if (r != kOk)
        return r;
    if (aheadIndex >= aheadCount) {
        pos = forward ? Pos::afterLast : Pos::beforeFirst;
        dropReadAhead();
        return edge;
    }
    row = ahead.data() + static_cast<std::size_t>(aheadIndex++) * recordSize();
    pos = Pos::onRow;
    rowVersion = aheadVersion;
    rowGeneration = aheadGeneration;
    if (!forward) { // the rows stay in the buffer until the next read; a damaged row next stands
        const bool damaged = aheadDamaged;
        dropReadAhead();
        aheadDamaged = damaged;
    }
    return kOk;
}

Result Cursor::Impl::stepTo(bool forward, std::uint8_t *record) {
    const std::uint8_t *row = nullptr;
    if (Result r = advance(forward, row); r != kOk)
        return r;
    currentRow.assign(row, row + recordSize());
    rowTransaction = 0;
    if (record)
        std::memcpy(record, row, recordSize());
    return kOk;
}

Result Cursor::Impl::readCurrent(std::uint8_t *record) {
    if (pos == Pos::gone)
        return fail(kRowDeleted, "The current row was deleted.", {"Table: " + table()});
    if (pos != Pos::onRow)
        return fail(kFailure, "There is no current row.", {"Table: " + table()});
    const int keys = desc().keyCount, fields = static_cast<int>(desc().fields.size());
    Result r;
    sqlite3_stmt *stmt =
        file->statement("SELECT " + file->columns() + " FROM rows WHERE " + keyEquals(1, keys), r);
    if (!stmt)
        return r;
    bindKey(stmt, 1, currentRow.data(), keys);
    std::vector<std::uint8_t> fresh(recordSize());
    int rc = sqlite3_step(stmt);
    RowCheck check(*file, true);
    RowValues values;
    if (rc == SQLITE_ROW)
        values.read(stmt);
    if (rc == SQLITE_ROW && check.check(values, 0, file->allColumns()) == RowCheck::Verdict::damaged) {
        r = check.damage();
    } else if (rc == SQLITE_ROW) {
        for (int i = 0; i < fields; ++i)
            storeValue(values[i], desc(), layout(), fresh.data(), i);
        r = kOk;
    } else if (rc == SQLITE_DONE) {
        r = fail(kRowDeleted, "The current row was deleted by another program.", {"Table: " + table()});
    } else {
        r = failSqlite(file->db(), rc, table(), "read");
    }
    sqlite3_reset(stmt);
    rowVersion = -1;
    if (r == kOk) {
        currentRow = fresh;
        rowTransaction = inTransaction ? transaction : 0;
        if (record)
            std::memcpy(record, fresh.data(), fresh.size());
    } else if (r == kRowDeleted) {
        pos = Pos::gone;
    }
    return r;
}

Result Cursor::Impl::checkWritable(const char *operation) const {
    if (answer)
        return fail(kFailure, "A query answer cannot be changed.", {"Table: " + table(), "Operation: " + std::string(operation)});
    if (!writable)
        return fail(kFailure, "The table was opened read-only.", {"Table: " + table(), "Operation: " + std::string(operation)});
    file->prepareToWrite();
    return kOk;
}

// ---- Cursor ----

Cursor::Cursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->chunk = kFirstReadAhead;
    props_.fieldCount = static_cast<int>(impl_->desc().fields.size());
    props_.keyCount = impl_->desc().keyCount;
    props_.recordSize = impl_->recordSize();
    props_.answer = impl_->answer;
}

Cursor::~Cursor() {
    if (impl_->rowLocked || impl_->inTransaction)
        sqlite3_exec(impl_->file->db(), "ROLLBACK", nullptr, nullptr, nullptr);
    returnTableFile(std::move(impl_->file));
}

const TableDesc &Cursor::description() const { return impl_->desc(); }
const std::string &Cursor::path() const { return impl_->table(); }

namespace {

Result checkField(const Cursor &cursor, const void *record, int fieldNo, char wantType, const char *operation) {
    const auto &fields = cursor.description().fields;
    auto context = [&] { return std::vector<std::string>{"Table: " + cursor.path(), "Operation: " + std::string(operation)}; };
    if (!record)
        return fail(kFailure, "No record buffer was given.", context());
    if (fieldNo < 1 || fieldNo > static_cast<int>(fields.size()))
        return fail(kFailure,
                    "Field number " + std::to_string(fieldNo) + " is out of range 1.." + std::to_string(fields.size()) + ".",
                    context());
    const char type = fields[fieldNo - 1].type;
    if (wantType && type != wantType)
        return fail(kFailure,
                    "Field " + std::to_string(fieldNo) + " (\"" + fields[fieldNo - 1].name + "\") is of type " + type +
                        ", not " + wantType + ".",
                    context());
    return kOk;
}

} // namespace

Result Cursor::initRecord(std::uint8_t *record) const {
    if (!record)
        return fail(kFailure, "No record buffer was given.", {"Table: " + path()});
    std::memset(record, 0, props_.recordSize);
    return kOk;
}

Result Cursor::getText(const std::uint8_t *record, int fieldNo, char *dest, std::size_t destSize) const {
    if (Result r = checkField(*this, record, fieldNo, 0, "get field"); r != kOk)
        return r;
    if (!dest || destSize == 0)
        return fail(kFailure, "No room was given for the field's text.", {"Table: " + path()});
    const FieldDesc &f = description().fields[fieldNo - 1];
    const std::uint8_t *slot = record + impl_->layout().offsets[fieldNo - 1];
    char number[40];
    std::string_view text;
    if (f.type == 'A') {
        const auto *chars = reinterpret_cast<const char *>(slot);
        text = std::string_view(chars, strnlen(chars, f.width));
    } else if (f.type == 'N') {
        double value;
        std::memcpy(&value, slot, sizeof value);
        const bool whole = std::fabs(value) < 1e15 && value == std::trunc(value);
        std::snprintf(number, sizeof number, whole ? "%.0f" : "%.15g", value);
        text = number;
    } else {
        std::int16_t value;
        std::memcpy(&value, slot, sizeof value);
        std::snprintf(number, sizeof number, "%d", value);
        text = number;
    }
    const std::size_t n = utf8CutPoint(text, destSize - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = 0;
    return kOk;
}

Result Cursor::readFieldTexts(int fieldNo, std::size_t destSize, const std::function<void(const char *)> &take) {
    return readFieldTexts(std::vector<int>{fieldNo}, destSize,
                          [&take](const std::vector<const char *> &texts) { take(texts[0]); });
}

Result Cursor::readFieldTexts(const std::vector<int> &fieldNos, std::size_t destSize,
                              const std::function<void(const std::vector<const char *> &)> &take) {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(props_.recordSize));
    if (fieldNos.empty())
        return fail(kFailure, "No field was named to read.", {"Table: " + path()});
    for (int fieldNo : fieldNos)
        if (Result r = checkField(*this, record.data(), fieldNo, 0, "read field"); r != kOk)
            return r;
    if (destSize == 0)
        return fail(kFailure, "No room was given for the field's text.", {"Table: " + path()});
    auto &impl = *impl_;
    impl.pos = Impl::Pos::afterLast;
    impl.dropReadAhead();
    if (impl.matchesNothing)
        return kOk;
    // The key columns first (the walk's order is checked on them), then the fields asked for
    // that are not key fields; a key field asked for is read from its key column.
    const int keys = impl.desc().keyCount;
    std::string columns = impl.file->keyColumns();
    const std::size_t n = fieldNos.size();
    std::vector<int> columnOf(n);
    std::vector<int> cells(static_cast<std::size_t>(props_.fieldCount), -1);
    int nextColumn = keys;
    for (std::size_t i = 0; i < n; ++i) {
        int &cell = cells[static_cast<std::size_t>(fieldNos[i] - 1)];
        if (cell < 0) {
            cell = fieldNos[i] <= keys ? fieldNos[i] - 1 : nextColumn++;
            if (fieldNos[i] > keys)
                columns += ", c" + std::to_string(fieldNos[i]);
        }
        columnOf[i] = cell;
    }
    Result r;
    sqlite3_stmt *stmt = impl.file->statement("SELECT " + columns + " FROM rows" + impl.whereClause("") +
                                                  " ORDER BY " + impl.file->keyColumns(),
                                              r);
    if (!stmt)
        return r;
    impl.bindParams(stmt);
    std::vector<std::vector<char>> texts(n, std::vector<char>(destSize));
    std::vector<const char *> row(n);
    for (std::size_t i = 0; i < n; ++i)
        row[i] = texts[i].data();
    RowCheck check(*impl.file, true);
    RowValues values;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        values.read(stmt);
        if (check.check(values, 0, cells) == RowCheck::Verdict::damaged)
            break;
        for (std::size_t i = 0; i < n; ++i) {
            const Column &value = values[columnOf[i]];
            const FieldDesc &field = impl.desc().fields[static_cast<std::size_t>(fieldNos[i] - 1)];
            if (field.type == 'A') {
                // What storeValue and getText make of it, without the record buffer: the text
                // cut to the field, up to a NUL, then to the room given.
                const std::size_t stored = value.bytes ? std::min(value.size, static_cast<std::size_t>(field.width)) : 0;
                const std::string_view text(value.bytes, value.bytes ? strnlen(value.bytes, stored) : 0);
                const std::size_t cut = utf8CutPoint(text, destSize - 1);
                std::memcpy(texts[i].data(), text.data(), cut);
                texts[i][cut] = 0;
            } else {
                storeValue(value, impl.desc(), impl.layout(), record.data(), fieldNos[i] - 1);
                getText(record.data(), fieldNos[i], texts[i].data(), destSize);
            }
        }
        take(row);
    }
    r = rc == SQLITE_DONE ? kOk : rc == SQLITE_ROW ? check.damage() : failSqlite(impl.file->db(), rc, path(), "read field");
    sqlite3_reset(stmt);
    return r;
}

Result Cursor::getNumber(const std::uint8_t *record, int fieldNo, double &value) const {
    if (Result r = checkField(*this, record, fieldNo, 'N', "get field"); r != kOk)
        return r;
    std::memcpy(&value, record + impl_->layout().offsets[fieldNo - 1], sizeof value);
    return kOk;
}

Result Cursor::getShort(const std::uint8_t *record, int fieldNo, std::int16_t &value) const {
    if (Result r = checkField(*this, record, fieldNo, 'S', "get field"); r != kOk)
        return r;
    std::memcpy(&value, record + impl_->layout().offsets[fieldNo - 1], sizeof value);
    return kOk;
}

Result Cursor::putText(std::uint8_t *record, int fieldNo, std::string_view text) const {
    if (Result r = checkField(*this, record, fieldNo, 'A', "put field"); r != kOk)
        return r;
    const FieldDesc &f = description().fields[fieldNo - 1];
    const auto width = static_cast<std::size_t>(f.width);
    if (text.size() > width && fieldNo <= props_.keyCount)
        return fail(kFailure,
                    "The value is longer than key field \"" + f.name + "\" (" + std::to_string(text.size()) +
                        " bytes, the field holds " + std::to_string(width) + ").",
                    {"Table: " + path(), "Operation: put field"});
    std::uint8_t *slot = record + impl_->layout().offsets[fieldNo - 1];
    std::memset(slot, 0, width + 1);
    std::memcpy(slot, text.data(), utf8CutPoint(text, width));
    return kOk;
}

Result Cursor::putNumber(std::uint8_t *record, int fieldNo, double value) const {
    if (Result r = checkField(*this, record, fieldNo, 'N', "put field"); r != kOk)
        return r;
    std::memcpy(record + impl_->layout().offsets[fieldNo - 1], &value, sizeof value);
    return kOk;
}

Result Cursor::putShort(std::uint8_t *record, int fieldNo, long value) const {
    if (Result r = checkField(*this, record, fieldNo, 'S', "put field"); r != kOk)
        return r;
    if (value < INT16_MIN || value > INT16_MAX)
        return fail(kFailure, "The value " + std::to_string(value) + " does not fit a short field.",
                    {"Table: " + path(), "Operation: put field"});
    const auto narrow = static_cast<std::int16_t>(value);
    std::memcpy(record + impl_->layout().offsets[fieldNo - 1], &narrow, sizeof narrow);
    return kOk;
}

} // namespace orvessa::dbengine
