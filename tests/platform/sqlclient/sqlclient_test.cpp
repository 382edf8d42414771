/*
 * Tests the SQL client against a real PostgreSQL server that the suite starts and stops itself.
 * Each fixture test opens its own connection, recreates the card table and collects client errors
 * and server messages in two lists, which the tests read to tell how a failure was reported. Rows
 * are read either all at once with query() or one by one with start() and next(), which keeps the
 * connection busy until the rows run out or finish() is called. The outage tests stop and restart
 * the server under an open connection.
 */
#include "platform/sqlclient/sqlclient.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/temp_site.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// The server is shared by the whole suite, while connection, table and lists are new for each
// test. A test that stops the server must start it again, or the tests after it find none.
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
        // Without a server the tests are skipped with the reason, not failed.
        if (!pg->running())
            GTEST_SKIP() << pg->failure();
        // The handlers are set before the connection is opened, so a failed open is recorded too.
        sql::setErrorHandler([this](const sql::ClientError &e) { errors.push_back(e); });
        sql::setMessageHandler([this](const sql::ServerMessage &m) { messages.push_back(m); });
        conn = sql::Connection::open(login());
        ASSERT_TRUE(conn);
        conn->execute("drop table if exists card");
        ASSERT_EQ(conn->execute("create table card (\"Card Number\" varchar(40) not null, \"Flags\" numeric)"), 0);
        // Dropping a table that does not exist makes the server send a notice. Clearing both lists
        // lets the tests count their own reports from zero.
        errors.clear();
        messages.clear();
    }
    void TearDown() override {
        // Both handlers capture this fixture, and conn is destroyed only after TearDown, so they
        // are taken off first.
        sql::setErrorHandler(nullptr);
        sql::setMessageHandler(nullptr);
    }
    sql::Login login() const {
        return sql::Login{pg->socketDir(), pg->port(), "Access", pg->user(), std::nullopt, "Client"};
    }
    // Writes the keys 100000, 100001 and so on, with Flags left NULL. All have six digits, so
    // their order as text is also their order as numbers. A failed assertion here ends this
    // helper, not the calling test.
    void insertNumbered(int rows) {
        for (int i = 0; i < rows; ++i)
            ASSERT_EQ(conn->execute("insert into card values ($1, $2)", {std::to_string(100000 + i), std::nullopt}), 1);
    }
    // Counts the named cursors of this connection's own session, the only ones pg_cursors shows.
    // The unnamed ones are left out because the counting query may itself run as one. A refused
    // query, as on a busy connection, gives -1, so it cannot pass for "no cursors".
    long long openCursors() {
        auto rows = conn->query("select count(*) from pg_cursors where name <> ''");
        return rows ? std::stoll(*(*rows)[0][0]) : -1;
    }

    static test::PgCluster *pg;
    std::unique_ptr<sql::Connection> conn;
    std::vector<sql::ClientError> errors;
    std::vector<sql::ServerMessage> messages;
};

test::PgCluster *SqlClientTest::pg = nullptr;

TEST_F(SqlClientTest, HostileTextsRoundTripAsParameters) {
    const std::string texts[] = {"O'Brien", "a;b", "'; drop table card; --", "\"quoted\"", "trail  "};
    for (const auto &t : texts)
        ASSERT_EQ(conn->execute("insert into card values ($1, $2)", {t, "1"}), 1) << t;
    auto rows = conn->query("select \"Card Number\" from card order by 1");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), std::size(texts));
    // Finding exactly one row shows that the text was stored and compared as data, and that the
    // table it names is still there.
    auto count = conn->query("select count(*) from card where \"Card Number\" = $1", {std::string("'; drop table card; --")});
    ASSERT_TRUE(count);
    EXPECT_EQ((*count)[0][0], "1");
}

TEST_F(SqlClientTest, IterationComesInOrderAcrossBatches) {
    insertNumbered(300);
    // The 300 keys run from 100000 to 100299, so starting at 100050 leaves 250 rows.
    ASSERT_TRUE(conn->start("select * from card where \"Card Number\" >= $1 order by 1", {std::string("100050")}));
    sql::Row row;
    int seen = 0;
    while (conn->next(row)) {
        ASSERT_EQ(row[0], std::to_string(100050 + seen));
        ++seen;
    }
    EXPECT_EQ(seen, 250);
    // Reading to the end frees the connection without a call to finish().
    EXPECT_FALSE(conn->busy());
    EXPECT_EQ(openCursors(), 0);
}

