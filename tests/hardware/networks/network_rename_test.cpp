// A network's rename through the tables that name networks, on table files and on the SQL
// server: every row follows, rows of other networks stay, a change of letter case is a rename
// like any other, and a table that refuses leaves every table naming the old name.
#include "hardware/networks/network_rename.h"
#include "tests/dbshell/shell/shell_fixture.h"
#include "tests/hardware/network_rows.h"

using namespace orvessa;
using namespace orvessa::test;
using shelltest::Engine;

namespace {

class NetworkRenameTest : public shelltest::ShellTablesTest {
protected:
    void SetUp() override {
        ShellTablesTest::SetUp();
        if (IsSkipped())
            return;
        // Made now: a table object takes the database mode it is made in.
        pxAPM().Create();
        pxAPM4410().Create();
        pxAPM4420().Create();
        pxAPM4420e().Create();
        pxAPM4420p().Create();
        pxAPM4420k().Create();
        pxAccessPoint().Create();
        pxInputPoint().Create();
        pxOutputPoint().Create();
        pxPointInterlock().Create();
        pxPointGroup().Create();
        pxPointGroupType().Create();
        pxAPMZone().Create();
        addNamedRows("Net1", "A1");
        addNamedRows("Other", "B1");
        addInterlock("Both sides", "Net1", "Net1");
        addInterlock("Input side", "Other", "Net1");
    }
};

} // namespace

TEST_P(NetworkRenameTest, EveryRowNamingTheNetworkFollowsItsNewName) {
    const std::vector<std::string> named = rowsNaming("Net1"), others = rowsNaming("Other");
    ASSERT_EQ(named.size(), 16u) << "a row in each table, three of the interlock fields";
    std::string failed = "?";
    int between = 0;
    ASSERT_TRUE(RenameNetworkInTables("Net1", "Net2", failed, [&between] { ++between; }));
    EXPECT_EQ(failed, "");
    EXPECT_EQ(between, 14) << "once before each table";
    EXPECT_TRUE(rowsNaming("Net1").empty());
    EXPECT_EQ(rowsNaming("Net2").size(), named.size());
    EXPECT_EQ(rowsNaming("Other"), others);

    ASSERT_TRUE(RenameNetworkInTables("Net2", "NET2", failed)) << "letter case only";
    EXPECT_TRUE(rowsNaming("Net2").empty());
    EXPECT_EQ(rowsNaming("NET2").size(), named.size());
}

// A group row left behind under the new name by some earlier mishap: the group table cannot
// take the rename (two rows would become one), and the tables done before it are named back.
TEST_P(NetworkRenameTest, ATableThatRefusesLeavesEveryTableAsItWas) {
    pxPointGroupRecord stale;
    stale.SetText("Name", "G A1");
    stale.SetText("Point", "P A1");
    stale.SetText("APM", "A1");
    stale.SetText("Network", "Net2");
    ASSERT_TRUE(pxPointGroup().Insert(stale));
    const std::vector<std::string> named = rowsNaming("Net1");
    std::string failed;
    EXPECT_FALSE(RenameNetworkInTables("Net1", "Net2", failed));
    EXPECT_EQ(failed, "ptgroup");
    EXPECT_EQ(rowsNaming("Net1"), named);
    EXPECT_EQ(rowsNaming("Net2"), std::vector<std::string>{"ptgroup.3 G A1"}) << "only the stale row";
}

INSTANTIATE_TEST_SUITE_P(Engines, NetworkRenameTest, ::testing::Values(Engine::tables, Engine::sql),
                         shelltest::engineName);
