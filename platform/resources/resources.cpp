/*
 * Keeps one process-wide map from number to text behind a mutex. The map holds the registered
 * pointers themselves, and loadString copies the text out while the lock is held.
 */
#include "platform/resources/resources.h"

#include <map>
#include <mutex>

namespace orvessa::res {

namespace {
std::mutex tableLock;
std::map<int, const char *> &table() {
    static std::map<int, const char *> strings;
    return strings;
}
} // namespace

void registerStrings(std::span<const StringEntry> entries) {
    std::lock_guard lock(tableLock);
    for (const auto &e : entries)
        if (e.text)
            table().emplace(e.id, e.text);
}

std::string loadString(int id) {
    std::lock_guard lock(tableLock);
    auto it = table().find(id);
    return it == table().end() ? std::string() : std::string(it->second);
}

bool hasString(int id) {
    std::lock_guard lock(tableLock);
    return table().count(id) != 0;
}

} // namespace orvessa::res
