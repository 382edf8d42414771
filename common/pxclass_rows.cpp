// Row operations by key and their engine building blocks; field texts read into one buffer.
#include "common/assertion.h"
#include "common/pxclass.h"
#include "common/pxclass_detail.h"
#include "common/pxrecord.h"
#include "common/pxunit.h"
#include "platform/dbengine/qbe.h"
#include "platform/msgbox/msgbox.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using pxdetail::pxScratchRecord;

using namespace orvessa;
using namespace pxdetail;
using dbengine::Result;

// ---- cursor primitives ----

bool _pxClass::GetTextField(int fieldNo, char *dest, std::size_t size) {
    // Field numbers start at 1 here, while a pxRecord counts from 0, so callers pass i + 1. The
    // text comes from wherever record_ points, which a block read or FindEach may have aimed at
    // another row for a moment.
    return Check(cursor_->getText(record_, fieldNo, dest, size), __LINE__);
}
bool _pxClass::GetNumberField(int fieldNo, double &value) {
    return Check(cursor_->getNumber(record_, fieldNo, value), __LINE__);
}
bool _pxClass::GetShortField(int fieldNo, std::int16_t &value) {
    return Check(cursor_->getShort(record_, fieldNo, value), __LINE__);
}
bool _pxClass::PutTextField(int fieldNo, const char *text, std::size_t size) {
    // The length is bounded by the buffer's size, so a text that fills its buffer without a
    // closing zero is not read past the end.
    return Check(cursor_->putText(record_, fieldNo, std::string_view(text, strnlen(text, size))), __LINE__);
}
bool _pxClass::PutNumberField(int fieldNo, double value) {
    return Check(cursor_->putNumber(record_, fieldNo, value), __LINE__);
}
bool _pxClass::PutShortField(int fieldNo, long value) {
    return Check(cursor_->putShort(record_, fieldNo, value), __LINE__);
}
// setToBegin only places the cursor; the next call brings the first row into record_. With no rows
// that second step fails and the result is false.
bool _pxClass::MoveFirst() { return Check(cursor_->setToBegin(), __LINE__) && Check(cursor_->next(record_), __LINE__); }
bool _pxClass::MoveNext() { return Check(cursor_->next(record_), __LINE__); }
bool _pxClass::InsertCurrentRecord() { return Check(cursor_->insert(record_), __LINE__); }
bool _pxClass::DeleteCurrentRecord() { return Check(cursor_->deleteCurrent(), __LINE__); }
// Seeks by the first n key fields; a count that covers the whole key is passed on as 0. With three
// key fields, 2 stays 2 and 3 becomes 0. The key is read from record_ and the row found is written
// over it, so the key bytes are gone afterwards.
bool _pxClass::GetRecordForKey(int n) {
    return Check(cursor_->seekKey(n < KeyIndexes ? n : 0, record_, record_), __LINE__);
}

bool _pxClass::DataVersion(long &version) {
    return !sqlFlag_ && cursor_ && Check(cursor_->dataVersion(version), __LINE__);
}

// False means either an empty table or a failed check. A caller that must tell them apart looks at
// lastResult_ afterwards, as ReadRows does.
bool _pxClass::TableHasRows() {
    bool any = false;
    return Check(cursor_->hasRows(any), __LINE__) && any;
}

// ---- moving rows between the engine and a pxRecord ----

