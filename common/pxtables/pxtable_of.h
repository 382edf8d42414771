#pragma once
// Table and row classes built from a declared layout: a table class names its table and
// describes its fields from the layout, a row class holds one buffer per field of the layout.
// Fields are reached by index or, checked when the program is compiled, by display name:
//
//   pxTimeIntervalRecord row;
//   row.SetText("Start Time", "00:00");
#include "common/pxclass.h"
#include "common/pxrecord.h"
#include "common/schema/name_strings.h"
#include "common/schema/schema.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Copies text into an "A" field's buffer, cut to the buffer (never inside a UTF-8 character),
// and clears the rest of it.
void pxSetText(pxRecord &row, int i, std::string_view text);
// The text of an "A" field.
inline const char *pxText(const pxRecord &row, int i) { return static_cast<const char *>(row.Field(i)); }

// The folder part of a table's file path, up to and including its last separator.
std::string pxFolderOf(const std::string &path);

// The name strings must be there before a table object loads its names.
inline int pxRegisteredNameId(int id) {
    orvessa::schema::registerNameStrings();
    return id;
}

// Enters the layout's fields into a table object: name id N+1+i, type letter and width.
void pxDescribeFields(_pxClass &table, const orvessa::schema::TableLayout &layout);

template <const orvessa::schema::TableLayout &Table>
class pxTableOf : public pxClass {
public:
    static constexpr const orvessa::schema::TableLayout &Layout = Table;

    explicit pxTableOf(const char *folder = nullptr)
        : pxClass(pxRegisteredNameId(Table.id), Table.fieldCount(), Table.keyCount, folder) {
        pxDescribeFields(*this, Table);
    }
    ~pxTableOf() override = default;
};

// A field named at compile time: a name the table does not have does not compile.
template <const orvessa::schema::TableLayout &Table>
struct pxFieldOf {
    int index;
    consteval pxFieldOf(const char *name) : index(orvessa::schema::field(Table, name)) {}
};

template <const orvessa::schema::TableLayout &Table>
class pxRecordOf : public pxRecord {
public:
    static constexpr const orvessa::schema::TableLayout &Layout = Table;
    using FieldName = pxFieldOf<Table>;

    pxRecordOf() : pxRecord(Table.fieldCount()) { EnterBuffers(); }
    pxRecordOf(const pxRecordOf &other) : pxRecord(other) {
        EnterBuffers();
        Assign(other);
    }
    pxRecordOf &operator=(const pxRecordOf &other) {
        Assign(other);
        return *this;
    }
    ~pxRecordOf() override = default;

    static consteval int Index(const char *name) { return orvessa::schema::field(Table, name); }

    const char *Text(FieldName f) const { return pxText(*this, f.index); }
    void SetText(FieldName f, std::string_view text) { pxSetText(*this, f.index, text); }
    double Number(FieldName f) const { return *static_cast<const double *>(Field(f.index)); }
    void SetNumber(FieldName f, double value) { *static_cast<double *>(Field(f.index)) = value; }
    std::int32_t Integer(FieldName f) const { return *static_cast<const std::int32_t *>(Field(f.index)); }
    void SetInteger(FieldName f, std::int32_t value) { *static_cast<std::int32_t *>(Field(f.index)) = value; }

private:
    static constexpr std::size_t fieldCount = Table.fields.size();

    static constexpr std::size_t alignmentOf(const orvessa::schema::FieldLayout &field) {
        return field.type == 'N' ? alignof(double) : field.type == 'S' ? alignof(std::int32_t) : 1;
    }
    // Offsets of the field buffers in the row's storage, and the storage's size.
    static constexpr auto bufferPlan = [] {
        struct {
            std::array<std::size_t, fieldCount> offsets{};
            std::size_t size = 0;
        } result;
        for (std::size_t i = 0; i < fieldCount; ++i) {
            const std::size_t align = alignmentOf(Table.fields[i]);
            result.size = (result.size + align - 1) / align * align;
            result.offsets[i] = result.size;
            result.size += orvessa::schema::bufferSize(Table.fields[i]);
        }
        return result;
    }();

    void EnterBuffers() {
        for (std::size_t i = 0; i < fieldCount; ++i)
            SetField(static_cast<int>(i), storage_.data() + bufferPlan.offsets[i],
                     static_cast<int>(orvessa::schema::bufferSize(Table.fields[i])), Table.fields[i].type);
    }

    alignas(double) std::array<unsigned char, std::max<std::size_t>(bufferPlan.size, 1)> storage_{};
};
