#pragma once
// The spill file of a report store: its chunks of report lines one after another, each in an
// encoding of our own (nothing else reads them): "ORS1", the line count, then per line its text
// count and per text its byte length and bytes; every count a 32-bit little-endian number.
// Reading checks the file's length against what was written and every count against the
// chunk's bytes, so a damaged or cut file is refused, never half read.
#include "reports/report_line.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvessa::reports {

using Chunk = std::vector<CStringArray>;

// Where a chunk lies in its spill file.
struct ChunkPlace {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Writes the chunk at the end of the file at path, which holds fileSize bytes (created 0600
// when fileSize is 0); its place in place. False with the reason in error.
bool AppendChunkFile(const std::filesystem::path &path, std::uint64_t fileSize, const Chunk &chunk, ChunkPlace &place,
                     std::string &error);
// Reads the chunk at place back into chunk (emptied first), the file holding exactly fileSize
// bytes; false with the reason.
bool ReadChunkFile(const std::filesystem::path &path, std::uint64_t fileSize, const ChunkPlace &place, Chunk &chunk,
                   std::string &error);

} // namespace orvessa::reports
