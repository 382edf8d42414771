// libFuzzer entry for the DDE wire reader (built with clang only; see scripts/fuzz).
#include "dde_wire_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"

ORVESSA_FUZZ_ENTRY("fuzz_dde_wire", orvessa::fuzz::DdeWireFuzzDriver)