// Rows read in place are the rows a copying read gives, NULL and empty texts told apart, across
// batches and to the end of the iteration.
TEST_F(SqlClientTest, RowsReadInPlaceAreTheRowsCopied) {
    insertNumbered(60);
    // An empty key beside a filled Flags, while the other 60 rows have a key and a NULL: both
    // kinds of empty-looking cell occur, 61 rows in all.
    ASSERT_EQ(conn->execute("insert into card values ($1, $2)", {std::string(""), std::string("7.5")}), 1);
    const std::string query = "select \"Card Number\", \"Flags\" from card order by 1";
    ASSERT_TRUE(conn->start(query));
    std::vector<sql::Row> copied;
    for (sql::Row row; conn->next(row);)
        copied.push_back(row);
    ASSERT_EQ(copied.size(), 61u);
    // The second pass may start only because the first was read to its end; a connection holds one
    // iteration at a time.
    ASSERT_TRUE(conn->start(query));
    std::size_t seen = 0;
    for (sql::Cells cells; conn->next(cells); ++seen) {
        ASSERT_LT(seen, copied.size());
        ASSERT_EQ(cells.size(), 2);
        for (int c = 0; c < 2; ++c) {
            const auto &value = copied[seen][static_cast<std::size_t>(c)];
            EXPECT_EQ(cells.isNull(c), !value.has_value()) << seen << "/" << c;
            // A NULL cell also reads as empty text, so isNull() is the only way to tell it from an
            // empty string.
            EXPECT_EQ(cells.text(c), value.value_or("")) << seen << "/" << c;
        }
    }
    EXPECT_EQ(seen, copied.size());
    EXPECT_FALSE(conn->busy());
    EXPECT_EQ(openCursors(), 0);
}

TEST_F(SqlClientTest, IterationStopsEarlyAndLeavesNoUnreadRows) {
    insertNumbered(50);
    ASSERT_TRUE(conn->start("select * from card order by 1"));
    sql::Row row;
    ASSERT_TRUE(conn->next(row));
    EXPECT_FALSE(row[1].has_value()) << "NULL stays NULL";
    // One row of 50 has been read, so the iteration is still open and holds the connection.
    EXPECT_TRUE(conn->busy());
    EXPECT_FALSE(conn->query("select 1")) << "a busy connection is refused, not shared";
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().failure, sql::ClientFailure::connectionBusy);
    // Gives up the 49 unread rows, closes the cursor and frees the connection for the next
    // statement.
    conn->finish();
    EXPECT_FALSE(conn->busy());
    EXPECT_EQ(openCursors(), 0);
    auto rows = conn->query("select count(*) from card");
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0][0], "50");
    // A new iteration on the same connection starts from its own first row.
    ASSERT_TRUE(conn->start("select * from card order by 1 desc"));
    ASSERT_TRUE(conn->next(row));
    // The highest of the 50 keys, 100000 + 49. A row left over from the first iteration would have
    // shown 100001 here.
    EXPECT_EQ(row[0], "100049");
    conn->finish();
}

TEST_F(SqlClientTest, ServerErrorsAndNoticesReachTheirHandlers) {
    EXPECT_FALSE(conn->query("select * from no_such_table"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].sqlState, "42P01");
    EXPECT_EQ(messages[0].severity, 16);
    // The five characters of the state packed six bits each, the first one lowest, each less '0':
    // for "42P01" that is 4 + 128 + 131072 + 0 + 16777216 = 16908420.
    EXPECT_EQ(messages[0].number, 4 + (2 << 6) + (('P' - '0') << 12) + (0 << 18) + (1L << 24));
    EXPECT_NE(messages[0].text.find("no_such_table"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].connection, conn.get());
    // A failed statement is reported twice: as the server's message and as a client error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].failure, sql::ClientFailure::serverError);
    EXPECT_EQ(conn->lastSqlState(), "42P01");

    ASSERT_GE(conn->execute("do $$ begin raise notice 'all is well'; end $$"), 0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "all is well");
    EXPECT_EQ(messages[1].severity, 0);
    EXPECT_EQ(messages[1].sqlState, "00000");
    // A notice reaches the message handler only, so the error count stays at one.
    EXPECT_EQ(errors.size(), 1u);

    auto unreachable = login();
    // libpq takes a host that begins with a slash as the folder of a Unix socket, so this fails at
    // once without any network.
    unreachable.server = "/nonexistent-socket-folder";
    EXPECT_FALSE(sql::Connection::open(unreachable));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].failure, sql::ClientFailure::cannotConnect);
    EXPECT_EQ(errors[1].severity, sql::FailureSeverity::link);
    ASSERT_TRUE(errors[1].systemText);
    EXPECT_NE(errors[1].systemText->find("/nonexistent-socket-folder"), std::string::npos);
}

