#pragma once
// The rows of one APM in a table that begins with Name, Network and APM ("point", "accesspt",
// "inputpt", "outputpt"), read in one pass in key order. The table is walked, not searched: its
// key begins with the name. An APM's name is held by few rows, its network by most of them, so
// the walk tests the APM's name (and any further condition) and the network is told here among
// the rows that pass: a row of another APM costs one comparison instead of two.
#include "common/pxclass.h"

#include <functional>
#include <string>
#include <vector>

class StringList;

namespace orvessa {

// The fields of the APM's rows that also meet the further conditions (fields after APM), handed
// to take in the order of fields; false when no row came.
bool ReadApmRows(_pxClass &table, const std::string &network, const std::string &apm, const std::vector<int> &fields,
                 const pxConditions &more, const std::function<void(const std::vector<std::string> &)> &take);
// The names (field 0) of the APM's rows, in key order, added to names.
void ReadApmNames(_pxClass &table, const std::string &network, const std::string &apm, StringList &names);

} // namespace orvessa
