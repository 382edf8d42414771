/*
 * Tests the IPC settings, UDP datagrams and named pipes over real sockets on this computer, each
 * test in a temporary site of its own. Servers do their work from this thread's event loop, so the
 * tests wait with QTest::qWaitFor, which lets connections and bytes arrive meanwhile. The blocking
 * PipeHandle is therefore opened on a second thread. Settings go into the INI file before the call
 * that depends on them, and failures are told apart by their errno codes.
 */
#include "platform/ipc/datagram.h"
#include "platform/ipc/ipc_settings.h"
#include "platform/ipc/pipe.h"
#include "tests/support/temp_site.h"

#include <QIODevice>
#include <QTest>
#include <QTcpServer>
#include <QUdpSocket>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace orvessa;
using namespace orvessa::ipc;

namespace {

// Port 0 lets the system choose. The probe closes on return, so the number is only likely to be
// free, not reserved.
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

// A stream keeps no message boundaries, so one write may come in pieces; they are gathered until
// atLeast bytes are there. After five seconds it returns what has come, and the caller's
// comparison shows the shortfall.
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
    // Zero, text and values outside the port range fall back to the default instead of being
    // wrapped: 70000 cut to 16 bits would be 4464, yet 124 is expected.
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
    // An empty datagram is still a message in UDP, so it must be reported too; the wait below
    // counts both.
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

    // The counts 13 and 10 are the lengths of the two texts, 2 + 5 + 1 + 3 + 2 for the first.
    // Change a text and its count together, or readSome may stop early or wait its full five
    // seconds.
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
        // Written before each listen, since the server takes its TCP port from here, as does the
        // client that names a host below.
        site.writeIni("[IPC]\nPipe readpipe Port=" + std::to_string(port) + "\n");
        if (server.listen("readpipe"))
            break;
    }
    ASSERT_TRUE(server.isListening()) << server.lastError().text;
    EXPECT_EQ(server.tcpPort(), port);
    // The dot takes the local route; the host address in the next call goes over TCP. ReadPipe
    // differs in case from the name listened on and must still find it.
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
    // The codes tell the causes apart: no server of that name here, no TCP port set for a name on
    // a host, and a path unfit for a pipe, be it the * host or the mailslot kind.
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

namespace {

// The server's end of the one connection a pipe serves, once it is there.
std::unique_ptr<QIODevice> served(PipeServer &server) {
    std::unique_ptr<QIODevice> connection;
    (void)QTest::qWaitFor([&] { return (connection = server.nextPendingConnection()) != nullptr; }, 5000);
    return connection;
}

// Connects the blocking handle from another thread, as the station's link does, while this
// thread's event loop lets the server greet it.
std::unique_ptr<PipeHandle> openHandle(const std::string &path, PipeHandle::Access access, IpcError &error) {
    std::unique_ptr<PipeHandle> handle;
    bool done = false;
    std::thread opener([&] {
        handle = PipeHandle::open(path, access, &error);
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    // Joined even when the wait has run out: the thread writes to handle and error by reference,
    // and a std::thread destroyed while joinable ends the program.
    opener.join();
    return handle;
}

} // namespace

TEST(Pipe, OneClientAtATimeTheNextIsBusyUntilItLeaves) {
    test::TempSite site;
    PipeServer server;
    ASSERT_TRUE(server.listen("writepipe0"));
    IpcError error;
    auto first = connectPipe(R"(\\.\pipe\writepipe0)", &error);
    ASSERT_TRUE(first) << error.text;
    auto firstServed = served(server);
    ASSERT_TRUE(firstServed);

    struct Attempt { const char *name; std::function<bool(IpcError &)> connect; };
    // Both kinds of client must be told EBUSY, not left waiting; the mixed-case name shows that
    // the limit is per pipe, not per spelling.
    const Attempt attempts[] = {
        {"a Qt stream", [](IpcError &e) { return connectPipe(R"(\\.\pipe\WritePipe0)", &e) != nullptr; }},
        {"a handle", [](IpcError &e) {
             return openHandle(R"(\\.\pipe\writepipe0)", PipeHandle::Access::Read, e) != nullptr;
         }},
    };
    for (const Attempt &a : attempts) {
        IpcError busy;
        EXPECT_FALSE(a.connect(busy)) << a.name;
        EXPECT_EQ(busy.code, EBUSY) << a.name << ": " << busy.text;
    }
    EXPECT_TRUE(server.busy());

    first.reset(); // the client leaves; its old connection is not in the way of the next one
    // firstServed is still alive here: the client's leaving frees the pipe, not the destruction of
    // the server's stream object.
    auto handle = openHandle(R"(\\.\pipe\writepipe0)", PipeHandle::Access::Read, error);
    ASSERT_TRUE(handle) << error.text;
    auto next = served(server);
    ASSERT_TRUE(next);
    const QByteArray command("[[ack(0000001`1`0`0`0``)]]");
    next->write(command);
    char buffer[64] = {};
    long got = 0;
    // A read of 0 means nothing came within its 10 ms, so the wait goes round again and the event
    // loop gets its turn to send. A count or -1 ends it; with -1 the comparison below fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (got = handle->read(buffer, sizeof buffer, 10, &error)) != 0; }, 5000));
    EXPECT_EQ(QByteArray(buffer, static_cast<int>(got)), command) << "the greeting never reaches the reader";
}

TEST(PipeHandle, ShutdownWakesABlockedReaderAndAGoneServerFailsTheWrite) {
    test::TempSite site;
    PipeServer reads, writes;
    ASSERT_TRUE(reads.listen("readpipe3"));
    ASSERT_TRUE(writes.listen("writepipe3"));
    IpcError error;
    auto out = openHandle(R"(\\.\pipe\readpipe3)", PipeHandle::Access::Write, error);
    auto in = openHandle(R"(\\.\pipe\writepipe3)", PipeHandle::Access::Read, error);
    ASSERT_TRUE(out && in) << error.text;
    auto outServed = served(reads);
    ASSERT_TRUE(outServed);

    // 29 characters and the zero byte written out after them make 30, so the test also shows that
    // a zero passes through the stream.
    ASSERT_TRUE(out->write("[[clientstart(C`1`0`0`30``)]]\0", 30, &error)) << error.text;
    EXPECT_EQ(readSome(*outServed, 30), QByteArray("[[clientstart(C`1`0`0`30``)]]\0", 30));
    char buffer[8];
    EXPECT_EQ(out->read(buffer, sizeof buffer, 0, &error), -1);
    EXPECT_EQ(error.code, EBADF) << "a write handle does not read";

    // A reader blocked for a minute returns at once when another thread ends the stream.
    long got = 0;
    std::thread reader([&] {
        IpcError e;
        got = in->read(buffer, sizeof buffer, 60000, &e);
    });
    // Gives the reader time to get into its read; shutdown would otherwise likely come first and
    // leave the blocked case untested.
    QTest::qWait(100);
    const auto start = std::chrono::steady_clock::now();
    in->shutdown();
    reader.join();
    EXPECT_EQ(got, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // The server goes: a write fails instead of raising SIGPIPE.
    outServed.reset();
    reads.close();
    bool failed = false;
    for (int i = 0; i < 50 && !failed; ++i) { // the first write may still land in the buffer
        failed = !out->write("x", 1, &error);
        QTest::qWait(10);
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(error.code, EPIPE) << error.text;
}
