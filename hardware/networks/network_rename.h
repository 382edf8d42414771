#pragma once
// A network's new name carried into every table that names networks ("apm", the five model
// tables, "point", "accesspt", "inputpt", "outputpt", "interlck" on both of its sides,
// "ptgroup", "ptgptype", "apmzone"), one set-based change per field under the table's lock.
// A table that refuses the change ends the run, and the tables already changed get the old
// name back: either every table names the new name or none does.
#include <functional>
#include <string>

namespace orvessa {

// False when a table refused: failedTable names it, and the old name is back everywhere.
// between runs before each table (the window's waiting messages, say).
bool RenameNetworkInTables(const std::string &from, const std::string &to, std::string &failedTable,
                           const std::function<void()> &between = {});

} // namespace orvessa
