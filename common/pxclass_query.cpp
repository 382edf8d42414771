// Condition queries, row iteration and field-value lists.
#include "common/assertion.h"
#include "common/pxclass.h"
#include "common/pxclass_detail.h"
#include "common/pxmanager.h"
#include "common/pxrecord.h"
#include "common/strlist.h"
#include "platform/dbengine/qbe.h"
#include "platform/msgbox/msgbox.h"

#include <cstring>
#include <strings.h>

using namespace orvessa;
using namespace pxdetail;
using dbengine::Result;

namespace {

// Rows of a query answer are read from the engine five at a time.
constexpr int kBlockRows = 5;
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
            if (conditions[a].field == conditions[b].field && conditions[a].text != conditions[b].text)
                return true;
    return false;
}

} // namespace

std::string _pxClass::QueryText(const pxConditions &conditions) const {
    std::string text = fullPath_ + " | ";
    for (const auto &name : FieldNames)
        text += name + " | ";
    text += "\r\n | ";
    for (int f = 0; f < FieldCount; ++f) {
        const pxCondition *condition = nullptr;
        for (const auto &c : conditions)
            if (c.field == f && !condition)
                condition = &c;
        if (!condition)
            text += "Check";
        else if (condition->text.empty())
            text += "Check blank";
        else
            text += "Check = " + dbengine::qbeQuote(condition->text);
        text += " | ";
    }
    return text + "\r\n";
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

bool _pxClass::GetFieldRowsWhere(const std::vector<int> &fields, const pxConditions &conditions,
                                  const std::function<void(const std::vector<std::string> &)> &take) {
    for (int field : fields)
        if (field < 0 || field >= FieldCount)
            return false;
    if (sqlFlag_)
        return SqlGetFieldRows(fields, conditions, take);
    if (fields.empty() || conditions.empty() || !Open(0))
        return false;
    bool any = false;
    if (TableHasRows() && RunQuery(conditions)) {
        std::vector<int> fieldNos;
        for (int field : fields)
            fieldNos.push_back(field + 1);
        std::vector<std::string> row(fields.size());
        Check(cursor_->readFieldTexts(fieldNos, kValueSize,
                                      [&](const std::vector<const char *> &texts) {
                                          for (std::size_t i = 0; i < texts.size(); ++i)
                                              row[i] = texts[i];
                                          any = true;
                                          take(row);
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
