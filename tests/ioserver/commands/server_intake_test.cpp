// Commands from the network, over real UDP sockets: command datagrams in TCP/IP mode and the
// mailslot's UDP half, taken only from the listed senders and, with a command key, only
// sealed and each seal once; a refusal runs nothing, shows no box and is logged once a minute.
#include "common/command_seal.h"
#include "ioserver/commands/command_intake.h"
#include "ioserver/windows/debug_window.h"
#include "platform/ipc/mailslot.h"
#include "tests/ioserver/lines/port_fixture.h"
#include "tests/ioserver/windows/recording_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QUdpSocket>

namespace orvessa::test {
namespace {

// The mode is shared by the whole process, so it is held for the life of this object. The
// destructor writes false and does not bring back an earlier value, so of two nested objects the
// inner one would end the mode for both.
struct TcpIpMode {
    TcpIpMode() { ServerModes().tcpIp = true; }
    ~TcpIpMode() { ServerModes().tcpIp = false; }
};

// Binding to port 0 makes the system pick an unused port. The probe closes on return, which frees
// the number again for the server to bind.
quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// commandFor("X1") gives an open command whose target is "@A@X1"; ran() and points() rely on that
// "@A@" prefix.
std::string commandFor(const std::string &point) { return "[open(@A@" + point + "`1`0`0`0`T`)]"; }

// A sender on one loopback address.
class Sender {
public:
    // The address bound here becomes the source address of each datagram, which is what the server
    // compares with its list. The port is left to the system.
    explicit Sender(const char *address) { EXPECT_TRUE(socket_.bind(QHostAddress(address), 0)) << address; }
    void send(const std::string &text, quint16 port) {
        // The size is passed along, so a zero byte inside the text is sent and does not end it.
        socket_.writeDatagram(QByteArray(text.data(), static_cast<qsizetype>(text.size())), QHostAddress::LocalHost,
                              port);
    }

private:
    QUdpSocket socket_;
};

class ServerIntake : public ::testing::Test {
protected:
    // Starts the server with these settings beside its command port.
    RecordingServerWindow &start(const std::string &ioServer, const std::string &ipc = {}) {
        // The port is chosen before the rig is made because the settings text has to name it. The
        // ipc lines follow directly and so land in the [IPC] section.
        port = freeUdpPort();
        rig = std::make_unique<ServerRig>(ioServer, "[Network]\nNetworked=1\nTCPIP=1\n[IPC]\nIOServer Port=" +
                                                        std::to_string(port) + "\n" + ipc);
        return startRecording(*rig);
    }
    // Waits until the point's command ran; false when it did not within a second.
    bool ran(RecordingServerWindow &w, const std::string &point) {
        // qWaitFor keeps the event loop going, so datagrams are read and commands dispatched in
        // this same thread while the test waits.
        return QTest::qWaitFor(
            [&] {
                for (const CommandCall &call : w.dispatched)
                    if (call.target == "@A@" + point)
                        return true;
                return false;
            },
            1000);
    }
    // Gives the points in the order they were dispatched, with "@A@" cut off: "@A@L1" becomes
    // "L1". A target shorter than three characters would make substr throw.
    std::vector<std::string> points(const RecordingServerWindow &w) const {
        std::vector<std::string> out;
        for (const CommandCall &call : w.dispatched)
            out.push_back(call.target.substr(3));
        return out;
    }