TEST_F(SqlClientTest, ServerOutageAndReturn) {
    insertNumbered(100);
    ASSERT_TRUE(conn->start("select * from card"));
    sql::Row row;
    ASSERT_TRUE(conn->next(row));
    ASSERT_TRUE(pg->stop());
    // Rows fetched before the stop may still be handed out, so how many come is not checked, only
    // that next() ends and frees the connection.
    while (conn->next(row)) {
    }
    EXPECT_FALSE(conn->busy());
    EXPECT_FALSE(conn->query("select 1"));
    EXPECT_FALSE(conn->alive());
    ASSERT_TRUE(pg->start());
    // After a failed statement on a dead link the test reconnects explicitly; the server must be
    // up again first.
    ASSERT_TRUE(conn->reconnect());
    EXPECT_TRUE(conn->query("select 1"));
}

// A long iteration, read in place: every row comes once and in order across its batches, and
// one ended early (at and around the ends of batches) or cut off by an outage leaves no cursor
// behind and its connection free.
TEST_F(SqlClientTest, ALongIterationEndsCleanWhereverItStops) {
    constexpr int kRows = 6000; // well past the batches that grow: 8 + 32 + 128 + 512 rows
    // generate_series includes both ends, so 0 to 5999 gives 6000 rows, keyed 100000 to 105999.
    ASSERT_EQ(conn->execute("insert into card select (100000 + n)::text, null from generate_series(0, $1) n",
                            {std::to_string(kRows - 1)}),
              kRows);
    const std::string query = "select * from card order by 1";
    ASSERT_TRUE(conn->start(query));
    int seen = 0;
    for (sql::Cells cells; conn->next(cells); ++seen)
        ASSERT_EQ(cells.text(0), std::to_string(100000 + seen));
    EXPECT_EQ(seen, kRows);
    EXPECT_EQ(openCursors(), 0);
    // The first four batches end at row 680. Batches of 2048 after them end at 2728 and 4776, so
    // 681, 2729 and 4777 are each the first row of a new batch, and 5999 stops one row before the
    // end.
    for (int stop : {680, 681, 2728, 2729, 4777, 5999}) { // at and around the ends of batches
        ASSERT_TRUE(conn->start(query)) << stop;
        sql::Cells cells;
        for (int i = 0; i < stop; ++i)
            ASSERT_TRUE(conn->next(cells)) << stop;
        // The last row read is still in place: for a stop at 681 its key is 100680.
        EXPECT_EQ(cells.text(0), std::to_string(100000 + stop - 1));
        conn->finish();
        EXPECT_FALSE(conn->busy());
        EXPECT_EQ(openCursors(), 0) << stop;
        auto rows = conn->query("select count(*) from card");
        ASSERT_TRUE(rows) << stop;
        EXPECT_EQ((*rows)[0][0], std::to_string(kRows));
    }
    // Stopping early is no error. The empty list also shows that the error checked below comes
    // from the outage.
    EXPECT_TRUE(errors.empty());

    ASSERT_TRUE(conn->start(query));
    sql::Cells cells;
    // Row 3000 lies inside the batch of rows 2729 to 4776, so the outage comes with rows still
    // unread.
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(conn->next(cells));
    ASSERT_TRUE(pg->stop());
    while (conn->next(cells)) {
    }
    EXPECT_FALSE(conn->busy());
    EXPECT_FALSE(conn->alive());
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().failure, sql::ClientFailure::connectionLost);
    ASSERT_TRUE(pg->start());
    ASSERT_TRUE(conn->reconnect());
    auto rows = conn->query("select count(*) from card");
    ASSERT_TRUE(rows);
    // The rows were committed before the outage, so all of them are there after the restart.
    EXPECT_EQ((*rows)[0][0], std::to_string(kRows));
}

