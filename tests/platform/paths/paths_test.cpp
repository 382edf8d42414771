/*
 * Checks how Windows paths turn into host paths and how a folder and a file name are joined. A
 * drive letter becomes a lower-case folder under the site root, while a path without one only has
 * its backslashes turned.
 */
#include "platform/paths/paths.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

using namespace orvessa;

TEST(Paths, WindowsFormsMapIntoTheSiteRoot) {
    test::TempSite site;
    const std::string root = site.root().string();
    struct Case { const char *in; std::string want; };
    const Case cases[] = {
        {"C:\\", root + "/c/"},
        {"C:", root + "/c"},
        {"c:\\Data\\History", root + "/c/Data/History"},
        {"D:/x/y.db", root + "/d/x/y.db"},
        {"/var/lib/orvessa", "/var/lib/orvessa"},
        {"relative\\table.db", "relative/table.db"},
        {"", ""},
    };
    // Only the drive letter changes case: "c:\Data\History" ends in "/c/Data/History". A trailing
    // separator survives, so "C:\" and "C:" give different results.
    for (const auto &c : cases)
        EXPECT_EQ(paths::hostPath(c.in), c.want) << c.in;
}

TEST(Paths, JoinUsesOneSeparator) {
    struct Case { const char *folder, *name, *want; };
    const Case cases[] = {
        {"C:\\Data", "card.db", "C:\\Data\\card.db"},
        {"C:\\Data\\", "card.db", "C:\\Data\\card.db"},
        {"/srv/data", "card.db", "/srv/data/card.db"},
        {"/srv/data/", "card.db", "/srv/data/card.db"},
        {"", "card.db", "card.db"},
        {"C:", "card.db", "C:\\card.db"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::joinPath(c.folder, c.name), c.want) << c.folder;
}
