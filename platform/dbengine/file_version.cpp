// A table file's version from its header: SQLite counts the change counter up on every commit
// of a file in rollback-journal mode (a table at rest), so a reader that kept rows can tell
// whether they still stand by a look at the file instead of reading the rows again. While the
// file is open it is in write-ahead logging, whose commits leave the header alone: then the
// -wal's index header tells, as SQLite's own readers tell whether their pages still stand.
#include "platform/dbengine/internal.h"
#include "platform/dbengine/write_count.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa::dbengine {

namespace {

constexpr char kMagic[] = "SQLite format 3"; // with its zero, the header's first 16 bytes
constexpr std::size_t kHeaderBytes = 28;
constexpr std::size_t kWriteVersionAt = 18, kReadVersionAt = 19, kChangeCounterAt = 24;
constexpr unsigned char kRollbackJournal = 1, kWriteAheadLog = 2;

std::uint32_t bigEndian32(const unsigned char *bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

// Descriptors of the files looked at stay open: closing one would drop every POSIX lock this
// program holds on the file, SQLite's own too (its shared lock on a file in write-ahead
// logging, its "in use" lock on the -shm), and another program could then take the file for
// unused and remove its -wal with this program's commits in it. A file put in the place of one
// looked at leaves the old descriptor open and forgotten, as the engine's lock files do; past
// kMaxKept descriptors a file cannot tell its version, so its readers read its rows again.
constexpr std::size_t kMaxKept = 256;

struct KeptFile {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

struct KeptFiles {
    std::mutex mutex;
    std::unordered_map<std::string, KeptFile> files;
    std::size_t opened = 0;
};

KeptFiles &keptFiles() {
    static KeptFiles *kept = new KeptFiles; // never destroyed: the descriptors are never closed
    return *kept;
}

// The first bytes of the file as it lies at name now, and its state.
bool readStart(const std::string &name, void *into, std::size_t bytes, struct stat &st) {
    if (::stat(name.c_str(), &st) != 0)
        return false;
    KeptFiles &kept = keptFiles();
    std::lock_guard guard(kept.mutex);
    KeptFile &file = kept.files[name];
    if (file.fd < 0 || file.device != st.st_dev || file.inode != st.st_ino) {
        if (kept.opened >= kMaxKept)
            return false;
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        ++kept.opened;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0)
            return false; // kept open all the same, and forgotten
        file = {fd, opened.st_dev, opened.st_ino};
        st = opened; // what is read is the file opened, should another have come meanwhile
    }
    return ::pread(file.fd, into, bytes, 0) == static_cast<ssize_t>(bytes);
}

// The -wal's inode, size and time, and both copies of its index header: the frame count, the
// salts that change as the log starts over, and the running checksum of the last frame. A
// commit moves them before a reader can see it; a -wal without its index cannot tell.
bool walVersion(const std::string &host, FileVersion &out) {
    struct stat wal {};
    if (::stat((host + "-wal").c_str(), &wal) != 0)
        return false;
    struct stat index {};
    const bool read = readStart(host + "-shm", out.walIndex.data(), out.walIndex.size(), index);
    out.walInode = static_cast<std::uint64_t>(wal.st_ino);
    out.walSize = static_cast<std::uint64_t>(wal.st_size);
    out.walModifiedNs = static_cast<std::int64_t>(wal.st_mtim.tv_sec) * 1000000000 + wal.st_mtim.tv_nsec;
    return read;
}

} // namespace

bool fileVersion(const std::string &path, FileVersion &out) {
    out = FileVersion{};
    const std::string host = detail::hostPathOf(path);
    // Taken first: a change made while the file is looked at counts as made after it.
    out.localWrites = detail::generationFor(host)->value;
    struct stat st {};
    unsigned char header[kHeaderBytes];
    const bool read = readStart(host, header, sizeof header, st);
    if (!read || std::memcmp(header, kMagic, sizeof kMagic) != 0 || header[kWriteVersionAt] != header[kReadVersionAt] ||
        (header[kWriteVersionAt] != kRollbackJournal && header[kWriteVersionAt] != kWriteAheadLog))
        return false;
    if (header[kWriteVersionAt] == kWriteAheadLog && !walVersion(host, out))
        return false;
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changeCounter = bigEndian32(header + kChangeCounterAt);
    return true;
}

} // namespace orvessa::dbengine
