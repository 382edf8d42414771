// libFuzzer entry for the report criteria matcher (built with clang only; see scripts/fuzz).
#include "criteria_match_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"

ORVESSA_FUZZ_ENTRY("fuzz_criteria_match", orvessa::fuzz::CriteriaMatchFuzzDriver)
