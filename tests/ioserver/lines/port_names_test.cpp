// Port kinds, COM-port names and the devices behind them, and the line settings of a row.
#include "ioserver/lines/port.h"
#include "tests/ioserver/lines/port_fixture.h"
#include "tools/panelsim/sim/pty_far_end.h"

#include <termios.h>

namespace orvessa::test {
namespace {

// Matching is case-sensitive: "serial" falls to PORT_OTHER although "Serial" is PORT_SERIAL. An
// unlisted type such as "Velcor" is no error either; it gets the plain IOPortWindow class, which
// Output shares, and an empty icon name.
TEST(PortKinds, FollowTheRowTypeComparedExactly) {
    struct {
        const char *type;
        int kind;
        const char *className;
        const char *icon;
    } const cases[] = {
        {"Modem", PORT_MODEM, "DialOutPortWindow", "modem0"},
        {"Serial", PORT_SERIAL, "DirectPortWindow", "aaIcon"},
        {"Answer", PORT_ANSWER, "VelcorDialinPortWindow", ""},
        {"Dialin", PORT_DIALIN, "DialinPortWindow", ""},
        {"Output", PORT_OUTPUT, "IOPortWindow", ""},
        {"Remote", PORT_REMOTE, "RemotePortWindow", ""},
        {"serial", PORT_OTHER, "IOPortWindow", ""},
        {"Velcor", PORT_OTHER, "IOPortWindow", ""},
    };
    // Class and icon are looked up from the kind just returned, not from the type text, so one
    // wrong kind can fail several checks. The streamed type tells which row it was.
    for (const auto &c : cases) {
        const PortKind kind = PortKindOfType(c.type);
        EXPECT_EQ(kind, c.kind) << c.type;
        EXPECT_STREQ(PortClassName(kind), c.className) << c.type;
        EXPECT_STREQ(PortIconName(kind), c.icon) << c.type;
    }
}

// A name takes one of three routes: an INI entry wins, COMn is computed, and anything else is
// taken as a Unix name, where a full path passes unchanged and a bare one gets /dev/ in front. The
// port name keeps a trailing colon that the device path drops.
TEST(PortDevices, NamesMapToHostDevices) {
    TempSite site;
    site.writeIni("[Ports]\ncom3=/dev/ttyUSB0\n");
    struct {
        const char *name;
        const char *portName;
        const char *device;
    } const cases[] = {
        {"COM3", "COM3", "/dev/ttyUSB0"},               // the INI setting, key in any case
        {"COM1", "COM1", "/dev/ttyS0"},                 // COMn is ttyS(n-1)
        {"COM9:", "COM9:", "/dev/ttyS8"},               // a colon is cut
        {"COM10:", "COM10:", "/dev/ttyS9"},
        {"COM10", "COM10", "/dev/ttyS9"},               // not COM1
        {"\\\\.\\COM12", "COM12", "/dev/ttyS11"},       // the device prefix is no part of the name
        {"/dev/ttyACM0", "/dev/ttyACM0", "/dev/ttyACM0"},
        {"ttyAMA0", "ttyAMA0", "/dev/ttyAMA0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PortNameOf(c.name), c.portName) << c.name;
        EXPECT_EQ(SerialDevicePath(c.name), c.device) << c.name;
    }
}

TEST(PortLineSettings, FlowFieldsCountOnlyWithoutDefaults) {
    ComPortRow row = comPortRow("COM3", "Serial");
    row.fRtsControl = "2";
    row.fOutxCtsFlow = "1";
    row.fOutX = "2"; // a one-bit field keeps its low bit
    row.fDtrContol = "6";

    // The four flow fields set above must leave no trace here, hence the comparison with a
    // default-constructed LineSettings as a whole.
    const LineSettings defaults = LineSettingsOf(row);
    EXPECT_EQ(defaults, LineSettings{}) << "UseDefaults Y: only 2400 7E1";
    EXPECT_EQ(defaults.baudRate, 2400);
    EXPECT_EQ(defaults.byteSize, 7);
    EXPECT_EQ(defaults.parity, LineSettings::EvenParity);
    EXPECT_EQ(defaults.stopBits, LineSettings::OneStopBit);

    // Only the flag changes, so every difference from the defaults comes from the same row. Lower
    // case "n" must count as well.
    row.useDefaults = "n";
    const LineSettings fromRow = LineSettingsOf(row);
    EXPECT_EQ(fromRow.rtsControl, LineSettings::ControlHandshake);
    EXPECT_TRUE(fromRow.outxCtsFlow);
    EXPECT_FALSE(fromRow.outX);
    // The row's 6 is binary 110; its low two bits, 10, give 2.
    EXPECT_EQ(fromRow.dtrControl, 2);
    // The row names no baud rate, so 2400 stays even without the defaults.
    EXPECT_EQ(fromRow.baudRate, 2400);
}

TEST(PortLineSettings, ReachTheTerminal) {
    for (const char *useDefaults : {"Y", "N"}) {
        SCOPED_TRACE(useDefaults);
        TempSite site;
        RecordingPublisher publisher;
        panelsim::PtyFarEnd pty;
        mapPort(site, "COM3", pty.devicePath());
        ComPortRow row = comPortRow("COM3", "Serial");
        row.useDefaults = useDefaults;
        row.fRtsControl = "2";
        row.fOutxCtsFlow = "1";
        // The constructor opens the line, so the INI mapping has to be written before it.
        IOPort port("COM3", row, 32000, 8192);
        ASSERT_TRUE(port.lineUp());
        termios terminal{};
        // Both ends of a pseudo-terminal share one set of terminal attributes, so the control side
        // shows what the port applied to the device.
        ASSERT_EQ(tcgetattr(pty.controlFd(), &terminal), 0);
        EXPECT_EQ(cfgetospeed(&terminal), static_cast<speed_t>(B2400));
        EXPECT_EQ((terminal.c_cflag & CRTSCTS) != 0, std::string(useDefaults) == "N");
        port.SetBaudRate(9600); // refused as a whole (a pseudo-terminal has no 7 data bits); the rate applies
        ASSERT_EQ(tcgetattr(pty.controlFd(), &terminal), 0);
        EXPECT_EQ(cfgetospeed(&terminal), static_cast<speed_t>(B9600));
    }
}

} // namespace
} // namespace orvessa::test
