/*
 * Finds the declared description for a table file from its name alone, without opening the file.
 * DeclaredTable accepts only a ".db" extension, layoutFor looks for a layout that fits the stem,
 * and describe copies that layout into the engine's form. A name that fits no layout, or a layout
 * with an unnamed field, ends in nullopt.
 */
#include "utilities/vosker/declared_tables.h"

#include "common/pxtables/daily_names.h"
#include "common/schema/card_lists.h"
#include "common/schema/schema.h"
#include "platform/paths/paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace orvessa::utilities {

namespace {

// As the table classes make their files: field names cut to the engine's 25 characters.
constexpr std::size_t kFieldNameMax = 25;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool digitsOnly(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<dbengine::TableDesc> describe(const schema::TableLayout &layout) {
    dbengine::TableDesc desc;
    desc.keyCount = layout.keyCount;
    desc.indexName = "Full Name";
    for (const auto &field : layout.fields) {
        if (!field.name)
            return std::nullopt; // a logical table, stored under no name of its own
        desc.fields.push_back({std::string(field.name).substr(0, kFieldNameMax), field.type, field.width});
    }
    return desc;
}

const schema::TableLayout *layoutFor(const std::string &stem) {
    const std::string name = lower(stem);
    for (const schema::TableLayout *layout : schema::allTables()) {
        if (lower(layout->name) == name && !layout->dailyPrefix)
            return layout;
        // The prefix alone is not enough: the name must also read as a day. A layout with a prefix
        // is not matched by its plain name.
        if (layout->dailyPrefix && name.starts_with(lower(layout->dailyPrefix)) && DateFromDailyName(name))
            return layout;
    }
    // The length is exact, "dc" and five digits, so "dc00012" fits and "dc12" does not. These
    // numbered names are tried only after the declared layouts.
    if (name.size() == 7 && name.starts_with("dc") && digitsOnly(name.substr(2)))
        return &schema::doorcardTable;
    if (name.size() == 8 && name.starts_with("agc") && digitsOnly(name.substr(3)))
        return &schema::mulcardTable;
    return nullptr;
}

} // namespace

std::optional<dbengine::TableDesc> DeclaredTable(const std::string &fileName) {
    const std::filesystem::path file(paths::hostPath(fileName));
    if (lower(file.extension().string()) != ".db")
        return std::nullopt;
    const schema::TableLayout *layout = layoutFor(file.stem().string());
    return layout ? describe(*layout) : std::nullopt;
}

} // namespace orvessa::utilities
