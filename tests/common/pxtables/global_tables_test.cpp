/*
 * Runs the database's first-start setup on a fresh temporary folder and checks the files and
 * built-in rows it leaves there. The fixture points an ini file at that folder, builds the manager
 * and the global tables, and each test then calls InitializeDatabase itself. Some tests change or
 * delete rows and call it again, to show that setup fills gaps without touching rows already
 * present. Results are read back through the table classes or, for the layouts, straight from the
 * files through dbengine.
 */
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/schema/schema.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orvessa;

namespace {

// The order in the constructor matters: the folder and ini file come before the manager that uses
// them, and the manager before the global tables.
class NewDatabase : public ::testing::Test {
protected:
    NewDatabase() {
        std::filesystem::create_directories(data);
        site.writeIni("[Commander]\nDataBaseDir=" + data.string() + "\n");
        manager = std::make_unique<pxManager>("Commander");
        ConstructGlobalTables();
    }
    // The destructor body runs before the members are destroyed, so the global tables go while the
    // manager still exists.
    ~NewDatabase() override { DestroyGlobalTables(); }

    struct Counts {
        long intervals, schedules, responses, graphics, instructions;
        bool operator==(const Counts &) const = default;
    };
    // Counts through temporary table objects, not the global ones. The order is that of the fields
    // in Counts, which the tests fill by position.
    static Counts builtInCounts() {
        return {pxTimeInterval().RecordCount(), pxTimeSchedule().RecordCount(), pxException().RecordCount(),
                pxGraphic().RecordCount(), pxInstruction().RecordCount()};
    }

    // Declaration order counts: data is computed from site, and manager, declared last, is
    // destroyed before the folder's owner.
    test::TempSite site;
    std::filesystem::path data = site.root() / "data";
    std::unique_ptr<pxManager> manager;
};

} // namespace

TEST_F(NewDatabase, FirstRunCreatesEveryTableAndTheBuiltInRows) {
    InitializeDatabase();
    for (const char *name : {"accesspt", "accgroup", "agcgct", "accsched", "apm", "card", "cardag", "cardgp", "cdgroup",
                             "comport", "inputpt", "network", "outputpt", "point", "ptgroup", "ptgptype", "schduler",
                             "timeint", "operator", "miscfld", "apm4420e", "apm4420p", "apm4420k", "timesch",
                             "cardname", "cardnum", "apm4410", "apm4420", "apmzone", "accint", "holiday", "alert",
                             "interlck", "script", "flrsched", "except", "graphic", "instruct"})
        EXPECT_TRUE(std::filesystem::exists(data / (std::string(name) + ".db"))) << name;
    EXPECT_EQ(builtInCounts(), (Counts{4, 2, 12, 1, 1}));

    // The row is looked up by name and schedule together, and the name must match to the space.
    // Find then fills in the remaining fields that are checked.
    pxTimeIntervalRecord always;
    always.SetText("Name", "00:00-23:59 MTWHFSU  00:00-23:59  00:00-23:59");
    always.SetText("Time Schedule Name", "<Always>");
    ASSERT_TRUE(pxTimeInterval().Find(always));
    EXPECT_STREQ(always.Text("Stop Time"), "23:59");
    EXPECT_STREQ(always.Text("H2 Stop Time"), "23:59");
    EXPECT_STREQ(always.Text("Sunday"), "Y");

    pxExceptionRecord tamper;
    tamper.SetText("Name", "<Tamper Open>");
    ASSERT_TRUE(pxException().Find(tamper));
    EXPECT_STREQ(tamper.Text("Persistent Priority"), "4");
    EXPECT_STREQ(tamper.Text("Instructions"), "<none>");
    EXPECT_STREQ(tamper.Text("Time Schedule"), "");
}

TEST_F(NewDatabase, SecondRunAddsNothing) {
    InitializeDatabase();
    pxExceptionRecord logon;
    logon.SetText("Name", "<Logon>");
    ASSERT_TRUE(pxException().Find(logon));
    logon.SetText("Priority", "3"); // an operator's change stays
    ASSERT_TRUE(pxException().Update(logon));

    InitializeDatabase();
    EXPECT_EQ(builtInCounts(), (Counts{4, 2, 12, 1, 1}));
    pxExceptionRecord again;
    again.SetText("Name", "<Logon>");
    ASSERT_TRUE(pxException().Find(again));
    EXPECT_STREQ(again.Text("Priority"), "3");
}

TEST_F(NewDatabase, OnlyTheMissingBuiltInRowsAreAdded) {
    InitializeDatabase();
    pxExceptionRecord logoff;
    logoff.SetText("Name", "<Logoff>");
    ASSERT_TRUE(pxException().Delete(logoff));
    pxTimeIntervalRecord never;
    // This name has no day letters, so the single space before them and the two after them meet as
    // three. That agrees with Monday reading "N" below.
    never.SetText("Name", "00:00-00:00   00:00-00:00  00:00-00:00");
    ASSERT_TRUE(pxTimeInterval().Delete(never)); // the copy without a schedule
    pxInstructionRecord none;
    none.SetText("Name", "<none>");
    ASSERT_TRUE(pxInstruction().Delete(none));
    EXPECT_EQ(builtInCounts(), (Counts{3, 2, 11, 1, 0}));

    InitializeDatabase();
    EXPECT_EQ(builtInCounts(), (Counts{4, 2, 12, 1, 1}));
    // The same record objects serve as keys again. Only the name was set in "never", so its Monday
    // value comes from the restored row.
    EXPECT_TRUE(pxException().Find(logoff));
    EXPECT_TRUE(pxTimeInterval().Find(never));
    EXPECT_STREQ(never.Text("Monday"), "N");
}

// The files on disk carry the declared layouts: names, letters, widths and keys.
TEST_F(NewDatabase, StoredTablesHaveTheDeclaredLayouts) {
    InitializeDatabase();
    std::unique_ptr<dbengine::Database> session;
    ASSERT_EQ(dbengine::Database::open(dbengine::OpenMode::readOnly, session), dbengine::kOk);
    int checked = 0;
    for (const schema::TableLayout *layout : schema::allTables()) {
        const auto path = data / (std::string(layout->name) + ".db");
        // A declared layout without a file is passed over, so the count after the loop is what
        // stops the test from passing with tables absent. Its 38 equals the number of names listed
        // in the first-run test.
        if (!std::filesystem::exists(path))
            continue;
        std::unique_ptr<dbengine::Cursor> cursor;
        ASSERT_EQ(session->openTable(path.string(), dbengine::OpenMode::readOnly, cursor), dbengine::kOk) << layout->name;
        const dbengine::TableDesc &desc = cursor->description();
        // Must stop the test on a mismatch, because the loop below indexes both field lists with
        // one counter.
        ASSERT_EQ(desc.fields.size(), layout->fields.size()) << layout->name;
        EXPECT_EQ(desc.keyCount, layout->keyCount) << layout->name;
        for (std::size_t i = 0; i < desc.fields.size(); ++i) {
            EXPECT_EQ(desc.fields[i].name, layout->fields[i].name) << layout->name << " field " << i;
            EXPECT_EQ(desc.fields[i].type, layout->fields[i].type) << layout->name << " field " << i;
            // Width is compared for 'A' fields only; for other letters the type alone is checked.
            if (layout->fields[i].type == 'A') {
                EXPECT_EQ(desc.fields[i].width, layout->fields[i].width) << layout->name << " field " << i;
            }
        }
        ++checked;
    }
    EXPECT_EQ(checked, 38);
}
