// Condition queries, row iteration and field-value lists.
#include "common/assertion.h"
#include "common/pxclass.h"
#include "common/pxclass_detail.h"
#include "common/pxmanager.h"
#include "common/pxrecord.h"
#include "common/strlist.h"
#include "platform/dbengine/qbe.h"
#include "platform/msgbox/msgbox.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace orvessa;
using namespace pxdetail;
using dbengine::Result;

namespace {

// Rows of a query answer are read from the engine five at a time.
constexpr int kBlockRows = 5;
// A bulk read on the caller's thread takes its rows from the engine in blocks of as many as
// the engine reads at once in a long walk.
constexpr int kWalkBlockRows = 512;
// Field values are read as texts of at most 128 characters.
constexpr std::size_t kValueSize = 129;

// Hands each value read to the end of the list.
auto appendTo(StringList &list) {
    return [&list](const char *value) { list.Add(nstring(value)); };
}

// Two conditions on one field with different texts can match no row.
bool Contradictory(const pxConditions &conditions) {
    for (std::size_t a = 0; a < conditions.size(); ++a)
        for (std::size_t b = a + 1; b < conditions.size(); ++b)
            if (conditions[a].field == conditions[b].field && !conditions[a].differs && !conditions[b].differs &&
                !conditions[a].matches && !conditions[b].matches && !conditions[a].oneOf && !conditions[b].oneOf &&
                conditions[a].text != conditions[b].text)
                return true;
    return false;
}

} // namespace

namespace {

std::string conditionEntry(const pxCondition &condition) {
    if (condition.oneOf) {
        std::string text = "Check in (";
        for (std::size_t v = 0; v < condition.values.size(); ++v)
            text += (v ? ", " : "") + dbengine::qbeQuote(condition.values[v]);
        return text + ")";
    }
    if (condition.matches)
        return "Check matches " + dbengine::qbeQuote(condition.text);
    if (condition.text.empty())
        return condition.differs ? "Check not blank" : "Check blank";
    return (condition.differs ? "Check <> " : "Check = ") + dbengine::qbeQuote(condition.text);
}

} // namespace

// Every condition holds, as on the SQL server: a field's further conditions name it again.
std::string _pxClass::QueryText(const pxConditions &conditions) const {
    std::string names = fullPath_ + " | ", entries = " | ";
    for (const auto &name : FieldNames)
        names += name + " | ";
    std::vector<bool> named(static_cast<std::size_t>(FieldCount), false);
    std::string furtherNames, furtherEntries;
    for (const auto &c : conditions) {
        if (named[static_cast<std::size_t>(c.field)]) {
            furtherNames += FieldNames[c.field] + " | ";
            furtherEntries += conditionEntry(c) + " | ";
        }
        named[static_cast<std::size_t>(c.field)] = true;
    }
    for (int f = 0; f < FieldCount; ++f) {
        const pxCondition *condition = nullptr;
        for (const auto &c : conditions)
            if (c.field == f && !condition)
                condition = &c;
        entries += (condition ? conditionEntry(*condition) : std::string("Check")) + " | ";
    }
    return names + furtherNames + "\r\n" + entries + furtherEntries + "\r\n";
}

// Runs a condition query on the open table; its answer takes the table cursor's place until
// EndQuery.
bool _pxClass::RunQuery(const pxConditions &conditions) {
    for (const auto &c : conditions)
        if (c.field < 0 || c.field >= FieldCount)
            return false;
    if (Contradictory(conditions))
        return false;
    std::unique_ptr<dbengine::Cursor> answer;
    const bool ran = Check(database_->allocateStatement(statement_), __LINE__) &&
                     Check(statement_->setProperty(dbengine::kAnswerKindProperty, 3), __LINE__) &&
                     Check(statement_->prepare(QueryText(conditions)), __LINE__) &&
                     Check(statement_->execute(answer), __LINE__);
    if (!ran || !answer)
        return false;
    savedCursor_ = std::move(cursor_);
    cursor_ = std::move(answer);
    return true;
}

void _pxClass::EndQuery() {
    statement_.reset();
    if (savedCursor_)
        cursor_ = std::move(savedCursor_);
}

// ---- field-value lists ----