    // Members go in reverse order, so the rig with its server is gone before the ticks and the
    // mode it runs under.
    TcpIpMode mode;
    ManualTicks ticks;
    quint16 port = 0;
    std::unique_ptr<ServerRig> rig;
};

TEST_F(ServerIntake, ADatagramRunsOnlyFromAListedSenderAndARefusalIsLoggedOncePerMinute) {
    RecordingServerWindow &w = start("Command Senders=127.0.0.1\nShow Mail=1");
    ASSERT_EQ(w.Intake()->DatagramPort(), port);
    Sender listed("127.0.0.1"), other("127.0.0.2");
    testing::internal::CaptureStderr();
    // Three refusals within one minute: X1 gets the log line, X2 and X3 are only counted.
    for (const char *point : {"X1", "X2", "X3"})
        other.send(commandFor(point), port);
    listed.send(commandFor("L1"), port);
    // L1 was sent after the three refused datagrams to the same socket, so its run shows that they
    // were read too.
    ASSERT_TRUE(ran(w, "L1"));
    // A full minute on the manual ticks lets X4 be logged again, now with the count of 2 for X2
    // and X3.
    ticks.advance(60000);
    other.send(commandFor("X4"), port);
    listed.send(commandFor("L2"), port);
    ASSERT_TRUE(ran(w, "L2"));
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(points(w), (std::vector<std::string>{"L1", "L2"})) << "nothing from the unlisted sender ran";
    EXPECT_TRUE(rig->boxes.boxes.empty()) << "and no box came of it";
    const std::string line = "command datagram from 127.0.0.2 refused: not in [IOServer] Command Senders";
    // The line break right after the text matches the first line, which has no count; the next
    // check finds the second.
    EXPECT_NE(log.find(line + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find(line + " (2 more refused since the last line)\n"), std::string::npos) << log;

    // The "TCPIP Mail Box Input" window shows what was taken, and only that.
    QMdiSubWindow *mailBox = nullptr;
    for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
        if (sub->windowTitle() == "TCPIP Mail Box Input")
            mailBox = sub;
    ASSERT_NE(mailBox, nullptr);
    EXPECT_EQ(mailBox->geometry(), QRect(410, 310, 320, 300));
    auto *text = qobject_cast<QPlainTextEdit *>(mailBox->widget());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText().toStdString(),
              "TCPIP - " + commandFor("L1") + "\nTCPIP - " + commandFor("L2") + "\n");
    // The window is deleted directly, without a call to the server, so ProgramTraffic() must
    // follow the deletion by itself.
    delete mailBox;
    EXPECT_EQ(w.ProgramTraffic(), nullptr) << "the window let go once it closed";
}

TEST_F(ServerIntake, WithACommandKeyOnlyAFreshSealRunsAndEachSealOnlyOnce) {
    RecordingServerWindow &w = start("", "Command Key=door secret\n");
    const CommandKey key("door secret"), wrong("guess");
    // Kept in a variable because the last refused row sends exactly these bytes again.
    const std::string fresh = key.Seal(commandFor("S0"));
    Sender listed("127.0.0.1");
    listed.send(fresh, port);
    ASSERT_TRUE(ran(w, "S0")) << "a fresh seal runs";
    testing::internal::CaptureStderr();
    // Each row fails for one reason. The third is sealed with the right key, but 60 seconds longer
    // ago than a seal lives; the fourth was valid once and has been used up by S0.
    const struct {
        std::string text;
        const char *reason;
    } refused[] = {
        {commandFor("U1"), "no seal"},
        {wrong.Seal(commandFor("W1")), "a seal that does not match"},
        {key.Seal(commandFor("O1"), SealClock() - kSealLifetimeSeconds - 60, 1), "a seal too old or from the future"},
        {fresh, "a seal used before"},
    };
    int sealed = 0;
    for (const auto &row : refused) {
        listed.send(row.text, port);
        // A sealed command after each refusal shows the refusal was read.
        const std::string next = "S" + std::to_string(++sealed);
        listed.send(key.Seal(commandFor(next)), port);
        ASSERT_TRUE(ran(w, next)) << row.reason;
        ticks.advance(RefusalLog::kIntervalMs); // each refusal on a line of its own
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(points(w), (std::vector<std::string>{"S0", "S1", "S2", "S3", "S4"})) << "no refused command ran";
    for (const auto &row : refused)
        EXPECT_NE(log.find(std::string("command datagram from 127.0.0.1 refused: ") + row.reason), std::string::npos)
            << row.reason << "\n" << log;
    EXPECT_EQ(log.find("door secret"), std::string::npos) << "the key is never logged";
}

TEST_F(ServerIntake, ADatagramIsTakenUpToItsZeroByteAndOneTooLongIsRefusedWhole) {
    RecordingServerWindow &w = start("");
    Sender listed("127.0.0.1");
    // The command, a zero byte and then filler up to exactly the longest size taken. Z1 runs only
    // if the filler behind the zero byte is ignored.
    std::string longest = commandFor("Z1");
    longest += '\0';
    longest.resize(CommandIntake::kLongestDatagram, 'x');
    // One byte over the limit and without a zero byte; the readable command at its start must not
    // be run either.
    std::string tooLong = commandFor("Z2");
    tooLong.resize(CommandIntake::kLongestDatagram + 1, 'x');
    listed.send(tooLong, port);
    listed.send("", port);
    listed.send(longest, port);
    ASSERT_TRUE(ran(w, "Z1"));
    // Z1 has run already; the extra 50 ms let a wrongly accepted datagram show itself before the
    // list is compared.
    QTest::qWait(50);
    EXPECT_EQ(points(w), std::vector<std::string>{"Z1"});
}

TEST_F(ServerIntake, TheMailslotsUdpHalfTakesCommandsOnlyFromTheListedSenders) {
    // The fixture has switched the mode on; it must be off before start(), since the server is
    // built there. The settings still name a command port, yet none is opened.
    ServerModes().tcpIp = false;
    const quint16 slotPort = freeUdpPort();
    RecordingServerWindow &w = start("Command Senders=127.0.0.1",
                                     "Mailslot messages Port=" + std::to_string(slotPort) + "\n");
    EXPECT_EQ(w.Intake()->DatagramPort(), 0) << "no command port outside TCP/IP mode";
    Sender listed("127.0.0.1"), other("127.0.0.2");
    testing::internal::CaptureStderr();
    other.send(commandFor("X1") + '\0', slotPort);
    listed.send(commandFor("M1") + '\0', slotPort);
    // The local message is written last but expected first, so the result shows the order of
    // reading and not that of arrival.
    ASSERT_TRUE(ipc::writeMailslot(R"(\\.\mailslot\messages)", QByteArray::fromStdString(commandFor("L1"))));
    // The condition ticks the server itself on each try, until two commands were dispatched or two
    // seconds have passed.
    const bool drained = QTest::qWaitFor(
        [&] {
            rig->tick();
            return w.dispatched.size() >= 2;
        },
        2000);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(drained) << log;
    // Four more ticks give the refused X1 a chance to turn up late; the list must still hold just
    // two.
    rig->tick(4);
    EXPECT_EQ(points(w), (std::vector<std::string>{"L1", "M1"})) << "the local writer first, then the network";
    EXPECT_NE(log.find("mailslot message from 127.0.0.2 refused: not in [IOServer] Command Senders"), std::string::npos)
        << log;
}

TEST_F(ServerIntake, ACommandPortInUseIsShownAndTheServerRunsOn) {
    QUdpSocket holder;
    // The holder keeps this port bound through the server's start, so the server's own bind fails.
    // start() cannot be used here, as it picks a free port.
    const quint16 taken = freeUdpPort();
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, taken));
    rig = std::make_unique<ServerRig>("", "[Network]\nNetworked=1\nTCPIP=1\n[IPC]\nIOServer Port=" +
                                              std::to_string(taken) + "\n");
    RecordingServerWindow &w = startRecording(*rig);
    ASSERT_EQ(rig->boxes.boxes.size(), 1u);
    EXPECT_EQ(rig->boxes.boxes[0].caption, "Error");
    EXPECT_NE(rig->boxes.boxes[0].text.find("Error on BindSocket()"), std::string::npos);
    EXPECT_TRUE(w.Intake()->MailslotOpen()) << "the mailslot is made all the same";
}

} // namespace
} // namespace orvessa::test