bool _pxClass::GetRecordFields(pxRecord &record) {
    // A row whose buffers take the fields whole is copied straight from the engine's record:
    // every Find and every step of a walk comes here.
    if (DirectOffsets(record, rowOffsets_))
        return FillFromRow(record, record_, rowOffsets_);
    // The slower way, for a row with fewer fields than the table, a missing buffer, another type
    // or too little room. A failure at one field returns at once, with the fields before it
    // already overwritten.
    for (int i = 0; i < FieldCount; ++i) {
        if (!(i >= 0 && i < FieldCount))
            stopOnAssertion("pxclass", "i>=0 && i<FieldCount");
        if (!(i < record.numrecs))
            stopOnAssertion("pxclass", "i<pxRec.numrecs");
        bool ok = false;
        switch (record.TypeOf(i)) {
        case 'A':
            ok = GetTextField(i + 1, static_cast<char *>(record.Field(i)), record.SizeOf(i));
            break;
        case 'N': {
            double value = 0;
            ok = GetNumberField(i + 1, value);
            if (ok)
                std::memcpy(record.Field(i), &value, sizeof value);
            break;
        }
        case 'S': {
            std::int16_t value = 0;
            ok = GetShortField(i + 1, value);
            // The engine keeps 16 bits and the record's buffer 32, so the value is widened with
            // its sign: bytes FF FF arrive as -1, not 65535.
            const std::int32_t wide = value;
            if (ok)
                std::memcpy(record.Field(i), &wide, sizeof wide);
            break;
        }
        default:
            stopOnAssertion("pxclass", "ok");
        }
        if (!ok)
            return false;
    }
    // Reached only once each field of the table has been filled, so a half-read record is not
    // noted as read.
    NoteRead(record);
    return true;
}

namespace {

// Numbers and shorts do not count: a row holding 5 in a number field and no text is still blank
// here, and so is a row that has no text fields at all.
bool AllTextFieldsEmpty(const pxRecord &record) {
    for (int i = 0; i < record.numrecs; ++i)
        if (record.TypeOf(i) == 'A' && static_cast<const char *>(record.Field(i))[0] != 0)
            return false;
    return true;
}

} // namespace

// Asks before a row without any text is written; false when the operator says No.
bool pxdetail::ConfirmNotBlank(const pxRecord &record) {
    if (!AllTextFieldsEmpty(record))
        return true;
    return msgbox::showMessage("The program has tried to insert a blank record. Insert?", "Blank Record",
                               {msgbox::Buttons::yesNo, msgbox::Icon::none}) == msgbox::Answer::yes;
}

// Field i of a row straight into the engine's cleared record, when it fits as it is (a text
// within the field's width, a short within 16 bits); false leaves it to the checked call,
// which cuts a text or refuses the value.
bool _pxClass::PutDirect(const pxRecord &record, int i) {
    // Needs rowOffsets_ as DirectOffsets filled it for this same record, and record_ just cleared
    // by initRecord. PutFieldsOf sees to both before it calls.
    const auto at = static_cast<std::size_t>(i);
    const dbengine::FieldDesc &f = cursor_->description().fields[at];
    std::uint8_t *slot = record_ + rowOffsets_[at];
    const void *buffer = record.fields_[at].buffer;
    switch (f.type) {
    case 'A': {
        const auto *text = static_cast<const char *>(buffer);
        // DirectOffsets has made sure the buffer is larger than the field's width, so a text that
        // is too long shows up as n above width: with width 4, "abcd" is copied and "abcde" is
        // left to PutTextField.
        const std::size_t n = strnlen(text, static_cast<std::size_t>(record.fields_[at].size));
        if (n > static_cast<std::size_t>(f.width))
            return false;
        // The closing zero is not copied. The slot is width + 1 bytes long and was cleared
        // beforehand, so the byte after the text is already zero.
        std::memcpy(slot, text, n);
        return true;
    }
    case 'N': std::memcpy(slot, buffer, sizeof(double)); return true;
    default: {
        std::int32_t value;
        std::memcpy(&value, buffer, sizeof value);
        // -32768 and 32767 still go in directly; 40000 would turn negative if it were narrowed, so
        // it goes to PutShortField instead.
        if (value < INT16_MIN || value > INT16_MAX)
            return false;
        const auto narrow = static_cast<std::int16_t>(value);
        std::memcpy(slot, &narrow, sizeof narrow);
        return true;
    }
    }
}

