/*
 * Writes the rows a rebuild recovers into SQLite tables. RowSink fills the new table in a single
 * transaction and reports a clash of primary keys as a duplicate instead of a failure. AsideTables
 * takes the rows that cannot go there, opening a key-violation table or a problem table when the
 * first such row arrives. The caller commits the sink and then the aside tables, or discards the
 * aside tables if a step failed. Rows are inserted by position, so parameter order must match
 * field order.
 */
#include "platform/dbengine/rebuild_aside.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace orvessa::dbengine::detail {

namespace {

// Three columns give INSERT INTO rows VALUES (?1, ?2, ?3); parameters count from 1, while field
// indexes count from 0.
std::string numberedInsert(int columns) {
    std::string sql = "INSERT INTO rows VALUES (";
    for (int i = 1; i <= columns; ++i)
        sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return sql + ")";
}

// The declared field type decides the binding, not the type of the cell. SQLITE_STATIC makes
// SQLite keep only the pointer, so the row's bytes must stay valid until the statement has been
// stepped. A null pointer would bind NULL, hence the empty string.
void bindAsField(sqlite3_stmt *stmt, int param, const Column &value, char type) {
    if (type == 'A')
        sqlite3_bind_text(stmt, param, value.bytes ? value.bytes : "", static_cast<int>(value.size), SQLITE_STATIC);
    else if (type == 'N')
        sqlite3_bind_double(stmt, param, value.number);
    else
        sqlite3_bind_int64(stmt, param, static_cast<sqlite3_int64>(value.number));
}

// A cell as text for the problem table, whatever it holds.
std::string cellText(const Column &value) {
    char number[40];
    switch (value.type) {
    case SQLITE_INTEGER: std::snprintf(number, sizeof number, "%.0f", value.number); return number;
    case SQLITE_FLOAT: std::snprintf(number, sizeof number, "%.15g", value.number); return number;
    case SQLITE_TEXT: {
        const std::string_view text(value.bytes, value.size);
        return std::string(text.substr(0, utf8CutPoint(text, kMaxTextWidth)));
    }
    case SQLITE_BLOB: {
        std::string hex;
        // Stops before a pair of digits would pass the limit, so a byte is never shown by half: a
        // limit of 5 would give two bytes, four digits.
        for (std::size_t i = 0; i < value.size && hex.size() + 2 <= kMaxTextWidth; ++i) {
            std::snprintf(number, sizeof number, "%02X", static_cast<unsigned char>(value.bytes[i]));
            hex += number;
        }
        return hex;
    }
    default: return {};
    }
}

// SQLite compares column names without regard to ASCII case, so names must be folded before they
// are compared. The unsigned cast is needed because tolower is undefined for negative values.
std::string folded(const std::string &name) {
    std::string text;
    for (char c : name)
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// base, or base with a number, so that no field of desc has the name.
std::string freeFieldName(const std::string &base, const TableDesc &desc) {
    // If the table already has a field "problem", the base "Problem" becomes "Problem 2".
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? base : base + " " + std::to_string(n);
        bool taken = false;
        for (const auto &field : desc.fields)
            taken = taken || folded(field.name) == folded(name);
        if (!taken)
            return name;
    }
}

Result sqliteFailure(sqlite3 *db, int rc, const std::string &table, const char *operation) {
    return failSqlite(db, rc, table, operation);
}

} // namespace

// ---- RowSink ----

RowSink::RowSink(const std::string &hostPath, const std::string &tablePath, const TableDesc &desc)
    : host_(hostPath), table_(tablePath), desc_(desc) {}

// Both calls accept null, so after a successful commit() nothing is left to do here.
RowSink::~RowSink() {
    sqlite3_finalize(insert_);
    sqlite3_close_v2(db_); // an open transaction is rolled back
}

