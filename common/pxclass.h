#pragma once
// _pxClass: an open table of the shared database, the base of every table class. It knows the
// table's name, its fields (name, type letter, size) and its key (the first KeyIndexes fields),
// keeps the engine handles while the table is open, and offers the row operations by key, by
// field values and by iteration. Every operation has an engine path (a table file through the
// table engine) and an SQL path (the SQL server), chosen by the SQL flag.
//
// A table class derives from pxClass and describes its fields in its constructor:
//
//   class pxDoor : public pxClass {
//   public:
//       explicit pxDoor(const char *folder = nullptr) : pxClass(9500, 2, 1, folder) {
//           SetField(0, 9501, 'A', 30);
//           SetField(1, 9502, 'N', 8);
//       }
//   };
//
// String N is the table name and N+1.. the field names (N+2000.. in SQL mode).
#include "platform/dbengine/dbengine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class pxRecord;
class pxUnit;
class StringList;
namespace orvessa::sql {
class Connection;
}

// One condition of a condition list: field index (0-based) and the text its value must equal,
// or with differs, must not equal (an empty text: the field must not be blank), or with
// matches (Matching), must match as a wildcard pattern ("*" any run, "?" any one character,
// case included; platform/dbengine/wildcard.h), a text field's text as a row of the table
// reads it, or with oneOf (OneOf), must equal one of values, each compared as an equality
// compares (an empty set: no row). A change of values (ChangeFieldValueWhere) takes equalities only.
struct pxCondition {
    int field;
    std::string text;
    bool differs = false;
    bool matches = false;
    bool oneOf = false;
    std::vector<std::string> values{};

    static pxCondition Matching(int field, std::string pattern) { return {field, std::move(pattern), false, true}; }
    static pxCondition OneOf(int field, std::vector<std::string> values) {
        return {field, {}, false, false, true, std::move(values)};
    }
};
using pxConditions = std::vector<pxCondition>;

// The texts of several fields of many rows in one buffer, one after another: field f of row r
// is Text(r, f). What ReadFieldTextsWhere fills, with no object per row or per text.
struct pxFieldTexts {
    std::size_t fields = 0;
    std::string chars;
    std::vector<std::size_t> ends; // per row and field, in order: where its text ends in chars

    std::size_t Rows() const { return fields ? ends.size() / fields : 0; }
    std::string_view Text(std::size_t row, std::size_t field) const {
        const std::size_t at = row * fields + field, from = at ? ends[at - 1] : 0;
        return std::string_view(chars).substr(from, ends[at] - from);
    }
};

// The code of the last failed table operation of this process (0 when none); reading it
// resets it to 0. An editor clears it before it writes and shows it when the write failed.
int TakeLastDbError();

class _pxClass {
public:
    _pxClass(int stringId, int fieldCount, int keyCount, const char *folder = nullptr);
    virtual ~_pxClass();

    // Describes field i: its name's string id, type letter ('A', 'N', 'S') and size (the text
    // width of an 'A' field).
    void SetField(int i, int stringId, char type, int size);

    // Opening and closing: mode 0 read-write, 1 read-only.
    bool Open(int mode = 0);
    bool Close();
    bool OpenAndLock();
    bool UnlockAndClose();
    bool Create();
    // Makes the table when it is missing; one that is there is left to the opening that follows,
    // unlooked at (Create's look at it shows its "table exists" in the debug box).
    bool CreateWhenMissing();
    char *GetFieldName(int i, char *buffer);
    int KeyCount() const { return KeyIndexes; }

