#pragma once
// Who may read the files and folders the suite makes. The settings may hold the SQL password
// and the operator table holds password hashes, so what the suite makes is private to its
// account (files 0600, folders 0700) unless the site names a group to share it with (files
// 0660, folders 02770: set-group-id, so what is made inside keeps the group). Modes are set
// explicitly after creation, so they hold whatever the umask; a file that is rewritten keeps
// the mode and group it had.
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <system_error>

namespace orvessa::filemodes {

// The site setting naming the group to share the site with: [Site] "Share Group".
inline constexpr const char *kShareGroupSection = "Site";
inline constexpr const char *kShareGroupKey = "Share Group";

struct Access {
    std::optional<gid_t> group; // shared with this group; none: private to the owner

    mode_t fileMode() const { return group ? 0660 : 0600; }
    mode_t folderMode() const { return group ? 02770 : 0700; }
};

inline Access privateAccess() { return {}; }

// Private access for an empty name; else access shared with the named group. A group that does
// not exist, or that this account cannot give its files to, is an error said on stderr (once
// per name in a process) and gives private access.
Access accessForGroup(const std::string &groupName);

// Gives a file just made its group and mode. When the group cannot be given the file is made
// private instead (said on stderr), never left readable by a group it was not meant for.
bool setNewFileAccess(int fd, const Access &access);

// Opens a file, creating it with the access's group and mode when missing (O_CREAT is implied;
// an existing file is opened as it is). -1 with errno on failure.
int openOrCreate(const std::filesystem::path &path, int flags, const Access &access);
// Creates a new file that must not exist yet (O_EXCL), with the access's group and mode.
int createNew(const std::filesystem::path &path, int flags, const Access &access);

// Creates folder and its missing parents with the access's group and mode; folders already
// there are left as they are. An empty error code on success.
std::error_code makeFolders(const std::filesystem::path &folder, const Access &access);

// Replaces path with text atomically: written to a temporary file in the same folder, flushed
// to disk and renamed over path. A new file gets newFileAccess; a file already there keeps its
// mode and group (and its owner, when the process may give it); one its owner may not write
// is read-only and not replaced. False, said on stderr, when the file cannot be written; path
// is then unchanged.
bool replaceFile(const std::filesystem::path &path, const std::string &text, const Access &newFileAccess);

} // namespace orvessa::filemodes
