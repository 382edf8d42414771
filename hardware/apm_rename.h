#pragma once
// An APM's new name carried into the rows that name it on its network: "point", "accesspt",
// "inputpt", "outputpt", "ptgroup", "ptgptype", "apmzone" and "interlck" (as the output's APM and
// as the input's). Each table moves in one group of writes, one set-based statement per field:
// a table that refuses is taken back whole and keeps the old name; the others go on.
#include <functional>
#include <string>
#include <vector>

namespace orvessa {

// The tables that kept the old name (empty when all moved). between runs before each table
// (the window's waiting messages, say).
std::vector<std::string> RenameApmInTables(const std::string &network, const std::string &from, const std::string &to,
                                           const std::function<void()> &between = {});

} // namespace orvessa
