// libFuzzer entry for the event-manager link's command scanner and field split (built with
// clang only; see scripts/fuzz).
#include "ex_command_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"

ORVESSA_FUZZ_ENTRY("fuzz_ex_command", orvessa::fuzz::ExCommandFuzzDriver)