// The table file must exist already, since the open flags do not include creation.
Result RowSink::begin() {
    int rc = sqlite3_open_v2(host_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // Without extended codes a step reports plain SQLITE_CONSTRAINT, and insert() could not
        // tell a primary-key clash from other constraint failures.
        sqlite3_extended_result_codes(db_, 1);
        // The whole new table is written in one transaction: keep its pages in memory meanwhile.
        rc = sqlite3_exec(db_, "PRAGMA cache_size = -65536; BEGIN", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, numberedInsert(static_cast<int>(desc_.fields.size())).c_str(), -1, &insert_,
                                nullptr);
    return rc == SQLITE_OK ? kOk : sqliteFailure(db_, rc, table_, "rebuild");
}

// The row must have a cell for each field; the caller checks this first. Bindings are not cleared
// afterwards, but the next insert replaces them all before it steps.
Result RowSink::insert(const RowValues &row, bool &duplicate) {
    for (std::size_t i = 0; i < desc_.fields.size(); ++i)
        bindAsField(insert_, static_cast<int>(i) + 1, row[static_cast<int>(i)], desc_.fields[i].type);
    const int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    // A duplicate returns kOk and is not counted in rows_, so the caller can put the row aside and
    // carry on.
    duplicate = rc == SQLITE_CONSTRAINT_PRIMARYKEY;
    if (rc == SQLITE_DONE)
        ++rows_;
    return rc == SQLITE_DONE || duplicate ? kOk : sqliteFailure(db_, rc, table_, "rebuild");
}

Result RowSink::commit() {
    // An open statement would make sqlite3_close below fail with SQLITE_BUSY. Unlike
    // sqlite3_close_v2, that call reports such a leftover instead of putting off the close, so kOk
    // means the file is really released.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return sqliteFailure(db_, rc, table_, "rebuild");
    const int closed = sqlite3_close(db_);
    db_ = nullptr;
    return closed == SQLITE_OK ? kOk : fail(kFailure, sqlite3_errstr(closed), {"Table: " + table_});
}

// ---- AsideTable ----

class AsideTable {
public:
    // Owns one aside file and its connection. The transaction runs from open() to commit();
    // closing without a commit rolls the rows back but leaves the file, which only remove()
    // deletes.
    AsideTable(std::string path, TableDesc desc) : path_(std::move(path)), desc_(std::move(desc)) {}
    ~AsideTable() { close(); }

    Result open() {
        if (Result r = createTable(path_, desc_); r != kOk)
            return r;
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db_, numberedInsert(static_cast<int>(desc_.fields.size())).c_str(), -1,
                                    &insert_, nullptr);
        return rc == SQLITE_OK ? kOk : sqliteFailure(db_, rc, path_, "rebuild");
    }
    sqlite3_stmt *statement() const { return insert_; }
    Result step() {
        const int rc = sqlite3_step(insert_);
        sqlite3_reset(insert_);
        // Drops the pointers bound with SQLITE_STATIC, which refer to the bytes of a row that may
        // soon be gone.
        sqlite3_clear_bindings(insert_);
        return rc == SQLITE_DONE ? kOk : sqliteFailure(db_, rc, path_, "rebuild");
    }
    Result commit() {
        const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        // The error has to be taken from the connection before close() lets go of it.
        const Result r = rc == SQLITE_OK ? kOk : sqliteFailure(db_, rc, path_, "rebuild");
        close();
        return r;
    }
    // Also works after commit(), because close() may run twice and path_ is kept.
    void remove() {
        close();
        ::unlink(path_.c_str());
        ::unlink((path_ + "-journal").c_str());
    }
    const std::string &path() const { return path_; }
    const TableDesc &desc() const { return desc_; }

private:
    void close() {
        sqlite3_finalize(insert_);
        insert_ = nullptr;
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    std::string path_;
    TableDesc desc_;
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *insert_ = nullptr;
};

// ---- AsideTables ----

namespace {

// For the base T.KEYVIOL this tries T.KEYVIOL.db, then T.KEYVIOL-2.db, and so on.
std::string freeFileName(const std::string &folder, const std::string &base) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        const auto candidate = std::filesystem::path(folder) / (base + (n > 1 ? "-" + std::to_string(n) : "") + ".db");
        if (!std::filesystem::exists(candidate, ec))
            return candidate.string();
    }
}

