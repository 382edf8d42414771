/*
 * Checks the test cluster through libpq: a database answers, stops answering while the server is
 * stopped and answers again after a restart, and a cluster given a password refuses a connection
 * without it. Where no cluster is running, the tests skip and show its failure text.
 */
#include "tests/support/pg_cluster.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

using orvessa::test::PgCluster;

TEST(PgCluster, StartsConnectsSurvivesRestart) {
    PgCluster pg;
    if (!pg.running())
        GTEST_SKIP() << pg.failure();
    ASSERT_TRUE(pg.createDatabase("Access"));
    // Each call opens a new connection, so the answer reflects the server's state at that moment.
    auto query = [&] {
        PGconn *c = PQconnectdb(pg.conninfo("Access").c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult *r = PQexec(c, "select 1");
            ok = PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
        }
        // A failed connection still leaves an object to free.
        PQfinish(c);
        return ok;
    };
    EXPECT_TRUE(query());
    ASSERT_TRUE(pg.stop());
    EXPECT_FALSE(query());
    ASSERT_TRUE(pg.start());
    EXPECT_TRUE(query());
}

TEST(PgCluster, PasswordAuthentication) {
    PgCluster pg(PgCluster::Options{"orvessa", std::string("s3cret")});
    if (!pg.running())
        GTEST_SKIP() << pg.failure();
    PGconn *without = PQconnectdb(pg.conninfo().c_str());
    EXPECT_NE(PQstatus(without), CONNECTION_OK);
    PQfinish(without);
    PGconn *with = PQconnectdb((pg.conninfo() + " password=s3cret").c_str());
    EXPECT_EQ(PQstatus(with), CONNECTION_OK);
    PQfinish(with);
}
