#pragma once
// SQLite's integrity check over every table file under a folder, as a test reads the files a
// killed program left: each is opened read-write, as the next program opens it, so a -wal left
// behind is replayed first.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvessa::test {

// "<file>: <what the check said>" for each table file that is not "ok"; empty when all are whole.
inline std::vector<std::string> damagedTableFiles(const std::filesystem::path &folder) {
    std::vector<std::string> damaged;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".db")
            continue;
        sqlite3 *db = nullptr;
        std::string verdict = "cannot be opened";
        if (sqlite3_open_v2(entry.path().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW)
                verdict = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            else
                verdict = sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        if (verdict != "ok")
            damaged.push_back(entry.path().filename().string() + ": " + verdict);
    }
    return damaged;
}

} // namespace orvessa::test