bool _pxClass::GetFieldValues(StringList &list, int field) {
    if (sqlFlag_)
        return SqlGetFieldValues(list, field, nullptr);
    if (!Open(0))
        return false;
    if (TableHasRows()) {
        if (!(field < FieldCount))
            stopOnAssertion("pxclass", "field<FieldCount");
        // Only the one field of each row is read.
        Check(cursor_->readFieldTexts(field + 1, kValueSize, appendTo(list)), __LINE__);
    }
    Close();
    return !list.IsEmpty();
}

bool _pxClass::GetFieldValuesWhere(StringList &list, int field, const pxConditions &conditions) {
    if (sqlFlag_)
        return SqlGetFieldValues(list, field, &conditions);
    if (conditions.empty() || !Open(0))
        return false;
    if (TableHasRows() && RunQuery(conditions))
        Check(cursor_->readFieldTexts(field + 1, kValueSize, appendTo(list)), __LINE__);
    EndQuery();
    Close();
    return !list.IsEmpty();
}

bool _pxClass::RefuseNoConditions(const pxConditions &conditions, const char *operation) const {
    if (!conditions.empty())
        return false;
    std::fprintf(stderr, "pxclass: %s on %s refused: no condition was given\n", operation, tableName_.c_str());
    return true;
}

bool _pxClass::GetFieldRowsWhere(const std::vector<int> &fields, const pxConditions &conditions,
                                  const std::function<void(const std::vector<std::string> &)> &take) {
    if (RefuseNoConditions(conditions, "GetFieldRowsWhere"))
        return false;
    for (int field : fields)
        if (field < 0 || field >= FieldCount)
            return false;
    if (sqlFlag_)
        return SqlGetFieldRows(fields, conditions, take);
    std::vector<std::string> row(fields.size());
    return EngineFieldRows(fields, conditions, [&](const std::vector<const char *> &texts) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            row[i] = texts[i];
        take(row);
    });
}

// The field rows of the table file, as the engine hands them: true when any row came.
bool _pxClass::EngineFieldRows(const std::vector<int> &fields, const pxConditions &conditions,
                               const std::function<void(const std::vector<const char *> &)> &take) {
    if (fields.empty() || conditions.empty() || !Open(0))
        return false;
    bool any = false;
    if (TableHasRows() && RunQuery(conditions)) {
        std::vector<int> fieldNos;
        for (int field : fields)
            fieldNos.push_back(field + 1);
        Check(cursor_->readFieldTexts(fieldNos, kValueSize,
                                      [&](const std::vector<const char *> &texts) {
                                          any = true;
                                          take(texts);
                                      }),
              __LINE__);
    }
    EndQuery();
    Close();
    return any;
}

bool pxClass::FieldListWhere(StringList &list, int field, int conditionField, const char *text) {
    return GetFieldValuesWhere(list, field, {{conditionField, text ? text : ""}});
}

// ---- condition queries and iteration ----

bool _pxClass::FindWhere(pxRecord &record, const pxConditions &conditions) {
    if (conditions.empty())
        return false;
    if (sqlFlag_)
        return SqlFindWhere(record, conditions);
    if (!Open(1))
        return false;
    bool found = false;
    try {
        found = TableHasRows() && RunQuery(conditions) && MoveFirst() && GetRecordFields(record);
    } catch (const std::exception &) {
        msgbox::showMessage("nFind Exception", fullPath_);
        found = false;
    }
    EndQuery();
    Close();
    return found;
}

bool _pxClass::SelectWhere(pxRecord &record, const pxConditions &conditions) {
    if (sqlFlag_)
        return SqlSelectWhere(record, conditions);
    if (!Open(1))
        return false;
    bool found = false;
    try {
        found = TableHasRows() && (conditions.empty() || RunQuery(conditions)) && MoveFirst() &&
                GetRecordFields(record);
    } catch (const std::exception &) {
        msgbox::showMessage("nFindFirst Exception", fullPath_);
        found = false;
    }
    block_.clear();
    blockNext_ = blockRows_ = blockRowSize_ = 0;
    if (!found) {
        EndQuery();
        Close();
    }
    return found;
}

