// libFuzzer entry for the pipe client's greeting and stream (built with clang only; see scripts/fuzz).
#include "pipe_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"
#include "tests/support/temp_site.h"

namespace {

// A runtime folder of its own for the life of the process.
struct SiteAndDriver {
    explicit SiteAndDriver(orvessa::fuzz::PipeFuzzDriver::Failure fail) : driver(std::move(fail)) {}
    void Run(const std::uint8_t *data, std::size_t size) { driver.Run(data, size); }
    orvessa::test::TempSite site;
    orvessa::fuzz::PipeFuzzDriver driver;
};

} // namespace

ORVESSA_FUZZ_ENTRY("fuzz_pipe", SiteAndDriver)