Result openAside(std::unique_ptr<AsideTable> &table, const std::string &path, TableDesc desc) {
    if (table)
        return kOk;
    // The table is handed over only once it is open, so a non-null pointer means it can take rows;
    // a failed attempt removes its file.
    auto made = std::make_unique<AsideTable>(path, std::move(desc));
    if (Result r = made->open(); r != kOk) {
        made->remove();
        return r;
    }
    table = std::move(made);
    return kOk;
}

} // namespace

AsideTables::AsideTables(const std::string &folder, const std::string &stem, const TableDesc &desc)
    : folder_(folder), stem_(stem), desc_(desc) {}

// Defined after AsideTable is complete, because deleting through the unique_ptr members needs the
// full type.
AsideTables::~AsideTables() = default;

Result AsideTables::keyViolation(long number, const RowValues &row) {
    if (!keyViol_) {
        TableDesc desc;
        desc.fields.push_back({freeFieldName("Recovered Row", desc_), 'N', 0});
        desc.fields.insert(desc.fields.end(), desc_.fields.begin(), desc_.fields.end());
        // The key is the row number alone, so rows that clash on the original key can all be
        // stored here.
        desc.keyCount = 1;
        desc.indexName = desc_.indexName;
        if (Result r = openAside(keyViol_, freeFileName(folder_, stem_ + ".KEYVIOL"), std::move(desc)); r != kOk)
            return r;
    }
    sqlite3_stmt *stmt = keyViol_->statement();
    sqlite3_bind_double(stmt, 1, static_cast<double>(number));
    // Parameter 1 holds the row number, so field 0 goes to parameter 2.
    for (std::size_t i = 0; i < desc_.fields.size(); ++i)
        bindAsField(stmt, static_cast<int>(i) + 2, row[static_cast<int>(i)], desc_.fields[i].type);
    ++keyViolations_;
    return keyViol_->step();
}

Result AsideTables::problem(long number, const RowValues &row, const std::string &why) {
    if (!problem_) {
        TableDesc desc;
        desc.fields.push_back({freeFieldName("Recovered Row", desc_), 'N', 0});
        desc.fields.push_back({freeFieldName("Problem", desc_), 'A', kMaxTextWidth});
        // Every original field becomes text, because the cells did not fit their declared types or
        // the row had the wrong number of them.
        for (const auto &field : desc_.fields)
            desc.fields.push_back({field.name, 'A', kMaxTextWidth});
        desc.keyCount = 1;
        if (Result r = openAside(problem_, freeFileName(folder_, stem_ + ".PROBLEM"), std::move(desc)); r != kOk)
            return r;
    }
    sqlite3_stmt *stmt = problem_->statement();
    sqlite3_bind_double(stmt, 1, static_cast<double>(number));
    const std::string reason(why.substr(0, utf8CutPoint(why, kMaxTextWidth)));
    // SQLITE_TRANSIENT makes SQLite copy the text. The loop below depends on that, since its
    // string is gone before the statement is stepped.
    sqlite3_bind_text(stmt, 2, reason.data(), static_cast<int>(reason.size()), SQLITE_TRANSIENT);
    for (std::size_t i = 0; i < desc_.fields.size(); ++i) {
        // A short row is filled up with empty text: two cells for three fields fill parameters 3
        // and 4 and leave 5 empty. Cells beyond the last field have no column and are not written.
        const std::string text = static_cast<int>(i) < row.size() ? cellText(row[static_cast<int>(i)]) : std::string();
        sqlite3_bind_text(stmt, static_cast<int>(i) + 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    ++problems_;
    return problem_->step();
}

Result AsideTables::commit() {
    Result r = keyViol_ ? keyViol_->commit() : kOk;
    // The problem table is committed even if the other commit failed; the first error is the one
    // returned.
    if (problem_)
        if (Result p = problem_->commit(); r == kOk)
            r = p;
    return r;
}

// Removes the files even if commit() has already written one or both of them.
void AsideTables::discard() {
    if (keyViol_)
        keyViol_->remove();
    if (problem_)
        problem_->remove();
}

// Empty if no row ever opened the table; the path stays available after the commit.
std::string AsideTables::keyViolationTable() const { return keyViol_ ? keyViol_->path() : std::string(); }
std::string AsideTables::problemTable() const { return problem_ ? problem_->path() : std::string(); }

} // namespace orvessa::dbengine::detail
