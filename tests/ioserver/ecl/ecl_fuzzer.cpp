// libFuzzer entry for the module language (built with clang only; see scripts/fuzz): each input
// is a module file, loaded and run in every state. The same driver runs for a bounded time in
// the normal tests.
#include "tests/ioserver/ecl/ecl_fuzz_driver.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static orvessa::fuzz::EclFuzzDriver driver(
        [] {
            char pattern[] = "/tmp/orvessa-fuzz-ecl-XXXXXX";
            const char *dir = ::mkdtemp(pattern);
            if (!dir)
                std::abort();
            return orvessa::fuzz::PrepareFuzzSite(dir);
        }(),
        [](const std::string &what) {
            std::fprintf(stderr, "fuzz_ecl: %s\n", what.c_str());
            std::abort();
        });
    driver.Run(data, size);
    return 0;
}
