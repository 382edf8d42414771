// libFuzzer entry for the INI reader and writer (built with clang only; see scripts/fuzz).
#include "ini_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"

ORVESSA_FUZZ_ENTRY("fuzz_ini", orvessa::fuzz::IniFuzzDriver)
