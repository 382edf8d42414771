#pragma once
// One run of the table utility's rebuilds (one table, or every table of a folder). Each run
// keeps what it sets aside (the backups, the rows that broke the key or did not fit) in a
// dated subfolder of the table's folder, so a later run never overwrites an earlier backup.
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::utilities {

inline constexpr const char *kRunFolderPrefix = "rebuild-";

class RebuildRun {
public:
    explicit RebuildRun(std::time_t started = std::time(nullptr));
    // Removes the run's folders that were never used (every rebuild refused or failed).
    ~RebuildRun();
    RebuildRun(const RebuildRun &) = delete;
    RebuildRun &operator=(const RebuildRun &) = delete;

    // The run's folder beside the table (host path), made the first time it is needed;
    // nullopt (said on stderr) when it cannot be made.
    std::optional<std::string> AsideFolderFor(const std::string &table);

private:
    std::string name_;
    std::map<std::string, std::string> made_; // table folder -> run folder
};

// The table files of a folder for a rebuild-all run, in name order: plain files whose name
// ends in ".db" (any case), without the work tables of earlier table utilities and without
// subfolders (the runs' own folders among them).
std::vector<std::string> TableFilesOf(const std::string &folder);

// The title of a running program that writes tables and so stands in a rebuild's way (by its
// single-instance lock or its registered main window), or nullopt.
std::optional<std::string> ProgramBlockingRebuild();

} // namespace orvessa::utilities
