#pragma once
// WriteGroup: writes to several tables that stand or fall together (a door's two rows and the
// rows that name it, say). The group is a unit of work (common/pxunit.h): on the SQL server one
// transaction on the program's connection, every write meanwhile, to any table, kept by Commit
// or undone by Cancel; on table files a journal that holds the undo of every row the group
// writes before that write is committed, so a program killed in the middle of the group leaves
// it undone once the tables are next opened.
//
// A group begun while a unit is open joins it: on the SQL server its writes are a savepoint of
// the unit's transaction, on table files each step brings its undo, and Cancel runs the undos
// of the steps taken, last first (the unit decides what outlives a kill).
//
// A group not committed when it goes is cancelled. One group at a time in the program.
#include "common/pxtables/pxtables.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class pxUnit;

namespace orvessa {

class WriteGroup {
public:
    // what names the unit in its journal and in reports.
    explicit WriteGroup(std::string what = "group of writes");
    ~WriteGroup();
    WriteGroup(const WriteGroup &) = delete;
    WriteGroup &operator=(const WriteGroup &) = delete;

    // False when the group could not begin; its steps then refuse.
    bool Begun() const { return begun_; }
    // Runs change; when it succeeds its undo is kept for Cancel (a group that joined a unit on
    // table files; otherwise the unit undoes the rows the change wrote). After a failed step the group
    // takes no further step. failedTable names the table for the report.
    bool Step(const char *table, const std::function<bool()> &change, std::function<void()> undo);
    // Keeps every step; false (and all undone) when that could not be done.
    bool Commit();
    void Cancel();

    bool Failed() const { return !failedTable_.empty(); }
    const std::string &FailedTable() const { return failedTable_; }

    // Steps every writer needs (Row: the table's row class). An undo works on a table object
    // of its own: the one a step wrote through may be gone by the time the group is cancelled.
    template <typename Table, typename Row> bool Insert(Table &table, const Row &row) {
        return Step(table.TableName().c_str(), [&table, r = row]() mutable { return table.Insert(r); },
                    [r = row]() mutable { Table().Delete(r); });
    }
    template <typename Table, typename Row> bool Delete(Table &table, const Row &row) {
        return Step(table.TableName().c_str(), [&table, r = row]() mutable { return table.Delete(r); },
                    [r = row]() mutable { Table().Insert(r); });
    }
    // Rewrites the row of oldRow's key as newRow (the key may change).
    template <typename Table, typename Row> bool Replace(Table &table, const Row &oldRow, const Row &newRow) {
        return Step(
            table.TableName().c_str(), [&table, o = oldRow, n = newRow]() mutable { return table.Replace(o, n); },
            [o = oldRow, n = newRow]() mutable { Table().Replace(n, o); });
    }
    // The same for a row an editor loaded: written only while the table still holds oldRow
    // as it was read (_pxClass::ReplaceAsRead); the undo puts oldRow back as it was.
    template <typename Table, typename Row> bool ReplaceAsRead(Table &table, const Row &oldRow, const Row &newRow) {
        return Step(
            table.TableName().c_str(), [&table, o = oldRow, n = newRow]() mutable { return table.ReplaceAsRead(o, n); },
            [o = oldRow, n = newRow]() mutable { Table().Replace(n, o); });
    }
    // Every row whose field holds from (and that meets the conditions) gets to, in one
    // statement; the undo changes them back under the same conditions.
    template <typename Table>
    bool ChangeField(Table &table, int field, const std::string &from, const std::string &to,
                     const pxConditions &conditions) {
        return Step(
            table.TableName().c_str(),
            [&] { return table.ChangeFieldValueWhere(field, from.c_str(), to.c_str(), conditions); },
            [field, from, to, conditions] { Table().ChangeFieldValueWhere(field, to.c_str(), from.c_str(), conditions); });
    }

private:
    std::unique_ptr<pxUnit> unit_; // null when the group joined a unit already open
    pxPoint runTable_;             // carries the savepoint of a joined group on the SQL server
    std::vector<std::function<void()>> undos_;
    std::string failedTable_;
    bool begun_ = false;
    bool sql_ = false;
    bool open_ = false;
};

} // namespace orvessa
