// libFuzzer entry for the MCI command parser (built with clang only; see scripts/fuzz).
#include "mci_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"

ORVESSA_FUZZ_ENTRY("fuzz_mci", orvessa::fuzz::MciFuzzDriver)
