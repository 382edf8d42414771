// A new database on the SQL server: the real tables of every layout, made and filled by
// InitializeDatabase, and rows of the real table classes going to the server and back.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/schema/schema.h"
#include "tests/support/pg_shared.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvessa;

namespace {

// Puts the program into SQL mode against an emptied database for one test, then takes it out
// again. UsingSql and the connections are global, so whatever SetUp changes must be undone for
// tests that run later in the same program.
class NewSqlDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        // GoogleTest calls TearDown even after a skip or a failed assertion here, so TearDown also
        // runs when no manager or global tables were made.
        if (!test::sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << test::sharedCluster().failure();
        test::emptySqlDatabase();
        // The ini and UsingSql come before the manager, because building the manager is expected
        // to leave the main connection in place, which the assertion checks before the global
        // tables are constructed.
        site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n" + test::sqlIniSection());
        UsingSql = true;
        manager = std::make_unique<pxManager>("Commander");
        ASSERT_TRUE(pxSqlConnections().main);
        ConstructGlobalTables();
    }
    void TearDown() override {
        // Undoes SetUp backwards: the global tables go while the manager and the connections still
        // exist.
        DestroyGlobalTables();
        manager.reset();
        pxSqlConnections() = pxConnections{};
        UsingSql = false;
    }

    // Gives the first column of the answer as text, with a null as "NULL". A failed query gives an
    // empty list, just as a query without rows does, so compare against a list that has entries.
    static std::vector<std::string> column(const std::string &sql, const std::vector<sql::Value> &params = {}) {
        std::vector<std::string> values;
        if (auto rows = pxSqlConnections().main->query(sql, params))
            for (const auto &row : *rows)
                values.push_back(row[0].value_or("NULL"));
        return values;
    }
    static std::vector<long> builtInCounts() {
        return {pxTimeInterval().RecordCount(), pxTimeSchedule().RecordCount(), pxException().RecordCount(),
                pxGraphic().RecordCount(), pxInstruction().RecordCount()};
    }

    test::TempSite site;
    std::unique_ptr<pxManager> manager;
};

} // namespace

TEST_F(NewSqlDatabase, EveryTableWithItsDeclaredColumnsAndKeyAndTheBuiltInRowsOnce) {
    InitializeDatabase();
    EXPECT_EQ(builtInCounts(), (std::vector<long>{4, 2, 12, 1, 1}));
    // A second run must find the built-in rows and add none: 12 responses stay 12 and do not
    // become 24.
    InitializeDatabase();
    EXPECT_EQ(builtInCounts(), (std::vector<long>{4, 2, 12, 1, 1}));

    const auto tables = column("SELECT tablename FROM pg_tables WHERE schemaname = 'public'");
    EXPECT_EQ(tables.size(), 38u);
    const std::set<std::string> made(tables.begin(), tables.end());
    for (const schema::TableLayout *layout : schema::allTables()) {
        const std::string name = schema::sqlTableName(*layout);
        // A layout without a table on the server is passed over here, so a missing table shows up
        // in the count of 38 above.
        if (!made.count(name))
            continue;
        std::vector<std::string> declared;
        std::string keys;
        for (int i = 0; i < layout->fieldCount(); ++i) {
            const auto &field = layout->fields[static_cast<std::size_t>(i)];
            declared.push_back(schema::sqlFieldName(field) + " " +
                               (field.type == 'A'   ? "character varying(" + std::to_string(field.width) + ")"
                                : field.type == 'N' ? std::string("double precision")
                                                    : std::string("integer")));
            // The key is the leading keyCount fields, joined in layout order as the index query
            // below returns them.
            if (i < layout->keyCount)
                keys += (keys.empty() ? "" : ",") + schema::sqlFieldName(field);
        }
        // Numeric columns have a null length, and joining null to text gives null in SQL, so
        // coalesce keeps their type name. The ordering matters because declared is compared
        // position by position.
        EXPECT_EQ(column("SELECT column_name || ' ' || data_type || coalesce('(' || character_maximum_length || ')', '') "
                         "FROM information_schema.columns WHERE table_name = $1 ORDER BY ordinal_position",
                         {name}),
                  declared)
            << name;
        // WITH ORDINALITY keeps the column order of the index. Without a unique index of that name
        // the aggregate still returns one null row, which column() turns into "NULL", so the
        // comparison fails.
        EXPECT_EQ(column("SELECT string_agg(a.attname, ',' ORDER BY k.ord) FROM pg_index i "
                         "JOIN pg_class c ON c.oid = i.indexrelid "
                         "CROSS JOIN unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord) "
                         "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
                         "WHERE c.relname = $1 AND i.indisunique",
                         {name + "_main"}),
                  std::vector<std::string>{keys})
            << name;
    }
}

TEST_F(NewSqlDatabase, CardRowsGoToTheServerAndBack) {
    InitializeDatabase();
    pxCard cards;
    pxCardRecord card;
    // The quote and the semicolons would end or split a statement if the value were pasted into
    // it; the row must come back with this text unchanged.
    card.SetText("Number", "'; drop table card; --");
    card.SetText("Name", "O'Brien; Jr.");
    card.SetText("Status", "A");
    ASSERT_TRUE(cards.Insert(card));
    // Starts with just the number, so being equal to card shows that Find filled in the other
    // fields.
    pxCardRecord found;
    found.SetText("Number", "'; drop table card; --");
    ASSERT_TRUE(cards.Find(found));
    EXPECT_TRUE(found.IsEqual(card));

    // A ten-digit card number as the number key of "cardnum".
    pxCardByNumber byNumber;
    ASSERT_TRUE(byNumber.Create());
    pxCardByNumberRecord number;
    // 2 * 4294967296 + 1 is 8589934593, too large for 32 bits but exact in a double, so the lookup
    // below can match it by value.
    number.SetNumber("IntNumber", 4294967296.0 * 2 + 1);
    number.SetText("Number", "8589934593");
    number.SetText("Name", "O'Brien; Jr.");
    ASSERT_TRUE(byNumber.Insert(number));
    pxCardByNumberRecord lookup;
    lookup.SetNumber("IntNumber", 8589934593.0);
    lookup.SetText("Number", "8589934593");
    ASSERT_TRUE(byNumber.Find(lookup));
    EXPECT_STREQ(lookup.Text("Name"), "O'Brien; Jr.");
    // The same 38 as after InitializeDatabase: Create added no table, and the card number's text
    // dropped none.
    EXPECT_EQ(column("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), std::vector<std::string>{"38"});
}
