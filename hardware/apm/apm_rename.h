#pragma once
// An APM's new name carried into the rows that name it on its network: "point", "accesspt",
// "inputpt", "outputpt", "ptgroup", "ptgptype", "apmzone" and "interlck" (as the output's APM and
// as the input's), one set-based statement per field. The whole rename is one group of writes
// (a unit of work): a table that refuses takes every table back to the old name, and a program
// killed between tables leaves all of them renamed or none once the tables are next opened.
#include <functional>
#include <string>
#include <vector>

namespace orvessa {

// Empty when every table moved; otherwise the table that refused (or the unit's journal, the SQL
// server), and every table keeps the old name. between runs before each table (the window's
// waiting messages, say).
std::vector<std::string> RenameApmInTables(const std::string &network, const std::string &from, const std::string &to,
                                           const std::function<void()> &between = {});

} // namespace orvessa
