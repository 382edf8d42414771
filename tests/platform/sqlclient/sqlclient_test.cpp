#include "platform/sqlclient/sqlclient.h"
#include "tests/support/pg_cluster.h"

#include <gtest/gtest.h>

using namespace orvessa;

namespace {

class SqlClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pg = new test::PgCluster();
        if (pg->running())
            pg->createDatabase("Access");
    }
    static void TearDownTestSuite() {
        delete pg;
        pg = nullptr;
    }
    void SetUp() override {
        if (!pg->running())
            GTEST_SKIP() << pg->failure();
        sql::setErrorHandler([this](const std::string &text) { errors.push_back(text); });
        conn = sql::Connection::open(login());
        ASSERT_TRUE(conn);
        conn->execute("drop table if exists card");
        ASSERT_EQ(conn->execute("create table card (\"Card Number\" varchar(40) not null, \"Flags\" numeric)"), 0);
    }
    void TearDown() override { sql::setErrorHandler(nullptr); }
    sql::Login login() const {
        return sql::Login{pg->socketDir(), pg->port(), "Access", pg->user(), std::nullopt, "Client"};
    }

    static test::PgCluster *pg;
    std::unique_ptr<sql::Connection> conn;
    std::vector<std::string> errors;
};

test::PgCluster *SqlClientTest::pg = nullptr;

TEST_F(SqlClientTest, HostileTextsRoundTripAsParameters) {
    const std::string texts[] = {"O'Brien", "a;b", "'; drop table card; --", "\"quoted\"", "trail  "};
    for (const auto &t : texts)
        ASSERT_EQ(conn->execute("insert into card values ($1, $2)", {t, "1"}), 1) << t;
    auto rows = conn->query("select \"Card Number\" from card order by 1");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), std::size(texts));
    auto count = conn->query("select count(*) from card where \"Card Number\" = $1", {std::string("'; drop table card; --")});
    ASSERT_TRUE(count);
    EXPECT_EQ((*count)[0][0], "1");
}

TEST_F(SqlClientTest, IterationStopsEarlyAndLeavesConnectionFree) {
    for (int i = 0; i < 50; ++i)
        conn->execute("insert into card values ($1, $2)", {std::to_string(i), std::nullopt});
    ASSERT_TRUE(conn->start("select * from card order by 1"));
    sql::Row row;
    ASSERT_TRUE(conn->next(row));
    EXPECT_FALSE(row[1].has_value()) << "NULL stays NULL";
    EXPECT_TRUE(conn->busy());
    EXPECT_FALSE(conn->query("select 1")) << "a busy connection is refused, not shared";
    conn->finish();
    EXPECT_FALSE(conn->busy());
    auto rows = conn->query("select count(*) from card");
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0][0], "50");
}

TEST_F(SqlClientTest, FailuresReachTheHandler) {
    EXPECT_FALSE(conn->query("select * from no_such_table"));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("no_such_table"), std::string::npos);
    auto unreachable = login();
    unreachable.server = "/nonexistent-socket-folder";
    EXPECT_FALSE(sql::Connection::open(unreachable));
}

TEST_F(SqlClientTest, ServerOutageAndReturn) {
    conn->execute("insert into card values ('1', 1)");
    ASSERT_TRUE(conn->start("select * from card"));
    ASSERT_TRUE(pg->stop());
    sql::Row row;
    while (conn->next(row)) {
    }
    EXPECT_FALSE(conn->query("select 1"));
    EXPECT_FALSE(conn->alive());
    ASSERT_TRUE(pg->start());
    ASSERT_TRUE(conn->reconnect());
    EXPECT_TRUE(conn->query("select 1"));
}

TEST(SqlIdentifiers, QuotedWithInnerQuotesDoubled) {
    EXPECT_EQ(sql::quoteIdentifier("Card Number"), "\"Card Number\"");
    EXPECT_EQ(sql::quoteIdentifier("a\"b"), "\"a\"\"b\"");
}

} // namespace
