#include "client/events/ev_response.h"

#include "common/names.h"
#include "common/pxtables/pxtables.h"
#include "platform/ini/ini.h"

#include <array>
#include <cstdlib>

namespace orvessa::client {

namespace {

struct CacheEntry {
    pxExceptionRecord row;
    std::uint32_t stamp = 0;
};

struct ResponseCache {
    std::array<CacheEntry, ResponseCacheSize> entries;
    int count = 0;
    std::uint32_t clock = 0;
};

ResponseCache &cache() {
    static ResponseCache c;
    return c;
}

bool badging = false;

} // namespace

// The least recently used entry makes room once all 20 are filled. A name the table does not
// have changes nothing: overwriting the evicted entry's name would leave that name answering
// with the evicted response's priority and switches.
const pxExceptionRecord *LookupResponse(const std::string &name) {
    ResponseCache &c = cache();
    if (++c.clock == 0)
        c.count = 0;
    int oldest = 0;
    for (int i = 0; i < c.count; ++i) {
        CacheEntry &e = c.entries[static_cast<std::size_t>(i)];
        if (name == e.row.Text("Name")) {
            e.stamp = c.clock;
            return &e.row;
        }
        if (e.stamp < c.entries[static_cast<std::size_t>(oldest)].stamp)
            oldest = i;
    }
    pxExceptionRecord row;
    row.SetText("Name", name);
    pxException table;
    if (name.empty() || !table.Find(row))
        return nullptr;
    const int slot = c.count < ResponseCacheSize ? c.count++ : oldest;
    CacheEntry &e = c.entries[static_cast<std::size_t>(slot)];
    e.row = row;
    e.stamp = c.clock;
    return &e.row;
}

void ClearResponseCache() { cache().count = 0; }

int ResponseCacheCount() { return cache().count; }

bool EvBadgingAvailable() { return badging; }
void SetEvBadgingAvailable(bool on) { badging = on; }

namespace {
constexpr const char *HandleKey = "EventHandle";
const char *section() { return ProgramTable[PT_TitleClient]; }
} // namespace

EvHandleSrc::EvHandleSrc()
    : counter_(static_cast<std::int32_t>(std::strtol(ini::profileString(section(), HandleKey, "0", 31).c_str(), nullptr, 10))) {}

EvHandleSrc::~EvHandleSrc() { ini::writeProfileString(section(), HandleKey, std::to_string(counter_)); }

} // namespace orvessa::client
