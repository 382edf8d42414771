// Bytes both ways between a port and the panel simulator, over a pseudo-terminal and over
// loopback TCP, with the serial filter; and the output queue limit.
#include "tests/ioserver/lines/port_fixture.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/tcp_far_end.h"

#include <memory>

namespace orvessa::test {
namespace {

using panelsim::PanelSimulator;
using panelsim::PumpUntil;

struct ByteCase {
    const char *name;
    std::string fromPanel;
    std::string filtered; // as a serial port hands it on
};

// The filter replaces bytes one for one, so both columns have equal length and a test can wait for
// a byte count. Literals such as "\x01" "1F" are split because a hex escape would otherwise
// swallow the digits after it, and the NUL row gives its length because a plain literal would end
// at the first zero.
const std::vector<ByteCase> kByteCases = {
    {"x and = become blanks, X < ~ pass", "ax=X<~", "a  X<~"},
    {"E9, DEL and 80 become blanks", "\xE9\x7F\x80Z", "   Z"},
    {"a panel frame passes", "\x02\x01" "1F\x09\x03\x0D\x0A", "\x02\x01" "1F\x09\x03\x0D\x0A"},
    {"XON, XOFF, ESC and BEL pass", "\x11\x13\x1B\x07", "\x11\x13\x1B\x07"},
    {"NUL and other controls become blanks", std::string("\x00\x04\x08\x0C\x1F", 5), "     "},
    {"only the panels' lower-case letters pass", "abcdefghijklmnopqrstuvwxyz", "abcdef h  k    pq  t  w   "},
    {"punctuation outside the set becomes blanks", "\"$'()[]^_`{|}", "             "},
    {"punctuation in the set passes", "!#%&*+,-./09:;<>?@AZ", "!#%&*+,-./09:;<>?@AZ"},
};

std::string allByteValues() {
    std::string bytes;
    // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

enum class Link { SerialPty, AnswerPty, RemoteTcp };

// One port on one kind of line, with the simulator at the far end.
class LinkUnderTest {
public:
    // The far end is created first in both branches: its TCP port number or device path has to be
    // known before the port that connects to it can be configured.
    explicit LinkUnderTest(Link link) {
        if (link == Link::RemoteTcp) {
            auto tcp = std::make_unique<panelsim::TcpFarEnd>();
            const quint16 tcpPort = tcp->port();
            far = std::move(tcp);
            port = std::make_unique<RecordingPort>("COM5", remoteRow("COM5", tcpPort), 32000, 8192);
        } else {
            auto pty = std::make_unique<panelsim::PtyFarEnd>();
            // The mapping from COM3 to the pseudo-terminal must be in place before the port is
            // constructed under that name.
            mapPort(site, "COM3", pty->devicePath());
            far = std::move(pty);
            const char *type = link == Link::SerialPty ? "Serial" : "Answer";
            port = std::make_unique<RecordingPort>("COM3", comPortRow("COM3", type), 32000, 8192);
        }
        sim = std::make_unique<PanelSimulator>(*far, nullptr);
        // Only the Serial type filters its input; the Answer port uses the same kind of
        // pseudo-terminal but passes bytes raw.
        filtered = link == Link::SerialPty;
    }

    // Members are destroyed from the bottom up, so the simulator goes before the far end it refers
    // to, and the site and publisher outlast the port.
    TempSite site;
    RecordingPublisher publisher;
    std::unique_ptr<panelsim::FarEnd> far;
    std::unique_ptr<RecordingPort> port;
    std::unique_ptr<PanelSimulator> sim;
    bool filtered = false;
};

class PortBytesTest : public ::testing::TestWithParam<Link> {};

TEST_P(PortBytesTest, BytesPassBothWaysWithTheSerialFilter) {
    LinkUnderTest link(GetParam());
    RecordingPort &port = *link.port;
    // The line has to be up first, so that the refused write below can be put down to the inactive
    // port and not to a missing connection.
    ASSERT_TRUE(PumpUntil([&] { return port.lineUp(); }, kWaitMs));
    EXPECT_FALSE(port.Write("early")) << "a port that is not active writes nothing";
    port.Open();
    port.setAcceptInput(true);

    for (const ByteCase &c : kByteCases) {
        SCOPED_TRACE(c.name);
        port.received.clear();
        link.sim->send(c.fromPanel);
        const std::string &expected = link.filtered ? c.filtered : c.fromPanel;
        // Waits for the count and not for the content, so wrong bytes show up as a readable
        // comparison below instead of as a timeout.
        ASSERT_TRUE(PumpUntil([&] { return port.received.size() >= expected.size(); }, kWaitMs));
        EXPECT_EQ(port.received, expected);
    }

    SCOPED_TRACE("every byte value written reaches the panels unchanged");
    // Restarts the simulator's count at zero, so that 256 received bytes are exactly the ones
    // written next.
    link.sim->clearRecords();
    ASSERT_TRUE(port.Write(allByteValues()));
    ASSERT_TRUE(PumpUntil([&] { return link.sim->receivedCount() >= 256; }, kWaitMs));
    EXPECT_EQ(link.sim->received(), allByteValues());
    EXPECT_TRUE(link.publisher.exceptions.empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, PortBytesTest, ::testing::Values(Link::SerialPty, Link::AnswerPty, Link::RemoteTcp),
                         [](const auto &info) {
                             // The returned names become part of the test names, and the default
                             // branch gives the lambda a value on every path.
                             switch (info.param) {
                             case Link::SerialPty: return "SerialPty";
                             case Link::AnswerPty: return "AnswerPty";
                             default: return "RemoteTcp";
                             }
                         });

TEST(PortInput, IsReadAndDroppedUntilTheNetworkTakesThePort) {
    LinkUnderTest link(Link::SerialPty);
    RecordingPort &port = *link.port;
    port.Open();
    link.sim->send("LOST");
    // Calls Service on every turn, and finishes only when the simulator has sent everything and
    // the port has left nothing unread on the line.
    ASSERT_TRUE(PumpUntil([&] { port.Service(); return port.line()->available() == 0 && link.sim->sent() == "LOST"; }, kWaitMs));
    // Bytes may still be on their way through the pseudo-terminal when the wait ends; this gives
    // them time to arrive and be dropped too.
    panelsim::PumpFor(50);
    port.Service();
    EXPECT_EQ(port.received, "");
    port.setAcceptInput(true);
    link.sim->send("KEPT");
    ASSERT_TRUE(PumpUntil([&] { return port.received.size() >= 4; }, kWaitMs));
    // Exactly "KEPT" shows that the earlier bytes were discarded and not held back for delivery
    // once input is accepted.
    EXPECT_EQ(port.received, "KEPT");
}

TEST(PortOutputQueue, SerialRefusesAWriteThatWouldPassItsLimitAndWritesNoneOfIt) {
    LinkUnderTest link(Link::SerialPty);
    RecordingPort &port = *link.port;
    port.Open();
    const std::string waiting(8000, 'W');
    ASSERT_TRUE(port.Write(waiting));
    EXPECT_FALSE(port.Write(std::string(300, 'R'))) << "8000 waiting + 300 passes 8192";
    // This also shows that the refusal left nothing behind: had even one R been queued, 8000 + 1 +
    // 192 would pass 8192. Nothing pumps the line between the writes, so the first 8000 bytes are
    // still counted.
    EXPECT_TRUE(port.Write(std::string(192, 'F'))) << "8000 waiting + 192 fills the queue exactly";
    ASSERT_TRUE(PumpUntil([&] { return link.sim->receivedCount() >= 8192; }, kWaitMs));
    // Keeps listening past the expected count, so that stray R bytes would still be caught by the
    // comparison.
    panelsim::PumpFor(50);
    EXPECT_EQ(link.sim->received(), waiting + std::string(192, 'F'));
}

TEST(PortOutputQueue, TcpRefusesOnceThenCountsRefusedWritesAsSentWithoutWritingThem) {
    LinkUnderTest link(Link::RemoteTcp);
    RecordingPort &port = *link.port;
    ASSERT_TRUE(PumpUntil([&] { return port.lineUp(); }, kWaitMs));
    port.Open();
    const std::string waiting(8000, 'W');
    ASSERT_TRUE(port.Write(waiting));
    EXPECT_FALSE(port.Write(std::string(300, 'R')));
    // The first refusal sets this flag, and from then on a refused write returns true.
    EXPECT_TRUE(port.sendErrorSeen());
    // Later failures report success so the transport lets the packet time out.
    EXPECT_TRUE(port.Write(std::string(300, 'S')));
    ASSERT_TRUE(PumpUntil([&] { return link.sim->receivedCount() >= 8000; }, kWaitMs));
    panelsim::PumpFor(50);
    // Only the first write arrives; neither the 300 R bytes that were refused openly nor the 300 S
    // bytes reported as sent reach the panels.
    EXPECT_EQ(link.sim->received(), waiting);
    EXPECT_EQ(link.publisher.countCaption("Send Failed"), 0) << "a full queue is no send error to show";
}

} // namespace
} // namespace orvessa::test
