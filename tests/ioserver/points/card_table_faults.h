#pragma once
// A card table that refuses new rows flagged flag (0: every new row), as a full disk would: a
// trigger on the table file, or on the SQL server's table; the function returned lifts it.
#include "tables/door_cards.h"
#include "tests/support/pg_shared.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>

namespace orvessa::test {

inline std::function<void()> RefuseNewRows(bool sql, int hash, char flag) {
    pxDoorCard table(hash);
    if (!sql) {
        const std::string path = table.FullPath();
        auto exec = [path](const char *statement) {
            sqlite3 *db = nullptr;
            sqlite3_open(path.c_str(), &db);
            char *error = nullptr;
            EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
            sqlite3_free(error);
            sqlite3_close(db);
        };
        const std::string when = flag ? std::string("WHEN NEW.c1 = '") + flag + "' " : "";
        exec(("CREATE TRIGGER refuse BEFORE INSERT ON rows " + when + "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                 .c_str());
        return [exec] { exec("DROP TRIGGER refuse"); };
    }
    auto &pg = sharedCluster();
    auto admin = std::shared_ptr<sql::Connection>(
        sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "test"}));
    const std::string flags = sql::quoteIdentifier(table.FieldNames[0]);
    const std::string name = sql::quoteIdentifier(table.TableName());
    const std::string test = flag ? "NEW." + flags + " = '" + flag + "'" : "TRUE";
    EXPECT_GE(admin->execute("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF " + test +
                             " THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"),
              0);
    EXPECT_GE(admin->execute("CREATE TRIGGER refuse BEFORE INSERT ON " + name +
                             " FOR EACH ROW EXECUTE FUNCTION refuse()"),
              0);
    return [admin, name] { EXPECT_GE(admin->execute("DROP TRIGGER refuse ON " + name), 0); };
}

// A card table that refuses its loaded ("I") rows.
inline std::function<void()> RefuseLoadedRows(bool sql, int hash) { return RefuseNewRows(sql, hash, 'I'); }

} // namespace orvessa::test
