// The output-only port: escapes, the bytes on the wire, and the table of output ports.
#include "ioserver/lines/memory_line.h"
#include "ioserver/lines/serial_output.h"
#include "ioserver/lines/traffic_display.h"
#include "tests/ioserver/lines/port_fixture.h"
#include "tools/panelsim/sim/pty_far_end.h"

namespace orvessa::test {
namespace {

TEST(SerialOutputEscapes, DecodeToBytes) {
    // Texts are written with doubled backslashes, so the decoder sees a single one. In "\X4G" the
    // G counts as 0 and gives hex 40; in "Z\X4" the missing second digit gives the same.
    struct {
        const char *name;
        std::string text;
        std::string bytes;
    } const cases[] = {
        {"letters after the backslash in either case", "AB\\x41\\r", "AB\x41\x0D"},
        {"a non-digit counts as 0", "\\X4G", "\x40"},
        {"an unknown escape writes nothing", "a\\Qb", "ab"},
        {"control letters", "\\a\\B\\c\\F\\n\\R", "\x01\x02\x03\x0C\x0A\x0D"},
        {"a zero byte is a byte", "\\x00Z", std::string("\0Z", 2)},
        {"an escape cut short by the end", "Z\\X4", "Z\x40"},
        {"a lone backslash at the end", "Z\\", "Z"},
        {"at most 255 bytes", std::string(300, 'A'), std::string(255, 'A')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeOutputEscapes(c.text), c.bytes) << c.name;
}

class TrafficRecorder : public TrafficDisplay {
public:
    // One digit is added per call, so the flags string tells how often the display was called as
    // well as with which flag.
    void AppendTraffic(int lineFlag, std::string_view text) override {
        shown.append(text);
        flags += std::to_string(lineFlag);
    }
    void PortClosing() override {}
    std::string shown;
    std::string flags;
};

TEST(SerialOutputPort, WritesTheDecodedBytesZeroIncludedAndShowsThem) {
    TempSite site;
    RecordingPublisher publisher;
    panelsim::PtyFarEnd pty;
    mapPort(site, "COM4", pty.devicePath());
    panelsim::PanelSimulator sim(pty, nullptr);
    SerialOutput output("COM4", comPortRow("COM4", "Output"));
    EXPECT_EQ(output.kind(), PORT_OUTPUT);
    EXPECT_STREQ(output.GetClassName(), "IOPortWindow");
    output.Open();
    TrafficRecorder traffic;
    output.setTrafficWindow(&traffic);

    // The length is given because the zero byte would end a plain literal: five letters, the zero,
    // CR and LF make 8.
    const std::string expected("PRINT\x00\x0D\x0A", 8);
    ASSERT_TRUE(output.WriteText("PRINT\\X00\\r\\n"));
    ASSERT_TRUE(panelsim::PumpUntil([&] { return sim.receivedCount() >= expected.size(); }, kWaitMs));
    EXPECT_EQ(sim.received(), expected);
    EXPECT_EQ(traffic.shown, expected);
    EXPECT_EQ(traffic.flags, "1");
    // The recorder is declared after the port and so is destroyed before it; detaching it keeps
    // the port from holding a pointer to a dead object.
    output.setTrafficWindow(nullptr);
}

TEST(OutputPortTable, FindsPortsByTheirNumber) {
    struct {
        const char *name;
        int number;
    } const names[] = {{"COM1", 1}, {"COM9", 9}, {"\\\\.\\COM12", 12}, {"COM10", 10}, {"COM2:", 2}, {"LPT1", 0}};
    // The device-path form and a trailing colon still yield the number, while a name that is not a
    // COM port yields 0.
    for (const auto &n : names)
        EXPECT_EQ(OutputPortNumber(n.name), n.number) << n.name;

    TempSite site;
    RecordingPublisher publisher;
    auto com1 = std::make_unique<SerialOutput>("COM1", comPortRow("COM1", "Output"), std::make_unique<MemoryLine>());
    auto com10 = std::make_unique<SerialOutput>("COM10", comPortRow("COM10", "Output"), std::make_unique<MemoryLine>());
    RegisterOutputPort(com1.get());
    RegisterOutputPort(com10.get());
    EXPECT_EQ(FindOutputPort(1), com1.get());
    // COM10 is registered second on purpose: a table that went by the first digit alone would
    // overwrite COM1 here.
    EXPECT_EQ(FindOutputPort(10), com10.get()) << "COM10 must not take COM1's place";
    com10.reset();
    // Destroying a port must take it out of the table, which holds raw pointers, and must leave
    // the other entries alone.
    EXPECT_EQ(FindOutputPort(10), nullptr);
    EXPECT_EQ(FindOutputPort(1), com1.get());
}

} // namespace
} // namespace orvessa::test
