// The transform library: the one operation the plug-ins use.
#include "platform/host/host_export.h"
#include "platform/host/host_ordinals.h"

#include <cstdint>

// Packs count bytes, taken step apart from source, into target: count 3 and step 3 read offsets 0,
// 3 and 6. Null pointers are refused even when count is 0.
extern "C" HOST_EXPORT std::int32_t TORXFM32_14(void *target, const void *source, std::int32_t count,
                                                std::int32_t step) {
    if (!target || !source || count < 0 || step < 1)
        return -1;
    auto *to = static_cast<std::uint8_t *>(target);
    const auto *from = static_cast<const std::uint8_t *>(source);
    for (std::int32_t i = 0; i < count; ++i)
        to[i] = from[static_cast<std::ptrdiff_t>(i) * step];
    return 0;
}
