#pragma once
// A private site for the station's tests: its own folders and INI file, a database of table
// files with every table, and the operators a test asks for.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/operator_password.h"
#include "tests/support/temp_site.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvessa::test {

struct OperatorRow {
    std::string userId;
    std::string password;
    std::uint32_t mask;
};

// The name of the account the tests run under: the first logon finds an operator by it.
inline std::string AccountName() {
    const passwd *entry = getpwuid(getuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

// A program placed in a test's own folder: a station looks for its partners beside itself.
inline void PlaceProgram(const std::filesystem::path &from, const std::filesystem::path &to) {
    std::error_code ec;
    std::filesystem::create_hard_link(from, to, ec);
    if (ec)
        std::filesystem::copy_file(from, to, ec);
    ASSERT_FALSE(ec) << to << ": " << ec.message();
}

class StationSite {
public:
    explicit StationSite(const std::string &extraIni = "") {
        std::filesystem::create_directories(site.root() / "data");
        writeIni(extraIni);
        pxManager manager("Commander");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
    }

    std::string data() const { return (site.root() / "data").string(); }

    // The INI file: the folders, then the test's own lines.
    void writeIni(const std::string &extra) const {
        site.writeIni("[Commander]\nDataBaseDir=" + data() + "\nHistoryDir=" + data() + "\n" + extra);
    }

    void addOperators(const std::vector<OperatorRow> &rows) const {
        pxManager manager("Commander");
        pxOperator table;
        for (const OperatorRow &r : rows) {
            pxOperatorRecord row;
            row.SetText("UserId", r.userId);
            row.SetText("Name", r.userId + " the operator");
            row.SetNumber("Privilege Mask", r.mask);
            pxSetOperatorPassword(row, r.password);
            table.Insert(row);
        }
    }

    TempSite site;
};

} // namespace orvessa::test
