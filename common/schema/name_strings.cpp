#include "common/schema/name_strings.h"

#include "common/schema/schema.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace orvessa::schema {
namespace {

struct NameStringTable {
    std::deque<std::string> texts; // stable storage the entries point into
    std::vector<res::StringEntry> entries;

    void add(int id, std::string text) {
        texts.push_back(std::move(text));
        entries.push_back({id, texts.back().c_str()});
    }
};

NameStringTable *buildNameStrings() {
    auto *table = new NameStringTable; // kept for the program's life, as compiled-in tables are
    for (const TableSpec *spec : allTables()) {
        table->add(spec->id, spec->name);
        table->add(spec->id + sqlIdOffset, sqlTableName(*spec));
        for (int i = 0; i < spec->fieldCount(); ++i) {
            const FieldSpec &field = spec->fields[static_cast<std::size_t>(i)];
            if (!field.name)
                continue;
            table->add(spec->id + 1 + i, field.name);
            table->add(spec->id + sqlIdOffset + 1 + i, sqlFieldName(field));
        }
    }
    std::sort(table->entries.begin(), table->entries.end(),
              [](const res::StringEntry &a, const res::StringEntry &b) { return a.id < b.id; });
    return table;
}

} // namespace

std::span<const res::StringEntry> nameStrings() {
    static const NameStringTable *table = buildNameStrings();
    return table->entries;
}

void registerNameStrings() {
    static std::once_flag registered;
    std::call_once(registered, [] { res::registerStrings(nameStrings()); });
}

} // namespace orvessa::schema