// Fills record_ with the first count fields of the record: all of them for a write, the leading
// key fields for a seek or a delete by key.
bool _pxClass::PutFieldsOf(pxRecord &record, int count) {
    // Clearing first wipes what the last row or seek left in record_, so fields past count are
    // blank and PutDirect can rely on zeros.
    if (!Check(cursor_->initRecord(record_), __LINE__))
        return false;
    // The test covers the whole row even when only the key is put. A record that carries just its
    // key fields therefore takes the checked calls below.
    const bool direct = DirectOffsets(record, rowOffsets_);
    for (int i = 0; i < count; ++i) {
        if (!(i < record.numrecs))
            stopOnAssertion("pxclass", "i<pxRec.numrecs");
        if (direct && PutDirect(record, i))
            continue;
        bool ok = false;
        switch (record.TypeOf(i)) {
        case 'A': ok = PutTextField(i + 1, static_cast<const char *>(record.Field(i)), record.SizeOf(i)); break;
        case 'N': ok = PutNumberField(i + 1, *static_cast<const double *>(record.Field(i))); break;
        case 'S': ok = PutShortField(i + 1, *static_cast<const std::int32_t *>(record.Field(i))); break;
        default: stopOnAssertion("pxclass", "ok");
        }
        if (!ok)
            return false;
    }
    return true;
}

bool _pxClass::PutRecordFields(pxRecord &record) {
    // The question comes first, so a No leaves record_ as it was.
    return ConfirmNotBlank(record) && PutFieldsOf(record, FieldCount);
}

// Works because the key is made of the table's first KeyIndexes fields. No question about a blank
// record is asked here, since nothing is written to the table.
bool _pxClass::PutKeyFields(pxRecord &record) { return PutFieldsOf(record, KeyIndexes); }

// ---- operations ----

bool _pxClass::Seek(pxRecord &record, int n) {
    if (sqlFlag_)
        return SqlSeek(record, n);
    // Unlike Find, this does not open the table: the caller must hold it open and close it.
    if (!cursor_ || !record_)
        return false;
    // An n of -1 asks for the whole key. On the engine the row found lands in record_ only, and
    // the caller's record keeps its values until GetRecordFields is called; on the server SqlSeek
    // is the whole of the work.
    return PutKeyFields(record) && GetRecordForKey(n == -1 ? KeyIndexes : n);
}

bool _pxClass::Find(pxRecord &record) {
    if (sqlFlag_)
        return SqlSeek(record, -1);
    if (!Open(1))
        return false;
    const bool found = Seek(record, -1) && GetRecordFields(record);
    Close();
    return found;
}

bool _pxClass::FindEach(const std::vector<pxRecord *> &records, std::vector<bool> &found) {
    // Sized and cleared before anything can fail, so the caller can index found even after a false
    // return.
    found.assign(records.size(), false);
    if (sqlFlag_)
        return SqlFindEach(records, found);
    if (!Open(1))
        return false;
    // Each key in a record buffer of its own, which the seek fills with the row it finds.
    std::vector<std::vector<std::uint8_t>> rows(records.size());
    std::vector<std::uint8_t *> keys;
    std::vector<std::size_t> keyed;
    // A record whose key cannot be put is left out, and keyed leads each result back to its
    // record: if record 1 of 0, 1 and 2 is left out, keyed is {0, 2} and results[1] belongs to
    // record 2.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!PutKeyFields(*records[i]))
            continue;
        // PutKeyFields builds each key in the one shared buffer, so it must be copied out before
        // the next key overwrites it.
        rows[i].assign(recordBuffer_.begin(), recordBuffer_.end());
        keys.push_back(rows[i].data());
        keyed.push_back(i);
    }
    std::vector<Result> results;
    cursor_->seekKeys(keys, results);
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        const std::size_t i = keyed[k];
        // GetRecordFields reads through record_, so it is aimed at this key's row and then put
        // back. Left there, it would dangle once rows is gone.
        record_ = rows[i].data();
        found[i] = Check(results[k], __LINE__) && GetRecordFields(*records[i]);
        record_ = recordBuffer_.data();
    }
    Close();
    return true;
}

