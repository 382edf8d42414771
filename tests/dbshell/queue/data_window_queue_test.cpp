// The download queue as the main window drives it: timer 1002 sends one command a tick (every
// 500 ms while work remains, else every 2000 ms) to the I/O server's mailslot, the close sends
// what is left, and in TCP/IP mode each command is one datagram from a port of the window's
// own; an outage is shown once however often the queue tries again.
#include "dbshell/queue/dispatch_queue.h"
#include "platform/ipc/datagram.h"
#include "platform/ipc/mailslot.h"
#include "tests/dbshell/shell/shell_window_fixture.h"
#include "tests/support/slot_commands.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

void queueModified(const std::vector<std::string> &paths) {
    for (const std::string &path : paths)
        ProgramDispatchQueue()->Add(path.c_str(), kApmKind, kModifiedCode);
    ProgramDispatchQueue()->Commit();
}

} // namespace

TEST_F(ShellWindowTest, TheQueueTimerSendsOneCommandATickAndTheCloseSendsTheRest) {
    ipc::MailslotReader slot;
    slot.setSignalDelivery(false);
    ASSERT_TRUE(slot.open("messages")) << slot.lastError().text;
    DataWindow &w = startLoggedOn("ADMIN");
    ASSERT_NE(ProgramDispatchQueue(), nullptr);
    ASSERT_TRUE(waitFor([&] { return w.QueueTimerInterval() == kQueueIdleIntervalMs; })) << "the first tick at once";

    queueModified({"N1@A1", "N1@A2", "N1@A3"});
    std::vector<std::string> got;
    ASSERT_TRUE(waitFor([&] {
        for (const std::string &c : commandsIn(slot)) {
            got.push_back(c);
            if (got.size() < 3) {
                EXPECT_EQ(w.QueueTimerInterval(), kQueueBusyIntervalMs) << "work remains after " << got.size();
            }
        }
        return got.size() == 3;
    }));
    EXPECT_EQ(got, (std::vector<std::string>{"modified N1@A1", "modified N1@A2", "modified N1@A3"}));
    EXPECT_TRUE(waitFor([&] { return w.QueueTimerInterval() == kQueueIdleIntervalMs; })) << "idle again";

    queueModified({"N2@B1", "N2@B2", "N2@B3"});
    frame()->close();
    EXPECT_EQ(commandsIn(slot), (std::vector<std::string>{"modified N2@B1", "modified N2@B2", "modified N2@B3"}))
        << "sent at the close, not dropped";
    EXPECT_EQ(ProgramDispatchQueue(), nullptr);
}

TEST_F(ShellWindowTest, InTcpIpModeEachCommandIsADatagramFromAPortOfItsOwn) {
    ipc::DatagramSocket server;
    ASSERT_TRUE(server.bind(0)) << server.lastError().text;
    std::vector<ipc::Datagram> received;
    QObject::connect(&server, &ipc::DatagramSocket::datagramReceived,
                     [&](const ipc::Datagram &d) { received.push_back(d); });
    writeIni("[Network]\nNetworked=Y\nTCPIP=Y\nServerAddress=127.0.0.1\n[IPC]\nIOServer Port=" +
             std::to_string(server.localPort()) + "\n");
    SetTcpIpMode(true);
    DataWindow &w = startLoggedOn("ADMIN");
    ASSERT_NE(w.DatagramPort(), 0) << "bound when opened";
    EXPECT_NE(w.DatagramPort(), 124);

    queueModified({"N1@A1"});
    ASSERT_TRUE(waitFor([&] { return !received.empty(); }));
    EXPECT_EQ(received[0].data.left(18).toStdString(), "[modified(N1@A1`1`");
    EXPECT_EQ(received[0].senderPort, w.DatagramPort()) << "from the window's own port";
}

TEST_F(ShellWindowTest, ADatagramOutageIsShownOnceAndAgainAfterItEnded) {
    writeIni("[Network]\nNetworked=Y\nTCPIP=Y\n");
    SetTcpIpMode(true);
    DataWindow &w = startLoggedOn("ADMIN");
    ui::BoxRecorder boxes;
    // An IPv6 destination cannot be reached from the IPv4 socket: every send fails.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(w.SendDatagram("[x]", "::1"));
    ASSERT_EQ(boxes.boxes.size(), 1u) << "one box for the outage, not one a try";
    EXPECT_EQ(boxes.boxes[0].caption, "Send Failed");
    EXPECT_TRUE(w.SendDatagram("[x]", "127.0.0.1")) << "the outage ends";
    EXPECT_FALSE(w.SendDatagram("[x]", "::1"));
    EXPECT_EQ(boxes.boxes.size(), 2u) << "a new outage is shown";
}
