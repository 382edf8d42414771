// libFuzzer entry for the PCX, TGA and BMP readers (built with clang only; see scripts/fuzz).
#include "image_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"

ORVESSA_FUZZ_ENTRY("fuzz_image", orvessa::fuzz::ImageFuzzDriver)
