#include "platform/ipc/datagram.h"
#include "platform/ipc/ipc_settings.h"
#include "platform/ipc/pipe.h"
#include "tests/support/temp_site.h"

#include <QIODevice>
#include <QTest>
#include <QTcpServer>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <vector>

using namespace orvessa;
using namespace orvessa::ipc;

namespace {

quint16 freePort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// A TCP port free a moment ago (a free UDP port says nothing of TCP).
quint16 freeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray readSome(QIODevice &device, int atLeast) {
    QByteArray got;
    (void)QTest::qWaitFor([&] {
        got += device.readAll();
        return got.size() >= atLeast;
    }, 5000);
    return got;
}

} // namespace

TEST(IpcSettings, PortsDefaultToTheSuitesNumbersAndCanMove) {
    test::TempSite site;
    struct Case { const char *ini; std::uint16_t ioServer, eventManager; };
    const Case cases[] = {
        {"", 124, 123},
        {"[IPC]\nIOServer Port=40124\nEvent Manager Port=40123\n", 40124, 40123},
        {"[IPC]\nIOServer Port=0\n", 124, 123},
        {"[IPC]\nIOServer Port=70000\n", 124, 123},
        {"[IPC]\nIOServer Port=-5\n", 124, 123},
        {"[IPC]\nIOServer Port=abc\n", 124, 123},
    };
    for (const auto &c : cases) {
        site.writeIni(c.ini);
        EXPECT_EQ(ioServerPort(), c.ioServer) << c.ini;
        EXPECT_EQ(eventManagerPort(), c.eventManager) << c.ini;
    }
    site.writeIni("");
    EXPECT_EQ(bindAddress(), QHostAddress(QHostAddress::LocalHost));
    site.writeIni("[IPC]\nBind Address=0.0.0.0\n");
    EXPECT_EQ(bindAddress(), QHostAddress(QHostAddress::AnyIPv4));
    site.writeIni("[IPC]\nBind Address=not an address\n");
    EXPECT_EQ(bindAddress(), QHostAddress(QHostAddress::LocalHost));
}

TEST(Datagram, ReceiverRecordsTheSender) {
    test::TempSite site;
    DatagramSocket receiver, sender;
    ASSERT_TRUE(receiver.bind(0)) << receiver.lastError().text;
    ASSERT_TRUE(sender.bind(0));
    std::vector<Datagram> got;
    QObject::connect(&receiver, &DatagramSocket::datagramReceived, [&](const Datagram &d) { got.push_back(d); });

    ASSERT_TRUE(sender.sendToHost("127.0.0.1", receiver.localPort(), "[open(N@A@D`1`0`0`0`OP`)]"));
    ASSERT_TRUE(sender.sendToHost("localhost", receiver.localPort(), QByteArray()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 5000));
    EXPECT_EQ(got[0].data, "[open(N@A@D`1`0`0`0`OP`)]");
    EXPECT_TRUE(got[1].data.isEmpty());
    EXPECT_EQ(got[0].sender, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(got[0].senderPort, sender.localPort());
}

TEST(Datagram, NoListenerNoHangAndBusyPortRefused) {
    test::TempSite site;
    DatagramSocket sender;
    const quint16 nobody = freePort();
    for (int i = 0; i < 3; ++i) // the later sends meet any refusal the first one caused
        EXPECT_TRUE(sender.sendTo(QHostAddress::LocalHost, nobody, "lost")) << sender.lastError().text;
    EXPECT_FALSE(sender.sendToHost("no-such-host.invalid", nobody, "x"));
    EXPECT_EQ(sender.lastError().code, EHOSTUNREACH);

    DatagramSocket first, second;
    ASSERT_TRUE(first.bind(0));
    EXPECT_FALSE(second.bind(first.localPort()));
    EXPECT_TRUE(second.lastError());
}

namespace {

// Connects to path and checks a round trip through the server's end of the connection.
void expectRoundTrip(PipeServer &server, const std::string &path) {
    IpcError error;
    auto client = connectPipe(path, &error);
    ASSERT_TRUE(client) << path << ": " << error.text;
    std::unique_ptr<QIODevice> served;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (served = server.nextPendingConnection()) != nullptr; }, 5000)) << path;

    client->write("[[Logon`OP1]]");
    EXPECT_EQ(readSome(*served, 13), "[[Logon`OP1]]") << path;
    served->write("[[Ack`17]]");
    EXPECT_EQ(readSome(*client, 10), "[[Ack`17]]") << path;
}

} // namespace

TEST(Pipe, LocalAndTcpStreamsBothWays) {
    test::TempSite site;
    // Another program may take a port between the look and the listen: a few tries.
    PipeServer server;
    quint16 port = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = freeTcpPort();
        site.writeIni("[IPC]\nPipe readpipe Port=" + std::to_string(port) + "\n");
        if (server.listen("readpipe"))
            break;
    }
    ASSERT_TRUE(server.isListening()) << server.lastError().text;
    EXPECT_EQ(server.tcpPort(), port);
    expectRoundTrip(server, R"(\\.\pipe\readpipe)");
    expectRoundTrip(server, R"(\\127.0.0.1\pipe\ReadPipe)");
}

TEST(Pipe, OneServerPerNameAndClearErrors) {
    test::TempSite site;
    PipeServer server, rival;
    ASSERT_TRUE(server.listen("writepipe"));
    EXPECT_FALSE(rival.listen("WritePipe"));
    EXPECT_EQ(rival.lastError().code, EEXIST);

    struct Case { const char *path; int code; };
    const Case cases[] = {
        {R"(\\.\pipe\nobody)", ENOENT},
        {R"(\\127.0.0.1\pipe\portless)", ENOTSUP},
        {R"(\\*\pipe\writepipe)", EINVAL},
        {R"(\\.\mailslot\writepipe)", EINVAL},
    };
    for (const auto &c : cases) {
        IpcError error;
        EXPECT_FALSE(connectPipe(c.path, &error)) << c.path;
        EXPECT_EQ(error.code, c.code) << c.path << ": " << error.text;
    }
    server.close();
    EXPECT_TRUE(rival.listen("writepipe")) << rival.lastError().text;
}
