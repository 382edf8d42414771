/*
 * Turns the declared table layouts into one sorted list of id and text pairs and hands it to the
 * program's string resources. The list is built on the first call of nameStrings and kept, so
 * later calls return a view of the same entries.
 */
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
        // A deque does not move its elements when it grows at the end, so pointers taken by
        // earlier calls stay valid.
        texts.push_back(std::move(text));
        entries.push_back({id, texts.back().c_str()});
    }
};

NameStringTable *buildNameStrings() {
    auto *table = new NameStringTable; // kept for the program's life, as compiled-in tables are
    for (const TableLayout *layout : allTables()) {
        table->add(layout->id, layout->name);
        table->add(layout->id + sqlIdOffset, sqlTableName(*layout));
        for (int i = 0; i < layout->fieldCount(); ++i) {
            const FieldLayout &field = layout->fields[static_cast<std::size_t>(i)];
            if (!field.name)
                continue;
            // Field ids start one past the table's own: in apm, id 8464, the second field has i =
            // 1 and gets 8466, its SQL name 10466.
            table->add(layout->id + 1 + i, field.name);
            table->add(layout->id + sqlIdOffset + 1 + i, sqlFieldName(field));
        }
    }
    // Needed because each table adds ids from both ranges, 8208 and then 10208, so the list is not
    // yet in id order.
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
