// Where an event response is used, asked of the table files and of the SQL server alike: each
// of the ten response fields is found with its role, a row naming the response twice is
// listed twice, and fields that are not response fields of the report are not searched.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "hardware/responses/response_uses.h"
#include "tests/support/pg_shared.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace orvessa;
using namespace orvessa::test;

namespace {

enum class Store { files, sql };

// Each test gets a temporary site with empty door, input and output tables, the three kinds of
// table that the report searches, on the store given by the parameter.
class ResponseUsesTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override {
        // The order matters: the settings file is written and UsingSql set before the manager is
        // made, and the tables are created last. A skipped SQL run leaves here early with no
        // manager, which TearDown copes with, as resetting an empty pointer does nothing.
        std::string ini = "[Commander]\nDataBaseDir=" + (site.root() / "data").string() + "\n";
        if (GetParam() == Store::sql) {
            if (!sharedCluster().running())
                GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
            emptySqlDatabase();
            ini += sqlIniSection();
        }
        std::filesystem::create_directories(site.root() / "data");
        site.writeIni(ini);
        UsingSql = GetParam() == Store::sql;
        manager = std::make_unique<pxManager>("Hardware Setup");
        pxAccessPoint().Create();
        pxInputPoint().Create();
        pxOutputPoint().Create();
    }
    void TearDown() override {
        // The manager goes first, while its connections still exist. UsingSql is global, so it is
        // put back for the test that follows.
        manager.reset();
        pxSqlConnections() = pxConnections{};
        UsingSql = false;
    }

    // A row of the table named, on network "Net1" and APM "A1", its fields set by index.
    template <class Table, class Row> static void put(const std::string &name, std::initializer_list<std::pair<int, const char *>> fields) {
        Row row;
        row.SetText("Name", name);
        row.SetText("Network", "Net1");
        row.SetText("APM", "A1");
        for (const auto &[field, text] : fields)
            pxSetText(row, field, text);
        ASSERT_TRUE(Table().Insert(row)) << name;
    }
    // put() needs its table and row types at compile time, while a NamingField carries its table
    // as a value; the switch goes from one to the other. A field of the Responses table fails the
    // test, as no response is expected to name another.
    static void putUser(const NamingField &field, const std::string &name, const char *response) {
        switch (field.table) {
        case NamingTable::Doors: put<pxAccessPoint, pxAccessPointRecord>(name, {{field.field, response}}); break;
        case NamingTable::Inputs: put<pxInputPoint, pxInputPointRecord>(name, {{field.field, response}}); break;
        case NamingTable::Outputs: put<pxOutputPoint, pxOutputPointRecord>(name, {{field.field, response}}); break;
        case NamingTable::Responses: FAIL() << "responses do not name responses"; break;
        }
    }
    // Keeps the order in which the uses were collected, which the tests compare as well as the
    // texts.
    static std::vector<std::string> uses(const std::string &name) {
        StringPairList list;
        CollectResponseUses(name, list);
        std::vector<std::string> out;
        for (const StringPair &pair : list)
            out.push_back(pair.Text());
        return out;
    }

    TempSite site;
    std::unique_ptr<pxManager> manager;
};

} // namespace

// Every field gets a row and a response name of its own, and the rows stay in place. By the last
// round "Response 10" is looked up while a row naming "Response 1" exists, and only U10 may be
// found.
TEST_P(ResponseUsesTest, EachResponseFieldIsFoundWithItsRole) {
    const char *expected[] = {
        "Door : U1 -> Used as a :\n\"Valid Access Response\"",
        "Door : U2 -> Used as an :\n\"InValid Access Response\"",
        "Door : U3 -> Used as a :\n\"Duress Response\"",
        "Door : U4 -> Used as a :\n\"Door Ajar Response\"",
        "Door : U5 -> Used as a :\n\"Forced Open Response\"",
        "Door : U6 -> Used as a :\n\"Door Closed Response\"",
        "Door : U7 -> Used as a :\n\"Command Response\"",
        "Input : U8 -> Used as an :\n\"Open Response\"",
        "Input : U9 -> Used as a :\n\"Closed Response\"",
        "Output : U10 -> Used as a :\n\"Command Response\"",
    };
    // An assertion that stops the test, because expected is indexed by the position in
    // ResponseUsers(): with more fields than texts the loop would read past the end of the array.
    ASSERT_EQ(ResponseUsers().size(), std::size(expected));
    int n = 0;
    for (const NamingField &field : ResponseUsers()) {
        const std::string response = "Response " + std::to_string(++n);
        putUser(field, "U" + std::to_string(n), response.c_str());
        EXPECT_EQ(uses(response), std::vector<std::string>{expected[n - 1]}) << response;
        EXPECT_TRUE(IsResponseInUse(response)) << response;
    }
    EXPECT_FALSE(IsResponseInUse("RESPONSE 1")) << "letter case counts";
    EXPECT_FALSE(IsResponseInUse("Response")) << "a part of a name is no name";
    EXPECT_TRUE(uses("Response").empty());
}

// The search goes field by field and, within a field, row by row. D2's Valid Access use therefore
// stands between the two uses of D1.
TEST_P(ResponseUsesTest, ARowNamingTheResponseTwiceIsListedOncePerFieldInFieldOrder) {
    using Door = pxAccessPointRecord;
    // Duress is set first here but listed last, so the order comes from the report's fields and
    // not from the order of writing.
    put<pxAccessPoint, Door>("D1", {{Door::Index("Duress Exception"), "Alarm"},
                                    {Door::Index("Valid Access Exception"), "Alarm"}});
    put<pxAccessPoint, Door>("D2", {{Door::Index("Valid Access Exception"), "Alarm"}});
    put<pxInputPoint, pxInputPointRecord>("I1", {{pxInputPointRecord::Index("Open Exception"), "Alarm"}});
    EXPECT_EQ(uses("Alarm"), (std::vector<std::string>{
                                 "Door : D1 -> Used as a :\n\"Valid Access Response\"",
                                 "Door : D2 -> Used as a :\n\"Valid Access Response\"",
                                 "Door : D1 -> Used as a :\n\"Duress Response\"",
                                 "Input : I1 -> Used as an :\n\"Open Response\"",
                             }));
}

// An output's Open and Closed Exception are not response fields of the report, nor of the
// in-use test: a response named only there can go.
TEST_P(ResponseUsesTest, AnOutputsOpenAndClosedResponsesAreNotSearched) {
    using Output = pxOutputPointRecord;
    put<pxOutputPoint, Output>("O1", {{Output::Index("Open Exception"), "Alarm"},
                                      {Output::Index("Closed Exception"), "Alarm"}});
    // The list of uses and the in-use test have to agree: if only one of them searched these
    // fields, a delete could be refused with no use to show for it.
    EXPECT_TRUE(uses("Alarm").empty());
    EXPECT_FALSE(IsResponseInUse("Alarm"));
}

// The store is part of each test's name, as Files or Sql, so a failure tells which of the two gave
// the wrong answer.
INSTANTIATE_TEST_SUITE_P(Stores, ResponseUsesTest, ::testing::Values(Store::files, Store::sql),
                         [](const auto &info) { return info.param == Store::sql ? "Sql" : "Files"; });
