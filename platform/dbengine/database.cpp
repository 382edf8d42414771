// Sessions, table opens and persistent table locks.
#include "platform/dbengine/cursor_impl.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa::dbengine {

using namespace detail;

namespace {

// The persistent lock is an open-file-description read lock on a byte of the file's lock
// page that SQLite never uses (its own locks sit on the 512 bytes from 1 GiB). The
// descriptors stay open for the life of the process: closing any descriptor of a file drops
// SQLite's process-wide POSIX locks on it.
constexpr off_t kPersistentLockByte = 0x40000200;

struct LockFile {
    int fd = -1;
    ino_t ino = 0;
    int holders = 0;
};

struct LockTable {
    std::mutex mutex;
    std::unordered_map<std::string, LockFile> files;
};

LockTable &lockTable() {
    static LockTable *table = new LockTable;
    return *table;
}

bool setLock(int fd, short type, int command) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kPersistentLockByte;
    lock.l_len = 1;
    return ::fcntl(fd, command, &lock) == 0 && (command != F_OFD_GETLK || lock.l_type == F_UNLCK);
}

// The lock descriptor of the file as it is now on disk; -1 when the file cannot be opened.
LockFile *lockFileFor(LockTable &table, const std::string &host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0)
        return nullptr;
    LockFile &file = table.files[host];
    if (file.fd >= 0 && file.ino == st.st_ino)
        return &file;
    if (file.holders > 0)
        return &file; // replaced while we hold it: keep our lock on what we locked
    // A replaced file's old descriptor stays open (see above) and is simply forgotten.
    file.fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    file.ino = st.st_ino;
    return file.fd >= 0 ? &file : nullptr;
}

} // namespace

bool tableInUse(const std::string &path) {
    const std::string host = hostPathOf(path);
    auto &table = lockTable();
    std::lock_guard guard(table.mutex);
    LockFile *file = lockFileFor(table, host);
    if (!file)
        return false;
    return file->holders > 0 || !setLock(file->fd, F_WRLCK, F_OFD_GETLK);
}

namespace {
std::vector<std::string> &passwords() {
    static std::vector<std::string> list;
    return list;
}
} // namespace

void addPassword(const std::string &password) { passwords().push_back(password); }

namespace {
std::string privateFolder;
}
void setPrivateFolder(const std::string &folder) { privateFolder = folder; }

// ---- Database ----

Database::Database() : state_(std::make_unique<DatabaseState>()) {}

Database::~Database() {
    while (!state_->locks.empty())
        releasePersistentLock(state_->locks.back());
}

Result Database::open(OpenMode mode, std::unique_ptr<Database> &out) {
    out.reset(new Database);
    out->state_->mode = mode;
    return kOk;
}

OpenMode Database::mode() const { return state_->mode; }

Result Database::openTable(const std::string &path, OpenMode mode, std::unique_ptr<Cursor> &out) {
    out.reset();
    if (mode == OpenMode::readWrite && state_->mode == OpenMode::readOnly)
        return fail(kFailure, "The database was opened read-only.", {"Table: " + path});
    Result r;
    auto file = borrowTableFile(path, r);
    if (!file)
        return r;
    if (mode == OpenMode::readWrite && !file->writable()) {
        returnTableFile(std::move(file));
        return fail(kFailure, "The table file cannot be written.", {"Table: " + path});
    }
    auto impl = std::make_unique<Cursor::Impl>();
    impl->file = std::move(file);
    impl->writable = mode == OpenMode::readWrite;
    out.reset(new Cursor(std::move(impl)));
    return kOk;
}

Result Database::acquirePersistentLock(const std::string &path) {
    const std::string host = hostPathOf(path);
    auto &table = lockTable();
    std::lock_guard guard(table.mutex);
    LockFile *file = lockFileFor(table, host);
    if (!file)
        return fail(kFailure, std::string("The table cannot be locked: ") + std::strerror(errno) + ".",
                    {"Table: " + path});
    if (file->holders == 0 && !setLock(file->fd, F_RDLCK, F_OFD_SETLK))
        return fail(kFailure, std::string("The table cannot be locked: ") + std::strerror(errno) + ".",
                    {"Table: " + path});
    ++file->holders;
    state_->locks.push_back(host);
    return kOk;
}

Result Database::releasePersistentLock(const std::string &path) {
    const std::string host = hostPathOf(path);
    auto it = std::find(state_->locks.rbegin(), state_->locks.rend(), host);
    if (it == state_->locks.rend())
        return fail(kNotLocked, "The table is not locked.", {"Table: " + path});
    state_->locks.erase(std::next(it).base());
    auto &table = lockTable();
    std::lock_guard guard(table.mutex);
    LockFile &file = table.files[host];
    if (--file.holders == 0)
        setLock(file.fd, F_UNLCK, F_OFD_SETLK);
    return kOk;
}

bool renameOverFile(const std::string &from, const std::string &to) {
    closeIdleTableFilesOf(from);
    closeIdleTableFilesOf(to);
    const auto exists = [](const std::string &name) {
        struct stat st {};
        return ::stat(name.c_str(), &st) == 0;
    };
    // The -wal goes by the file's name: what the moved file's holds goes into it first, and
    // writers wait while it moves, so none commits to a -wal left under the old name.
    sqlite3 *source = nullptr;
    bool holding = false;
    if (exists(from + "-wal") || exists(from + "-shm")) {
        if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            waitWhenBusy(source);
            sqlite3_exec(source, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            holding = sqlite3_exec(source, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        if (!holding || walHoldsPages(from)) {
            if (source)
                sqlite3_exec(source, "ROLLBACK", nullptr, nullptr, nullptr);
            closeTableConnection(source);
            errno = EBUSY;
            return false;
        }
    }
    // The replaced file's -wal and -shm go with it, under SQLite's pending byte write-locked: a
    // connection takes that byte before its shared lock, so no program starts to open the old
    // file meanwhile, and those that have it open can no longer take the exclusive lock that
    // removes files by name.
    int fd = -1;
    if (exists(to + "-wal") || exists(to + "-shm")) {
        fd = ::open(to.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000;
        lock.l_len = 1;
        const auto until = std::chrono::steady_clock::now() + busyTimeout();
        while (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) != 0 && std::chrono::steady_clock::now() < until)
            ::usleep(2000);
        ::unlink((to + "-wal").c_str());
        ::unlink((to + "-shm").c_str());
    }
    const bool renamed = ::rename(from.c_str(), to.c_str()) == 0;
    const int err = errno;
    if (renamed && holding) {
        // Empty now; a program that still has them open sees the file moved at its next use.
        ::unlink((from + "-wal").c_str());
        ::unlink((from + "-shm").c_str());
    }
    if (fd >= 0)
        ::close(fd);
    if (source) {
        sqlite3_exec(source, "ROLLBACK", nullptr, nullptr, nullptr);
        closeTableConnection(source, !renamed);
    }
    errno = err;
    return renamed;
}

} // namespace orvessa::dbengine