// Finds a row by the first n key fields, or by the whole key when n is -1, and fills the record
// with it.
bool _pxClass::FindByKeys(pxRecord &record, int n) {
    if (!Open(1))
        return false;
    const bool found = sqlFlag_ ? SqlSeek(record, n) : Seek(record, n) && GetRecordFields(record);
    Close();
    return found;
}

bool _pxClass::Insert(pxRecord &record) {
    if (sqlFlag_)
        return NoteSqlOutcome(SqlInsert(record));
    if (!Open(0))
        return false;
    // The note is taken after the insert, from record_, which still holds the row as it was put.
    const bool inserted =
        PutRecordFields(record) &&
        UnitWrite([this] { return InsertCurrentRecord(); }, [this](pxUnit &unit) { NoteRow(unit, 'I', record_); });
    if (inserted)
        NoteRead(record);
    Close();
    return inserted;
}

bool _pxClass::Delete(pxRecord &record) {
    if (sqlFlag_)
        return NoteSqlOutcome(SqlDelete(record));
    if (!Open(0))
        return false;
    // The seek does two jobs: it places the cursor on the row that deleteCurrent removes, and it
    // brings the stored row into record_. A key that is not there gives false.
    bool deleted = Seek(record, -1);
    if (deleted) {
        // The undo note needs the row as stored, not as the caller has it, since the caller may
        // have filled in the key alone.
        const std::vector<std::uint8_t> was(record_, record_ + cursor_->properties().recordSize);
        deleted = UnitWrite([this] { return DeleteCurrentRecord(); },
                            [this, &was](pxUnit &unit) { NoteRow(unit, 'P', was.data()); });
    }
    Close();
    return deleted;
}

bool _pxClass::InsertRows(const std::vector<pxRecord *> &rows) {
    if (sqlFlag_)
        return NoteSqlOutcome(SqlWriteRows(rows, true));
    // Many to a statement within a run, when no unit notes each row.
    if (!inChanges_ || pxUnit::Capturing()) {
        // Insert stands before all in the expression, so one failed row does not keep the later
        // rows from being tried.
        bool all = true;
        for (pxRecord *row : rows)
            all = Insert(*row) && all;
        return all;
    }
    return InsertRowsOnEngine(rows, false);
}

bool _pxClass::InsertRowsOnEngine(const std::vector<pxRecord *> &rows, bool overKeys) {
    if (!Open(0))
        return false;
    const std::size_t size = static_cast<std::size_t>(cursor_->properties().recordSize);
    // Sized once, before pointers into it are taken, so that those in records stay valid. Row r
    // begins at r * size: with records of 20 bytes, row 2 is at byte 40.
    std::vector<std::uint8_t> buffers(size * rows.size());
    std::vector<const std::uint8_t *> records;
    records.reserve(rows.size());
    bool put = true;
    for (std::size_t r = 0; put && r < rows.size(); ++r) {
        put = PutRecordFields(*rows[r]);
        std::copy(record_, record_ + size, buffers.data() + r * size);
        records.push_back(buffers.data() + r * size);
    }
    // If one row could not be put, or the operator said No to a blank one, none is sent. With
    // overKeys a row already under the same key is replaced.
    const bool inserted = put && Check(cursor_->insertRows(records, overKeys), __LINE__);
    Close();
    return inserted;
}

