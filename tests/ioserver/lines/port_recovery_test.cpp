// Lines that fail: a killed simulator behind a TCP port, a serial device that vanishes and
// comes back, and ports that cannot open at start.
#include "tests/ioserver/lines/port_fixture.h"
#include "tools/panelsim/sim/pty_far_end.h"

#include <QProcess>
#include <QSerialPort>
#include <QTcpServer>

#include <sys/resource.h>

namespace orvessa::test {
namespace {

using panelsim::PumpFor;
using panelsim::PumpUntil;

// The simulator program on a TCP port, echoing.
class SimulatorProcess {
public:
    // Blocks until the program prints its first line or kWaitMs runs out. On a timeout port_ stays
    // 0, which the tests check before they go on. Port 0 lets the system choose a free port.
    explicit SimulatorProcess(quint16 port = 0) {
        process_.start(PANELSIM_PROGRAM, {"--tcp", QString::number(port)});
        if (!process_.waitForReadyRead(kWaitMs))
            return;
        // For "tcp 40123" the section after the first space is "40123"; text that is no number
        // converts to 0, the same value as a failed start.
        const QString line = QString::fromLatin1(process_.readLine()).trimmed(); // "tcp <port>"
        port_ = static_cast<quint16>(line.section(' ', 1).toUInt());
    }
    ~SimulatorProcess() { kill(); }
    // May be called twice, since the destructor calls it again after a test has done so. Waiting
    // for the end makes sure the process is gone before a successor asks for the same port.
    void kill() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(kWaitMs);
    }
    quint16 port() const { return port_; }

private:
    QProcess process_;
    quint16 port_ = 0;
};

// Steps the clock past the retry interval and services the port a few times.
void retryOnce(ManualTicks &ticks, IOPort &port) {
    // The order matters: Service compares against the stepped clock, and the pumping afterwards
    // lets the outcome of an asynchronous connect arrive.
    ticks.advance(IOPort::kLineRetryInterval);
    port.Service();
    PumpFor(100);
}

// Needs an echoing far end and a port that accepts input. Clearing first keeps earlier bytes out
// of the exact comparison, and a refused Write returns false at once instead of waiting out
// kWaitMs.
bool echoes(RecordingPort &port, const std::string &text) {
    port.received.clear();
    return port.Write(text) && PumpUntil([&] { return port.received == text; }, kWaitMs);
}

// User plus system time of the whole process, so only differences are meaningful: 1 s and 250000
// µs give 1.25.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(PortRecovery, KilledTcpSimulatorIsReportedOnceAndReconnectedWhenBack) {
    TempSite site;
    RecordingPublisher publisher;
    // Declared before the port so that the stepped clock is in place when the port is built and
    // outlasts it.
    ManualTicks ticks;
    auto sim = std::make_unique<SimulatorProcess>();
    ASSERT_NE(sim->port(), 0) << "the simulator program did not start";
    const quint16 tcpPort = sim->port();
    RecordingPort port("COM5", remoteRow("COM5", tcpPort), 32000, 8192);
    // A TCP connect finishes in the event loop, so the state has to be pumped for, not checked
    // right after construction.
    ASSERT_TRUE(PumpUntil([&] { return port.lineUp(); }, kWaitMs));
    port.Open();
    port.setAcceptInput(true);
    ASSERT_TRUE(echoes(port, "BEFORE"));

    sim->kill();
    ASSERT_TRUE(PumpUntil([&] { return !port.lineUp() && publisher.countCode(IO_COMGENERALFAIL) == 1; }, kWaitMs));
    EXPECT_EQ(publisher.exceptions.front().path, "COM5");
    EXPECT_EQ(publisher.exceptions.front().response, "<System>");

    // While the simulator is away every retry is refused, and none of them is reported again.
    const std::size_t messagesAfterLoss = publisher.messages.size();
    for (int i = 0; i < 3; ++i)
        retryOnce(ticks, port);
    EXPECT_FALSE(port.lineUp());
    EXPECT_EQ(publisher.countCode(IO_COMGENERALFAIL), 1);
    EXPECT_EQ(publisher.messages.size(), messagesAfterLoss);
    port.Service(); // no retry before the interval is up
    PumpFor(50);

    // The port's row still holds the old number, so the new simulator must listen on exactly that
    // one.
    sim = std::make_unique<SimulatorProcess>(tcpPort);
    ASSERT_EQ(sim->port(), tcpPort);
    retryOnce(ticks, port);
    ASSERT_TRUE(PumpUntil([&] { return port.lineUp(); }, kWaitMs));
    EXPECT_TRUE(echoes(port, "AFTER"));
    EXPECT_FALSE(port.sendErrorSeen());
}

