#include "platform/dbengine/cursor_impl.h"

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

std::string paramList(int first, int count) {
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += (i > first ? ", ?" : "?") + std::to_string(i);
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

std::string Cursor::Impl::whereClause(const std::string &more) const {
    if (condition.empty())
        return more.empty() ? "" : " WHERE " + more;
    return " WHERE (" + condition + ")" + (more.empty() ? "" : " AND " + more);
}

Result Cursor::Impl::fetch(bool forward, int limit) {
    const int first = static_cast<int>(params.size()) + 1, keys = desc().keyCount;
    std::string keyPart;
    const bool fromEdge = pos == Pos::beforeFirst || pos == Pos::afterLast;
    if (!fromEdge) {
        const char *op = forward ? " > " : " < ";
        keyPart = keys == 1 ? "c1" + std::string(op) + "?" + std::to_string(first)
                            : "(" + columnList(1, keys) + ")" + op + "(" + paramList(first, keys) + ")";
    }
    const std::string sql = "SELECT " + file->columns() + " FROM rows" + whereClause(keyPart) + " ORDER BY " +
                            columnList(1, keys, forward ? "" : " DESC") + " LIMIT " + std::to_string(limit);
    Result r;
    sqlite3_stmt *stmt = file->statement(sql, r);
    if (!stmt)
        return r;
    bindParams(stmt);
    if (!fromEdge)
        bindKey(stmt, first, currentRow.data(), keys);
    aheadGeneration = file->generation().value;
    ahead.resize(static_cast<std::size_t>(limit) * recordSize());
    aheadCount = aheadIndex = 0;
    const int fields = static_cast<int>(desc().fields.size());
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::uint8_t *row = ahead.data() + static_cast<std::size_t>(aheadCount++) * recordSize();
        for (int i = 0; i < fields; ++i)
            storeColumn(stmt, i, desc(), layout(), row, i);
    }
    r = rc == SQLITE_DONE ? kOk : failSqlite(file->db(), rc, table(), "read");
    sqlite3_reset(stmt);
    if (r != kOk)
        aheadCount = 0;
    return r;
}

Result Cursor::Impl::stepTo(bool forward, std::uint8_t *record) {
    const Result edge = forward ? kAtEnd : kAtBeginning;
    if (matchesNothing || (forward && pos == Pos::afterLast) || (!forward && pos == Pos::beforeFirst)) {
        pos = forward ? Pos::afterLast : Pos::beforeFirst;
        return edge;
    }
    Result r = kOk;
    if (!forward) {
        r = fetch(false, 1);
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
    const std::uint8_t *row = ahead.data() + static_cast<std::size_t>(aheadIndex++) * recordSize();
    currentRow.assign(row, row + recordSize());
    pos = Pos::onRow;
    if (!forward)
        dropReadAhead();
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
    if (rc == SQLITE_ROW) {
        for (int i = 0; i < fields; ++i)
            storeColumn(stmt, i, desc(), layout(), fresh.data(), i);
        r = kOk;
    } else if (rc == SQLITE_DONE) {
        r = fail(kRowDeleted, "The current row was deleted by another program.", {"Table: " + table()});
    } else {
        r = failSqlite(file->db(), rc, table(), "read");
    }
    sqlite3_reset(stmt);
    if (r == kOk) {
        currentRow = fresh;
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
    std::vector<std::uint8_t> record(static_cast<std::size_t>(props_.recordSize));
    if (Result r = checkField(*this, record.data(), fieldNo, 0, "read field"); r != kOk)
        return r;
    if (destSize == 0)
        return fail(kFailure, "No room was given for the field's text.", {"Table: " + path()});
    auto &impl = *impl_;
    impl.pos = Impl::Pos::afterLast;
    impl.dropReadAhead();
    if (impl.matchesNothing)
        return kOk;
    Result r;
    sqlite3_stmt *stmt = impl.file->statement("SELECT c" + std::to_string(fieldNo) + " FROM rows" +
                                                  impl.whereClause("") + " ORDER BY " + impl.file->keyColumns(),
                                              r);
    if (!stmt)
        return r;
    impl.bindParams(stmt);
    // Through a record buffer, so each text is exactly what getText makes of the field.
    std::vector<char> text(destSize);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        storeColumn(stmt, 0, impl.desc(), impl.layout(), record.data(), fieldNo - 1);
        getText(record.data(), fieldNo, text.data(), destSize);
        take(text.data());
    }
    r = rc == SQLITE_DONE ? kOk : failSqlite(impl.file->db(), rc, path(), "read field");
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
