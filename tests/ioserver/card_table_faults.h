/*
 * Makes the database itself fail the insert of a row whose first column is 'I', so the code under
 * test meets a real storage error on its own connection, while other rows still go in.
 */
#pragma once
// A card table that refuses its loaded ("I") rows, as a full disk would: a trigger on the table
// file, or on the SQL server's table; the function returned lifts it.
#include "tables/door_cards.h"
#include "tests/support/pg_shared.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>

namespace orvessa::test {

inline std::function<void()> RefuseLoadedRows(bool sql, int hash) {
    pxDoorCard table(hash);
    if (!sql) {
        const std::string path = table.FullPath();
        // Each statement opens and closes its own connection, so none stays open between the two.
        // The path is captured by value because the returned function outlives this call.
        auto exec = [path](const char *statement) {
            sqlite3 *db = nullptr;
            sqlite3_open(path.c_str(), &db);
            char *error = nullptr;
            EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
            sqlite3_free(error);
            sqlite3_close(db);
        };
        exec("CREATE TRIGGER refuse BEFORE INSERT ON rows WHEN NEW.c1 = 'I' BEGIN SELECT RAISE(ABORT, 'disk full'); "
             "END");
        return [exec] { exec("DROP TRIGGER refuse"); };
    }
    auto &pg = sharedCluster();
    auto admin = std::shared_ptr<sql::Connection>(
        sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "test"}));
    // The server's column goes by the field's own name, where the trigger on the table file says
    // c1.
    const std::string flags = sql::quoteIdentifier(table.FieldNames[0]);
    const std::string name = sql::quoteIdentifier(table.TableName());
    EXPECT_GE(admin->execute("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW." + flags +
                             " = 'I' THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"),
              0);
    EXPECT_GE(admin->execute("CREATE TRIGGER refuse BEFORE INSERT ON " + name +
                             " FOR EACH ROW EXECUTE FUNCTION refuse()"),
              0);
    // The shared pointer keeps the connection open until the caller lets go of the function, and
    // it can be copied, as std::function requires.
    return [admin, name] { EXPECT_GE(admin->execute("DROP TRIGGER refuse ON " + name), 0); };
}

} // namespace orvessa::test
