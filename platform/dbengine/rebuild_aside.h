#pragma once
// Where a rebuild puts rows: the new table file, and beside the backup the rows left out of it
// (rows whose key another row already had, rows that do not fit the description), each in a
// table file of its own that the suite and the sqlite3 tool can read.
#include "platform/dbengine/row_check.h"

#include <memory>
#include <string>

namespace orvessa::dbengine::detail {

// The rows of the new table, inserted in one transaction.
class RowSink {
public:
    RowSink(const std::string &hostPath, const std::string &tablePath, const TableDesc &desc);
    ~RowSink();
    Result begin();
    // duplicate: a row with that key is there already (nothing was inserted).
    Result insert(const RowValues &row, bool &duplicate);
    Result commit();
    long rows() const { return rows_; }

    RowSink(const RowSink &) = delete;
    RowSink &operator=(const RowSink &) = delete;

private:
    std::string host_, table_;
    const TableDesc &desc_;
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *insert_ = nullptr;
    long rows_ = 0;
};

class AsideTable;

// "<name>.KEYVIOL.db" (the recovered row's number, then the table's fields) and
// "<name>.PROBLEM.db" (the number, the problem, then every field as text), made when the
// first such row comes.
class AsideTables {
public:
    AsideTables(const std::string &folder, const std::string &stem, const TableDesc &desc);
    ~AsideTables();
    Result keyViolation(long number, const RowValues &row);
    Result problem(long number, const RowValues &row, const std::string &why);
    Result commit();
    // Removes what was made (the rebuild failed).
    void discard();

    long keyViolations() const { return keyViolations_; }
    long problems() const { return problems_; }
    std::string keyViolationTable() const;
    std::string problemTable() const;

    AsideTables(const AsideTables &) = delete;
    AsideTables &operator=(const AsideTables &) = delete;

private:
    std::string folder_, stem_;
    const TableDesc &desc_;
    std::unique_ptr<AsideTable> keyViol_, problem_;
    long keyViolations_ = 0, problems_ = 0;
};

} // namespace orvessa::dbengine::detail
