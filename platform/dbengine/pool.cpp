#include "platform/dbengine/internal.h"
#include "platform/dbengine/write_count.h"
#include "platform/paths/paths.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <unordered_map>

namespace orvessa::dbengine {

namespace detail {

namespace {

// Enough for the tables one program keeps busy (a site's doors each have tables of their own);
// the oldest idle connection goes first. An idle connection holds a file descriptor and the
// table's pages read so far, no lock a writer waits for.
constexpr std::size_t kMaxIdle = 256;

using Idle = std::vector<std::unique_ptr<TableFile>>;
using IdleList = std::list<std::unique_ptr<TableFile>>;
// The idle connections of one path, oldest first, found without a walk over all of them.
using IdleIndex = std::unordered_map<std::string, std::vector<IdleList::iterator>>;

struct Pool {
    std::mutex mutex;
    IdleList idle; // oldest first: the most recently returned is the last
    IdleIndex byTablePath, byHostPath;
    std::unordered_map<std::string, std::shared_ptr<FileGeneration>> generations;
};

Pool &pool() {
    static Pool *instance = new Pool; // lives until exit, after every static user
    return *instance;
}

void unindex(IdleIndex &index, const std::string &key, IdleList::iterator slot) {
    const auto found = index.find(key);
    auto &slots = found->second;
    slots.erase(std::find(slots.begin(), slots.end(), slot));
    if (slots.empty())
        index.erase(found);
}

std::unique_ptr<TableFile> removeIdle(Pool &p, IdleList::iterator slot) {
    std::unique_ptr<TableFile> file = std::move(*slot);
    unindex(p.byTablePath, file->tablePath(), slot);
    unindex(p.byHostPath, file->hostPath(), slot);
    p.idle.erase(slot);
    return file;
}

// The idle connection of key in index, the most recently returned first, whose file is still
// the one on disk; one whose file was replaced since (restored, rebuilt) goes to stale.
std::unique_ptr<TableFile> takeIdle(Pool &p, const IdleIndex &index, const std::string &key, Idle &stale) {
    for (auto found = index.find(key); found != index.end(); found = index.find(key)) {
        std::unique_ptr<TableFile> file = removeIdle(p, found->second.back());
        if (file->sameFileAsOnDisk())
            return file;
        stale.push_back(std::move(file));
    }
    return nullptr;
}

} // namespace

std::unique_ptr<TableFile> borrowTableFile(const std::string &tablePath, Result &result) {
    std::unique_ptr<TableFile> found;
    Idle stale;
    {
        auto &p = pool();
        std::lock_guard lock(p.mutex);
        // A path that maps to the same host path every time finds the connection opened by
        // that very path without being mapped again; any other connection to the file is
        // found by its host path.
        if (!paths::isDrivePath(tablePath))
            found = takeIdle(p, p.byTablePath, tablePath, stale);
        if (!found)
            found = takeIdle(p, p.byHostPath, hostPathOf(tablePath), stale);
    }
    if (found) {
        result = kOk;
        return found;
    }
    result = TableFile::open(tablePath, found);
    return found;
}

void returnTableFile(std::unique_ptr<TableFile> file) {
    // Never pool a connection inside a transaction, nor one the file refused writing when it
    // was opened: the file may take writes again by the next borrow.
    if (!file || sqlite3_get_autocommit(file->db()) == 0 || !file->writable())
        return;
    std::unique_ptr<TableFile> dropped; // closed after the lock is let go
    auto &p = pool();
    std::lock_guard lock(p.mutex);
    const auto slot = p.idle.insert(p.idle.end(), std::move(file));
    p.byTablePath[(*slot)->tablePath()].push_back(slot);
    p.byHostPath[(*slot)->hostPath()].push_back(slot);
    if (p.idle.size() > kMaxIdle)
        dropped = removeIdle(p, p.idle.begin());
}

void closeIdleTableFiles() {
    IdleList closing;
    auto &p = pool();
    std::lock_guard lock(p.mutex);
    closing.swap(p.idle);
    p.byTablePath.clear();
    p.byHostPath.clear();
}

void closeIdleTableFilesOf(const std::string &hostPath) {
    Idle closing;
    {
        auto &p = pool();
        std::lock_guard lock(p.mutex);
        for (auto found = p.byHostPath.find(hostPath); found != p.byHostPath.end();
             found = p.byHostPath.find(hostPath))
            closing.push_back(removeIdle(p, found->second.front()));
    }
}

Result syncTableFile(const std::string &tablePath) {
    Result r;
    auto file = borrowTableFile(tablePath, r);
    if (!file)
        return r;
    FileGeneration &generation = file->generation();
    const std::uint64_t counted = generation.value.load();
    // A read brings the connection up to the file's journal mode; a rollback journal syncs
    // every commit itself, so then there is no -wal and nothing to do.
    r = file->exec("PRAGMA schema_version", "sync");
    sqlite3_file *wal = nullptr;
    if (r == kOk && sqlite3_file_control(file->db(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) == SQLITE_OK &&
        wal && wal->pMethods) {
        // SQLite's own sync of the -wal: its data, and its folder entry when it is new.
        const int rc = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
        if (rc != SQLITE_OK)
            r = fail(kFailure, std::string("The table's log cannot be written to disk: ") + sqlite3_errstr(rc) + ".",
                     {"Table: " + tablePath, "Operation: sync"});
    }
    std::uint64_t was = generation.synced.load();
    while (r == kOk && was < counted && !generation.synced.compare_exchange_weak(was, counted)) {
    }
    returnTableFile(std::move(file));
    return r;
}

std::shared_ptr<FileGeneration> generationFor(const std::string &hostPath) {
    auto &p = pool();
    std::lock_guard lock(p.mutex);
    auto &slot = p.generations[hostPath];
    if (!slot)
        slot = std::make_shared<FileGeneration>();
    return slot;
}

} // namespace detail

void shutdown() { detail::closeIdleTableFiles(); }

Result prepareForWrites(const std::string &path) {
    Result r;
    auto file = detail::borrowTableFile(path, r);
    if (!file)
        return r;
    file->prepareToWrite();
    detail::returnTableFile(std::move(file));
    return kOk;
}

Result syncTable(const std::string &path) { return detail::syncTableFile(path); }

std::uint64_t localWriteCount(const std::string &path) { return detail::generationFor(detail::hostPathOf(path))->value; }

std::uint64_t localWritesSynced(const std::string &path) { return detail::generationFor(detail::hostPathOf(path))->synced; }

} // namespace orvessa::dbengine