bool _pxClass::DeleteRows(const std::vector<pxRecord *> &rows) {
    if (sqlFlag_)
        return NoteSqlOutcome(SqlWriteRows(rows, false));
    // By key, one statement kept for all, within a run when no unit notes each row.
    if (inChanges_ && !pxUnit::Capturing() && Open(0)) {
        const std::size_t size = static_cast<std::size_t>(cursor_->properties().recordSize);
        std::vector<std::uint8_t> buffers(size * rows.size());
        std::vector<const std::uint8_t *> records;
        bool put = true;
        for (std::size_t r = 0; put && r < rows.size(); ++r) {
            // The key fields are enough to name the row; the rest of the record stays cleared.
            put = PutKeyFields(*rows[r]);
            std::copy(record_, record_ + size, buffers.data() + r * size);
            records.push_back(buffers.data() + r * size);
        }
        std::vector<dbengine::Result> results;
        bool all = put && Check(cursor_->deleteKeys(records, results), __LINE__);
        for (std::size_t r = 0; all && r < results.size(); ++r)
            all = Check(results[r], __LINE__);
        Close();
        return all;
    }
    // Also reached when Open failed above; each Delete then opens the table for itself. As in
    // InsertRows, a failure does not stop the rest.
    bool all = true;
    for (pxRecord *row : rows)
        all = Delete(*row) && all;
    return all;
}

bool _pxClass::DeleteRowsAsRead(const std::vector<pxRecord *> &rows, std::vector<bool> &deleted) {
    // Deletes the rows that are still as the caller read them. A row changed or gone since is no
    // failure: the result is true and its mark in deleted stays false.
    deleted.assign(rows.size(), false);
    if (rows.empty())
        return true;
    if (sqlFlag_)
        return NoteSqlOutcome(SqlDeleteRowsAsRead(rows, deleted));
    std::vector<pxScratchRecord> now;
    // keys holds pointers to the elements of now, so the vector must not grow and move them.
    now.reserve(rows.size());
    std::vector<pxRecord *> keys;
    for (pxRecord *row : rows)
        keys.push_back(&now.emplace_back(*row));
    // Whole buffers are copied, not just the key. A text read back directly overwrites its
    // characters and closing zero only, so the bytes behind them must already agree for the memcmp
    // below to find equal rows equal.
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int f = 0; f < rows[i]->numrecs; ++f)
            std::memcpy(keys[i]->Field(f), rows[i]->Field(f), static_cast<std::size_t>(rows[i]->SizeOf(f)));
    std::vector<bool> found;
    if (!FindEach(keys, found))
        return false;
    std::vector<pxRecord *> same;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Compared byte by byte over each buffer, so numbers must agree in their bits: 0.0 and
        // -0.0 count as different.
        bool equal = found[i];
        for (int f = 0; equal && f < rows[i]->numrecs; ++f)
            equal = std::memcmp(keys[i]->Field(f), rows[i]->Field(f), static_cast<std::size_t>(rows[i]->SizeOf(f))) == 0;
        if (equal)
            same.push_back(rows[i]);
        deleted[i] = equal;
    }
    if (same.empty() || DeleteRows(same))
        return true;
    // The marks were set before the delete ran, so they mean something only with a true result.
    deleted.assign(rows.size(), false);
    return false;
}

bool _pxClass::ReplaceRowsAsRead(const std::vector<pxRecord *> &rows, const std::vector<pxRecord *> &with,
                                 std::vector<bool> &replaced) {
    replaced.assign(rows.size(), false);
    if (rows.empty())
        return true;
    // Refused before any row is touched, with replaced all false.
    if (with.size() != rows.size())
        return false;
    if (sqlFlag_)
        return NoteSqlOutcome(SqlReplaceRowsAsRead(rows, with, replaced));
    if (!DeleteRowsAsRead(rows, replaced))
        return false;
    std::vector<pxRecord *> put;
    // A row that had changed keeps its place and its new version is dropped; a null in with means
    // the old row is just deleted. If of A and B only B had changed, A's replacement alone is put.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (replaced[i] && with[i])
            put.push_back(with[i]);
    return PutRows(put);
}

