#pragma once
// Whether another program would find this program's locks on a file, asked from a child
// process (a process never conflicts with its own POSIX locks).
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvessa::test {

// Whether some lock sits on these bytes of the file for another program.
inline bool lockedForOthers(const std::string &file, off_t start, off_t length) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// SQLite's locks of a connection open to a table file in write-ahead logging: the shared lock
// on the file and the -shm's "in use" byte. Lose them, and another program's last close takes
// the file for unused and removes the -wal under the connection. The ones missing, by file.
inline std::string missingConnectionLocks(const std::string &table) {
    const struct {
        std::string file;
        off_t start, length;
    } locks[] = {{table, 0x40000002, 510}, {table + "-shm", 128, 1}};
    std::string missing;
    for (const auto &lock : locks)
        if (!lockedForOthers(lock.file, lock.start, lock.length))
            missing += lock.file + " ";
    return missing;
}

} // namespace orvessa::test