    // Row operations by key.
    bool Find(pxRecord &record);
    // Find for each record (its key set), found telling which were: on a table file all are
    // read from one state of the table under one read lock instead of one each. False when the
    // table could not be opened (nothing found).
    bool FindEach(const std::vector<pxRecord *> &records, std::vector<bool> &found);
    bool FindByKeys(pxRecord &record, int n);
    bool Seek(pxRecord &record, int n = -1);
    bool Insert(pxRecord &record);
    bool Delete(pxRecord &record);
    bool Replace(pxRecord &oldRecord, pxRecord &newRecord);
    // Writes the row its key names. A row that record was read from (Find, a query, an
    // earlier write of this table) is written only while the table still holds it as it
    // was read: otherwise nothing changes and LastResult() says kRecordChanged, or
    // kRowNotFound when the row is gone. Read it again and retry.
    bool Update(pxRecord &record);
    // Replace held to the row as read, as Update is: the row of oldRecord's key goes and
    // newRecord comes in only while the table still holds that row as oldRecord was read;
    // otherwise nothing changes and LastResult() says kRecordChanged, or kRowNotFound when
    // the row is gone. An oldRecord not read from this table is a plain Replace.
    bool ReplaceAsRead(pxRecord &oldRecord, pxRecord &newRecord);
    // Reads the row record's key names, lets change edit it and writes it back, with the
    // table locked against other writers throughout (a counter's increment, say); change
    // answering false writes nothing. False when the row is missing.
    bool Modify(pxRecord &record, const std::function<bool(pxRecord &)> &change);
    // Many rows in few statements: on the SQL server an INSERT (or a DELETE by key) of up to
    // 1000 rows at a time; on a table file, within a run, an INSERT of up to 100 (otherwise,
    // and a DELETE always, one row after another). False when a row was refused
    // (a key that exists, a row not there to delete): meant for a run of changes, which the
    // caller then cancels.
    bool InsertRows(const std::vector<pxRecord *> &rows);
    bool DeleteRows(const std::vector<pxRecord *> &rows);
    // Within a run: the rows that the table still holds exactly as given (every field) go,
    // deleted telling which; the others stay as they are. One statement on the SQL server.
    bool DeleteRowsAsRead(const std::vector<pxRecord *> &rows, std::vector<bool> &deleted);
    // Within a run: each row is written, over a row of its key that is there. One statement
    // on the SQL server; on a table file the engine's insert replaces the row of its key.
    bool PutRows(const std::vector<pxRecord *> &rows);
    // Both at once: the rows still held exactly as given go (replaced telling which), and for
    // each row that went, its row in with (null: none) is put over the row of its key. On the
    // SQL server one statement, which stands or falls whole, in a run or alone; on a table file
    // within a run. False when refused: nothing of it is kept then on the server.
    bool ReplaceRowsAsRead(const std::vector<pxRecord *> &rows, const std::vector<pxRecord *> &with,
                           std::vector<bool> &replaced);
    bool ChangeFieldValue(int i, const char *oldText, const char *newText);
    // The same, for the rows that also meet every condition (a door's name where its hash
    // number is the door's, say); still one statement.
    bool ChangeFieldValueWhere(int i, const char *oldText, const char *newText, const pxConditions &conditions);
    // A run of changes (Insert, Update, Modify, Delete) as one write transaction: one sync
    // when EndChanges commits instead of one per change, and other programs see all of the
    // run or none of it (a writer waits for its end). A change refused inside the run (a key
    // that exists) fails alone, as outside one; the run goes on.
    // On a table file the table stays open meanwhile, as after OpenAndLock; Replace and
    // ChangeFieldValue fail inside a run; a run not ended when the table object goes is
    // undone. On the SQL server the run is a transaction on the program's main connection:
    // one run at a time in the program, and every change made on it meanwhile, to any table,
    // belongs to it.
    bool BeginChanges();
    // Commits the run; false when it could not, and then none of it is kept.
    bool EndChanges();
    // Undoes the run: none of it is kept.
    bool CancelChanges();
    bool InChanges() const { return inChanges_; }
    long RecordCount();

