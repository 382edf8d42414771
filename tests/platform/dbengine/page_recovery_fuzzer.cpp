// libFuzzer entry for the table engine's damaged-page recovery and row check (built with clang
// only; see scripts/fuzz).
#include "page_recovery_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"

ORVESSA_FUZZ_ENTRY("fuzz_page_recovery", orvessa::fuzz::PageRecoveryFuzzDriver)