bool _pxClass::PutRows(const std::vector<pxRecord *> &rows) {
    if (rows.empty())
        return true;
    if (sqlFlag_)
        return NoteSqlOutcome(SqlPutRows(rows));
    // The engine replaces each key's row itself, unless a unit notes each row.
    if (inChanges_ && !pxUnit::Capturing() && KeyIndexes > 0)
        return InsertRowsOnEngine(rows, true);
    // FindEach overwrites the records it is given with the stored rows. Searching with copies
    // keeps the caller's new values intact.
    std::vector<pxScratchRecord> there;
    there.reserve(rows.size());
    std::vector<pxRecord *> keys;
    for (pxRecord *row : rows) {
        keys.push_back(&there.emplace_back(*row));
        for (int f = 0; f < row->numrecs; ++f)
            std::memcpy(keys.back()->Field(f), row->Field(f), static_cast<std::size_t>(row->SizeOf(f)));
    }
    std::vector<bool> found;
    if (!FindEach(keys, found))
        return false;
    std::vector<pxRecord *> old;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (found[i])
            old.push_back(keys[i]);
    // The old rows must go first, or the inserts would meet their keys. Both steps go through the
    // ordinary row calls, so a unit notes the old rows and the new; if the delete fails, nothing
    // is inserted.
    return (old.empty() || DeleteRows(old)) && InsertRows(rows);
}

bool _pxClass::Replace(pxRecord &oldRecord, pxRecord &newRecord) {
    // With one object for both there is no separate old key left to delete by, so the row is
    // simply inserted.
    if (&oldRecord == &newRecord)
        return Insert(newRecord);
    if (sqlFlag_)
        return NoteSqlOutcome(SqlReplace(oldRecord, newRecord));
    // The operator is asked before the transaction begins, so no lock waits on an open message
    // box. ReplaceOnEngine puts the fields without asking again.
    if (!ConfirmNotBlank(newRecord) || !Open(0))
        return false;
    const bool replaced = ReplaceOnEngine(oldRecord, newRecord);
    Close();
    return replaced;
}

bool _pxClass::ReplaceAsRead(pxRecord &oldRecord, pxRecord &newRecord) {
    // Without a usable image of the row as read there is nothing to compare with, so this becomes
    // a plain Replace.
    if (&oldRecord == &newRecord || !ReadImageApplies(oldRecord))
        return Replace(oldRecord, newRecord);
    if (sqlFlag_)
        return NoteSqlOutcome(SqlReplace(oldRecord, newRecord, true));
    if (!ConfirmNotBlank(newRecord) || !Open(0))
        return false;
    const bool replaced = ReplaceOnEngine(oldRecord, newRecord, true);
    if (replaced)
        NoteRead(newRecord); // the next write of it is held to this one
    Close();
    return replaced;
}

// The old row goes and the new one comes in one transaction, so a failed insert (a duplicate
// key, a full disk) leaves the old row in place.
// Held to the row as read (asRead), the old row must be there and unchanged under the
// transaction's write lock.
bool _pxClass::ReplaceOnEngine(pxRecord &oldRecord, pxRecord &newRecord, bool asRead) {
    if (!Check(cursor_->beginTransaction(), __LINE__))
        return false;
    bool ok = true;
    std::vector<std::uint8_t> was;
    if (Seek(oldRecord, -1)) {
        // Copied now because record_ is about to be cleared for the new row. If the seek finds
        // nothing, was stays empty, and a plain replace goes on to insert the new row alone.
        was.assign(record_, record_ + cursor_->properties().recordSize);
        if (asRead) {
            // The stored row is read into a scratch record, so oldRecord keeps the values it is
            // compared by.
            pxScratchRecord current(oldRecord);
            ok = GetRecordFields(current) && SameAsRead(current, oldRecord);
        }
        ok = ok && DeleteCurrentRecord();
    } else if (asRead) {
        // A missing row fails a replace held to what was read. When the seek left no result of its
        // own, kRowNotFound is set so that the caller has a cause to look at.
        ok = false;
        if (lastResult_ == 0)
            lastResult_ = dbengine::kRowNotFound;
        NoteLastDbError(lastResult_);
    }
    ok = ok && PutFieldsOf(newRecord, FieldCount) && InsertCurrentRecord();
    // The notes must be durable before the commit, or a change could stand without its undo. If
    // they cannot be made so, ok turns false and the transaction is rolled back.
    if (pxUnit *unit = pxUnit::Capturing(); ok && unit) {
        if (!was.empty())
            NoteRow(*unit, 'P', was.data());
        NoteRow(*unit, 'I', record_);
        if (!unit->MakeDurable())
            ok = Check(dbengine::kFailure, __LINE__);
    }
    if (ok)
        return Check(cursor_->commit(), __LINE__);
    // Kept aside so that the caller sees what failed first, whatever the rollback leaves behind.
    const Result failure = lastResult_;
    cursor_->rollback();
    lastResult_ = failure;
    return false;
}