TEST(PortRecovery, VanishedSerialDeviceIsReportedOnceNotSpunOnAndReopened) {
    TempSite site;
    RecordingPublisher publisher;
    ManualTicks ticks;
    // The far end gets a fixed path inside the site, so the INI mapping still fits when the device
    // is opened again.
    panelsim::PtyFarEnd pty(site.root() / "ttyPanel");
    mapPort(site, "COM3", pty.devicePath());
    panelsim::PanelSimulator sim(pty, std::make_unique<panelsim::EchoModel>());
    RecordingPort port("COM3", comPortRow("COM3", "Serial"), 32000, 8192);
    ASSERT_TRUE(port.lineUp());
    port.Open();
    port.setAcceptInput(true);
    ASSERT_TRUE(echoes(port, "BEFORE"));

    pty.hangUp();
    ASSERT_TRUE(PumpUntil([&] { return !port.lineUp(); }, kWaitMs));
    const double cpuBefore = cpuSeconds();
    PumpFor(500);
    // Reading in a loop would burn close to 0.5 s of processor time in these 500 ms; an idle port
    // stays well below half of that.
    EXPECT_LT(cpuSeconds() - cpuBefore, 0.25) << "a hung-up device must not be read in a loop";
    EXPECT_EQ(publisher.countCode(IO_COMGENERALFAIL), 1);
    EXPECT_FALSE(port.Write("LOST")) << "nothing can be written while the device is gone";

    for (int i = 0; i < 3; ++i)
        retryOnce(ticks, port);
    EXPECT_FALSE(port.lineUp());
    EXPECT_EQ(publisher.countCode(IO_COMGENERALFAIL), 1);
    EXPECT_EQ(publisher.countCaption("COM3"), 1) << "the loss is shown once, its retries not at all";

    ASSERT_TRUE(pty.open()); // the device is back under the same name
    retryOnce(ticks, port);
    // One retry is enough and needs no further pumping, because a serial device opens within the
    // Service call.
    ASSERT_TRUE(port.lineUp());
    EXPECT_TRUE(echoes(port, "AFTER"));
}

TEST(PortStart, MissingComportRowIsReportedAndThePortStaysInert) {
    TempSite site;
    RecordingPublisher publisher;
    RecordingPort port("COM7", std::nullopt, 32000, 8192);
    // The report comes from the constructor itself, before Open or Service has run.
    ASSERT_EQ(publisher.exceptions.size(), 1u);
    EXPECT_EQ(publisher.exceptions[0].code, IO_COMGENERALFAIL);
    EXPECT_EQ(publisher.exceptions[0].path, "COM7");
    EXPECT_EQ(publisher.messages.at(0).text, "Error: General COM Failure");
    port.Open();
    EXPECT_FALSE(port.isActive());
    EXPECT_FALSE(port.Write("X"));
    // Passes by returning: servicing a port without a row must do no harm.
    port.Service();
}

TEST(PortStart, MissingDeviceIsShownOnceAndOpenedWhenItAppears) {
    TempSite site;
    RecordingPublisher publisher;
    ManualTicks ticks;
    const auto link = site.root() / "ttyLater";
    mapPort(site, "COM3", link.string());
    RecordingPort port("COM3", comPortRow("COM3", "Serial"), 32000, 8192);
    ASSERT_EQ(publisher.messages.size(), 1u);
    EXPECT_EQ(publisher.messages[0].text, "Serial Port not available on Computer.");
    EXPECT_EQ(publisher.messages[0].caption, "COM3");
    port.Open();
    // Active and connected are separate states: Open succeeds here while Write still fails for
    // want of a line.
    EXPECT_TRUE(port.isActive()) << "a missing device does not make the port unavailable";
    EXPECT_FALSE(port.Write("X"));
    retryOnce(ticks, port);
    EXPECT_EQ(publisher.messages.size(), 1u);

    // Creating the far end makes the mapped path exist, so the next retry finds a device.
    panelsim::PtyFarEnd pty(link);
    panelsim::PanelSimulator sim(pty, std::make_unique<panelsim::EchoModel>());
    retryOnce(ticks, port);
    ASSERT_TRUE(port.lineUp());
    port.setAcceptInput(true);
    EXPECT_TRUE(echoes(port, "HELLO"));
}

TEST(PortStart, DeviceInUseIsShownAndThePortNeverActivates) {
    TempSite site;
    site.writeIni("");
    RecordingPublisher publisher;
    ManualTicks ticks;
    panelsim::PtyFarEnd pty;
    // The exception checked below depends on Debug=Y; the "Port In Use" box is checked separately.
    mapPort(site, "COM3", pty.devicePath(), "[IOServer]\nDebug=Y\n");
    // The holder must have the device open before the port is constructed, as that is when the
    // port finds it taken.
    QSerialPort holder(QString::fromStdString(pty.devicePath()));
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));

    RecordingPort port("COM3", comPortRow("COM3", "Serial"), 32000, 8192);
    EXPECT_EQ(publisher.countCaption("Port In Use"), 1);
    EXPECT_EQ(publisher.countCode(IO_COMGENERALFAIL), 1) << "reported as an error in debug mode";
    EXPECT_FALSE(port.isAvailable());
    port.Open();
    EXPECT_FALSE(port.isActive());
    // With the device free again, a line that stays down shows that the port gave up, unlike one
    // whose device was merely missing.
    holder.close();
    retryOnce(ticks, port);
    EXPECT_FALSE(port.lineUp()) << "a port found in use is not tried again";
}

TEST(PortStart, RefusedTcpConnectIsShownOnceAcrossRetries) {
    TempSite site;
    RecordingPublisher publisher;
    ManualTicks ticks;
    quint16 closedPort = 0;
    {
        // Listening briefly yields a port number that was free; leaving the block closes the
        // listener, so connects to it are refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    RecordingPort port("COM5", remoteRow("COM5", closedPort), 32000, 8192);
    ASSERT_TRUE(PumpUntil([&] { return publisher.countCaption("IPAddress Not Found") == 1; }, kWaitMs));
    EXPECT_TRUE(publisher.messages[0].text.starts_with("Error on Connect()"));
    for (int i = 0; i < 3; ++i)
        retryOnce(ticks, port);
    EXPECT_EQ(publisher.messages.size(), 1u);
    // A refused connect leaves the port available, so it goes on retrying, while a device in use
    // ends that for good.
    EXPECT_TRUE(port.isAvailable());
}

} // namespace
} // namespace orvessa::test