    // Field-value lists.
    bool GetFieldValues(StringList &list, int field);
    bool GetFieldValuesWhere(StringList &list, int field, const pxConditions &conditions);
    // Several fields of every row that meets the conditions, in one pass and in key order:
    // take gets each row's texts in the order of fields. False when no row matched. An empty
    // condition list is refused on both engines (false, no row, a line on standard error):
    // every caller names its rows, so none is a slip that reads the whole table.
    bool GetFieldRowsWhere(const std::vector<int> &fields, const pxConditions &conditions,
                           const std::function<void(const std::vector<std::string> &)> &take);
    // The same rows and texts, into texts (emptied first, its fields set) instead of handed on
    // row by row: tens of thousands of rows cost one buffer. False when no row matched; an
    // empty condition list is refused as above.
    bool ReadFieldTextsWhere(const std::vector<int> &fields, const pxConditions &conditions, pxFieldTexts &texts);

    // Condition queries and iteration: SelectWhere, SelectNext while it finds rows, SelectEnd.
    bool FindWhere(pxRecord &record, const pxConditions &conditions);
    bool SelectWhere(pxRecord &record, const pxConditions &conditions = {});
    bool SelectNext(pxRecord &record, const pxConditions &conditions = {});
    bool SelectEnd();
    // Every row that meets the conditions (none: every row), in key order, read into row one
    // at a time and handed to take, which answers false to stop. Rows are read in blocks and
    // each field goes straight into row, so a long walk costs little more than the table's
    // own read. A walk through conditions is read on the caller's thread: a list filled by it
    // (which pumps the window's messages as it goes) waits for no reader thread's start or
    // hand-over. False when the walk could not be made (a failure, LastResult() says which);
    // true when it was, with or without rows.
    bool ReadRowsWhere(pxRecord &row, const pxConditions &conditions, const std::function<bool()> &take);
    // The same over the rows whose first key field (a number field) lies from low to high,
    // both included, found through the key instead of read and passed over.
    bool ReadRowsInKeyRange(pxRecord &row, double low, double high, const pxConditions &conditions,
                            const std::function<bool()> &take);
    bool FindFirstFlagged(pxRecord &record);
    // The first row in key order (a door's card rows: pending ones come before loaded ones);
    // false when the table has none.
    bool FirstRow(pxRecord &record);

    const std::string &FullPath() const { return fullPath_; }
    const std::string &TableName() const { return tableName_; }
    bool UsesSql() const { return sqlFlag_; }
    // On a table file held open (OpenAndLock): a number that changes when any other
    // connection has committed to it since the last ask (dbengine::Cursor::dataVersion).
    // False on the SQL server or when the table is not open.
    bool DataVersion(long &version);
    orvessa::dbengine::Result LastResult() const { return lastResult_; }
    bool IsOpen() const { return cursor_ != nullptr; }

    // The schema, filled by the table class.
    int FieldCount;
    int KeyIndexes;
    std::vector<char> FieldTypes;
    std::vector<int> FieldIds;
    std::vector<int> FieldSizes;
    std::vector<std::string> FieldNames;

    _pxClass(const _pxClass &) = delete;
    _pxClass &operator=(const _pxClass &) = delete;

protected:
    // Tables named by a day or a number (daily tables, door-card tables) move to another file;
    // the table is closed at the time.
    void SetTableFile(std::string fullPath, std::string tableName) {
        fullPath_ = std::move(fullPath);
        tableName_ = std::move(tableName);
        readOrigin_ = 0;
        sqlSeekTexts_.clear();
    }

    // Engine building blocks.
    bool GetRecordFields(pxRecord &record);
    bool PutRecordFields(pxRecord &record);
    bool PutKeyFields(pxRecord &record);
    bool PutFieldsOf(pxRecord &record, int count);
    std::string QueryText(const pxConditions &conditions) const;
    bool RunQuery(const pxConditions &conditions);
    void EndQuery();

