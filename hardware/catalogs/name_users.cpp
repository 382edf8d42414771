/*
 * Answers whether rows of the door, input, output or response tables hold a given name, asking
 * field by field in the caller's order.
 */
#include "hardware/catalogs/name_users.h"

#include "common/pxtables/pxtables.h"

namespace orvessa {

namespace {

// The first question opens the table and leaves it in the caller's pointer, so further fields of
// the same table reuse it. The row found is thrown away.
template <class Table, class Row> bool rowNames(std::unique_ptr<Table> &table, int field, const std::string &name) {
    if (!table)
        table = std::make_unique<Table>();
    Row row;
    return table->FindWhere(row, {{field, name}});
}

} // namespace

NameUsers::NameUsers() = default;
// Defined here because unique_ptr needs the complete table classes, which the header only
// declares.
NameUsers::~NameUsers() = default;

// The result points into the caller's own array and is valid as long as that is.
const NamingField *NameUsers::FirstUse(const std::string &name, std::span<const NamingField> fields) {
    for (const NamingField &field : fields)
        if (Names(field, name))
            return &field;
    return nullptr;
}

bool NameUsers::Names(const NamingField &field, const std::string &name) {
    switch (field.table) {
    case NamingTable::Doors: return rowNames<pxAccessPoint, pxAccessPointRecord>(doors_, field.field, name);
    case NamingTable::Inputs: return rowNames<pxInputPoint, pxInputPointRecord>(inputs_, field.field, name);
    case NamingTable::Outputs: return rowNames<pxOutputPoint, pxOutputPointRecord>(outputs_, field.field, name);
    case NamingTable::Responses: return rowNames<pxException, pxExceptionRecord>(responses_, field.field, name);
    }
    return false;
}

} // namespace orvessa
