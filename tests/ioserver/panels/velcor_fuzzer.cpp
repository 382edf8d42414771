// libFuzzer entry for the "Velcor" dial-in line (built with clang only; see scripts/fuzz).
#include "tests/support/fuzz_entry.h"
#include "tests/support/temp_site.h"
#include "tests/ioserver/panels/velcor_fuzz_driver.h"

namespace {

// A site of its own for the life of the process: the line reads its settings there.
struct SiteAndDriver {
    explicit SiteAndDriver(orvessa::fuzz::VelcorFuzzDriver::Failure fail) : driver(std::move(fail)) {}
    void Run(const std::uint8_t *data, std::size_t size) { driver.Run(data, size); }
    orvessa::test::TempSite site;
    orvessa::fuzz::VelcorFuzzDriver driver;
};

} // namespace

ORVESSA_FUZZ_ENTRY("fuzz_velcor", SiteAndDriver)