    // Engine cursor primitives: each stores the result, reports it and answers success.
    bool Check(orvessa::dbengine::Result result, int callSite);
    // A write on the SQL server: a failure becomes the last database error.
    bool NoteSqlOutcome(bool ok);
    bool GetTextField(int fieldNo, char *dest, std::size_t size);
    bool GetNumberField(int fieldNo, double &value);
    bool GetShortField(int fieldNo, std::int16_t &value);
    bool PutTextField(int fieldNo, const char *text, std::size_t size);
    bool PutNumberField(int fieldNo, double value);
    bool PutShortField(int fieldNo, long value);
    bool MoveFirst();
    bool MoveNext();
    bool InsertCurrentRecord();
    bool DeleteCurrentRecord();
    bool GetRecordForKey(int n);
    // The rows after the open cursor's position, read into row as ReadRowsWhere hands them:
    // true when take stopped the walk (the cursor then stands on that row, as after
    // MoveNext), false after the last row (LastResult() kAtEnd) or on a failure. The engine
    // reads a long walk's blocks ahead on threads of its own.
    bool ReadOn(pxRecord &row, const std::function<bool()> &take);

private:
    bool OpenTableCursor(orvessa::dbengine::OpenMode mode);
    void EndRun();
    bool OpenEngine(int mode);
    bool CloseEngine(bool keepDatabase = false);
    void AllocateRecordBuffer();
    void CheckExistingTable();
    bool TableHasRows();
    bool ReadBlockRow(pxRecord &record);
    bool ReadRows(pxRecord &row, const pxConditions &conditions, const double *keyRange,
                  const std::function<bool()> &take);
    bool DirectOffsets(const pxRecord &row, std::vector<int> &offsets) const;
    bool PutDirect(const pxRecord &record, int i);
    bool FillFromRow(pxRecord &record, const std::uint8_t *row, const std::vector<int> &offsets);
    // Fills row from a record of the engine; false when a field could not be read.
    std::function<bool(const std::uint8_t *)> RowFiller(pxRecord &row);
    // As ReadOn, with every block read on this thread; a stop leaves the cursor anywhere.
    bool ReadHere(pxRecord &row, const std::function<bool()> &take);
    bool ReplaceOnEngine(pxRecord &oldRecord, pxRecord &newRecord, bool asRead = false);
    // Within a unit of work on table files (common/pxunit.h): the write runs in a transaction
    // (the run's, or one of its own) and what undoes it is noted and, before the commit, made
    // durable in the unit's journal. Without a unit, write alone.
    bool UnitWrite(const std::function<bool()> &write, const std::function<void(pxUnit &)> &note);
    void NoteRow(pxUnit &unit, char kind, const std::uint8_t *row) const;
    // ChangeFieldValueWhere within a unit: the rows its one statement changes, noted and made
    // durable before the statement's commit.
    bool NoteChangedRows(pxUnit &unit, const std::vector<std::uint8_t> &was, const std::vector<std::uint8_t> &now);

    // What an update compares: the rows as read, in one canonical form for both engines.
    std::uint32_t ReadOrigin() const;
    void RowImage(const pxRecord &record, int fields, std::string &image) const;
    void NoteRead(pxRecord &record) const;
    std::string ImageAsRead(const pxRecord &record) const;
    bool ReadImageApplies(const pxRecord &record) const;
    bool SameAsRead(const pxRecord &current, const pxRecord &record);
    // The current row under the cursor's write lock.
    bool LockCurrentRecord();
    bool WriteLockedRecord();
    void ReleaseRecordLock();

