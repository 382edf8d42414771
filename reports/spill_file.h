#pragma once
// The spill files of a report store: one chunk of report lines per file, in an encoding of our
// own (nothing else reads them): "ORS1", the line count, then per line its text count and per
// text its byte length and bytes; every count a 32-bit little-endian number. Reading checks
// every length against the file, so a damaged or cut file is refused, never half read.
#include "reports/report_line.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvessa::reports {

using Chunk = std::vector<CStringArray>;

// Writes the chunk to path (created 0600, replaced); false with the reason in error.
bool WriteChunkFile(const std::filesystem::path &path, const Chunk &chunk, std::string &error);
// Reads a chunk written by WriteChunkFile into chunk (emptied first); false with the reason.
bool ReadChunkFile(const std::filesystem::path &path, Chunk &chunk, std::string &error);

} // namespace orvessa::reports