// A server restarted between two statements: the next statement goes out on a new link.
TEST_F(SqlClientTest, ALinkTheServerClosedIsOpenedAgainBeforeTheNextStatement) {
    ASSERT_TRUE(conn->query("select 1"));
    ASSERT_TRUE(pg->stop());
    ASSERT_TRUE(pg->start());
    errors.clear();
    auto rows = conn->query("select count(*) from card");
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0][0], "0");
    // The replaced link is not reported: the caller sees only a statement that worked, with no
    // reconnect() of its own.
    EXPECT_TRUE(errors.empty());
}

// Restarted in the middle of a transaction: the statements after the break fail rather than
// run on a new link without the ones before it; the link comes back for the next caller.
TEST_F(SqlClientTest, ALinkLostInATransactionIsNotQuietlyReplaced) {
    ASSERT_GE(conn->execute("begin"), 0);
    ASSERT_EQ(conn->execute("insert into card values ('first', 1)"), 1);
    ASSERT_TRUE(pg->stop());
    ASSERT_TRUE(pg->start());
    // -1 marks a failed statement, as against a row count of zero or more.
    EXPECT_EQ(conn->execute("insert into card values ('second', 2)"), -1);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().failure, sql::ClientFailure::connectionLost);
    auto rows = conn->query("select count(*) from card");
    ASSERT_TRUE(rows);
    // The first row went with the broken transaction and the second was not run. Had the second
    // gone out on a new link by itself, the count would be 1.
    EXPECT_EQ((*rows)[0][0], "0");
}

TEST(SqlIdentifiers, QuotedWithInnerQuotesDoubled) {
    EXPECT_EQ(sql::quoteIdentifier("Card Number"), "\"Card Number\"");
    EXPECT_EQ(sql::quoteIdentifier("a\"b"), "\"a\"\"b\"");
}

// A password from the login, or from libpq's password file; never in any report.
TEST(SqlLogin, PasswordFromTheLoginOrThePasswordFileAndNeverReported) {
    const std::string secret = "s3cret-Pa55";
    // Uses a server of its own, because this one must demand a password.
    test::PgCluster pg(test::PgCluster::Options{"orvessa", secret});
    if (!pg.running())
        GTEST_SKIP() << pg.failure();
    std::vector<std::string> reports;
    // Joins both texts of an error, so the search for the password at the end covers the system's
    // wording too.
    sql::setErrorHandler([&](const sql::ClientError &e) { reports.push_back(e.text + e.systemText.value_or("")); });
    sql::Login login{pg.socketDir(), pg.port(), "postgres", "orvessa", std::nullopt, "Client"};
    test::TempDir dir;
    const auto passFile = dir.path() / "pgpass";
    // The file does not exist yet. Naming it now keeps libpq from finding a password in the user's
    // own password file during the first attempt.
    setenv("PGPASSFILE", passFile.c_str(), 1);

    EXPECT_FALSE(sql::Connection::open(login)) << "no password anywhere";
    // The wrong password contains the right one, so a report that repeated either would be caught
    // by the same search.
    login.password = "wrong-" + secret;
    EXPECT_FALSE(sql::Connection::open(login));
    login.password = secret;
    EXPECT_TRUE(sql::Connection::open(login));

    test::writeFile(passFile, "*:*:*:orvessa:" + secret + "\n");
    // libpq ignores a password file that group or others can access, so the mode must be set
    // before the next open.
    std::filesystem::permissions(passFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    login.password.reset();
    EXPECT_TRUE(sql::Connection::open(login)) << "password from the password file";
    unsetenv("PGPASSFILE");
    sql::setErrorHandler(nullptr);

    // One report for each of the two failed attempts; the three successful ones add none.
    ASSERT_EQ(reports.size(), 2u);
    for (const auto &r : reports)
        EXPECT_EQ(r.find(secret), std::string::npos) << r;
}

} // namespace
