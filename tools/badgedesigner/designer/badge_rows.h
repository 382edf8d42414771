#pragma once
// The badge table as the designer uses it: the table the card program shares ("badge" beside
// the site's badge layout file, [Badge] "BadgePath"), a row read to show and print, and a new
// picture set by changing only PhotoFile and Changed of one row, under the table's write lock,
// so what another program wrote to the row meanwhile stays.
#include "tools/badgedesigner/designer/renderer.h"

#include <optional>
#include <string>

namespace badgedesigner {

struct BadgeRow {
    double dataKey = 0;
    std::string photoFile;
    double templateNumber = 0;
    std::string changed;
    BadgeContent content; // the texts; no picture
};

// Makes the table when it is missing; false, and why, when that fails.
bool createBadgeTable(std::string *why);
// The table file as the settings name it.
std::string badgeTableFile();

// The row of that key; nullopt when there is none (why says so, or what went wrong).
std::optional<BadgeRow> readBadgeRow(double dataKey, std::string *why);

enum class PhotoWrite { Written, NoRow, Failed };
// Sets PhotoFile to the name and Changed to "Y" in the row of that key, and nothing else.
PhotoWrite writeBadgePhoto(double dataKey, const std::string &photoFile, std::string *why);

// The template a row's Template field names; -1 for a value that names none.
int templateOfRow(double templateField);

} // namespace badgedesigner
