// libFuzzer entry for the archive reader (built with clang only; see scripts/fuzz).
#include "archive_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"

ORVESSA_FUZZ_ENTRY("fuzz_archive", orvessa::fuzz::ArchiveFuzzDriver)
