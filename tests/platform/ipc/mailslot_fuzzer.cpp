// libFuzzer entry for the mailslot reader's record framing (built with clang only; see scripts/fuzz).
#include "mailslot_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"
#include "tests/support/temp_site.h"

namespace {

// A runtime folder of its own for the life of the process.
struct SiteAndDriver {
    explicit SiteAndDriver(orvessa::fuzz::MailslotFuzzDriver::Failure fail) : driver(std::move(fail)) {}
    void Run(const std::uint8_t *data, std::size_t size) { driver.Run(data, size); }
    orvessa::test::TempSite site;
    orvessa::fuzz::MailslotFuzzDriver driver;
};

} // namespace

ORVESSA_FUZZ_ENTRY("fuzz_mailslot", SiteAndDriver)
