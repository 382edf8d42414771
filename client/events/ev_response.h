#pragma once
// What the station's events share: the cached lookup of event responses (table "except"),
// the stored event-handle counter, and whether badging is available.
#include <cstdint>
#include <string>

class pxExceptionRecord;

namespace orvessa::client {

inline constexpr int ResponseCacheSize = 20;

// The "except" row of that name, or nullptr when the table has none. The row lives in the
// cache: read it at once and do not keep the pointer.
const pxExceptionRecord *LookupResponse(const std::string &name);
// Empties the cache, so edited responses take effect (the main window's timer, once a minute).
void ClearResponseCache();
// The cache's filled entries (for the tests of its eviction).
int ResponseCacheCount();

// [Badge] "Enabled", "Picture Only" or "Exists" on, as the main window read it at start-up.
bool EvBadgingAvailable();
void SetEvBadgingAvailable(bool on);

// The stored counter of event handles ([Commander] "EventHandle"): read at start, written
// back at exit. The station takes its handles from the event manager, so the value is carried
// unchanged across a run.
class EvHandleSrc {
public:
    EvHandleSrc();
    ~EvHandleSrc();
    EvHandleSrc(const EvHandleSrc &) = delete;
    EvHandleSrc &operator=(const EvHandleSrc &) = delete;
    std::int32_t Value() const { return counter_; }

private:
    std::int32_t counter_ = 0;
};

} // namespace orvessa::client
