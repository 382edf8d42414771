// The panel simulator: script rules, faults on a real line, and the trace.
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"
#include "tools/panelsim/sim/tcp_far_end.h"

#include <QTcpSocket>

#include <unistd.h>

#include <gtest/gtest.h>

namespace panelsim {
namespace {

// The longest wait for something that must happen. Where nothing may arrive, the tests pump for a
// fixed time instead.
constexpr int kWaitMs = 5000;

// The I/O server's side of a TCP link, kept simple: bytes in, each arrival counted.
class TcpClient {
public:
    explicit TcpClient(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            // TCP may join pieces sent close together into one arrival, so arrivals can be lower
            // than the number of sends.
            received += socket.readAll().toStdString();
            ++arrivals;
        });
        // Only starts connecting; the event loop has to run before the link is up, which is why
        // Rig pumps after building its members.
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void write(const std::string &bytes) { socket.write(bytes.data(), static_cast<qint64>(bytes.size())); }
    QTcpSocket socket;
    std::string received;
    int arrivals = 0;
};

// The order of the members matters: the simulator refers to far and the client asks it for its
// port, so far is built first and destroyed last.
struct Rig {
    explicit Rig(std::unique_ptr<PanelModel> model) : sim(far, std::move(model), 7), client(far.port()) {
        PumpUntil([&] { return far.isConnected(); }, kWaitMs);
    }
    TcpFarEnd far;
    PanelSimulator sim;
    TcpClient client;
};

TEST(PanelScript, ParsesRulesAndNamesTheBadLine) {
    std::string error;
    // The doubled backslashes reach Parse as script escapes, which it decodes itself. The comment
    // and the blank line give no rule, and \s keeps a leading space in the reply.
    const auto rules = ScriptModel::Parse("# modem\nATZ\\r => 0\\r\n\n\\x02Q => \\sOK\\x03\n", &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].expect, "ATZ\r");
    EXPECT_EQ(rules[0].reply, "0\r");
    EXPECT_EQ(rules[1].expect, "\x02Q");
    EXPECT_EQ(rules[1].reply, " OK\x03");

    // One bad line voids the whole script, the good rule ahead of it included.
    EXPECT_TRUE(ScriptModel::Parse("ATZ => 0\nno arrow here\n", &error).empty());
    EXPECT_EQ(error, "line 2: no \"=>\" in \"no arrow here\"");
}

TEST(PanelScript, AnswersRulesMatchedAcrossSplitInput) {
    Rig rig(std::make_unique<ScriptModel>(ScriptModel::Parse("ATZ\\r => 0\\r\nATDT => 1\\r", nullptr)));
    rig.client.write("AT");
    // Lets "AT" arrive on its own; without the pause both writes could come in as one.
    PumpFor(50);
    // The second rule has no CR, so it matches before the number; the junk and the digits match
    // nothing and get no answer.
    rig.client.write("Z\rjunk ATDT5551234\r");
    ASSERT_TRUE(PumpUntil([&] { return rig.client.received.size() >= 4; }, kWaitMs));
    EXPECT_EQ(rig.client.received, "0\r1\r");
}

TEST(PanelFaults, SplitSilentAndGarbage) {
    Rig rig(std::make_unique<EchoModel>());
    rig.sim.faults().splitSize = 2;
    // Six bytes in pieces of 2 make three, far enough apart to arrive one by one.
    rig.sim.faults().splitDelayMs = 30;
    rig.client.write("ABCDEF");
    ASSERT_TRUE(PumpUntil([&] { return rig.client.received.size() >= 6; }, kWaitMs));
    EXPECT_EQ(rig.client.received, "ABCDEF");
    EXPECT_GE(rig.client.arrivals, 3) << "the reply came in pieces";

    rig.client.received.clear();
    // Back to the defaults first, so that each part tests one fault alone.
    rig.sim.faults() = Faults{};
    rig.sim.faults().silent = true;
    rig.client.write("QUIET");
    PumpFor(200);
    EXPECT_EQ(rig.client.received, "");
    EXPECT_NE(rig.sim.traceText().find("!! silent, not sent: QUIET"), std::string::npos);

    rig.sim.faults() = Faults{};
    rig.sim.faults().garbageBytes = 5;
    rig.client.write("X");
    // 5 garbage bytes and the echoed X make 6; only the last has a known value.
    ASSERT_TRUE(PumpUntil([&] { return rig.client.received.size() >= 6; }, kWaitMs));
    EXPECT_EQ(rig.client.received.back(), 'X') << "garbage goes ahead of the reply";
}

TEST(PanelFaults, DropsTheLineAfterTheBytesGiven) {
    Rig rig(std::make_unique<EchoModel>());
    rig.sim.faults().dropAfterBytes = 4;
    rig.client.write("ABCD");
    ASSERT_TRUE(PumpUntil([&] { return rig.client.socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    // The limit is reached by the very bytes being echoed, and the line goes before the echo gets
    // out.
    EXPECT_EQ(rig.client.received, "");
    EXPECT_FALSE(rig.far.isConnected());
}

TEST(PanelPty, HangUpTakesTheLinkAndReopenRenewsIt) {
    // The process id keeps test runs side by side from sharing a link.
    const auto link = std::filesystem::temp_directory_path() / ("panelsim-link-" + std::to_string(::getpid()));
    PtyFarEnd pty(link);
    const std::string first = pty.terminalPath();
    EXPECT_EQ(std::filesystem::read_symlink(link), first);
    pty.hangUp();
    EXPECT_FALSE(pty.isConnected());
    // symlink_status looks at the link itself; following it would also report a link left dangling
    // as missing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    ASSERT_TRUE(pty.open());
    // Compared with the path as it is now, since reopening may give another terminal.
    EXPECT_EQ(std::filesystem::read_symlink(link), pty.terminalPath());
}

TEST(PanelTrace, DescribesBytesForAPerson) {
    // The literal is split so that 1F is not read as part of the \x01 escape, and the length of 10
    // keeps the zero byte from ending the string.
    EXPECT_EQ(DescribeBytes(std::string("\x02\x01" "1F\x09\x03\x0D\x0A\x00\xE9", 10)),
              "<STX><SOH>1F<TAB><ETX><CR><LF><00><E9>");
}

} // namespace
} // namespace panelsim
