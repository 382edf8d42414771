#pragma once
// A table file that refuses writes while the object lives, for root too.
#include "platform/dbengine/dbengine.h"

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace orvessa::test {

// Makes a table file refuse writes, for root too; undone when it goes. A handle still open on
// it writes its commits to the -wal beside it, so that refuses them too; the idle handles close
// first, so that the next opening is a read-only one.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string &path) {
        dbengine::shutdown();
        paths_.push_back(path);
        if (std::filesystem::exists(path + "-wal"))
            paths_.push_back(path + "-wal");
        immutable_ = geteuid() == 0;
        for (const std::string &p : paths_) {
            std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
            if (geteuid() == 0)
                immutable_ = setImmutable(p, true) && immutable_;
        }
    }
    ~ReadOnlyFile() {
        for (const std::string &p : paths_) {
            if (geteuid() == 0)
                setImmutable(p, false);
            std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;
    // Root writes any file whatever its mode; only the immutable flag stops it.
    bool refusesWrites() const { return geteuid() != 0 || immutable_; }

private:
    static bool setImmutable(const std::string &path, bool on) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    std::vector<std::string> paths_;
    bool immutable_ = false;
};

} // namespace orvessa::test