bool _pxClass::ChangeFieldValue(int i, const char *oldText, const char *newText) {
    return ChangeFieldValueWhere(i, oldText, newText, {});
}

bool _pxClass::ChangeFieldValueWhere(int i, const char *oldText, const char *newText, const pxConditions &conditions) {
    // A condition must be a plain equality on another field. Field i's own entry in the query is
    // taken by the old text and CHANGETO, and the text built below has no form for the other
    // kinds.
    for (const pxCondition &c : conditions)
        if (c.field < 0 || c.field >= FieldCount || c.field == i || c.differs || c.matches || c.oneOf)
            return false;
    if (sqlFlag_)
        return SqlChangeFieldValue(i, oldText, newText, conditions);
    if (inChanges_) {
        // The change runs on a handle of its own, which would wait for the run's own lock.
        std::fprintf(stderr, "pxclass: ChangeFieldValue on %s refused inside a run of changes\n", tableName_.c_str());
        return false;
    }
    if (!Open(0))
        return false;
    bool ran = true;
    // A table without rows has nothing to change and counts as success.
    if (TableHasRows()) {
        // The query is a line of field names and a line of entries. With fields A, B and C,
        // changing B from x to y where C is z gives the entries: empty, quoted x with CHANGETO
        // quoted y, quoted z. An empty entry sets no condition.
        std::string text = fullPath_ + " | ";
        for (const auto &name : FieldNames)
            text += name + " | ";
        text += "\r\n | ";
        for (int f = 0; f < FieldCount; ++f) {
            const auto condition =
                std::find_if(conditions.begin(), conditions.end(), [f](const pxCondition &c) { return c.field == f; });
            if (f == i)
                text += dbengine::qbeQuote(oldText ? oldText : "") + ", CHANGETO " +
                        dbengine::qbeQuote(newText ? newText : "");
            else if (condition != conditions.end())
                text += dbengine::qbeQuote(condition->text);
            text += " | ";
        }
        text += "\r\n";
        ran = Check(database_->allocateStatement(statement_), __LINE__) && Check(statement_->prepare(text), __LINE__);
        pxUnit *unit = pxUnit::Capturing();
        // Within a unit the rows changed are noted inside the statement's own transaction.
        const auto noted = [this, unit](const std::vector<std::uint8_t> &was, const std::vector<std::uint8_t> &now) {
            return NoteChangedRows(*unit, was, now);
        };
        std::unique_ptr<dbengine::Cursor> none;
        if (ran)
            ran = Check(unit ? statement_->executeChange(noted) : statement_->execute(none), __LINE__);
        statement_.reset();
    }
    Close();
    return ran;
}

long _pxClass::RecordCount() {
    if (sqlFlag_)
        return SqlRecordCount();
    long count = 0;
    // A cursor already open is counted and left open; while a query runs it is the query's answer,
    // not the table. A failed count gives 0, the same as no rows.
    if (cursor_)
        return Check(cursor_->recordCount(count), __LINE__) ? count : 0;
    if (!Open(0))
        return 0;
    if (!Check(cursor_->recordCount(count), __LINE__))
        count = 0;
    Close();
    return count;
}

