#pragma once
// The libFuzzer entry for a driver class: Driver(fail) and Driver::Run(data, size). A broken
// promise is written with the target's name and aborts, so libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define ORVESSA_FUZZ_ENTRY(NAME, DRIVER)                                                                     \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {                      \
        static DRIVER driver([](const std::string &what) {                                                   \
            std::fprintf(stderr, NAME ": %s\n", what.c_str());                                               \
            std::abort();                                                                                    \
        });                                                                                                  \
        driver.Run(data, size);                                                                              \
        return 0;                                                                                            \
    }
