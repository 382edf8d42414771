#pragma once
// How often this program has changed a table, for readers that keep rows between reads.
#include <cstdint>
#include <string>

namespace orvessa::dbengine {

// Changes this program has made to the table's rows so far, through any handle; rows kept
// from an earlier read are out of date when it moved. Other programs' changes are not counted.
std::uint64_t localWriteCount(const std::string &path);

} // namespace orvessa::dbengine
