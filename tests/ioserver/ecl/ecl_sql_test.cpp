// The module language on the SQL server: a module's row of table "script" and the conditions
// that read "point", "ptgroup" and "cdgroup" find their rows there, read afresh each time.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/ecl/ecl_host.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/ecl/ecl_script.h"
#include "tests/support/pg_shared.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

namespace orvessa::test {
namespace {

// The conditions here ask nothing of the server.
class NoServer : public ScriptHost {
public:
    bool DebugMode() const override { return false; }
    void PostCommandLine(const std::string &) override {}
    void ShowBox(const std::string &, const std::string &) override {}
    bool IsTimeScheduleActive(const std::string &, timedate::Seconds) override { return false; }
    std::string OperatorName() const override { return {}; }
    bool DispatchCommand(const std::string &, const NMessage &) override { return true; }
    bool HasOutputPort(int) const override { return false; }
    void WriteOutput(int, const std::string &) override {}
    int StartProgram(const std::string &, const std::vector<std::string> &) override { return 2; }
    // Start() and Kill() in the tests go through this list, which belongs to the host and lives as
    // long as it does.
    ScriptList &Modules() override { return modules; }

    ScriptList modules{*this};
};

// Gives each test an emptied database on the shared PostgreSQL server and switches the table layer
// to SQL for its duration.
class EclOnSql : public ::testing::Test {
protected:
    void SetUp() override {
        // After a skip GoogleTest leaves out the test body but still calls TearDown(), which
        // therefore has to work with no manager made.
        if (!sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
        // The server is shared between tests, so rows of an earlier one would otherwise still be
        // found.
        emptySqlDatabase();
        // The settings name the database and the flag selects SQL, so both are in place before the
        // manager is made. The check after it stops the setup if there is no main connection.
        site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n" + sqlIniSection());
        UsingSql = true;
        manager = std::make_unique<pxManager>("IOServer");
        ASSERT_TRUE(pxSqlConnections().main);
        // The global tables exist only around InitializeDatabase() and are gone again before the
        // test body runs.
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
    }
    void TearDown() override {
        // The manager goes first, while the connections are still there. Then the connections are
        // dropped and the flag is cleared, so that later tests in the same program do not run on
        // SQL.
        manager.reset();
        pxSqlConnections() = pxConnections{};
        UsingSql = false;
    }

    TempSite site;
    std::unique_ptr<pxManager> manager;
    NoServer host;
};

// Asks a single condition without a file or a pass, so the script may still be in Start.
bool holds(Script &script, const std::string &line) { return script.Evaluate(ecl::ClassifyLine(line)); }

TEST_F(EclOnSql, TheRowsOfModulesPointsAndGroupsAreFoundOnTheServer) {
    pxScriptRecord module;
    module.SetText("Name", "gate");
    module.SetText("File", "gate.ecl");
    ASSERT_TRUE(pxScript().Insert(module));
    pxPointRecord point;
    // Name, network and APM together identify the point. A condition writes them as
    // network@APM@name, here "Main@North@Door1", and the group's row below repeats all three.
    point.SetText("Name", "Door1");
    point.SetText("Network", "Main");
    point.SetText("APM", "North");
    point.SetText("Current State", "5");
    ASSERT_TRUE(pxPoint().Insert(point));
    pxPointGroupRecord member;
    member.SetText("Name", "Lobby");
    member.SetText("Point", "Door1");
    member.SetText("APM", "North");
    member.SetText("Network", "Main");
    ASSERT_TRUE(pxPointGroup().Insert(member));
    pxCardGroupsRecord card;
    card.SetText("Name", "Night Crew");
    card.SetText("Number", "1234");
    ASSERT_TRUE(pxCardGroups().Insert(card));

    // The constructor alone reads the row: without one the state is Destroy, with one it is Start
    // and File() is filled.
    EXPECT_EQ(Script(host, "nobody").State(), ScriptState::Destroy);
    Script script(host, "gate");
    EXPECT_EQ(script.State(), ScriptState::Start);
    EXPECT_EQ(script.File(), "gate.ecl");
    // "ifpointingroup" and "ifcardingroup" name just a group; the point and the card they look for
    // come from this event.
    script.SetEvent({.cardText = "1234", .network = "Main", .apm = "North", .point = "Door1"});
    EXPECT_TRUE(holds(script, "ifpointaccess Main@North@Door1"));
    EXPECT_FALSE(holds(script, "ifpointopen Main@North@Door1"));
    EXPECT_TRUE(holds(script, "ifpointingroup Lobby"));
    EXPECT_TRUE(holds(script, "ifcardingroup Night Crew"));
    EXPECT_FALSE(holds(script, "ifcardingroup Day Crew"));

    // The change goes through a table object of its own, so the script is not told of it. With "5"
    // the point counted as access and not as open; with "10" it has to count as open at the next
    // question.
    pxPoint points; // another program changes the state
    ASSERT_TRUE(points.Find(point));
    point.SetText("Current State", "10");
    ASSERT_TRUE(points.Update(point));
    EXPECT_TRUE(holds(script, "ifpointopen Main@North@Door1")) << "read afresh";
}

TEST_F(EclOnSql, ResidentFollowsTheInstancesOfAModuleOnTheServer) {
    pxScriptRecord module;
    module.SetText("Name", "gate");
    module.SetText("File", "gate.ecl");
    module.SetText("Resident", "N");
    ASSERT_TRUE(pxScript().Insert(module));
    // Reads the row anew on each call, and "<no row>" keeps a lost row apart from an empty column.
    auto resident = [] {
        pxScriptRecord row;
        row.SetText("Name", "gate");
        return pxScript().Find(row) ? std::string(row.Text("Resident")) : "<no row>";
    };
    // Two instances of one module run side by side. Each Kill() takes out one, and the column goes
    // back to "N" only with the last. No tick is run and no file written, so Start() itself sets
    // the "Y".
    ASSERT_NE(host.modules.Start("gate"), nullptr);
    ASSERT_NE(host.modules.Start("gate"), nullptr);
    EXPECT_EQ(resident(), "Y");
    EXPECT_TRUE(host.modules.Kill("gate"));
    EXPECT_EQ(resident(), "Y") << "another instance runs";
    EXPECT_TRUE(host.modules.Kill("gate"));
    EXPECT_EQ(resident(), "N");
}

} // namespace
} // namespace orvessa::test
