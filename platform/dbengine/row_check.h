#pragma once
// What a walk through a table checks of the rows it meets, so that a damaged file is said to
// be damaged instead of giving fewer rows or blank cells: every cell holds a value of its
// field's kind, and keys rise strictly in the walk's direction (a row whose key was damaged
// sits out of order, and seeks past it would skip it without a word).
#include "platform/dbengine/internal.h"

namespace orvessa::dbengine::detail {

// The columns of one statement row, each asked of SQLite once: a walk checks and stores
// every row it meets.
struct Column {
    int type = SQLITE_NULL;
    double number = 0;
    const char *bytes = nullptr;
    std::size_t size = 0;
};

class RowValues {
public:
    void read(sqlite3_stmt *stmt);
    const Column &operator[](int column) const {
        return column < kInline ? inline_[column] : more_[static_cast<std::size_t>(column - kInline)];
    }
    int size() const { return size_; }
    // For rows read from the file's pages rather than through a statement.
    void clear() { size_ = 0; }
    void add(const Column &value) {
        resize(size_ + 1);
        slot(size_ - 1) = value;
    }

private:
    // A key seek makes a RowValues for every call: the columns of an ordinary table live
    // here, not on the heap.
    static constexpr int kInline = 16;
    void resize(int count) {
        if (count > kInline && more_.size() < static_cast<std::size_t>(count - kInline))
            more_.resize(static_cast<std::size_t>(count - kInline));
        size_ = count;
    }
    Column &slot(int column) {
        return column < kInline ? inline_[column] : more_[static_cast<std::size_t>(column - kInline)];
    }

    Column inline_[kInline];
    std::vector<Column> more_;
    int size_ = 0;
};

// Stores a column into field `field` of a record buffer (a text cut to the field's width).
void storeValue(const Column &value, const TableDesc &desc, const Layout &layout, std::uint8_t *record, int field);

class RowCheck {
public:
    enum class Verdict { take, skip, damaged };

    RowCheck(const TableFile &file, bool forward)
        : RowCheck(file.desc(), file.layout(), file.tablePath(), forward) {}
    // Over a description alone (a rebuild checks recovered rows against it).
    RowCheck(const TableDesc &desc, const Layout &layout, const std::string &table, bool forward)
        : desc_(desc), layout_(layout), table_(table), forward_(forward) {}

    // The walk starts at the row whose key is in record: a first row with that key is the
    // row the walk stands on (skip); every other row must lie beyond it.
    void startAt(const std::uint8_t *record);
    // Columns firstKeyColumn.. of row hold the key, and the columns named in fieldColumns
    // (field index -> column, -1 when not selected) the cells to check.
    Verdict check(const RowValues &row, int firstKeyColumn, const std::vector<int> &fieldColumns);
    // The cell checks of check() alone: every named cell holds a value of its field's kind and
    // width. False leaves the reason for damage() and reason().
    bool cellsFit(const RowValues &row, const std::vector<int> &fieldColumns);
    const std::string &reason() const { return reason_; }
    // Sets lastError() for a damaged row and gives the engine's damaged-table result.
    Result damage() const;
    // True once check() has found a damaged row and no seek was found to have passed rows
    // over: the rows before it are sound.
    bool rowDamaged() const { return rowDamaged_ && !passedOver_; }
    // Keeps a reason for damage() without a row to blame: a seek passed rows over.
    void noteDamage(std::string reason) {
        reason_ = std::move(reason);
        passedOver_ = true;
    }

    // The key the walk last took or stood on, to check later that nothing was passed over.
    struct Cell {
        int type = SQLITE_NULL;
        double number = 0;
        std::string text;
    };
    using Key = std::vector<Cell>;
    const Key &mark() const { return previous_; }
    // -1, 0 or 1 as the key in columns firstKeyColumn.. of row lies before, at or beyond
    // than in the walk's direction.
    int direction(const RowValues &row, int firstKeyColumn, const Key &than) const;
    static void bindKey(sqlite3_stmt *stmt, int firstParam, const Key &key);
    // The key fields of a record buffer as cells.
    static Key keyOf(const TableDesc &desc, const Layout &layout, const std::uint8_t *record);

private:
    static int compare(const Column &value, const Cell &than);
    bool cellFits(const Column &value, int field);

    const TableDesc &desc_;
    const Layout &layout_;
    const std::string &table_;
    bool forward_;
    bool startPending_ = false;
    bool rowDamaged_ = false, passedOver_ = false;
    Key previous_;
    std::string reason_;
};

} // namespace orvessa::dbengine::detail
