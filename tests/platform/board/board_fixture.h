#pragma once
// A private site with a simulation file of the test's own, a fresh board read from it and the
// board's clock made virtual, so grabs are reproducible.
#include "platform/board/board_simulation.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>
#include <string>

namespace orvessa::test {

class BoardTest : public ::testing::Test {
protected:
    // Simulation file text; the display defaults to 1024 x 768 at 32 bits unless given.
    void startBoard(const std::string &simulation = "") {
        writeFile(site.root() / "ZOVSIM.INI",
                  (simulation.find("[Display]") == std::string::npos ? "[Display]\nWidth=1024\nHeight=768\nDepth=32\n"
                                                                      : "") +
                      simulation);
        board::simulation::reset();
        board::simulation::useVirtualClock(true);
    }
    void SetUp() override { startBoard(); }
    void TearDown() override { board::simulation::reset(); }

    TempSite site;
};

// The calls of the trace, by name only, that are not polls or profile reads.
inline std::vector<std::string> callNames() {
    std::vector<std::string> names;
    for (const auto &e : board::callTrace())
        names.push_back(e.call);
    return names;
}

} // namespace orvessa::test
