// Every writer of the suite, at several umasks, with and without the site's share group: what
// it makes in the site is private, or shared with the group; the operator's registry store is
// always private; a rewritten file keeps its mode and group.
#include "platform/dbengine/dbengine.h"
#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"
#include "platform/registry/registry.h"
#include "tests/support/file_access.h"
#include "tests/support/temp_site.h"

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace orvessa;
using test::groupOf;
using test::modeOf;
using test::octal;

namespace {

std::string describe(mode_t mask, bool shared) {
    char text[64];
    std::snprintf(text, sizeof text, "umask %03o, %s", static_cast<unsigned>(mask), shared ? "shared" : "private");
    return text;
}

const dbengine::TableDesc kOperatorTable{{{"Id", 'A', 10}, {"Hash", 'A', 128}}, 1, "Full Name"};

// What a writer made, as it was just after: its mode and group.
struct Made {
    std::string what;
    mode_t mode = 0;
    gid_t group = 0;
    // Selects which expected mode applies, since folders need 0700 or 02770 where files need 0600
    // or 0660.
    bool folder = false;
};

// Takes a copy of the facts at once, so the test can still compare them after the file is gone, as
// happens with the journal.
Made seen(const std::filesystem::path &path) {
    return {path.string(), modeOf(path), groupOf(path), std::filesystem::is_directory(path)};
}

struct Writer {
    const char *name;
    bool siteWide; // false: private to the operator whatever the site says
    std::function<Made(const test::TempSite &, const std::string &group)> make;
};

std::filesystem::path dataFolder(const test::TempSite &site) {
    const auto folder = site.root() / "c" / "Data";
    // False means success. The access comes from the site's settings, so a test that wants a
    // shared folder must write the INI file before calling this.
    EXPECT_FALSE(filemodes::makeFolders(folder, ini::siteAccess()));
    return folder;
}

std::filesystem::path newTable(const test::TempSite &site) {
    const auto path = dataFolder(site) / "operator.db";
    EXPECT_EQ(dbengine::createTable(path.string(), kOperatorTable), dbengine::kOk) << dbengine::lastError().message;
    // Shut down before the path is returned, because a caller may open the same file directly
    // through SQLite.
    dbengine::shutdown();
    return path;
}

// The rollback journal exists while a write is open; SQLite gives it the table file's mode.
Made journalOfATable(const test::TempSite &site) {
    const auto table = newTable(site);
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(table.c_str(), &db), SQLITE_OK);
    // BEGIN alone creates no journal; SQLite starts one at the first write. With no COMMIT the
    // transaction stays open, and the journal stays on disk to be looked at.
    EXPECT_EQ(sqlite3_exec(db, "BEGIN; CREATE TABLE scratch(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    const Made journal = seen(table.string() + "-journal");
    // Ending the transaction removes the journal in SQLite's default mode, so its mode and group
    // have to be read before this.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return journal;
}

const registry::KeyPath kOperatorKey{"SOFTWARE", "Velcor Access Control", "Orvessa", "Operator", "Default"};

std::filesystem::path keyFolder(registry::Hive hive) {
    // The hive picks the top folder, "machine" or "user", and each of the five key names adds one
    // escaped level below it.
    auto folder = registry::storeRoot() / (hive == registry::Hive::LocalMachine ? "machine" : "user");
    for (const std::string &name : kOperatorKey)
        folder /= registry::escapeKeyName(name);
    return folder;
}

const Writer kWriters[] = {
    {"new INI file", true,
     [](const test::TempSite &site, const std::string &group) {
         // The shared case has already written an INI file, and an existing file would keep its
         // mode. Once it is removed, the group is named only in the value being written, yet the
         // new file must already be shared with it.
         std::filesystem::remove(site.ini());
         EXPECT_TRUE(group.empty() ? ini::writeProfileString("SQL", "AdminPassword", std::string("secret"))
                                   : ini::writeProfileString("Site", "Share Group", group));
         return seen(site.ini());
     }},
    {"new INI file in a new folder", true,
     [](const test::TempSite &site, const std::string &group) {
         const auto path = site.root() / "settings" / "PRAXON32.INI";
         // Points the INI lookup at a folder that does not exist yet, so the write must create the
         // folder too. The folder is what gets reported, so 02770 or 0700 is expected here. In the
         // private case the group written is empty, which means no sharing.
         setenv("ORVESSA_INI", path.c_str(), 1);
         EXPECT_TRUE(ini::writeProfileString("Site", "Share Group", group));
         return seen(path.parent_path());
     }},
    {"site folder", true,
     [](const test::TempSite &site, const std::string &) { return seen(dataFolder(site)); }},
    {"new table file", true, [](const test::TempSite &site, const std::string &) { return seen(newTable(site)); }},
    {"journal of a table", true,
     [](const test::TempSite &site, const std::string &) { return journalOfATable(site); }},
    {"registry values", false,
     [](const test::TempSite &, const std::string &) {
         // The registry rows run with the share group configured as well, and must come out
         // private all the same.
         EXPECT_TRUE(registry::writeText(registry::Hive::LocalMachine, kOperatorKey, "Last View", "x"));
         return seen(keyFolder(registry::Hive::LocalMachine) / "values");
     }},
    {"registry key folder", false,
     [](const test::TempSite &, const std::string &) {
         EXPECT_TRUE(registry::writeNumber(registry::Hive::CurrentUser, kOperatorKey, "X", 1));
         return seen(keyFolder(registry::Hive::CurrentUser));
     }},
    {"registry lock", false,
     [](const test::TempSite &, const std::string &) {
         // The value itself is of no interest; the write is what brings the lock file into being.
         EXPECT_TRUE(registry::writeNumber(registry::Hive::CurrentUser, kOperatorKey, "X", 1));
         return seen(registry::storeRoot() / "lock");
     }},
};

// Three umasks, two sharing settings and eight writers give 48 combinations. Each gets its own
// site, because a file left by an earlier writer would keep its old mode and hide what the next
// one does.
TEST(SiteFiles, EachWriterMakesPrivateOrGroupFilesWhateverTheUmask) {
    const test::TestGroup group = test::shareableGroup();
    for (const mode_t mask : {0, 022, 077}) {
        for (const bool shared : {false, true}) {
            for (const Writer &writer : kWriters) {
                test::TempSite site;
                if (shared)
                    site.writeIni("[Site]\nShare Group=" + group.name + "\n");
                // Set only after the INI file is in place, so that the umask under test covers the
                // writer and not the preparation.
                test::ScopedUmask umask(mask);
                const Made made = writer.make(site, shared ? group.name : "");
                const bool sharedHere = shared && writer.siteWide;
                const std::string row = std::string(writer.name) + ", " + describe(mask, shared);
                // With sharing on, "site folder" expects 02770 and "new table file" 0660, while
                // "registry lock" is not site-wide and still expects 0600.
                const mode_t want = made.folder ? (sharedHere ? 02770 : 0700) : (sharedHere ? 0660 : 0600);
                EXPECT_EQ(test::octal(made.mode), test::octal(want)) << row << ": " << made.what;
                if (sharedHere) {
                    EXPECT_EQ(made.group, group.id) << row << ": " << made.what;
                }
            }
        }
    }
}

// This INI file names no share group, so a new file would be private. A surviving 0660 or 0644
// must therefore have been carried over from the old file.
TEST(SiteFiles, ARewrittenIniFileKeepsItsModeAndGroup) {
    const test::TestGroup group = test::shareableGroup();
    for (const mode_t mode : {0640, 0600, 0644, 0660}) {
        test::TempSite site;
        site.writeIni("[SQL]\nAdminPassword=old\n");
        ASSERT_EQ(chmod(site.ini().c_str(), mode), 0);
        ASSERT_EQ(chown(site.ini().c_str(), static_cast<uid_t>(-1), group.id), 0);
        // The strictest umask of the set: a file recreated with 0644 and not corrected afterwards
        // would end up as 0600.
        test::ScopedUmask umask(077);
        ASSERT_TRUE(ini::writeProfileString("SQL", "AdminPassword", std::string("new")));
        // Reading the value back proves that the file was really rewritten; a write that did
        // nothing would also keep mode and group.
        EXPECT_EQ(ini::profileString("SQL", "AdminPassword", ""), "new");
        EXPECT_EQ(octal(modeOf(site.ini())), octal(mode)) << octal(mode);
        EXPECT_EQ(groupOf(site.ini()), group.id) << std::oct << mode;
    }
}

} // namespace