    // The SQL paths (the SQL flag set): statements on the manager's main connection, and
    // iterations on a query connection.
    orvessa::sql::Connection *MainConnection(const char *operation) const;
    bool SqlCreate();
    const std::string &SqlSeekText(int keys);
    bool SqlSeek(pxRecord &record, int n);
    bool SqlFindEach(const std::vector<pxRecord *> &records, std::vector<bool> &found);
    bool SqlDeleteRowsAsRead(const std::vector<pxRecord *> &rows, std::vector<bool> &deleted);
    bool SqlPutRows(const std::vector<pxRecord *> &rows);
    bool SqlReplaceRowsAsRead(const std::vector<pxRecord *> &rows, const std::vector<pxRecord *> &with,
                              std::vector<bool> &replaced);
    // InsertRows on the engine, within a run; overKeys: a row of the same key goes first.
    bool InsertRowsOnEngine(const std::vector<pxRecord *> &rows, bool overKeys);
    bool SqlInsert(pxRecord &record);
    bool SqlDelete(pxRecord &record);
    bool SqlWriteRows(const std::vector<pxRecord *> &rows, bool insert);
    bool SqlReplace(pxRecord &oldRecord, pxRecord &newRecord, bool asRead = false);
    bool SqlUpdate(pxRecord &record);
    bool SqlModify(pxRecord &record, const std::function<bool(pxRecord &)> &change);
    bool SqlWriteRow(orvessa::sql::Connection &main, pxRecord &record);
    bool SqlBeginChanges();
    bool SqlEndChanges(bool keep);
    bool SqlChangeFieldValue(int i, const char *oldText, const char *newText, const pxConditions &conditions);
    long SqlRecordCount();
    bool SqlGetFieldValues(StringList &list, int field, const pxConditions *conditions);
    bool SqlGetFieldRows(const std::vector<int> &fields, const pxConditions &conditions,
                         const std::function<void(const std::vector<std::string> &)> &take);
    // True (and said on standard error) when conditions is empty.
    bool RefuseNoConditions(const pxConditions &conditions, const char *operation) const;
    bool EngineFieldRows(const std::vector<int> &fields, const pxConditions &conditions,
                         const std::function<void(const std::vector<const char *> &)> &take);
    bool SqlFindWhere(pxRecord &record, const pxConditions &conditions);
    bool SqlSelectWhere(pxRecord &record, const pxConditions &conditions);
    bool SqlSelectNext(pxRecord &record);
    void SqlSelectEnd();
    bool SqlFindFirstFlagged(pxRecord &record);
    bool SqlFirstRow(pxRecord &record);
    bool SqlReadRows(pxRecord &row, const pxConditions &conditions, const double *keyRange,
                     const std::function<bool()> &take);

    bool sqlFlag_ = false;
    int querySlot_ = -1;
    bool keepOpen_ = false;
    bool inChanges_ = false;
    bool changesOpenedTable_ = false; // the run opened the table, and its end closes it
    int openCounter_ = 0;
    std::unique_ptr<orvessa::dbengine::Database> database_;
    std::unique_ptr<orvessa::dbengine::Cursor> cursor_, savedCursor_;
    std::unique_ptr<orvessa::dbengine::Statement> statement_;
    std::vector<std::uint8_t> recordBuffer_;
    std::uint8_t *record_ = nullptr; // the record buffer, or a row of the block being read
    std::vector<std::uint8_t> block_;
    int blockNext_ = 0, blockRows_ = 0, blockRowSize_ = 0;
    std::vector<int> rowOffsets_; // the DirectOffsets of a row read or written, kept for its room
    std::string fullPath_;
    std::string tableName_;
    orvessa::dbengine::Result lastResult_ = 0;
    bool damageReported_ = false;
    mutable std::uint32_t readOrigin_ = 0; // ReadOrigin's number, 0 until asked
    std::vector<std::string> sqlSeekTexts_; // SqlSeekText's, by the key fields compared
};

class pxClass : public _pxClass {
public:
    pxClass(int stringId, int fieldCount, int keyCount, const char *folder = nullptr)
        : _pxClass(stringId, fieldCount, keyCount, folder) {}
    ~pxClass() override;

    // GetFieldValuesWhere with one condition.
    bool FieldListWhere(StringList &list, int field, int conditionField, const char *text);
};
