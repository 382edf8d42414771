#pragma once
// How often this program has changed a table, and what a table file holds now, for readers
// that keep rows between reads.
#include <array>
#include <cstdint>
#include <string>

namespace orvessa::dbengine {

// Changes this program has made to the table's rows so far, through any handle; rows kept
// from an earlier read are out of date when it moved. Other programs' changes are not counted.
std::uint64_t localWriteCount(const std::string &path);
// What localWriteCount was when this program's last successful syncTable of the table began:
// this program's changes up to there survive a power cut. Equal to it: none waits for a sync.
std::uint64_t localWritesSynced(const std::string &path);

// The state of a table file: equal versions, equal rows. It moves with every change this
// program makes (localWriteCount), with every change any program commits to the file, and
// with a file put in the table's place.
struct FileVersion {
    std::uint64_t localWrites = 0;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0;
    std::uint32_t changeCounter = 0; // the file's own, counted up by every rollback-journal commit
    // While the file is in write-ahead logging: the -wal as it lies and the header of its
    // index (the -shm), whose frame count and checksums move with every commit.
    std::uint64_t walInode = 0, walSize = 0;
    std::int64_t walModifiedNs = 0;
    std::array<std::uint8_t, 96> walIndex{};
    bool operator==(const FileVersion &) const = default;
};
// False when the file cannot tell (missing, unreadable, no table file, or in write-ahead
// logging without both its -wal and -shm): rows kept are then to be read again.
bool fileVersion(const std::string &path, FileVersion &out);

} // namespace orvessa::dbengine
