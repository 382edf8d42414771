#pragma once
// A table file that refuses writes while the object lives, for root too.
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orvessa::test {

// Makes a table file refuse writes, for root too; undone when it goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
        std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
        if (geteuid() == 0)
            immutable_ = setImmutable(true);
    }
    ~ReadOnlyFile() {
        if (immutable_)
            setImmutable(false);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // Root writes any file whatever its mode; only the immutable flag stops it.
    bool refusesWrites() const { return geteuid() != 0 || immutable_; }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    std::string path_;
    bool immutable_ = false;
};

} // namespace orvessa::test
