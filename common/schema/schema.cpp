/*
 * Gathers the layouts declared in the headers into one catalogue and answers lookups by id and by
 * name from it. The catalogue is checked at compile time, so a wrong order or clashing ids stop
 * the build. The two SQL name functions work on single layouts and supply text for the list built
 * in name_strings.cpp.
 */
#include "common/schema/schema.h"

#include "common/schema/card_lists.h"
#include "common/schema/cards.h"
#include "common/schema/events.h"
#include "common/schema/panels.h"
#include "common/schema/points.h"

#include <algorithm>

namespace orvessa::schema {
namespace {

// A layout left out of this list is not found by the lookups and gets no name strings, even though
// its header declares it.
constexpr const TableLayout *catalogue[] = {
    &apm4410Table,   &apm4420Table,  &apm4420eTable,  &apm4420pTable, &apm4420kTable, &apmzoneTable,
    &accessptTable,  &accgroupTable, &agcgctTable,    &accschedTable, &accintTable,   &apmTable,
    &cardTable,      &cardgpTable,   &cdgroupTable,   &comportTable,  &inputptTable,  &networkTable,
    &outputptTable,  &pointTable,    &ptgptypeTable,  &ptgroupTable,  &schdulerTable, &timeschTable,
    &timeintTable,   &operatorTable, &historyTable,   &holidayTable,  &miscfldTable,  &alertTable,
    &exceptTable,    &graphicTable,  &instructTable,  &apcardTable,   &cardnumTable,  &cardnameTable,
    &commentTable,   &doorcardTable, &mulcardTable,   &cardagTable,   &badgeTable,    &interlckTable,
    &scriptTable,    &flrschedTable, &auditTable,
};

constexpr bool inIdOrder() {
    for (std::size_t i = 1; i < std::size(catalogue); ++i)
        if (catalogue[i - 1]->id >= catalogue[i]->id)
            return false;
    return true;
}
static_assert(inIdOrder(), "tables are listed by string id, each id once");

// A table's names take the ids N to N+f; no two tables may share one.
constexpr bool idRangesApart() {
    // N+f is the last id a table uses: apm4420e has 14 fields from 8240, ends at 8254 and clears
    // apm4420p at 8256.
    for (std::size_t i = 1; i < std::size(catalogue); ++i)
        if (catalogue[i - 1]->id + catalogue[i - 1]->fieldCount() >= catalogue[i]->id)
            return false;
    // With the neighbours in order, checking the two ends bounds the rest. SQL ids are 2000
    // higher, so they start at 10208, above lastNameId, 9100.
    return catalogue[0]->id >= firstNameId && catalogue[std::size(catalogue) - 1]->id +
                                                      catalogue[std::size(catalogue) - 1]->fieldCount() <= lastNameId;
}
static_assert(idRangesApart(), "name ids of two tables overlap or leave the shared range");

std::string blanksToUnderscores(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

} // namespace

std::span<const TableLayout *const> allTables() { return catalogue; }

// Matches table ids only: 8465, the id of apm's first field, gives null.
const TableLayout *tableById(int id) {
    for (const TableLayout *table : catalogue)
        if (table->id == id)
            return table;
    return nullptr;
}

// Compares the declared name exactly, case included; an sqlName is not searched.
const TableLayout *tableByName(std::string_view name) {
    for (const TableLayout *table : catalogue)
        if (name == table->name)
            return table;
    return nullptr;
}

std::string sqlTableName(const TableLayout &table) { return table.sqlName ? table.sqlName : table.name; }

std::string sqlFieldName(const FieldLayout &field) {
    if (field.sqlName)
        return field.sqlName;
    // Anti Passback becomes Anti_Passback; a field without a name gives an empty string.
    return field.name ? blanksToUnderscores(field.name) : std::string();
}

} // namespace orvessa::schema
