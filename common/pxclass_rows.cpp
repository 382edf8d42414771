// Row operations by key and their engine building blocks; field texts read into one buffer.
#include "common/assertion.h"
#include "common/pxclass.h"
#include "common/pxclass_detail.h"
#include "common/pxrecord.h"
#include "platform/dbengine/qbe.h"
#include "platform/msgbox/msgbox.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace orvessa;
using namespace pxdetail;
using dbengine::Result;

// ---- cursor primitives ----

bool _pxClass::GetTextField(int fieldNo, char *dest, std::size_t size) {
    return Check(cursor_->getText(record_, fieldNo, dest, size), __LINE__);
}
bool _pxClass::GetNumberField(int fieldNo, double &value) {
    return Check(cursor_->getNumber(record_, fieldNo, value), __LINE__);
}
bool _pxClass::GetShortField(int fieldNo, std::int16_t &value) {
    return Check(cursor_->getShort(record_, fieldNo, value), __LINE__);
}
bool _pxClass::PutTextField(int fieldNo, const char *text, std::size_t size) {
    return Check(cursor_->putText(record_, fieldNo, std::string_view(text, strnlen(text, size))), __LINE__);
}
bool _pxClass::PutNumberField(int fieldNo, double value) {
    return Check(cursor_->putNumber(record_, fieldNo, value), __LINE__);
}
bool _pxClass::PutShortField(int fieldNo, long value) {
    return Check(cursor_->putShort(record_, fieldNo, value), __LINE__);
}
bool _pxClass::MoveFirst() { return Check(cursor_->setToBegin(), __LINE__) && Check(cursor_->next(record_), __LINE__); }
bool _pxClass::MoveNext() { return Check(cursor_->next(record_), __LINE__); }
bool _pxClass::InsertCurrentRecord() { return Check(cursor_->insert(record_), __LINE__); }
bool _pxClass::DeleteCurrentRecord() { return Check(cursor_->deleteCurrent(), __LINE__); }
bool _pxClass::GetRecordForKey(int n) {
    return Check(cursor_->seekKey(n < KeyIndexes ? n : 0, record_, record_), __LINE__);
}

bool _pxClass::TableHasRows() {
    bool any = false;
    return Check(cursor_->hasRows(any), __LINE__) && any;
}

// ---- moving rows between the engine and a pxRecord ----

bool _pxClass::GetRecordFields(pxRecord &record) {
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
    NoteRead(record);
    return true;
}

namespace {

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

bool _pxClass::PutFieldsOf(pxRecord &record, int count) {
    if (!Check(cursor_->initRecord(record_), __LINE__))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!(i < record.numrecs))
            stopOnAssertion("pxclass", "i<pxRec.numrecs");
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
    return ConfirmNotBlank(record) && PutFieldsOf(record, FieldCount);
}

bool _pxClass::PutKeyFields(pxRecord &record) { return PutFieldsOf(record, KeyIndexes); }

// ---- operations ----

bool _pxClass::Seek(pxRecord &record, int n) {
    if (sqlFlag_)
        return SqlSeek(record, n);
    if (!cursor_ || !record_)
        return false;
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
    const bool inserted = PutRecordFields(record) && InsertCurrentRecord();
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
    const bool deleted = Seek(record, -1) && DeleteCurrentRecord();
    Close();
    return deleted;
}

bool _pxClass::Replace(pxRecord &oldRecord, pxRecord &newRecord) {
    if (&oldRecord == &newRecord)
        return Insert(newRecord);
    if (sqlFlag_)
        return NoteSqlOutcome(SqlReplace(oldRecord, newRecord));
    if (!ConfirmNotBlank(newRecord) || !Open(0))
        return false;
    const bool replaced = ReplaceOnEngine(oldRecord, newRecord);
    Close();
    return replaced;
}

// The old row goes and the new one comes in one transaction, so a failed insert (a duplicate
// key, a full disk) leaves the old row in place.
bool _pxClass::ReplaceOnEngine(pxRecord &oldRecord, pxRecord &newRecord) {
    if (!Check(cursor_->beginTransaction(), __LINE__))
        return false;
    bool ok = true;
    if (Seek(oldRecord, -1))
        ok = DeleteCurrentRecord();
    ok = ok && PutFieldsOf(newRecord, FieldCount) && InsertCurrentRecord();
    if (ok)
        return Check(cursor_->commit(), __LINE__);
    const Result failure = lastResult_;
    cursor_->rollback();
    lastResult_ = failure;
    return false;
}

bool _pxClass::ChangeFieldValue(int i, const char *oldText, const char *newText) {
    return ChangeFieldValueWhere(i, oldText, newText, {});
}

bool _pxClass::ChangeFieldValueWhere(int i, const char *oldText, const char *newText, const pxConditions &conditions) {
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
    if (TableHasRows()) {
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
        std::unique_ptr<dbengine::Cursor> none;
        ran = Check(database_->allocateStatement(statement_), __LINE__) &&
              Check(statement_->prepare(text), __LINE__) && Check(statement_->execute(none), __LINE__);
        statement_.reset();
    }
    Close();
    return ran;
}

long _pxClass::RecordCount() {
    if (sqlFlag_)
        return SqlRecordCount();
    long count = 0;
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
    texts.fields = fields.size();
    texts.chars.clear();
    texts.ends.clear();
    const auto keep = [&texts](std::string_view text) {
        texts.chars.append(text);
        texts.ends.push_back(texts.chars.size());
    };
    if (sqlFlag_)
        return GetFieldRowsWhere(fields, conditions, [&keep](const std::vector<std::string> &row) {
            for (const std::string &text : row)
                keep(text);
        });
    for (int field : fields)
        if (field < 0 || field >= FieldCount)
            return false;
    EngineFieldRows(fields, conditions, [&keep](const std::vector<const char *> &row) {
        for (const char *text : row)
            keep(text);
    });
    return !texts.ends.empty();
}
