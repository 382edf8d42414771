/*
 * Tests mailslots, where one reader owns a name and writers send it whole messages, over local
 * sockets and loopback UDP. By default a reader emits messageReceived from the event loop, and
 * Collector gathers what it emits; after setSignalDelivery(false) messages wait until readMessage
 * or receive fetches them. The path decides the route: a dot for this computer, a host address for
 * UDP, a star for the local reader and, where the INI file turns it on, a broadcast. UDP ports
 * also come from the INI file, so it is written before the reader opens.
 */
#include "platform/ipc/mailslot.h"
#include "tests/platform/ipc/child_process.h"
#include "tests/support/temp_site.h"

#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <vector>

using namespace orvessa;
using namespace orvessa::ipc;

namespace {

quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

struct Collector {
    std::vector<QByteArray> messages;
    // The connection keeps this collector's address, so the object must stay where it is while the
    // reader can still emit.
    void attach(MailslotReader &reader) {
        QObject::connect(&reader, &MailslotReader::messageReceived, [this](const QByteArray &m) { messages.push_back(m); });
    }
    bool waitFor(std::size_t count) {
        // Returns as soon as count messages are in, so a test that must rule out an extra one
        // waits a little longer and then compares.
        return QTest::qWaitFor([&] { return messages.size() >= count; }, 5000);
    }
};

} // namespace

TEST(MailslotPath, Forms) {
    struct Case { const char *path; bool ok; IpcPath::Scope scope; const char *host, *name; };
    const Case cases[] = {
        {R"(\\.\mailslot\messages)", true, IpcPath::Scope::ThisComputer, "", "messages"},
        {R"(\\localhost\MailSlot\messages)", true, IpcPath::Scope::ThisComputer, "", "messages"},
        {R"(\\*\mailslot\statechanges)", true, IpcPath::Scope::Everywhere, "", "statechanges"},
        {R"(\\Server\mailslot\messages)", true, IpcPath::Scope::OtherComputer, "Server", "messages"},
        {R"(\\.\mailslot\a\b)", true, IpcPath::Scope::ThisComputer, "", R"(a\b)"},
        {R"(\\.\pipe\messages)", false, {}, "", ""},
        {R"(\\.\mailslot\)", false, {}, "", ""},
        {R"(\\\mailslot\x)", false, {}, "", ""},
        {R"(mailslot\x)", false, {}, "", ""},
        {"", false, {}, "", ""},
    };
    for (const auto &c : cases) {
        const auto parsed = parseIpcPath(c.path, "mailslot");
        ASSERT_EQ(parsed.has_value(), c.ok) << c.path;
        if (!c.ok)
            continue;
        EXPECT_EQ(parsed->scope, c.scope) << c.path;
        EXPECT_EQ(parsed->host, c.host) << c.path;
        EXPECT_EQ(parsed->name, c.name) << c.path;
    }
}

TEST(Mailslot, LocalMessagesArriveWholeAndInOrder) {
    test::TempSite site;
    MailslotReader reader;
    ASSERT_TRUE(reader.open("messages")) << reader.lastError().text;
    Collector got;
    got.attach(reader);

    // The hard cases are zero bytes inside a message, an empty message and one of the full size.
    // Local records carry a mark byte before the message, so an empty one is not mistaken for the
    // end of the writer's connection.
    const std::vector<QByteArray> sent = {QByteArray("[open(N@A@D`1`5`0`0`OP`)]\0", 27), QByteArray(), QByteArray("a\0b", 3),
                                          QByteArray(kMailslotAnySize, 'x')};
    for (const auto &m : sent)
        ASSERT_TRUE(writeMailslot(R"(\\.\mailslot\Messages)", m)) << m.size();
    ASSERT_TRUE(got.waitFor(sent.size()));
    EXPECT_EQ(got.messages, sent);
}

TEST(Mailslot, OversizeMessageIsRefusedNotCut) {
    test::TempSite site;
    MailslotReader reader;
    ASSERT_TRUE(reader.open("small", 16));
    Collector got;
    got.attach(reader);

    MailslotWriter writer;
    ASSERT_TRUE(writer.open(R"(\\.\mailslot\small)"));
    // The limit counts message bytes: with 16, a message of 17 is refused at the writer and one of
    // 16 passes. The same writer goes on working after the refusal.
    EXPECT_FALSE(writer.write(QByteArray(17, 'y')));
    EXPECT_EQ(writer.lastError().code, EMSGSIZE);
    EXPECT_TRUE(writer.write(QByteArray(16, 'z')));
    ASSERT_TRUE(got.waitFor(1));
    QTest::qWait(50);
    ASSERT_EQ(got.messages.size(), 1u);
    EXPECT_EQ(got.messages[0], QByteArray(16, 'z'));
    EXPECT_FALSE(reader.open("toolarge", kMailslotAnySize + 1));
}

