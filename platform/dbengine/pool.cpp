#include "platform/dbengine/internal.h"
#include "platform/dbengine/write_count.h"

#include <algorithm>
#include <list>
#include <mutex>

namespace orvessa::dbengine {

namespace detail {

namespace {

// Enough for the tables one program keeps busy; the oldest idle connection goes first.
constexpr std::size_t kMaxIdle = 64;

struct Pool {
    std::mutex mutex;
    std::list<std::unique_ptr<TableFile>> idle; // most recently returned first
    std::unordered_map<std::string, std::shared_ptr<FileGeneration>> generations;
};

Pool &pool() {
    static Pool *instance = new Pool; // lives until exit, after every static user
    return *instance;
}

} // namespace

std::unique_ptr<TableFile> borrowTableFile(const std::string &tablePath, Result &result) {
    const std::string host = hostPathOf(tablePath);
    std::unique_ptr<TableFile> found;
    std::vector<std::unique_ptr<TableFile>> stale;
    {
        auto &p = pool();
        std::lock_guard lock(p.mutex);
        for (auto it = p.idle.begin(); it != p.idle.end();) {
            if ((*it)->hostPath() != host) {
                ++it;
            } else if (!found && (*it)->sameFileAsOnDisk()) {
                found = std::move(*it);
                it = p.idle.erase(it);
            } else if (!found) {
                // The file was replaced (restored, rebuilt) since this handle saw it.
                stale.push_back(std::move(*it));
                it = p.idle.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (found) {
        result = kOk;
        return found;
    }
    result = TableFile::open(tablePath, found);
    return found;
}

void returnTableFile(std::unique_ptr<TableFile> file) {
    if (!file || sqlite3_get_autocommit(file->db()) == 0)
        return; // never pool a connection inside a transaction
    std::unique_ptr<TableFile> dropped;
    auto &p = pool();
    std::lock_guard lock(p.mutex);
    p.idle.push_front(std::move(file));
    if (p.idle.size() > kMaxIdle) {
        dropped = std::move(p.idle.back());
        p.idle.pop_back();
    }
}

void closeIdleTableFiles() {
    std::list<std::unique_ptr<TableFile>> closing;
    auto &p = pool();
    std::lock_guard lock(p.mutex);
    closing.swap(p.idle);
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

std::uint64_t localWriteCount(const std::string &path) { return detail::generationFor(detail::hostPathOf(path))->value; }

} // namespace orvessa::dbengine
