/*
 * Decides who may use the files and folders made here and applies that through open descriptors. A
 * group name first becomes an Access, private when the group is unknown or cannot be given. New
 * files and folders start with owner-only rights and are widened afterwards, so they are never
 * more open than intended on the way. Replacing a file prepares a temporary one completely before
 * renaming it. Callers read errno after a failure, so cleanup that could change it saves and
 * restores it.
 */
#include "platform/filemodes/filemodes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <set>
#include <unistd.h>
#include <vector>

namespace orvessa::filemodes {

namespace {

// Every file the suite makes would say it again: each bad name is said once per process.
void sayOnce(const std::string &groupName, const std::string &message) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    // The group name is the key, not the message, so a second message about the same name is
    // dropped even when its reason differs.
    if (said.insert(groupName).second)
        std::fprintf(stderr, "orvessa: %s\n", message.c_str());
}

std::optional<gid_t> groupNamed(const std::string &name) {
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group *found = nullptr;
    int rc;
    // getgrnam_r returns its error instead of setting errno; ERANGE means the buffer is too small,
    // so it doubles (16384, then 32768) until the entry fits.
    while ((rc = getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // An unknown group is no error to getgrnam_r: it returns 0 and leaves found null.
    if (rc != 0 || !found)
        return std::nullopt;
    return found->gr_gid;
}

// Only root, or a member of the group, may give a file to it.
bool mayGiveFilesTo(gid_t group) {
    // The effective group is tested by itself because getgroups need not list it.
    if (geteuid() == 0 || getegid() == group)
        return true;
    // A size of 0 asks only for the number of groups and writes nothing.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// Group first, mode after: changing the group clears the set-group-id bit.
bool giveAccess(int fd, const Access &access, bool folder) {
    mode_t mode = folder ? access.folderMode() : access.fileMode();
    // An owner of -1 leaves the owner as it is.
    if (access.group && fchown(fd, static_cast<uid_t>(-1), *access.group) != 0) {
        std::fprintf(stderr, "orvessa: cannot give a new %s to group %u (%s); it is made private\n",
                     folder ? "folder" : "file", static_cast<unsigned>(*access.group), std::strerror(errno));
        // The file still has the group it was created with, so keeping 0660 would open it to that
        // group.
        mode = folder ? privateAccess().folderMode() : privateAccess().fileMode();
    }
    return fchmod(fd, mode) == 0;
}

bool setNewFolderAccess(const std::filesystem::path &folder, const Access &access) {
    // O_NOFOLLOW makes this fail if the last part of the path is a symbolic link, so the rights
    // cannot land on the link's target.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = giveAccess(fd, access, true);
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

// A replacement takes the owner, group and mode of the file it replaces. When the group cannot
// be kept, the group's rights go rather than pass to another group.
bool keepAccess(int fd, const struct stat &old, const std::filesystem::path &path) {
    // Keeps the permission, set-id and sticky bits and drops the file type.
    mode_t mode = old.st_mode & 07777;
    struct stat now {};
    if (fstat(fd, &now) != 0)
        return false;
    const bool sameOwners = now.st_uid == old.st_uid && now.st_gid == old.st_gid;
    // Tries owner and group together, then the group alone, since an ordinary account may not give
    // files away. Only when both fail does the group lose its rights: 0660 becomes 0600. A mode
    // without group bits has nothing to lose and passes silently.
    if (!sameOwners && fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && (mode & 02070) != 0) {
        std::fprintf(stderr, "orvessa: cannot keep the group of %s; it is rewritten without group access\n",
                     path.c_str());
        mode &= ~static_cast<mode_t>(02070);
    }
    return fchmod(fd, mode) == 0;
}

bool writeAll(int fd, const std::string &text) {
    const char *p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write may take only part of the text: if 4 of 10 bytes go out, the next round starts at
        // the fifth with 6 left. An interrupted call is simply repeated.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

Access accessForGroup(const std::string &groupName) {
    if (groupName.empty())
        return privateAccess();
    const std::string setting = std::string("[") + kShareGroupSection + "] \"" + kShareGroupKey + "\"";
    const auto group = groupNamed(groupName);
    if (!group) {
        sayOnce(groupName, setting + " names \"" + groupName +
                               "\", which is no group on this computer: files and folders are made private");
        return privateAccess();
    }
    if (!mayGiveFilesTo(*group)) {
        sayOnce(groupName, setting + " names \"" + groupName +
                               "\", of which this account is not a member: files and folders are made private");
        return privateAccess();
    }
    return Access{*group};
}

bool setNewFileAccess(int fd, const Access &access) { return giveAccess(fd, access, false); }

// The file is removed again when its access cannot be set, so a failed call does not leave a file
// that would make the next exclusive creation fail.
int createNew(const std::filesystem::path &path, int flags, const Access &access) {
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || setNewFileAccess(fd, access))
        return fd;
    const int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = err;
    return -1;
}

int openOrCreate(const std::filesystem::path &path, int flags, const Access &access) {
    for (;;) {
        // Exclusive creation shows whether this call made the file; only then is its access set.
        int fd = createNew(path, flags, access);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        // Without O_CREAT, a file that has just vanished gives ENOENT and another round, instead
        // of being created here without its access.
        fd = ::open(path.c_str(), (flags & ~(O_CREAT | O_EXCL)) | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd; // else removed in between: make it again
    }
}

std::error_code makeFolders(const std::filesystem::path &folder, const Access &access) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec))
        return {};
    const auto parent = folder.parent_path();
    // The parent of the root is the root itself, so this comparison ends the recursion for
    // absolute paths; an empty parent ends it for relative ones.
    if (!parent.empty() && parent != folder)
        if (auto failed = makeFolders(parent, access))
            return failed;
    if (!folder.has_filename()) // "a/b/" is "a/b", made just now
        return {};
    if (::mkdir(folder.c_str(), 0700) != 0) {
        // Saved first, because the directory test may change errno.
        const int err = errno;
        if (err == EEXIST && std::filesystem::is_directory(folder, ec))
            return {}; // another program made it first
        return {err, std::generic_category()};
    }
    if (!setNewFolderAccess(folder, access))
        return {errno, std::generic_category()};
    return {};
}

bool replaceFile(const std::filesystem::path &path, const std::string &text, const Access &newFileAccess) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    // rename needs write permission on the folder, not on the file, so without this test a
    // read-only file would be replaced.
    if (exists && !(old.st_mode & S_IWUSR)) {
        std::fprintf(stderr, "orvessa: %s is read-only\n", path.c_str());
        errno = EACCES;
        return false;
    }
    // Beside the target because rename cannot cross file systems. mkstemp writes the chosen name
    // into temp itself.
    std::string temp = path.string() + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        std::fprintf(stderr, "orvessa: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // Access is settled before any text is written, and fsync comes before the rename so that a
    // crash does not leave the final name on unwritten contents.
    bool ok = (exists ? keepAccess(fd, old, path) : setNewFileAccess(fd, newFileAccess)) && writeAll(fd, text) &&
              fsync(fd) == 0;
    // close stands first so that it runs even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    std::fprintf(stderr, "orvessa: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
}

} // namespace orvessa::filemodes