TEST(Mailslot, OwnershipAndMissingReaders) {
    test::TempSite site;
    IpcError error;
    EXPECT_FALSE(writeMailslot(R"(\\.\mailslot\messages)", "x", &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_FALSE(writeMailslot(R"(\\*\mailslot\messages)", "x", &error)) << "no reader, no broadcast";
    EXPECT_FALSE(writeMailslot("messages", "x", &error));
    EXPECT_EQ(error.code, EINVAL);

    MailslotReader first, second;
    ASSERT_TRUE(first.open("messages"));
    EXPECT_FALSE(second.open("MESSAGES"));
    EXPECT_EQ(second.lastError().code, EEXIST);
    EXPECT_TRUE(writeMailslot(R"(\\*\mailslot\messages)", "x")) << "the local reader takes a broadcast";

    first.close();
    EXPECT_FALSE(writeMailslot(R"(\\.\mailslot\messages)", "x", &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_TRUE(second.open("messages"));
}

TEST(Mailslot, ReaderKilledDoesNotBlockTheNextOne) {
    test::TempSite site;
    test::IpcChild child({"mailslot", "statechanges"});
    ASSERT_EQ(child.waitForLine("ready"), "ready");
    MailslotReader reader;
    EXPECT_FALSE(reader.open("statechanges"));
    EXPECT_TRUE(writeMailslot(R"(\\.\mailslot\statechanges)", "N@A"));

    // The killed child cannot tidy up its endpoint, so both the write and the new open must find
    // out for themselves that nobody is there.
    child.killHard();
    IpcError error;
    EXPECT_FALSE(writeMailslot(R"(\\.\mailslot\statechanges)", "N@A", &error)) << "a dead reader reads nothing";
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_TRUE(reader.open("statechanges")) << reader.lastError().text;
}

TEST(Mailslot, PollingReader) {
    test::TempSite site;
    MailslotReader reader;
    // Set before open. From here on no event loop is needed: the writes and reads below follow
    // each other directly in this one thread.
    reader.setSignalDelivery(false);
    ASSERT_TRUE(reader.open("messages"));
    EXPECT_FALSE(reader.readMessage());
    ASSERT_TRUE(writeMailslot(R"(\\.\mailslot\messages)", "one"));
    ASSERT_TRUE(writeMailslot(R"(\\.\mailslot\messages)", "two"));
    EXPECT_EQ(reader.readMessage().value_or(""), "one");
    EXPECT_EQ(reader.readMessage().value_or(""), "two");
    EXPECT_FALSE(reader.readMessage());

    // A reader that drains its slot only now and then: many writers, each with one message,
    // wait in the kernel meanwhile and none is lost.
    constexpr int kWriters = 1000;
    for (int i = 0; i < kWriters; ++i)
        ASSERT_TRUE(writeMailslot(R"(\\.\mailslot\messages)", QByteArray::number(i))) << i;
    for (int i = 0; i < kWriters; ++i)
        ASSERT_EQ(reader.readMessage().value_or("none"), QByteArray::number(i));
    EXPECT_FALSE(reader.readMessage());
}

TEST(Mailslot, FullQueueFailsAfterWaitingInsteadOfHanging) {
    test::TempSite site;
    MailslotReader reader;
    reader.setSignalDelivery(false);
    ASSERT_TRUE(reader.open("messages"));
    MailslotWriter writer;
    ASSERT_TRUE(writer.open(R"(\\.\mailslot\messages)"));
    bool refused = false;
    // Nothing is read meanwhile, so the queue fills and a write must give up with ETIMEDOUT. The
    // bound of 100000 messages, about 51 MB, only ends the loop if no write is refused.
    for (int i = 0; i < 100000 && !refused; ++i)
        refused = !writer.write(QByteArray(512, 'q'));
    ASSERT_TRUE(refused);
    EXPECT_EQ(writer.lastError().code, ETIMEDOUT);
    EXPECT_TRUE(reader.readMessage());
    EXPECT_TRUE(writer.write("room again"));
}

TEST(Mailslot, OtherComputersByUdp) {
    test::TempSite site;
    const quint16 port = freeUdpPort();
    site.writeIni("[IPC]\nMailslot remote Port=" + std::to_string(port) + "\n");

    MailslotReader reader;
    ASSERT_TRUE(reader.open("remote")) << reader.lastError().text;
    EXPECT_EQ(reader.udpPort(), port);
    Collector got;
    got.attach(reader);
    ASSERT_TRUE(writeMailslot(R"(\\127.0.0.1\mailslot\remote)", "from afar"));
    ASSERT_TRUE(got.waitFor(1));
    EXPECT_EQ(got.messages[0], "from afar");

    IpcError error;
    EXPECT_FALSE(writeMailslot(R"(\\127.0.0.1\mailslot\portless)", "x", &error));
    EXPECT_EQ(error.code, ENOTSUP);
    EXPECT_FALSE(writeMailslot(R"(\\127.0.0.1\mailslot\remote)", QByteArray(kMaxUdpMessage + 1, 'x'), &error));
    EXPECT_EQ(error.code, EMSGSIZE);

    site.writeIni("[IPC]\nMailslot Broadcast=Y\nMailslot Broadcast Address=127.255.255.255\nMailslot nobody Port=" + std::to_string(freeUdpPort()) + "\n");
    EXPECT_TRUE(writeMailslot(R"(\\*\mailslot\nobody)", "x")) << "a broadcast leaves without a local reader";
}

TEST(Mailslot, APollingReaderLearnsWhoSentEachMessage) {
    test::TempSite site;
    site.writeIni("[IPC]\nMailslot whosent Port=" + std::to_string(freeUdpPort()) + "\n");
    MailslotReader reader;
    reader.setSignalDelivery(false);
    ASSERT_TRUE(reader.open("whosent")) << reader.lastError().text;
    ASSERT_TRUE(writeMailslot(R"(\\.\mailslot\whosent)", "local"));
    QUdpSocket plain;
    ASSERT_TRUE(plain.bind(QHostAddress::LocalHost, 0));
    // Sent by a plain socket without any mark, and expected back unchanged: the datagram's whole
    // content is the message.
    plain.writeDatagram("remote", QHostAddress::LocalHost, reader.udpPort());
    std::vector<MailslotMessage> got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (auto message = reader.receive())
                got.push_back(*message);
            return got.size() >= 2;
        },
        5000));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].data, "local");
    EXPECT_FALSE(got[0].remote);
    EXPECT_TRUE(got[0].sender.isNull()) << "a local message names no address";
    EXPECT_EQ(got[1].data, "remote");
    EXPECT_TRUE(got[1].remote);
    EXPECT_EQ(got[1].sender, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(got[1].senderPort, plain.localPort());
}