// The next row of the answer, from the block of rows read last, or from a new block.
bool _pxClass::ReadBlockRow(pxRecord &record) {
    if (blockRows_ == 0) {
        blockRowSize_ = cursor_->properties().recordSize;
        block_.assign(static_cast<std::size_t>(blockRowSize_) * kBlockRows, 0);
        int rows = 0;
        Check(cursor_->readBlock(kBlockRows, block_.data(), rows), __LINE__);
        if (rows == 0) {
            block_.clear();
            return false;
        }
        blockRows_ = rows;
        blockNext_ = 0;
    }
    record_ = block_.data() + static_cast<std::size_t>(blockNext_++) * blockRowSize_;
    const bool ok = GetRecordFields(record);
    record_ = recordBuffer_.data();
    if (blockNext_ >= blockRows_) {
        block_.clear();
        blockNext_ = blockRows_ = 0;
    }
    return ok;
}

bool _pxClass::SelectNext(pxRecord &record, const pxConditions &conditions) {
    if (sqlFlag_)
        return SqlSelectNext(record);
    if (!cursor_ || !record_)
        return false;
    const bool found = conditions.empty() ? MoveNext() && GetRecordFields(record) : ReadBlockRow(record);
    if (!found) {
        block_.clear();
        blockNext_ = blockRows_ = 0;
        EndQuery();
        Close();
    }
    return found;
}

bool _pxClass::SelectEnd() {
    if (UsingSql)
        SqlSelectEnd();
    block_.clear();
    blockNext_ = blockRows_ = blockRowSize_ = 0;
    if (keepOpen_ || cursor_) {
        EndQuery();
        Close();
    }
    return true;
}

// ---- bulk reads ----

// A row of the engine straight into the caller's buffers: the texts as GetRecordFields gives
// them (the buffers hold the field's whole width, so nothing is cut), numbers by their bytes.
bool _pxClass::FillFromRow(pxRecord &record, const std::uint8_t *row, const std::vector<int> &offsets) {
    const auto &fields = cursor_->description().fields;
    for (int i = 0; i < FieldCount; ++i) {
        const std::uint8_t *cell = row + offsets[static_cast<std::size_t>(i)];
        void *dest = record.fields_[static_cast<std::size_t>(i)].buffer; // i < numrecs (ReadOn)
        switch (fields[static_cast<std::size_t>(i)].type) {
        case 'A': {
            const auto *text = reinterpret_cast<const char *>(cell);
            const std::size_t n = strnlen(text, static_cast<std::size_t>(fields[static_cast<std::size_t>(i)].width));
            std::memcpy(dest, text, n);
            static_cast<char *>(dest)[n] = 0;
            break;
        }
        case 'N': std::memcpy(dest, cell, sizeof(double)); break;
        default: {
            std::int16_t value;
            std::memcpy(&value, cell, sizeof value);
            const std::int32_t wide = value;
            std::memcpy(dest, &wide, sizeof wide);
        }
        }
    }
    NoteRead(record);
    return true;
}

// Where each field lies in the engine's record ('A' width + 1 bytes, 'N' 8, 'S' 2), when row's
// buffers take every field whole (its type, room for the field's width); false for a row
// shaped otherwise, which goes through the field calls one by one.
bool _pxClass::DirectOffsets(const pxRecord &row, std::vector<int> &offsets) const {
    const auto &fields = cursor_->description().fields;
    offsets.clear();
    if (row.numrecs < FieldCount || static_cast<int>(fields.size()) != FieldCount)
        return false;
    for (int i = 0, at = 0; i < FieldCount; ++i) {
        const dbengine::FieldDesc &f = fields[static_cast<std::size_t>(i)];
        const int room = row.fields_[static_cast<std::size_t>(i)].size;
        const char type = row.fields_[static_cast<std::size_t>(i)].type;
        if (!row.fields_[static_cast<std::size_t>(i)].buffer || type != f.type ||
            !(f.type == 'A' ? room > f.width : room >= (f.type == 'N' ? 8 : 4)))
            return false;
        offsets.push_back(at);
        at += f.type == 'A' ? f.width + 1 : f.type == 'N' ? 8 : 2;
    }
    return true;
}

std::function<bool(const std::uint8_t *)> _pxClass::RowFiller(pxRecord &row) {
    std::vector<int> offsets;
    if (DirectOffsets(row, offsets))
        return [this, &row, offsets = std::move(offsets)](const std::uint8_t *engineRow) {
            return FillFromRow(row, engineRow, offsets);
        };
    return [this, &row](const std::uint8_t *engineRow) {
        record_ = const_cast<std::uint8_t *>(engineRow); // only read from
        const bool filled = GetRecordFields(row);
        record_ = recordBuffer_.data();
        return filled;
    };
}

