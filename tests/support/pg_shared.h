#pragma once
// One private PostgreSQL cluster shared by the SQL cases of a test program, with the database
// "Access" emptied before each case and the [SQL] settings that reach it.
#include "platform/sqlclient/sqlclient.h"
#include "tests/support/pg_cluster.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace orvessa::test {

// One PostgreSQL cluster for the SQL cases of a test program, with the database "Access";
// failure() says why when the server cannot run here.
inline PgCluster &sharedCluster() {
    static const std::unique_ptr<PgCluster> cluster = [] {
        auto made = std::make_unique<PgCluster>();
        if (made->running())
            made->createDatabase("Access");
        return made;
    }();
    return *cluster;
}

// The [SQL] settings that reach the shared cluster.
inline std::string sqlIniSection() {
    auto &pg = sharedCluster();
    return "[SQL]\nServer=" + pg.socketDir() + "\nDatabase=Access\nAdminName=" + pg.user() + "\n";
}

// Empties the database "Access" of the shared cluster (started again if a case left it stopped).
inline void emptySqlDatabase() {
    auto &pg = sharedCluster();
    auto admin = sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "test"});
    if (!admin && pg.start())
        admin = sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "test"});
    ASSERT_TRUE(admin) << "the test cluster does not answer";
    admin->execute("SET client_min_messages = warning");
    ASSERT_GE(admin->execute("DROP SCHEMA public CASCADE"), 0);
    ASSERT_GE(admin->execute("CREATE SCHEMA public"), 0);
}

} // namespace orvessa::test
