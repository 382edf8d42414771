// The simulator's output stays bounded for a far end that stops reading: an echo holds its
// sender back, output nobody asked for is dropped with a trace line, and the line works again
// once the far end reads. Over a pseudo-terminal and loopback TCP, in-process and as the program.
#include "tools/panelsim/sim/packet_panel.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"
#include "tools/panelsim/sim/tcp_far_end.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace panelsim {
namespace {

constexpr int kWaitMs = 20000;
// Feeding stops after this long even when the line never holds the sender back.
constexpr int kFloodMs = 15000;
// The line has taken nothing for this long: the sender is held back.
constexpr int kHeldBackMs = 300;

// The I/O server's end, read and written only when the test says, so it can stop reading
// altogether: a terminal opened by its path, or a socket with small buffers of its own.
class Peer {
public:
    explicit Peer(int fd) : fd_(fd) {}
    ~Peer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    static std::unique_ptr<Peer> OpenTerminal(const std::string &path) {
        return std::make_unique<Peer>(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
    }
    static std::unique_ptr<Peer> Connect(quint16 port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 16 * 1024;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return std::make_unique<Peer>(-1);
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return std::make_unique<Peer>(fd);
    }

    bool isOpen() const { return fd_ >= 0; }
    // What the system takes of the bytes now.
    std::size_t write(std::string_view bytes) {
        const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
        return count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    // What has arrived.
    std::string read() {
        std::string bytes;
        char buffer[65536];
        for (ssize_t count; (count = ::read(fd_, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(count));
        return bytes;
    }

private:
    int fd_;
};

std::unique_ptr<Peer> peerOf(FarEnd &far) {
    if (auto *pty = dynamic_cast<PtyFarEnd *>(&far))
        return Peer::OpenTerminal(pty->devicePath());
    auto peer = Peer::Connect(dynamic_cast<TcpFarEnd &>(far).port());
    PumpUntil([&] { return far.isConnected(); }, kWaitMs);
    return peer;
}

// What the peer feeds in: random bytes, so a lost, doubled or reordered stretch shows.
class Stream {
public:
    std::string next(std::size_t count) {
        std::string bytes(count, '\0');
        for (char &c : bytes)
            c = static_cast<char>(byte_(random_));
        return bytes;
    }

private:
    std::mt19937 random_{5};
    std::uniform_int_distribution<int> byte_{0, 255};
};

struct Flood {
    std::string taken; // what the line took, in order
    bool heldBack = false;
};

// Feeds the line from the peer, never reading, until it takes nothing for kHeldBackMs (and,
// where the test can see it, the simulator says it stopped reading: on a loaded machine a
// pause alone proves nothing), the flood time is up or watch() answers false; watch runs
// between rounds.
Flood floodWithoutReading(Peer &peer, const std::function<bool()> &watch,
                          const std::function<bool()> &stoppedReading = [] { return true; }) {
    Stream stream;
    Flood flood;
    std::string next = stream.next(64 * 1024);
    QElapsedTimer sinceTaken;
    sinceTaken.start();
    const QDeadlineTimer deadline(kFloodMs);
    while (!deadline.hasExpired() && watch()) {
        const std::size_t count = peer.write(next);
        if (count > 0) {
            flood.taken += next.substr(0, count);
            next = next.substr(count) + stream.next(count);
            sinceTaken.restart();
        } else if (sinceTaken.elapsed() >= kHeldBackMs && stoppedReading()) {
            flood.heldBack = true;
            break;
        }
        PumpFor(1);
    }
    return flood;
}

// Reads until as much came back as was fed, and answers whether it came back unchanged.
::testing::AssertionResult echoedWhole(Peer &peer, const std::string &fed) {
    std::string echoed;
    PumpUntil([&] { return (echoed += peer.read()).size() >= fed.size(); }, kWaitMs);
    if (echoed == fed)
        return ::testing::AssertionSuccess();
    const auto differ = std::mismatch(echoed.begin(), echoed.end(), fed.begin(), fed.end());
    return ::testing::AssertionFailure() << echoed.size() << " bytes came back of " << fed.size()
                                         << ", the first difference at " << (differ.first - echoed.begin());
}

::testing::AssertionResult echoesAgain(Peer &peer) {
    const std::string probe = "AFTER\r\n";
    peer.write(probe);
    std::string echoed;
    if (PumpUntil([&] { return (echoed += peer.read()).size() >= probe.size(); }, kWaitMs) && echoed == probe)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "echo after catching up: \"" << DescribeBytes(echoed) << "\"";
}

std::unique_ptr<FarEnd> makeFarEnd(bool tcp) {
    if (tcp)
        return std::make_unique<TcpFarEnd>();
    return std::make_unique<PtyFarEnd>();
}

struct EchoCase {
    const char *name;
    bool tcp;
    std::size_t splitSize;
    int splitDelayMs;
};

TEST(PanelOutputBound, EchoHoldsBackAPeerThatDoesNotReadAndCatchesUpWhenItDoes) {
    const EchoCase cases[] = {
        {"pty", false, 0, 0},
        {"tcp", true, 0, 0},
        {"pty, replies in 512-byte pieces 1 ms apart", false, 512, 1},
        {"tcp, replies in 512-byte pieces 1 ms apart", true, 512, 1},
    };
    for (const EchoCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto far = makeFarEnd(c.tcp);
        PanelSimulator sim(*far, std::make_unique<EchoModel>());
        sim.faults().splitSize = c.splitSize;
        sim.faults().splitDelayMs = c.splitDelayMs;
        auto peer = peerOf(*far);
        ASSERT_TRUE(peer->isOpen());

        std::size_t mostQueued = 0;
        const Flood flood = floodWithoutReading(
            *peer,
            [&] {
                mostQueued = std::max(mostQueued, sim.queuedOut());
                return true;
            },
            [&] { return !far->isReading(); });
        EXPECT_TRUE(flood.heldBack) << "the line took " << flood.taken.size() << " bytes and still reads";
        EXPECT_FALSE(far->isReading());
        // An echo runs ahead of the limit by no more than the answer to one read.
        EXPECT_LE(mostQueued, PanelSimulator::kOutputBacklog + FarEnd::kReadChunk);
        EXPECT_EQ(sim.droppedOut(), 0u) << "an echo is held back, never dropped";
        EXPECT_NE(sim.traceText().find("input held back"), std::string::npos);

        EXPECT_TRUE(echoedWhole(*peer, flood.taken));
        EXPECT_TRUE(far->isReading());
        EXPECT_TRUE(echoesAgain(*peer));
    }
}

TEST(PanelOutputBound, UnaskedOutputBeyondTheLimitIsDroppedWithATraceLine) {
    constexpr std::size_t kBlock = 64 * 1024;
    // Enough to fill the system's buffers too (a loopback socket takes a few megabytes).
    constexpr int kMostSends = 250;
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "tcp" : "pty");
        auto far = makeFarEnd(tcp);
        PanelSimulator sim(*far, nullptr);
        auto peer = peerOf(*far);
        ASSERT_TRUE(peer->isOpen());

        // Sends, each one byte value over and over, until a few have been dropped.
        std::size_t mostQueued = 0;
        int sends = 0;
        for (int afterFirstDrop = 0; sends < kMostSends && afterFirstDrop < 4; ++sends) {
            sim.send(std::string(kBlock, static_cast<char>(sends)));
            PumpFor(1);
            mostQueued = std::max(mostQueued, sim.queuedOut());
            afterFirstDrop += sim.droppedOut() > 0;
        }
        EXPECT_LE(mostQueued, PanelSimulator::kMaxOutputQueued + kBlock);
        EXPECT_GT(sim.droppedOut(), 0u);
        EXPECT_EQ(sim.droppedOut() % kBlock, 0u) << "a send is dropped whole or not at all";
        EXPECT_NE(sim.traceText().find("!! output full"), std::string::npos);

        // What arrives is whole sends, in the order they were made.
        const std::size_t expected = sends * kBlock - sim.droppedOut();
        std::string arrived;
        ASSERT_TRUE(PumpUntil([&] { return (arrived += peer->read()).size() >= expected; }, kWaitMs));
        ASSERT_EQ(arrived.size(), expected);
        for (std::size_t at = 0; at < arrived.size(); at += kBlock) {
            ASSERT_EQ(arrived.compare(at, kBlock, std::string(kBlock, arrived[at])), 0) << "a send cut at " << at;
            if (at > 0) {
                ASSERT_LT(static_cast<unsigned char>(arrived[at - 1]), static_cast<unsigned char>(arrived[at]))
                    << "sends out of order at " << at;
            }
        }
        sim.send("AFTER");
        std::string after;
        EXPECT_TRUE(PumpUntil([&] { return (after += peer->read()) == "AFTER"; }, kWaitMs));
        EXPECT_NE(sim.traceText().find("more dropped while the output was full"), std::string::npos)
            << "a run of drops is summed up once the output takes sends again";
    }
}

TEST(PanelOutputBound, ReportsWaitingForATickAreBoundedAndTheDropTraced) {
    PacketPanel panels;
    std::vector<std::string> notices;
    panels.setNotice([&](const std::string &text) { notices.push_back(text); });
    for (std::size_t i = 0; i < PacketPanel::kMaxReports; ++i)
        ASSERT_TRUE(panels.queueReport(PacketPanel::EventBody("", 1, "WAITING")));
    EXPECT_FALSE(panels.queueReport(PacketPanel::EventBody("", 2, "ONE TOO MANY")));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("dropped: RDR 02 ONE TOO MANY"), std::string::npos) << notices[0];

    std::size_t sent = 0;
    panels.onTick([&](std::string_view) { ++sent; });
    EXPECT_EQ(sent, PacketPanel::kMaxReports);
    EXPECT_TRUE(panels.queueReport(PacketPanel::EventBody("", 3, "ROOM AGAIN")));
}

TEST(PanelOutputBound, DigitsTooManyForAPacketNumberAreNotHeld) {
    PacketPanel panels;
    std::vector<std::string> replies;
    const Reply reply = [&](std::string_view bytes) { replies.emplace_back(bytes); };
    for (int i = 0; i < 64; ++i)
        panels.onReceive(i == 0 ? std::string("\x02\x01") + std::string(4094, 'F') : std::string(4096, 'F'), reply);
    EXPECT_EQ(panels.stray().size(), 4096u) << "the digits went on as stray bytes, as they came";
    panels.onReceive("\x02\x01" "1F\x09\x03\x0A\x01" "QA\r\n", reply);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_NE(replies[0].find("QA+"), std::string::npos);
}

// The program itself: its resident memory from /proc while a peer feeds it and never reads.
class SimulatorProgram {
public:
    explicit SimulatorProgram(const QStringList &args) {
        process_.start(PANELSIM_PROGRAM, args);
        if (process_.waitForReadyRead(kWaitMs))
            where_ = QString::fromLatin1(process_.readLine()).trimmed(); // "pty <device>" or "tcp <port>"
    }
    ~SimulatorProgram() {
        process_.terminate();
        if (!process_.waitForFinished(kWaitMs))
            process_.kill();
    }
    std::unique_ptr<Peer> connect() const {
        if (where_.startsWith("pty "))
            return Peer::OpenTerminal(where_.section(' ', 1).toStdString());
        return Peer::Connect(static_cast<quint16>(where_.section(' ', 1).toUInt()));
    }
    std::size_t residentBytes() const {
        std::ifstream status("/proc/" + std::to_string(process_.processId()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stoul(line.substr(6)) * 1024;
        return 0;
    }

private:
    QProcess process_;
    QString where_;
};

TEST(PanelOutputBound, ProgramEchoingToAPeerThatDoesNotReadStaysSmall) {
    // Output and trace limits, the records kept and the socket's buffer, with room to spare.
    constexpr std::size_t kGrowthLimit = 16u << 20;
    for (const QStringList &args : {QStringList{"--pty"}, QStringList{"--tcp", "0"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        SimulatorProgram program(args);
        auto peer = program.connect();
        ASSERT_TRUE(peer->isOpen());
        ASSERT_TRUE(echoesAgain(*peer)) << "the program echoes by default";
        const std::size_t residentAtStart = program.residentBytes();
        ASSERT_GT(residentAtStart, 0u);

        std::size_t mostResident = residentAtStart;
        const Flood flood = floodWithoutReading(*peer, [&] {
            mostResident = std::max(mostResident, program.residentBytes());
            return mostResident - residentAtStart < kGrowthLimit;
        });
        EXPECT_LT(mostResident - residentAtStart, kGrowthLimit);
        EXPECT_TRUE(flood.heldBack) << "the program took " << flood.taken.size() << " bytes and still reads";

        EXPECT_TRUE(echoedWhole(*peer, flood.taken));
        EXPECT_TRUE(echoesAgain(*peer));
    }
}

} // namespace
} // namespace panelsim
