#pragma once
// The layout of every table of the shared database, declared once. Table classes, row
// classes, table creation and the table-and-field name strings are all derived from these
// declarations, so a field's name, letter or width is written down in one place only.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace orvessa::schema {

struct FieldLayout {
    const char *name;              // display name, string N+i; nullptr: the field has no name string
    char type;                     // 'A' text of `width` characters, 'N' 8-byte number, 'S' integer
    int width;                     // characters for 'A'; 8 for 'N'; 4 for 'S'
    const char *sqlName = nullptr; // SQL column where it is not the name with blanks made "_"
    int rowWidth = 0;              // characters the row buffer holds when more than `width`
};

// Where a table's files live.
enum class Folder {
    Data,     // [Commander] "DataBaseDir"
    History,  // [Commander] "HistoryDir", one file per day
    BadgeFile // beside the badge designer's database file ([Badge] "BadgePath")
};

struct ClassNames {
    const char *table = nullptr;
    const char *record = nullptr;
};

struct TableLayout {
    int id;                         // string id N of the table name
    const char *name;               // string N
    std::span<const FieldLayout> fields;
    int keyCount;                   // the key is the first keyCount fields
    Folder folder;
    std::array<ClassNames, 2> classes; // the table's classes; a second pair where two share it
    const char *sqlName = nullptr;  // string N+2000 where it differs from the name
    const char *dailyPrefix = nullptr; // daily tables: file prefix before MMDDYY

    constexpr int fieldCount() const { return static_cast<int>(fields.size()); }
};

inline constexpr int sqlIdOffset = 2000;
inline constexpr int firstNameId = 8208;
inline constexpr int lastNameId = 9100;

// Field declarations by type letter, as the layouts are written: A("Name", 30), N("IntNumber").
namespace decl {
constexpr FieldLayout A(const char *name, int width, const char *sqlName = nullptr) {
    return FieldLayout{name, 'A', width, sqlName};
}
constexpr FieldLayout N(const char *name) { return FieldLayout{name, 'N', 8}; }
constexpr FieldLayout S(const char *name) { return FieldLayout{name, 'S', 4}; }
} // namespace decl

// The index of the field named `name`, or -1.
constexpr int fieldIndex(std::span<const FieldLayout> fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name && name == fields[i].name)
            return static_cast<int>(i);
    return -1;
}

// The same at compile time: code names a field by its display name, and a name the table does
// not have does not compile.
consteval int field(const TableLayout &table, std::string_view name) {
    int index = fieldIndex(table.fields, name);
    if (index < 0)
        throw "no field of that name";
    return index;
}

// Bytes of a field's row buffer: text and terminator, 8 for a number, 4 for an integer.
constexpr std::size_t bufferSize(const FieldLayout &field) {
    switch (field.type) {
    case 'A': return static_cast<std::size_t>((field.rowWidth > field.width ? field.rowWidth : field.width) + 1);
    case 'N': return 8;
    default: return 4;
    }
}

// Every table, in string-id order.
std::span<const TableLayout *const> allTables();
const TableLayout *tableById(int id);
const TableLayout *tableByName(std::string_view name);

std::string sqlTableName(const TableLayout &table);
std::string sqlFieldName(const FieldLayout &field);

} // namespace orvessa::schema