// ---- field texts into one buffer ----

bool _pxClass::ReadFieldTextsWhere(const std::vector<int> &fields, const pxConditions &conditions,
                                   pxFieldTexts &texts) {
    // Set and emptied before the checks, so a refused call does not leave the texts of an earlier
    // one.
    texts.fields = fields.size();
    texts.chars.clear();
    texts.ends.clear();
    // Texts are joined without separators, and ends holds where each one stops. Two rows of two
    // fields, ("ab", "") and ("c", "de"), give chars "abcde" and ends 2, 2, 3, 5; a text starts
    // where the one before it ends.
    const auto keep = [&texts](std::string_view text) {
        texts.chars.append(text);
        texts.ends.push_back(texts.chars.size());
    };
    if (RefuseNoConditions(conditions, "ReadFieldTextsWhere"))
        return false;
    if (sqlFlag_)
        return GetFieldRowsWhere(fields, conditions, [&keep](const std::vector<std::string> &row) {
            for (const std::string &text : row)
                keep(text);
        });
    for (int field : fields)
        if (field < 0 || field >= FieldCount)
            return false;
    // Called directly rather than through GetFieldRowsWhere, which would copy each text into a
    // string first.
    EngineFieldRows(fields, conditions, [&keep](const std::vector<const char *> &row) {
        for (const char *text : row)
            keep(text);
    });
    return !texts.ends.empty();
}

// ---- within a unit of work ----

void _pxClass::NoteRow(pxUnit &unit, char kind, const std::uint8_t *row) const {
    // The cursor must be open, since the length of row is taken from its record size.
    unit.Note(fullPath_, kind, row, static_cast<std::size_t>(cursor_->properties().recordSize));
}

bool _pxClass::UnitWrite(const std::function<bool()> &write, const std::function<void(pxUnit &)> &note) {
    // Outside a unit the write runs as it is, with no transaction added here.
    pxUnit *unit = pxUnit::Capturing();
    if (!unit)
        return write();
    // A write outside a run gets a transaction of its own, so that its undo is durable before
    // its commit; in a run the run's end makes the notes durable.
    const bool own = !inChanges_;
    if (own && !Check(cursor_->beginTransaction(), __LINE__))
        return false;
    // The note follows the write, so a refused write leaves none. The note callback must therefore
    // still have the row's bytes at hand after the write.
    bool written = write();
    if (written) {
        note(*unit);
        if (own && !unit->MakeDurable())
            written = Check(dbengine::kFailure, __LINE__);
    }
    // Within a run the transaction is not this method's, so a failure is only reported and not
    // rolled back here.
    if (!own)
        return written;
    if (written)
        return Check(cursor_->commit(), __LINE__);
    const Result failure = lastResult_;
    cursor_->rollback();
    lastResult_ = failure;
    return false;
}

// Each changed row as a delete and an insert: the row as it was, then the row as it now is,
// which the undo removes first, since the changed field may be part of the key.
bool _pxClass::NoteChangedRows(pxUnit &unit, const std::vector<std::uint8_t> &was, const std::vector<std::uint8_t> &now) {
    const auto size = static_cast<std::size_t>(cursor_->properties().recordSize);
    // was and now hold whole records end to end in the same order, so one offset serves both: with
    // records of 20 bytes and 60 bytes in was, the rows start at 0, 20 and 40.
    for (std::size_t at = 0; at + size <= was.size(); at += size) {
        NoteRow(unit, 'P', was.data() + at);
        NoteRow(unit, 'I', now.data() + at);
    }
    // Made durable once for all the rows; the result goes back to the engine through the callback
    // given to executeChange.
    return unit.MakeDurable();
}
