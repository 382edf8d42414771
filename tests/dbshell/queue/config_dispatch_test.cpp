// The configuration programs' command sender: the texts it writes, where they go (the
// mailslot of this computer or of the server, or a datagram), and what it tells its caller.
#include "dbshell/queue/config_dispatch.h"
#include "tests/dbshell/shell/shell_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace shelltest;

namespace {

// A UDP socket on a free loopback port, where the I/O server takes command datagrams.
struct CommandPort {
    // Port 0 in the zeroed address makes the system choose a free port, so parallel runs do not
    // collide. getsockname reads the choice back in network byte order, hence ntohs before it goes
    // into an ini file.
    CommandPort() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        // The five-second limit keeps a missing datagram from hanging the test: recv then fails
        // and receive() answers "(nothing)", which matches no expected text.
        timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~CommandPort() { ::close(fd); }
    // One call takes one datagram. The string is built from the byte count, not up to a zero, so a
    // trailing zero byte would stay in it and fail the comparison with the expected text.
    std::string receive() const {
        char buffer[2048];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        return n < 0 ? "(nothing)" : std::string(buffer, static_cast<std::size_t>(n));
    }
    int fd;
    unsigned port = 0;
};

struct TextCase {
    const char *name;
    std::uint16_t code;
    const char *target, *text;
    std::string want; // empty: nothing is sent
};

// The expected texts hold the clock's seconds read here, before anything is sent, so they match
// only while timedate() still gives that second. The number after the path is the sender's fourth
// argument, 1 here. Without a text the command ends in an apostrophe; with "12345" it ends in that
// text and a backquote. 0x2017 is 0x2000 plus 23 (0x17), and comes out as the "modified" command
// wrapped in "group".
std::vector<TextCase> textCases() {
    const std::string t = std::to_string(timedate().GetSeconds());
    return {
        {"modified, no text", 23, "North@Lobby", nullptr, "[modified(North@Lobby`1`" + t + "`0`0`')]"},
        {"readdcard with a text", 66, "N@A@D1", "12345", "[readdcard(N@A@D1`1`" + t + "`0`0`12345`)]"},
        {"group modified", 0x2017, "G", nullptr, "[group(modified(G`1`" + t + "`0`0`'))]"},
        {"code 53 has no verb", 53, "N@A", nullptr, ""},
    };
}

class ConfigDispatchTest : public ShellTest {};

} // namespace

TEST_F(ConfigDispatchTest, CommandTextsOnTheMailslotWithTheirZeroByte) {
    ConfigDispatch sender;
    for (const TextCase &c : textCases()) {
        // received() is compared after every send, so each case must account for exactly its own
        // command, and code 53 for none at all.
        const bool sent = sender.SendCommandText(c.code, c.target, c.text, 1, 0, 0);
        EXPECT_EQ(sent, !c.want.empty()) << c.name;
        EXPECT_EQ(sender.LastSendResult(), c.want.empty() ? SendResult::neverSendable : SendResult::sent) << c.name;
        EXPECT_EQ(received(), c.want.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.want})
            << c.name;
    }
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list. A code without a verb is refused without a box, unlike the path with command
    // characters further down.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The ini file points the sender at the port CommandPort was given, so the datagrams really cross
// the loopback interface.
TEST_F(ConfigDispatchTest, CommandTextsByDatagramWithoutTheZeroByte) {
    CommandPort server;
    writeIni("[Network]\nNetworked=Y\nTCPIP=1\nServerAddress=127.0.0.1\n[IPC]\nIOServer Port=" +
             std::to_string(server.port) + "\n");
    SetTcpIpMode(true);
    ConfigDispatch sender;
    for (const TextCase &c : textCases()) {
        EXPECT_EQ(sender.SendCommandText(c.code, c.target, c.text, 1, 0, 0), !c.want.empty()) << c.name;
        // Waiting for the code 53 case would only use up the receive timeout, since nothing is
        // sent for it.
        if (!c.want.empty()) {
            EXPECT_EQ(server.receive(), c.want) << c.name;
        }
    }
    EXPECT_TRUE(received().empty()) << "nothing goes to the mailslot";
}

