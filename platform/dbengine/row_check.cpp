/*
 * Turns SQLite rows into cells, judges them against a table's description and stores them in
 * fixed-layout record buffers. A walk reads each row into a RowValues and passes it to check(),
 * which tests the cells first and then the key against previous_, the key last taken or started
 * from. Rows that pass move previous_ on; a misfit leaves its words in reason_, from which
 * damage() makes the error. keyOf() and bindKey() carry a key from a record buffer into a
 * statement's parameters.
 */
#include "platform/dbengine/row_check.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvessa::dbengine::detail {

namespace {

// Integers and floats share a rank so that compare() weighs them by value: an integer 2 equals a
// float 2.0.
int rank(int type) {
    switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
    }
}

} // namespace

// The byte pointers stay SQLite's own and hold only until the statement is stepped or reset, so
// whoever needs a text longer must copy it.
void RowValues::read(sqlite3_stmt *stmt) {
    const int count = sqlite3_column_count(stmt);
    resize(count);
    // Through the column's value: the same answers as the column calls, without their
    // per-call bookkeeping (the connection is used by one thread at a time).
    for (int i = 0; i < count; ++i) {
        Column &c = slot(i);
        sqlite3_value *value = sqlite3_column_value(stmt, i);
        c.type = sqlite3_value_type(value);
        // Slots are used again from row to row, so every member is set anew, even for a null.
        c.bytes = nullptr;
        c.size = 0;
        c.number = 0;
        if (c.type == SQLITE_INTEGER || c.type == SQLITE_FLOAT) {
            c.number = sqlite3_value_double(value);
        } else if (c.type != SQLITE_NULL) {
            c.bytes = c.type == SQLITE_TEXT ? reinterpret_cast<const char *>(sqlite3_value_text(value))
                                            : static_cast<const char *>(sqlite3_value_blob(value));
            // Asked after the text or blob call, since fetching a text may convert it and change
            // its byte count.
            c.size = static_cast<std::size_t>(sqlite3_value_bytes(value));
        }
    }
}

// Nothing is checked here: a short of 40000 would be stored as -25536, so rows from a file go
// through cellsFit() first.
void storeValue(const Column &value, const TableDesc &desc, const Layout &layout, std::uint8_t *record, int field) {
    std::uint8_t *slot = record + layout.offsets[static_cast<std::size_t>(field)];
    const FieldDesc &f = desc.fields[static_cast<std::size_t>(field)];
    if (f.type == 'A') {
        // One byte more than the width, for the closing zero. With width 5, "ab" copies 2 bytes
        // and clears the other 4, so nothing of an earlier value stays in the slot.
        const auto room = static_cast<std::size_t>(f.width) + 1;
        const std::size_t n = value.bytes ? std::min(value.size, room - 1) : 0;
        if (n)
            std::memcpy(slot, value.bytes, n);
        std::memset(slot + n, 0, room - n);
    } else if (f.type == 'N') {
        std::memcpy(slot, &value.number, sizeof value.number);
    } else {
        const auto narrow = static_cast<std::int16_t>(static_cast<long long>(value.number));
        std::memcpy(slot, &narrow, sizeof narrow);
    }
}