TEST(Mailslot, BroadcastReachesTheLocalReaderOnce) {
    test::TempSite site;
    site.writeIni("[IPC]\nBind Address=0.0.0.0\nMailslot Broadcast=Y\nMailslot Broadcast Address=127.255.255.255\n"
                  "Mailslot statechanges Port=" + std::to_string(freeUdpPort()) + "\n");
    MailslotReader reader;
    ASSERT_TRUE(reader.open("statechanges")) << reader.lastError().text;
    Collector got;
    got.attach(reader);
    ASSERT_TRUE(writeMailslot(R"(\\*\mailslot\statechanges)", "N@A@P"));
    // The broadcast copy comes back from this computer and is dropped; a datagram sent to the
    // reader's own address is not.
    QUdpSocket plain;
    plain.writeDatagram("again", QHostAddress("127.255.255.255"), reader.udpPort());
    plain.writeDatagram("direct", QHostAddress::LocalHost, reader.udpPort());
    ASSERT_TRUE(got.waitFor(2));
    // Both wanted messages may be in before a stray copy, so the test waits on before it compares
    // the whole list.
    QTest::qWait(200);
    EXPECT_EQ(got.messages, (std::vector<QByteArray>{"N@A@P", "direct"}));
}

TEST(Mailslot, ReaderMayCloseFromItsOwnHandler) {
    test::TempSite site;
    site.writeIni("[IPC]\nMailslot messages Port=" + std::to_string(freeUdpPort()) + "\n");
    // Once by the local route and once by UDP. The second round opens the same name and port
    // again, so the first reader must have let go of both.
    for (const char *path : {R"(\\.\mailslot\messages)", R"(\\127.0.0.1\mailslot\messages)"}) {
        MailslotReader reader;
        ASSERT_TRUE(reader.open("messages")) << reader.lastError().text;
        int calls = 0;
        QObject::connect(&reader, &MailslotReader::messageReceived, [&](const QByteArray &) {
            ++calls;
            // Closing inside the signal must stop delivery at once: the second message may already
            // be queued, yet calls has to stay 1.
            reader.close();
        });
        ASSERT_TRUE(writeMailslot(path, "first")) << path;
        ASSERT_TRUE(writeMailslot(path, "second")) << path;
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000)) << path;
        QTest::qWait(50);
        EXPECT_EQ(calls, 1) << path;
        EXPECT_FALSE(reader.isOpen());
    }
}
