// libFuzzer entry for the message parser and the reply matcher (built with clang only; see
// scripts/fuzz). The same driver runs for a bounded time in the normal tests.
#include "tests/ioserver/lines/mirp_fuzz_driver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

orvessa::fuzz::MirpFuzzDriver &driver() {
    static orvessa::fuzz::MirpFuzzDriver instance([](const std::string &what) {
        std::fprintf(stderr, "fuzz_mirp: %s\n", what.c_str());
        std::abort();
    });
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // A site of its own: the network reads its settings and writes its list settings there.
    std::string folder = (std::filesystem::temp_directory_path() / "orvessa-fuzz-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 0;
    const std::string root = folder;
    setenv("ORVESSA_SITE_ROOT", root.c_str(), 1);
    setenv("ORVESSA_INI", (root + "/PRAXON32.INI").c_str(), 1);
    setenv("ORVESSA_RUNTIME_DIR", (root + "/run").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    driver().Run(data, size);
    return 0;
}
