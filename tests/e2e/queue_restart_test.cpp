// The queue of deferred commands in the real I/O server: a row queued by one run of zemtra runs
// in the next, once its network is up on the panel simulator; and zemtra killed (SIGKILL) in
// the middle of a queue check loses no row it had not run. A row is seen to run by its event:
// each row names an APM the network does not have, and the network answers such a command
// with an event, which the server (in TCP/IP mode) sends as a datagram before the row leaves
// the table.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_rows.h"
#include "ioserver/commands/command_queue.h"
#include "platform/ipc/datagram.h"
#include "platform/ipc/mailslot.h"
#include "tests/support/temp_site.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orvessa::test {
namespace {

// The event manager's end, read on a thread of its own so that no datagram waits in the
// socket's buffer while the test looks elsewhere. Keeps the last field of each event text,
// the text of the event: for a command to an unknown APM, the command's target.
class EventListener {
public:
    EventListener() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int size = 8 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        timeval wait{0, 100000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        reader_ = std::thread([this] { read(); });
    }
    ~EventListener() {
        stop_ = true;
        reader_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    std::multiset<std::string> texts() const {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    std::size_t count(const std::string &text) const {
        std::lock_guard lock(mutex_);
        return texts_.count(text);
    }
    // Every one of the texts came.
    bool cameAll(const std::set<std::string> &texts) const {
        std::lock_guard lock(mutex_);
        for (const std::string &text : texts)
            if (!texts_.count(text))
                return false;
        return true;
    }
    // How many of the texts came, each counted once.
    std::size_t cameOf(const std::set<std::string> &texts) const {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const std::string &text : texts)
            n += texts_.count(text) ? 1 : 0;
        return n;
    }

private:
    void read() {
        char buffer[4096];
        while (!stop_) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                continue;
            const std::string event(buffer, static_cast<std::size_t>(n));
            std::lock_guard lock(mutex_);
            texts_.insert(event.substr(event.rfind('\r') + 1));
        }
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    mutable std::mutex mutex_;
    std::multiset<std::string> texts_;
};

class QueueAcrossRuns : public E2eSiteTest {
protected:
    QueueAcrossRuns() {
        ipc::DatagramSocket probe; // a free port for the server's command datagrams
        EXPECT_TRUE(probe.bind(0));
        openSite("[Network]\nNetworked=1\nTCPIP=1\nServerAddress=127.0.0.1\n[IPC]\nEvent Manager Port=" +
                 std::to_string(events.port()) + "\nIOServer Port=" + std::to_string(probe.localPort()) + "\n");
        e2e::addPlantRows({.connectSchedule = ""});
    }

    // The settings of a run: with connect, COM1 (the simulator's terminal) connects Plant.
    void settings(const std::string &device, bool connect, const std::string &ioServer = {}) {
        site.writeIni(baseIni_ + "[Ports]\nCOM1=" + device + "\n[IOServer]\n" + (connect ? "COM1=Plant\n" : "") +
                      ioServer);
    }
    std::string startPanels(Program &panels) {
        const std::string line = panels.firstLine(); // "pty <device>"
        EXPECT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
        return line.size() > 4 ? line.substr(4) : std::string();
    }
    static std::vector<pxSchedulerRecord> queueRows() {
        pxScheduler table;
        pxSchedulerRecord row;
        std::vector<pxSchedulerRecord> rows;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            rows.push_back(row);
        table.SelectEnd();
        return rows;
    }
    static bool send(const std::string &text) {
        return ipc::writeMailslot(R"(\\.\mailslot\messages)",
                                  QByteArray(text.c_str(), static_cast<qsizetype>(text.size() + 1)));
    }

    EventListener events;
};

TEST_F(QueueAcrossRuns, ARowQueuedByOneRunRunsInTheNextOnceItsNetworkIsUp) {
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "5"});
    const std::string device = startPanels(panels);
    {
        settings(device, false);
        Program server(ZEMTRA_PROGRAM, {"--headless"});
        ASSERT_TRUE(waitFor([&] { return server.log().find("IOServer: running") != std::string::npos; }, kStartMs));
        ASSERT_TRUE(send("[open(Plant@Elsewhere`0`0`0`0`OP`)]"));
        ASSERT_TRUE(waitFor([] { return queueRows().size() == 1; }, kStartMs)) << server.log();
        EXPECT_EQ(server.stop(), 0) << server.log();
    }
    ASSERT_EQ(queueRows().size(), 1u) << "the row outlives the run";
    EXPECT_EQ(events.count("Plant@Elsewhere"), 0u) << "and did not run";

    settings(device, true);
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([] { return e2e::networkInUse() == "Y"; }, kNetworkUpMs)) << server.log();
    ASSERT_TRUE(waitFor([] { return queueRows().empty(); }, kNetworkUpMs)) << server.log();
    ASSERT_TRUE(waitFor([&] { return events.count("Plant@Elsewhere") > 0; }, kNetworkUpMs)) << server.log();
    QTest::qWait(500);
    EXPECT_EQ(events.count("Plant@Elsewhere"), 1u) << "it ran, once";
    EXPECT_EQ(server.log().find("dropped after"), std::string::npos) << server.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

TEST_F(QueueAcrossRuns, KilledInTheMiddleOfAQueueCheckItLosesNoRowItHadNotRun) {
    constexpr int kRows = 1500;
    constexpr timedate::Seconds kRowsDueInSeconds = 20;
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "5"});
    const std::string device = startPanels(panels);
    settings(device, true, "Scheduler Timer=5000\nCheck Scheduler=5000\n");
    // Rows as another run of the server left them, due once the network is surely up.
    const timedate::Seconds due = timedate().GetSeconds() + kRowsDueInSeconds;
    std::set<std::string> targets;
    {
        pxScheduler table;
        ASSERT_TRUE(table.BeginChanges());
        for (int i = 0; i < kRows; ++i) {
            const std::string target = "Plant@Missing" + std::to_string(i);
            std::optional<pxSchedulerRecord> row = QueueRowFor(target, NMessage(2, "OP", 0, due, 1), due);
            ASSERT_TRUE(row && table.Insert(*row)) << target;
            targets.insert(target);
        }
        ASSERT_TRUE(table.EndChanges());
    }
    {
        Program server(ZEMTRA_PROGRAM, {"--headless"});
        ASSERT_TRUE(waitFor([] { return e2e::networkInUse() == "Y"; }, kNetworkUpMs)) << server.log();
        ASSERT_TRUE(waitFor([&] { return events.cameOf(targets) >= 100; }, kNetworkUpMs)) << server.log();
        server.kill();
    }
    const std::multiset<std::string> seen = events.texts();
    std::set<std::string> left;
    for (const pxSchedulerRecord &row : queueRows())
        left.insert(row.Text("Address"));
    ASSERT_FALSE(left.empty()) << "the check had ended before the kill: the test needs more rows";
    for (const std::string &target : targets)
        ASSERT_TRUE(left.count(target) || seen.count(target)) << target << " was lost without running";
    for (const std::string &target : left)
        EXPECT_TRUE(targets.count(target)) << target;

    // The next run takes up what is left; every row has run at least once then.
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([] { return queueRows().empty(); }, 2 * kNetworkUpMs)) << server.log();
    EXPECT_TRUE(waitFor([&] { return events.cameAll(targets); }, kNetworkUpMs))
        << events.cameOf(targets) << " of " << kRows << " rows were seen to run";
    EXPECT_EQ(server.log().find("dropped after"), std::string::npos) << server.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