// With a datagram sender set, the command text and the [Network] ServerAddress go to that
// function, and its answer decides the result: true counts as sent, false as deliveryFailed.
TEST_F(ConfigDispatchTest, TcpIpModeGoesThroughTheMainWindowsSender) {
    writeIni("[Network]\nNetworked=1\nTCPIP=Y\nServerAddress=10.9.8.7\n");
    SetTcpIpMode(true);
    ConfigDispatch sender;
    std::vector<std::string> handed;
    bool accept = true;
    // The function holds accept by reference, so changing it between two sends changes the answer.
    // It records before it answers, which is why the refused "update" command is in the list too.
    sender.SetDatagramSender([&](const char *text, const char *host) {
        handed.push_back(std::string(host) + " " + text);
        return accept;
    });
    EXPECT_TRUE(sender.SendCommandText(23, "N@A", nullptr, 0, 0, 0));
    accept = false;
    EXPECT_FALSE(sender.SendCommandText(24, "N@A", nullptr, 0, 0, 0));
    EXPECT_EQ(sender.LastSendResult(), SendResult::deliveryFailed);
    EXPECT_EQ(handed, (std::vector<std::string>{"10.9.8.7 [modified(N@A`0`" + now() + "`0`0`')]",
                                                "10.9.8.7 [update(N@A`0`" + now() + "`0`0`')]"}));
    EXPECT_TRUE(received().empty());
}

// Only a numeric [Network] "Networked" sends to the server's computer; "Y" stays on this one.
TEST_F(ConfigDispatchTest, MailslotPathFollowsTheNumericNetworkedFlag) {
    struct Case {
        const char *ini, *want;
    };
    // Any number other than 0 selects the server's computer, as 2 does here. With the flag set but
    // no ServerName the computer name falls back to "Server"; a missing flag counts as 0.
    const Case cases[] = {
        {"Networked=Y\nServerName=SRV\n", R"(\\.\mailslot\messages)"},
        {"Networked=yes\nServerName=SRV\n", R"(\\.\mailslot\messages)"},
        {"Networked=1\nServerName=SRV\n", R"(\\SRV\mailslot\messages)"},
        {"Networked=2\nServerName=SRV\n", R"(\\SRV\mailslot\messages)"},
        {"Networked=1\n", R"(\\Server\mailslot\messages)"},
        {"Networked=0\nServerName=SRV\n", R"(\\.\mailslot\messages)"},
        {"ServerName=SRV\n", R"(\\.\mailslot\messages)"},
    };
    for (const Case &c : cases) {
        writeIni(std::string("[Network]\n") + c.ini);
        // A new sender for each case takes its path from the ini file just written. The temporary
        // lives until the whole check is done, so the text pointer stays valid.
        EXPECT_STREQ(ConfigDispatch().MailslotPath().Text(), c.want) << c.ini;
    }
}

// A server that takes no commands is one outage: a line when it starts and one when it ends,
// however many commands fail in between. The operator sees nothing unless "Debug" is on.
TEST_F(ConfigDispatchTest, AnOutageIsLoggedWhenItStartsAndWhenItEnds) {
    ConfigDispatch sender;
    LogCapture log;
    // With the slot closed every send fails. The log capture is already in place, so the line for
    // the start of the outage is caught.
    listener.close();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(sender.SendCommandText(23, "N@A", nullptr, 1, 0, 0)) << i;
        EXPECT_EQ(sender.LastSendResult(), SendResult::deliveryFailed) << i;
        EXPECT_TRUE(sender.InOutage());
    }
    // Opening the slot ends nothing by itself; the next command that arrives does. The second
    // successful send is there to show that "again" is logged once, not for every success.
    ASSERT_TRUE(listener.open("messages"));
    EXPECT_TRUE(sender.SendCommandText(23, "N@A", nullptr, 1, 0, 0));
    EXPECT_TRUE(sender.SendCommandText(23, "N@B", nullptr, 1, 0, 0));
    EXPECT_FALSE(sender.InOutage());
    // Two, not five: the sender does not keep the three failed commands. Repeating them is the
    // queue's work.
    EXPECT_EQ(received().size(), 2u);

    const auto started = log.linesWith("do not reach");
    ASSERT_EQ(started.size(), 1u) << log.text();
    EXPECT_NE(started[0].find(R"(\\.\mailslot\messages: Creating MailBox Error: 2)"), std::string::npos) << started[0];
    EXPECT_EQ(log.linesWith("again").size(), 1u) << log.text();
    EXPECT_TRUE(log.linesWith("Creating MailBox Error").size() == 1u) << "no line per failed command";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConfigDispatchTest, AFieldThatWouldBreakTheCommandCanNeverBeSent) {
    ConfigDispatch sender;
    // The path holds the characters that end one command and begin another. Put into the text
    // unchanged, it would close "modified" after its own numbers and open a "destroyapm" command
    // behind it.
    EXPECT_FALSE(sender.SendCommandText(23, "N@A`9`0`0`0`')][destroyapm(N", nullptr, 1, 0, 0));
    EXPECT_EQ(sender.LastSendResult(), SendResult::neverSendable);
    // neverSendable says the command itself is at fault, not the connection, so no outage begins.
    // A caller can drop such a command, whereas one with deliveryFailed is worth sending again.
    EXPECT_FALSE(sender.InOutage());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(0, 15), "Mail Slot Error");
    EXPECT_TRUE(received().empty());
}
