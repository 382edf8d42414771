#pragma once
// A table that refuses every write while the object lives, as the world refuses them: on table
// files another program holds the file's write lock (the engine waits 100 ms for it, then
// fails); on the SQL server a trigger raises on every change of the table.
#include "common/pxclass.h"
#include "platform/dbengine/dbengine.h"
#include "platform/paths/paths.h"
#include "platform/sqlclient/sqlclient.h"
#include "tests/support/pg_shared.h"

#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace orvessa::test {

class RefusedTable {
public:
    // The table must exist.
    explicit RefusedTable(const _pxClass &table) : name_(table.TableName()) {
        if (!table.UsesSql()) {
            // Idle handles are opened again, with the short wait.
            dbengine::setBusyTimeout(std::chrono::milliseconds(100));
            dbengine::shutdown();
            refuses_ = sqlite3_open(paths::hostPath(table.FullPath()).c_str(), &writer_) == SQLITE_OK &&
                       sqlite3_exec(writer_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            return;
        }
        auto &pg = sharedCluster();
        admin_ = sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "test"});
        refuses_ = admin_ &&
                   admin_->execute("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$ BEGIN RAISE EXCEPTION 'refused'; END $$") >= 0 &&
                   admin_->execute("CREATE TRIGGER refuse BEFORE INSERT OR UPDATE OR DELETE ON " +
                                   sql::quoteIdentifier(name_) + " FOR EACH ROW EXECUTE FUNCTION refuse_write()") >= 0;
    }
    ~RefusedTable() {
        if (admin_)
            admin_->execute("DROP TRIGGER IF EXISTS refuse ON " + sql::quoteIdentifier(name_));
        if (writer_) {
            sqlite3_exec(writer_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(writer_);
            dbengine::setBusyTimeout(std::chrono::seconds(10));
            dbengine::shutdown();
        }
    }
    RefusedTable(const RefusedTable &) = delete;
    RefusedTable &operator=(const RefusedTable &) = delete;

    bool refuses() const { return refuses_; }

private:
    std::string name_;
    sqlite3 *writer_ = nullptr;
    std::unique_ptr<sql::Connection> admin_;
    bool refuses_ = false;
};

} // namespace orvessa::test
