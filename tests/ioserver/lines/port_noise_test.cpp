// Random bytes from the simulator for a bounded time: the port and its traffic window take
// them without crashing and without growing. ORVESSA_NOISE_SECONDS sets the time per line
// (the full run is 60; the default keeps the suite fast).
#include "ioserver/windows/debug_window.h"
#include "tests/ioserver/lines/port_fixture.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/tcp_far_end.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace orvessa::test {
namespace {

using panelsim::PumpFor;
using panelsim::PumpUntil;

int noiseMilliseconds() {
    const char *seconds = std::getenv("ORVESSA_NOISE_SECONDS");
    return seconds ? std::atoi(seconds) * 1000 : 2000;
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Counts what it receives and shows it in the traffic window, as the protocol layer does.
class CountingPort : public IOPort {
public:
    using IOPort::IOPort;
    void Receive(std::string_view bytes) override {
        count += bytes.size();
        ShowTraffic(bytes, 0);
    }
    std::size_t count = 0;
};

void runNoise(CountingPort &port, panelsim::PanelSimulator &sim) {
    port.Open();
    port.setAcceptInput(true);
    IODebugWindow *window = IODebugWindow::Toggle(&port);
    ASSERT_NE(window, nullptr);
    const std::size_t limit = TrafficSettings::Read().textLimit;

    const int duration = noiseMilliseconds();
    constexpr std::size_t kChunk = 4096;
    sim.startNoise(duration, kChunk, 1);
    PumpFor(std::min(500, duration / 4)); // Qt's buffers and the window reach their size
    const std::size_t residentAtStart = residentBytes();
    std::size_t largestHeld = 0;
    std::size_t largestWaiting = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (sim.noiseRunning() && elapsed.elapsed() < duration + 5000) {
        PumpFor(20);
        port.Service();
        largestHeld = std::max(largestHeld, window->heldCharacters());
        largestWaiting = std::max(largestWaiting, port.line()->available());
    }
    const std::size_t growth = residentBytes() - std::min(residentBytes(), residentAtStart);

    EXPECT_FALSE(sim.noiseRunning());
    EXPECT_GT(port.count, sim.noiseSent() / 2) << "the port kept up with the noise";
    EXPECT_LE(largestHeld, limit + kChunk * 6) << "the traffic window stays near its limit";
    EXPECT_LE(largestWaiting, static_cast<std::size_t>(port.inputQueueSize()));
    EXPECT_LT(growth, 2u << 20) << "resident memory grew by " << growth << " bytes";
    ::testing::Test::RecordProperty("NoiseBytes", std::to_string(sim.noiseSent()));
}

TEST(PortNoise, SerialPortOverAPseudoTerminal) {
    TempSite site;
    RecordingPublisher publisher;
    panelsim::PtyFarEnd pty;
    mapPort(site, "COM3", pty.devicePath());
    panelsim::PanelSimulator sim(pty, nullptr, 12);
    CountingPort port("COM3", comPortRow("COM3", "Serial"), 32000, 8192);
    ASSERT_TRUE(port.lineUp());
    runNoise(port, sim);
}

TEST(PortNoise, RemotePortOverTcp) {
    TempSite site;
    RecordingPublisher publisher;
    panelsim::TcpFarEnd tcp;
    panelsim::PanelSimulator sim(tcp, nullptr, 34);
    CountingPort port("COM5", remoteRow("COM5", tcp.port()), 32000, 8192);
    ASSERT_TRUE(PumpUntil([&] { return port.lineUp() && tcp.isConnected(); }, kWaitMs));
    runNoise(port, sim);
}

} // namespace
} // namespace orvessa::test
