// libFuzzer entry for the APM models' event and card-report lines (built with clang only; see
// scripts/fuzz).
#include "tests/ioserver/panels/panel_lines_fuzz_driver.h"
#include "tests/support/fuzz_entry.h"

#include <QApplication>
#include <cstdlib>

namespace {

// The network and the simulator run on Qt's event loop; the rig's site lives with the driver.
struct AppAndDriver {
    explicit AppAndDriver(orvessa::fuzz::PanelLinesFuzzDriver::Failure fail) : driver(std::move(fail)) {}
    void Run(const std::uint8_t *data, std::size_t size) { driver.Run(data, size); }
    int argc = 1;
    char name[17] = "fuzz_panel_lines";
    char *argv[2] = {name, nullptr};
    bool offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
    QApplication app{argc, argv};
    orvessa::fuzz::PanelLinesFuzzDriver driver;
};

} // namespace

ORVESSA_FUZZ_ENTRY("fuzz_panel_lines", AppAndDriver)