// SQLite's own order: nothing, numbers by value, texts byte by byte, then blobs.
int RowCheck::compare(const Column &value, const Cell &than) {
    if (rank(value.type) != rank(than.type))
        return rank(value.type) < rank(than.type) ? -1 : 1;
    if (rank(value.type) == 0)
        return 0;
    if (rank(value.type) == 1)
        return value.number < than.number ? -1 : value.number > than.number ? 1 : 0;
    // Bytes compare as unsigned and a text sorts before its own extensions ("ab" before "abc").
    const int order = std::string_view(value.bytes ? value.bytes : "", value.size).compare(than.text);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The key is the first keyCount fields of the description, so the field number serves as the key
// position too.
RowCheck::Key RowCheck::keyOf(const TableDesc &desc, const Layout &layout, const std::uint8_t *record) {
    Key key(static_cast<std::size_t>(desc.keyCount));
    for (int i = 0; i < desc.keyCount; ++i) {
        const std::uint8_t *slot = record + layout.offsets[static_cast<std::size_t>(i)];
        Cell &cell = key[static_cast<std::size_t>(i)];
        const FieldDesc &f = desc.fields[static_cast<std::size_t>(i)];
        if (f.type == 'A') {
            cell.type = SQLITE_TEXT;
            const auto *text = reinterpret_cast<const char *>(slot);
            // The width bounds the search for the closing zero, so a text that fills its field is
            // read whole and no further.
            cell.text.assign(text, strnlen(text, static_cast<std::size_t>(f.width)));
        } else if (f.type == 'N') {
            cell.type = SQLITE_FLOAT;
            std::memcpy(&cell.number, slot, sizeof cell.number);
        } else {
            std::int16_t value;
            std::memcpy(&value, slot, sizeof value);
            cell.type = SQLITE_INTEGER;
            cell.number = value;
        }
    }
    return key;
}

void RowCheck::startAt(const std::uint8_t *record) {
    previous_ = keyOf(desc_, layout_, record);
    startPending_ = true;
}

// A text field holds text of at most its width, a number field a number, a short field an
// integer of 16 bits; nothing else is written by the engine.
bool RowCheck::cellFits(const Column &value, int field) {
    // The kind is settled first, because size and number mean something only for a value of the
    // right kind.
    const FieldDesc &f = desc_.fields[static_cast<std::size_t>(field)];
    const bool kindFits = f.type == 'A'   ? value.type == SQLITE_TEXT
                          : f.type == 'N' ? value.type == SQLITE_FLOAT || value.type == SQLITE_INTEGER
                                          : value.type == SQLITE_INTEGER;
    if (!kindFits) {
        reason_ = value.type == SQLITE_NULL ? "A row has no value in field \"" + f.name + "\"."
                                            : "A row holds a value of the wrong kind in field \"" + f.name + "\".";
        return false;
    }
    // The width counts bytes, not characters: an "é" in UTF-8 takes two.
    if (f.type == 'A' && value.size > static_cast<std::size_t>(f.width)) {
        reason_ = "A row holds a text longer than field \"" + f.name + "\" (" + std::to_string(value.size) +
                  " bytes, the field holds " + std::to_string(f.width) + ").";
        return false;
    }
    if (f.type == 'S' && (value.number < INT16_MIN || value.number > INT16_MAX)) {
        reason_ = "A row holds a number beyond a short field in field \"" + f.name + "\".";
        return false;
    }
    return true;
}

bool RowCheck::cellsFit(const RowValues &row, const std::vector<int> &fieldColumns) {
    for (std::size_t field = 0; field < fieldColumns.size(); ++field)
        if (fieldColumns[field] >= 0 && !cellFits(row[fieldColumns[field]], static_cast<int>(field)))
            return false;
    return true;
}

// Started at key 5 and walking forward, rows 5, 7, 7 give skip, take, damaged: an equal key is
// allowed once, for the starting row.
RowCheck::Verdict RowCheck::check(const RowValues &row, int firstKeyColumn, const std::vector<int> &fieldColumns) {
    if (!cellsFit(row, fieldColumns)) {
        rowDamaged_ = true;
        return Verdict::damaged;
    }
    // With no key taken or started from yet, the first row has nothing to lie beyond and is taken.
    const int order = previous_.empty() ? 1 : direction(row, firstKeyColumn, previous_);
    const bool atStart = startPending_;
    startPending_ = false;
    if (order == 0 && atStart)
        return Verdict::skip;
    if (order <= 0) {
        reason_ = "A row is out of key order.";
        rowDamaged_ = true;
        return Verdict::damaged;
    }
    // The key is copied, as the row's bytes are gone after the next step. A skipped or damaged row
    // never gets here and leaves the mark where it was.
    previous_.resize(static_cast<std::size_t>(desc_.keyCount));
    for (std::size_t i = 0; i < previous_.size(); ++i) {
        const Column &value = row[firstKeyColumn + static_cast<int>(i)];
        Cell &cell = previous_[i];
        cell.type = value.type;
        cell.number = value.number;
        cell.text.assign(value.bytes ? value.bytes : "", value.size);
    }
    return Verdict::take;
}

// The first key field that differs decides. (3, "b") against (3, "a") gives 1 walking forward and
// -1 walking backward.
int RowCheck::direction(const RowValues &row, int firstKeyColumn, const Key &than) const {
    int order = 0;
    for (std::size_t i = 0; i < than.size() && order == 0; ++i)
        order = compare(row[firstKeyColumn + static_cast<int>(i)], than[i]);
    return forward_ ? order : -order;
}

// Texts are bound without a copy (SQLITE_STATIC), so key must stay alive and unchanged until the
// statement is done with or bound anew.
void RowCheck::bindKey(sqlite3_stmt *stmt, int firstParam, const Key &key) {
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int param = firstParam + static_cast<int>(i);
        const Cell &cell = key[i];
        if (cell.type == SQLITE_TEXT)
            sqlite3_bind_text(stmt, param, cell.text.data(), static_cast<int>(cell.text.size()), SQLITE_STATIC);
        else if (cell.type == SQLITE_INTEGER)
            sqlite3_bind_int64(stmt, param, static_cast<sqlite3_int64>(cell.number));
        else if (cell.type == SQLITE_FLOAT)
            sqlite3_bind_double(stmt, param, cell.number);
        else
            sqlite3_bind_null(stmt, param);
    }
}

Result RowCheck::damage() const {
    return fail(kIndexOutOfDate, "The table is damaged: " + reason_ + " Verify and rebuild it.",
                {"Table: " + table_});
}

} // namespace orvessa::dbengine::detail
