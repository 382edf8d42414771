/*
 * Reads and writes single rows of the badge table for the designer. Each function opens its own
 * pxBadge, does one thing with it and keeps nothing between calls, so a caller gets a fresh copy
 * of the row each time. A lookup puts the key into an otherwise empty Row and lets the table fill
 * in the rest. Failures come back as a return value plus a text through the optional why.
 */
#include "tools/badgedesigner/designer/badge_rows.h"

#include "common/pxtables/badge.h"
#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"

#include <cmath>
#include <filesystem>

namespace badgedesigner {

namespace {

using Row = pxBadgeRecord;

// Must be built before the next call on the same table, since it takes its code from LastResult().
// The buffer holds "0x" and up to eight hex digits with room to spare.
std::string engineError(const pxBadge &table) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(table.LastResult()));
    return std::string("table ") + table.FullPath() + " answers " + code;
}

void setWhy(std::string *why, const std::string &text) {
    if (why)
        *why = text;
}

BadgeRow rowValues(const Row &row) {
    BadgeRow out;
    out.dataKey = row.Number("Datakey");
    out.photoFile = row.Text("PhotoFile");
    out.templateNumber = row.Number("Template");
    out.changed = row.Text("Changed");
    // The ten texts are taken by position, counting on from the column "Name", so the table's
    // columns must stay in the order of BadgeField. Index 0 is Name, index 2 is Field1.
    for (int i = 0; i < kBadgeFieldCount; ++i)
        out.content.texts[static_cast<std::size_t>(i)] = pxText(row, Row::Index("Name") + i);
    return out;
}

} // namespace

std::string badgeTableFile() { return pxBadge().FullPath(); }

bool createBadgeTable(std::string *why) {
    pxBadge table;
    const std::filesystem::path file = orvessa::paths::hostPath(table.FullPath());
    if (std::filesystem::exists(file))
        return true;
    // A bare file name has no parent folder, and then there is nothing to make before Create().
    if (file.has_parent_path())
        if (const std::error_code error =
                orvessa::filemodes::makeFolders(file.parent_path(), orvessa::ini::siteAccess())) {
            setWhy(why, "cannot make the folder of " + table.FullPath() + ": " + error.message());
            return false;
        }
    if (!table.Create()) {
        setWhy(why, "cannot make " + engineError(table));
        return false;
    }
    return true;
}

std::optional<BadgeRow> readBadgeRow(double dataKey, std::string *why) {
    pxBadge table;
    Row row;
    row.SetNumber("Datakey", dataKey);
    if (table.Find(row))
        return rowValues(row);
    setWhy(why,
           table.LastResult() == orvessa::dbengine::kRowNotFound ? std::string("no badge row") : engineError(table));
    return std::nullopt;
}

PhotoWrite writeBadgePhoto(double dataKey, const std::string &photoFile, std::string *why) {
    pxBadge table;
    Row row;
    row.SetNumber("Datakey", dataKey);
    // The callback gets the row as the table holds it and sets two fields, so the others keep
    // their stored values. The row passed in only supplies the key. The cast relies on Modify
    // handing back a record of the type it was given.
    const bool written = table.Modify(row, [&](pxRecord &r) {
        auto &badge = static_cast<Row &>(r);
        badge.SetText("PhotoFile", photoFile);
        badge.SetText("Changed", "Y");
        return true;
    });
    if (written)
        return PhotoWrite::Written;
    if (table.LastResult() == orvessa::dbengine::kRowNotFound) {
        setWhy(why, "no badge row");
        return PhotoWrite::NoRow;
    }
    setWhy(why, engineError(table));
    return PhotoWrite::Failed;
}

int templateOfRow(double templateField) {
    // The range is tested in the negated form so that NaN, which fails every comparison, is
    // refused too, and it is tested before the cast to int. For example 3 gives 3, while 2.5, -1
    // and kTemplateSlots itself give -1.
    if (!(templateField >= 0 && templateField < kTemplateSlots) || std::floor(templateField) != templateField)
        return -1;
    return static_cast<int>(templateField);
}

} // namespace badgedesigner
