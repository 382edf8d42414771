/*
 * Registers the spool table's names as string resources, once per program run. The table and each
 * field get two entries: the plain name, and the SQL name at the same id plus sqlIdOffset.
 */
#include "common/pxtables/spool_table.h"

#include "common/schema/schema.h"
#include "platform/resources/resources.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace orvessa {

void RegisterSpoolNames() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        using orvessa::schema::sqlIdOffset;
        // A deque does not move its elements when it grows, so the c_str pointers in entries stay
        // valid; a vector could move short strings and break them.
        static std::deque<std::string> texts; // kept for the program's life, as string tables are
        static std::vector<orvessa::res::StringEntry> entries;
        const auto add = [](int id, std::string text) {
            texts.push_back(std::move(text));
            entries.push_back({id, texts.back().c_str()});
        };
        const auto &table = layout::spoolTable;
        add(table.id, table.name);
        add(table.id + sqlIdOffset, orvessa::schema::sqlTableName(table));
        for (int i = 0; i < table.fieldCount(); ++i) {
            const auto &field = table.fields[static_cast<std::size_t>(i)];
            add(table.id + 1 + i, field.name);
            add(table.id + sqlIdOffset + 1 + i, orvessa::schema::sqlFieldName(field));
        }
        orvessa::res::registerStrings(entries);
    });
}

} // namespace orvessa
