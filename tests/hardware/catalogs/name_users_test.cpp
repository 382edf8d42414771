// Who names a module or a graphic, asked of the table files and of the SQL server alike: every
// naming field is found, in the order given, and only an exact name counts.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "hardware/catalogs/file_list_setup.h"
#include "hardware/catalogs/name_users.h"
#include "hardware/catalogs/script_setup.h"
#include "tests/support/pg_shared.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// The parameter picks the store, and SetUp builds the same four empty tables in either one, so a
// single set of expectations covers both. The tests put rows in through putUser, which turns a
// NamingField into a row of the right table, and then ask FirstUse which field holds a name. The
// answer is a pointer into the list that was passed in, or null. Settings, the UsingSql switch,
// the manager and the tables have to be set up in that order.
enum class Store { files, sql };

class NameUsersTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override {
        std::string ini = "[Commander]\nDataBaseDir=" + (site.root() / "data").string() + "\n";
        if (GetParam() == Store::sql) {
            // A skip here still runs TearDown, where resetting the empty pointers does nothing.
            if (!sharedCluster().running())
                GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
            emptySqlDatabase();
            ini += sqlIniSection();
        }
        std::filesystem::create_directories(site.root() / "data");
        site.writeIni(ini);
        // The switch is global, so it is set before the manager and tables are made and put back
        // in TearDown for later tests.
        UsingSql = GetParam() == Store::sql;
        manager = std::make_unique<pxManager>("Hardware Setup");
        tables = std::make_unique<Tables>();
        for (pxClass *table :
             std::initializer_list<pxClass *>{&tables->doors, &tables->inputs, &tables->outputs, &tables->responses})
            ASSERT_TRUE(table->Create()) << table->TableName();
    }
    void TearDown() override {
        // Teardown runs against the order of creation: the tables go first, then the manager, and
        // then the connections are replaced with fresh ones.
        tables.reset();
        manager.reset();
        pxSqlConnections() = pxConnections{};
        UsingSql = false;
    }

    // One row whose field names the text.
    template <class Row> static void put(pxClass &table, const std::string &key, int field, const std::string &text) {
        Row row;
        pxSetText(row, 0, key);
        pxSetText(row, field, text);
        ASSERT_TRUE(table.Insert(row)) << key;
    }
    // Each table has its own record type, so the switch picks the template argument while the
    // field number passes through unchanged. A new NamingTable value needs a case here, or its
    // rows are silently not written.
    void putUser(const NamingField &field, const std::string &key, const std::string &name) {
        switch (field.table) {
        case NamingTable::Doors: put<pxAccessPointRecord>(tables->doors, key, field.field, name); break;
        case NamingTable::Inputs: put<pxInputPointRecord>(tables->inputs, key, field.field, name); break;
        case NamingTable::Outputs: put<pxOutputPointRecord>(tables->outputs, key, field.field, name); break;
        case NamingTable::Responses: put<pxExceptionRecord>(tables->responses, key, field.field, name); break;
        }
    }

    // Made once the site's settings name the data folder.
    struct Tables {
        pxAccessPoint doors;
        pxInputPoint inputs;
        pxOutputPoint outputs;
        pxException responses;
    };

    // Declared first and so destroyed last, after the manager and tables that work in its folder.
    TempSite site;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<Tables> tables;
};

} // namespace

TEST_P(NameUsersTest, EachNamingFieldOfModulesAndGraphicsIsFound) {
    for (auto [what, users] : {std::pair{"module", ModuleUsers()}, {"graphic", GraphicCatalog::Kind.list.users}}) {
        int n = 0;
        for (const NamingField &field : users) {
            // Each field gets a name of its own, such as "module 1" and then "module 2", so a
            // match can come from that field alone. The key built from it also differs between
            // modules and graphics, which may share a table.
            const std::string name = std::string(what) + " " + std::to_string(++n);
            putUser(field, name + " user", name);
            // Addresses are compared, so the answer must be this very entry of the list, not
            // another one for the same table.
            EXPECT_EQ(NameUsers().FirstUse(name, users), &field) << name;
        }
    }
    NameUsers users;
    // The rows from the loop are still there. "module 1" is in use, but not in a graphic field, so
    // the search must keep to the fields it was given.
    EXPECT_EQ(users.FirstUse("module 1", GraphicCatalog::Kind.list.users), nullptr) << "a module is no graphic";
    EXPECT_EQ(users.FirstUse("MODULE 1", ModuleUsers()), nullptr) << "letter case counts";
    EXPECT_EQ(users.FirstUse("module", ModuleUsers()), nullptr) << "a part of a name is no name";
    EXPECT_EQ(users.FirstUse("nobody's", ModuleUsers()), nullptr);
}

TEST_P(NameUsersTest, TheFirstFieldInTheOrderGivenAnswers) {
    const std::span<const NamingField> users = ModuleUsers();
    // Rows go in from the last field to the first. The answer moves from entry 8 to entry 0 as
    // they arrive, so it follows the list and not the order of insertion.
    putUser(users.back(), "Alarm", "Gate");
    putUser(users[8], "Exit", "Gate");
    EXPECT_EQ(NameUsers().FirstUse("Gate", users), &users[8]) << "inputs before responses";
    putUser(users[0], "Front", "Gate");
    EXPECT_EQ(NameUsers().FirstUse("Gate", users), &users[0]) << "doors first";
}

INSTANTIATE_TEST_SUITE_P(Stores, NameUsersTest, ::testing::Values(Store::files, Store::sql),
                         [](const auto &info) { return info.param == Store::sql ? "Sql" : "Files"; });