bool _pxClass::ReadOn(pxRecord &row, const std::function<bool()> &take) {
    const auto fill = RowFiller(row);
    bool filled = true, stopped = false;
    const Result r = cursor_->readRows([&](const std::uint8_t *engineRow) {
        filled = fill(engineRow);
        stopped = filled && !take();
        return filled && !stopped;
    });
    if (!filled)
        return false;
    return Check(r, __LINE__) && stopped;
}

bool _pxClass::ReadHere(pxRecord &row, const std::function<bool()> &take) {
    const auto fill = RowFiller(row);
    const auto size = static_cast<std::size_t>(cursor_->properties().recordSize);
    std::vector<std::uint8_t> block(size * kWalkBlockRows);
    for (;;) {
        int rows = 0;
        const Result r = cursor_->readBlock(kWalkBlockRows, block.data(), rows);
        for (int i = 0; i < rows; ++i) {
            if (!fill(block.data() + static_cast<std::size_t>(i) * size))
                return false;
            if (!take()) {
                lastResult_ = dbengine::kOk;
                return true;
            }
        }
        if (r != dbengine::kOk) {
            Check(r, __LINE__);
            return false;
        }
    }
}

bool _pxClass::ReadRowsWhere(pxRecord &row, const pxConditions &conditions, const std::function<bool()> &take) {
    return ReadRows(row, conditions, nullptr, take);
}

bool _pxClass::ReadRowsInKeyRange(pxRecord &row, double low, double high, const pxConditions &conditions,
                                  const std::function<bool()> &take) {
    const double range[2] = {low, high};
    return ReadRows(row, conditions, range, take);
}

bool _pxClass::ReadRows(pxRecord &row, const pxConditions &conditions, const double *keyRange,
                        const std::function<bool()> &take) {
    for (const auto &c : conditions)
        if (c.field < 0 || c.field >= FieldCount)
            return false;
    if (keyRange && (KeyIndexes < 1 || FieldTypes[0] != 'N'))
        return false;
    if (sqlFlag_)
        return SqlReadRows(row, conditions, keyRange, take);
    if (Contradictory(conditions))
        return true;
    if (!Open(1))
        return false;
    bool ok = true;
    if (TableHasRows()) {
        // A range narrows a cursor of its own (a query's answer), never the table's; like any
        // query's answer it reads the file, not the writes of a run of changes not yet ended.
        if (!conditions.empty() || keyRange)
            ok = RunQuery(conditions) && (!keyRange || Check(cursor_->setKeyRange(keyRange[0], keyRange[1]), __LINE__));
        else
            ok = Check(cursor_->setToBegin(), __LINE__);
        // The engine's read-ahead blocks count the table's rows: over the narrower answer of a
        // condition the caller would wait for each block's thread with few rows to take
        // meanwhile, so such a walk is read here.
        ok = ok && ((conditions.empty() ? ReadOn(row, take) : ReadHere(row, take)) || lastResult_ == dbengine::kAtEnd);
    } else if (lastResult_ != 0) {
        ok = false;
    }
    EndQuery();
    Close();
    return ok;
}

bool _pxClass::FirstRow(pxRecord &record) {
    if (sqlFlag_)
        return SqlFirstRow(record);
    if (!Open(1))
        return false;
    const bool found = TableHasRows() && MoveFirst() && GetRecordFields(record);
    Close();
    return found;
}

// The first row in key order whose "Flags" is "A" or "D" (rows to add or to remove).
bool _pxClass::FindFirstFlagged(pxRecord &record) {
    if (sqlFlag_)
        return SqlFindFirstFlagged(record);
    int flags = 0;
    while (flags < FieldCount && strcasecmp(FieldNames[flags].c_str(), "Flags") != 0)
        ++flags;
    if (flags == FieldCount || !Open(1))
        return false;
    bool found = false;
    if (TableHasRows() && MoveFirst()) {
        char value[kValueSize];
        do {
            if (!GetTextField(flags + 1, value, sizeof value))
                break;
            found = (std::strcmp(value, "A") == 0 || std::strcmp(value, "D") == 0) && GetRecordFields(record);
        } while (!found && MoveNext());
    }
    Close();
    return found;
}
