// libFuzzer entry for the card-format checker (built with clang only; see scripts/fuzz). The
// same driver runs on random texts for a bounded time in the normal tests.
#include "tests/hardware/card_formats/wiegand_fuzz_driver.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));
    orvessa::fuzz::RunWiegandCheck(text, [](const std::string &what) {
        std::fprintf(stderr, "fuzz_wiegand: %s\n", what.c_str());
        std::abort();
    });
    return 0;
}
