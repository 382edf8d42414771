// libFuzzer entry for the command parser (built with clang only; see scripts/fuzz). The same
// driver runs for a bounded time in the normal tests.
#include "tests/ioserver/commands/command_fuzz_driver.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static orvessa::fuzz::CommandFuzzDriver driver([](const std::string &what) {
        std::fprintf(stderr, "fuzz_command: %s\n", what.c_str());
        std::abort();
    });
    driver.Run(data, size);
    return 0;
}
