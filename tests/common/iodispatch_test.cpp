/*
 * Sends commands through IODispatch and compares the text that arrives at a real mailslot reader
 * or UDP socket with the text expected. The fixture gives each test its own site settings, an open
 * slot and a recorder for message boxes. A dispatcher takes its server name and address when it is
 * built, so a test writes the settings and chooses TCP/IP mode first. The "Debug" switch is
 * different: a change to it reaches a dispatcher that already exists. The mode, the traffic window
 * and the clock outlive a single dispatcher, so they have to be put back after use.
 */
#include "common/command_seal.h"
#include "common/iodispatch.h"
#include "common/ioserver_link.h"
#include "common/timedate.h"
#include "platform/ipc/mailslot.h"
#include "platform/msgbox/msgbox.h"
#include "tests/support/temp_site.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

using namespace orvessa;

namespace {

// Answers and records every message box while it lives.
struct BoxRecorder {
    struct Box {
        std::string text, caption;
    };
    // The handler keeps a pointer to this object, so the recorder must stay where it is while
    // installed; a copy would leave the handler pointing at the first one. Giving the default
    // answer lets the code under test go on with nobody there to click.
    BoxRecorder() {
        previous = msgbox::setHandler([this](const std::string &text, const std::string &caption, msgbox::Style style) {
            boxes.push_back({text, caption});
            return msgbox::defaultAnswer(style);
        });
    }
    // Puts back the handler found at construction, so recorders that overlap must end in the
    // reverse order of their start.
    ~BoxRecorder() { msgbox::setHandler(previous); }
    std::vector<Box> boxes;
    msgbox::Handler previous;
};

// A plain UDP socket on a free loopback port, standing in for the I/O server's command port.
struct UdpListener {
    // The port in the zeroed address is 0, which makes the kernel pick a free one. getsockname
    // then reads back which it was, and ntohs turns it into the plain number that goes into the
    // settings.
    UdpListener() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        // A datagram that never comes makes the test fail after five seconds instead of hanging.
        timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~UdpListener() { ::close(fd); }
    std::string receive() {
        char buffer[2048];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // A timeout or error gives a text that matches no expected command, so it shows up in the
        // comparison as a plain mismatch. An empty datagram gives an empty string instead.
        return n < 0 ? "(nothing)" : std::string(buffer, static_cast<std::size_t>(n));
    }
    int fd;
    unsigned port = 0;
};

// A private site whose I/O server is this computer, with a listener on the slot "messages".
class IODispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.writeIni("[Network]\nServerName=.\n");
        // received() polls the slot itself, so no test depends on being signalled about a new
        // message.
        listener.setSignalDelivery(false);
        ASSERT_TRUE(listener.open("messages")) << listener.lastError().text;
    }
    // Several tests install a traffic window callback that refers to a vector on their own stack.
    // That vector is gone by now, so the callback must be removed before any later send could call
    // it.
    void TearDown() override {
        SetTcpIpMode(false);
        SetMailSlotOutput({});
    }

    // Everything the listener holds, each message without its zero byte (which is checked).
    std::vector<std::string> received() {
        // Reads until the slot is empty, so the next call sees only what was sent in between. The
        // tests that send in a loop rely on this to match one message to one case.
        std::vector<std::string> out;
        while (auto message = listener.readMessage()) {
            EXPECT_TRUE(message->endsWith('\0')) << message->constData();
            out.emplace_back(message->constData(), message->size() - 1);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the site outlives the listener whose slot was
    // opened under its settings.
    test::TempSite site;
    ipc::MailslotReader listener;
    BoxRecorder boxes;
};

} // namespace

TEST_F(IODispatchTest, ListenerReceivesTheCommandTexts) {
    // The arguments do not come in the order of the text, which is target, priority, time,
    // latency, number, text, extra. In the case with code 5, number -7, time -5, priority -1 and
    // latency -2 become "-1`-5`-2`-7".
    struct Case { std::uint16_t code; const char *target; std::int32_t number; const char *text, *extra;
                  std::int32_t time, priority, latency; const char *want; };
    // A null text is written as an apostrophe with no back-quote after it, so a null text with the
    // extra "go" gives "'go", while an empty text gives two back-quotes. A null target leaves its
    // field empty. Codes such as 0x2008 are wrapped in "group(...)", but 0x3002 is sent like plain
    // 2 although it holds the 0x2000 bit.
    const Case cases[] = {
        {2, "North@Lobby@Front Door", 0, "ADMIN", nullptr, 5, 1, 0, "[open(North@Lobby@Front Door`1`5`0`0`ADMIN`)]"},
        {0x2008, "North@Lobby@Perimeter", 0, "ADMIN", nullptr, 5, 1, 0,
         "[group(arm(North@Lobby@Perimeter`1`5`0`0`ADMIN`))]"},
        {0x2006, "N@A@D", 0, "OP1", nullptr, 5, 1, 0, "[group(grant(N@A@D`1`5`0`0`OP1`))]"},
        {2, "N@A@D", 0, nullptr, nullptr, 5, 1, 0, "[open(N@A@D`1`5`0`0`')]"},
        {0x2008, "N@A@G", 0, nullptr, nullptr, 5, 1, 0, "[group(arm(N@A@G`1`5`0`0`'))]"},
        {0x1002, "N@A@D", 0, nullptr, nullptr, 5, 1, 0, "[open(N@A@D`1`5`0`0`')]"},
        {0x3002, "N@A@D", 0, nullptr, nullptr, 5, 1, 0, "[open(N@A@D`1`5`0`0`')]"},
        {5, "N@A@D", -7, "OP", nullptr, -5, -1, -2, "[access(N@A@D`-1`-5`-2`-7`OP`)]"},
        {77, "N", 3, "start.ecl", "go", 9, 1, 60, "[module(N`1`9`60`3`start.ecl`go)]"},
        {77, "N", 0, nullptr, "go", 9, 1, 0, "[module(N`1`9`0`0`'go)]"},
        {17, "N@A@D", 0, "", nullptr, 9, 1, 0, "[unlock(N@A@D`1`9`0`0``)]"},
        {50, "", 0, nullptr, nullptr, 0, 1, 0, "[settime(`1`0`0`0`')]"},
        {20, "North", 0, "ADMIN", nullptr, 0, 0, 0, "[connect(North`0`0`0`0`ADMIN`)]"},
        {79, nullptr, 2147483647, nullptr, nullptr, -2147483647 - 1, 0, 0,
         "[killmodule(`0`-2147483648`0`2147483647`')]"},
    };
    IODispatch dispatch;
    for (const auto &c : cases) {
        EXPECT_TRUE(dispatch.Send(c.code, c.target, c.number, c.text, c.extra, c.time, c.priority, c.latency)) << c.want;
        EXPECT_EQ(received(), std::vector<std::string>{c.want});
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(IODispatchTest, ShortFormsSendNowForTimeZero) {
    const auto previous = timedate::SetClock([] { return std::time_t{1700000000}; });
    // The expected time is asked of timedate under the fixed clock, not assumed to equal the
    // number given to SetClock.
    const std::string now = std::to_string(timedate().GetSeconds());
    IODispatch dispatch;
    EXPECT_TRUE(dispatch.SendCommand(2, "N@A@D", 1, 0, 0));
    // Only a time of 0 is replaced by the present; 77 goes out as given.
    EXPECT_TRUE(dispatch.SendCommand(2, "N@A@D", 1, 77, 30));
    EXPECT_TRUE(dispatch.SendCommandNumber(24, "N@A", 12, 1, 0, 0));
    EXPECT_TRUE(dispatch.SendCommandText(17, "N@A@D", "OP1", 1, 0, 0));
    EXPECT_TRUE(dispatch.SendGroupCommand(8, "N@A@G", 1, 0, 0));
    // The number comes before the priority here, so -3 lands in the fifth field and 2 in the
    // second.
    EXPECT_TRUE(dispatch.SendGroupCommandNumber(75, "N@A@G", -3, 2, 0, 0));
    // This code already carries 0x2000, while the two group calls above pass plain 8 and 75. All
    // three are wrapped exactly once.
    EXPECT_TRUE(dispatch.SendGroupCommandText(0x2009, "N@A@G", "OP1", 1, 44, 0));
    // The clock goes back before the comparison, and the checks above it do not stop the test when
    // they fail, so this line is still reached.
    timedate::SetClock(previous);
    EXPECT_EQ(received(), (std::vector<std::string>{
                              "[open(N@A@D`1`" + now + "`0`0`')]",
                              "[open(N@A@D`1`77`30`0`')]",
                              "[update(N@A`1`" + now + "`0`12`')]",
                              "[unlock(N@A@D`1`" + now + "`0`0`OP1`)]",
                              "[group(arm(N@A@G`1`" + now + "`0`0`'))]",
                              "[group(shunton(N@A@G`2`" + now + "`0`-3`'))]",
                              "[group(disarm(N@A@G`1`44`0`0`OP1`))]",
                          }));
}

// Times are the suite's 64-bit seconds: "now" after January 2038 is sent as it is, not wrapped.
TEST_F(IODispatchTest, TimesAfter2038AreSentWhole) {
    const auto previous = timedate::SetClock([] { return std::time_t{2200000000}; }); // October 2039
    const std::string now = std::to_string(timedate().GetSeconds());
    // Makes sure the fixed clock really lies past the largest signed 32-bit value, 2147483647.
    // Below it the test would pass without proving anything.
    ASSERT_GT(timedate().GetSeconds(), 2147483647);
    IODispatch dispatch;
    EXPECT_TRUE(dispatch.SendCommandText(17, "N@A@D", "OP1", 1, 0, 0));
    // A time given by the caller takes the same wide path as the present time filled in above.
    EXPECT_TRUE(dispatch.Send(2, "N@A@D", 0, nullptr, nullptr, 3000000000LL, 1, 0));
    timedate::SetClock(previous);
    EXPECT_EQ(received(), (std::vector<std::string>{"[unlock(N@A@D`1`" + now + "`0`0`OP1`)]",
                                                     "[open(N@A@D`1`3000000000`0`0`')]"}));
}

TEST_F(IODispatchTest, CodesWithoutVerbSendNothingAndSayNothing) {
    int verbs = 0;
    // Goes through all 4096 codes of twelve bits, so a verb gained or lost anywhere changes the
    // count. Whoever adds a verb has to raise the 34 below.
    for (unsigned code = 0; code <= 0xFFF; ++code)
        verbs += IODispatch::VerbOf(static_cast<std::uint16_t>(code)) ? 1 : 0;
    EXPECT_EQ(verbs, 34);
    IODispatch dispatch;
    // 4 has no verb, and 0x2004 shows that marking it as a group command does not give it one. The
    // false result is the caller's only sign, since no box appears.
    for (std::uint16_t code : {0, 4, 12, 18, 49, 64, 78, 80, 0x2004, 0xFFF})
        EXPECT_FALSE(dispatch.SendCommandText(code, "N@A@D", "OP", 1, 5, 0)) << code;
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(IODispatchTest, FieldsThatWouldForgeTheCommandAreRefused) {
    struct Case { const char *target, *text, *extra; };
    // With the first target the text would begin "[open(N@A@D`9`0`0`0`X`)][unlock(N@A@Vault", so a
    // reader would find a second command that nobody sent. A lone ")" or a lone "]" is enough for
    // a refusal, and the target, the text and the extra are all checked.
    const Case cases[] = {
        {"N@A@D`9`0`0`0`X`)][unlock(N@A@Vault", "OP", nullptr},
        {"N@A@D", "OP`)]", nullptr},
        {"N@A@D", "O)P", nullptr},
        {"N@A@D", "OP", "x]"},
        {"N@A)D", nullptr, nullptr},
    };
    IODispatch dispatch;
    for (const auto &c : cases) {
        boxes.boxes.clear();
        EXPECT_FALSE(dispatch.Send(2, c.target, 0, c.text, c.extra, 5, 1, 0)) << c.target;
        // The box comes although "Debug" is not set, unlike the one for a slot that cannot be
        // reached. The list is cleared for each case so that the count is for this send alone.
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.target;
        EXPECT_EQ(boxes.boxes[0].caption, "Mail Slot Error");
    }
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(dispatch.Send(2, "N@A@D [east(", 0, "O'Brien [x(", "a(b", 5, 1, 0)) << "other brackets are safe";
    EXPECT_EQ(received(), std::vector<std::string>{"[open(N@A@D [east(`1`5`0`0`O'Brien [x(`a(b)]"});
}

// A command that cannot leave fails; the operator sees a box (once, with the error number)
// only while [Network] "Debug" is on.
TEST_F(IODispatchTest, NoReaderIsReportedOnceAndSendFails) {
    // With its reader closed the slot no longer exists for the sender, which is the ENOENT
    // expected in the box further down.
    listener.close();
    IODispatch dispatch;
    EXPECT_FALSE(dispatch.SendCommandText(17, "N@A@D", "OP1", 1, 0, 0));
    EXPECT_TRUE(boxes.boxes.empty()) << "no box without the debug switch";

    // The same dispatcher is used while the settings change under it, so the switch must be looked
    // up at the failure and not at construction. "N", "no" and an empty value all leave it off.
    for (const char *debug : {"N", "no", ""}) {
        site.writeIni("[Network]\nServerName=.\nDebug=" + std::string(debug) + "\n");
        EXPECT_FALSE(dispatch.SendCommandText(17, "N@A@D", "OP1", 1, 0, 0)) << debug;
        EXPECT_TRUE(boxes.boxes.empty()) << debug;
    }
    site.writeIni("[Network]\nServerName=.\nDebug=yes\n");
    EXPECT_FALSE(dispatch.SendCommandText(17, "N@A@D", "OP1", 1, 0, 0));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Creating MailBox Error");
    EXPECT_EQ(boxes.boxes[0].text, std::to_string(ENOENT));

    site.writeIni("[Network]\nServerName=Server\nDebug=1\n");
    IODispatch remote;
    EXPECT_EQ(std::string(remote.MailslotPath().Text()), R"(\\Server\mailslot\messages)");
    EXPECT_FALSE(remote.SendCommand(2, "N@A@D", 1, 0, 0)) << "another computer's slot needs its port setting";
    // The list was not cleared: one box is from the local failure above and one from this send.
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(IODispatchTest, OversizeCommandIsRefusedByTheSlot) {
    listener.close();
    // The slot now takes at most 32 bytes, while the command below is 47 bytes long before its
    // zero byte. It must fail as a whole, because a shortened command could mean something else to
    // its reader.
    ASSERT_TRUE(listener.open("messages", 32));
    IODispatch dispatch;
    EXPECT_FALSE(dispatch.SendCommandText(17, "North@Lobby@Front Door", "ADMIN", 1, 5, 0));
    EXPECT_TRUE(boxes.boxes.empty()) << "no box without the debug switch";
    site.writeIni("[Network]\nServerName=.\nDebug=Y\n");
    EXPECT_FALSE(dispatch.SendCommandText(17, "North@Lobby@Front Door", "ADMIN", 1, 5, 0));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The caption tells the two failures apart: here the slot was found but the write failed,
    // whereas a missing reader is reported as "Creating MailBox Error".
    EXPECT_EQ(boxes.boxes[0].caption, "Writing MailBox Error");
    EXPECT_EQ(boxes.boxes[0].text, std::to_string(EMSGSIZE));
    EXPECT_TRUE(received().empty()) << "never cut";
}

TEST_F(IODispatchTest, TrafficWindowShowsWhatWasSent) {
    std::vector<std::string> shown;
    SetMailSlotOutput([&](const char *text) { shown.emplace_back(text); });
    IODispatch dispatch;
    ASSERT_TRUE(dispatch.Send(2, "N@A@D", 0, nullptr, nullptr, 5, 1, 0));
    // On the way to a mailslot the command and its carriage return reach the window in two calls.
    // In TCP/IP mode it is one call, with the address in front.
    EXPECT_EQ(shown, (std::vector<std::string>{"[open(N@A@D`1`5`0`0`')]", "\r"}));
    listener.close();
    shown.clear();
    EXPECT_FALSE(dispatch.Send(2, "N@A@D", 0, nullptr, nullptr, 5, 1, 0));
    // A command that finds no reader leaves no trace in the window, so what is shown there did go
    // out.
    EXPECT_TRUE(shown.empty());
}

TEST_F(IODispatchTest, SettingsAreReadOnceAtConstruction) {
    site.writeIni("[Network]\nServerName=" + std::string(100, 's') + "\nServerAddress=10.1.2.3\n");
    IODispatch plain;
    // A server name of 100 characters is cut to 79, and the path is built from the shortened name.
    EXPECT_EQ(std::string(plain.MailslotPath().Text()), "\\\\" + std::string(79, 's') + "\\mailslot\\messages");
    EXPECT_STREQ(plain.ServerAddress().Text(), "") << "no address outside TCP/IP mode";
    // The mode must be on before the dispatcher is built. The one made above found the same
    // address in the settings and still holds an empty one.
    SetTcpIpMode(true);
    EXPECT_STREQ(IODispatch().ServerAddress().Text(), "10.1.2.3");
    // With no settings at all the name falls back to "Server" and the address to this computer.
    site.writeIni("");
    IODispatch defaults;
    EXPECT_STREQ(defaults.MailslotPath().Text(), R"(\\Server\mailslot\messages)");
    EXPECT_STREQ(defaults.ServerAddress().Text(), "127.0.0.1");
}

TEST_F(IODispatchTest, TcpIpModeSendsOneDatagramToTheServer) {
    UdpListener server;
    site.writeIni("[Network]\nServerAddress=127.0.0.1\n[IPC]\nIOServer Port=" + std::to_string(server.port) + "\n");
    SetTcpIpMode(true);
    std::vector<std::string> shown;
    SetMailSlotOutput([&](const char *text) { shown.emplace_back(text); });

    IODispatch dispatch;
    ASSERT_TRUE(dispatch.Send(17, "N@A@D", 0, "OP1", nullptr, 5, 1, 0));
    EXPECT_EQ(server.receive(), "[unlock(N@A@D`1`5`0`0`OP1`)]") << "one datagram, no zero byte";
    EXPECT_EQ(shown, std::vector<std::string>{"127.0.0.1 - [unlock(N@A@D`1`5`0`0`OP1`)]\r"});
    EXPECT_TRUE(received().empty()) << "nothing goes to the mailslot";

    unsigned unused;
    {
        // The inner block closes this socket again, which leaves a port number that was free a
        // moment ago and has no reader of ours. True from Send therefore means that the datagram
        // left, not that anyone received it.
        UdpListener gone;
        unused = gone.port;
    }
    site.writeIni("[Network]\nServerAddress=127.0.0.1\n[IPC]\nIOServer Port=" + std::to_string(unused) + "\n");
    for (int i = 0; i < 3; ++i) // later sends meet any refusal the first one caused
        EXPECT_TRUE(dispatch.Send(2, "N@A@D", 0, nullptr, nullptr, 5, 1, 0)) << "no listener: the datagram still leaves";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(IODispatchTest, WithACommandKeyEveryCommandLeavesSealedBothWays) {
    UdpListener server;
    site.writeIni("[Network]\nServerName=.\nServerAddress=127.0.0.1\n[IPC]\nCommand Key=open sesame\nIOServer Port=" +
                  std::to_string(server.port) + "\n");
    const CommandKey key("open sesame");
    const std::string command = "[unlock(N@A@D`1`5`0`0`OP1`)]";
    std::vector<std::string> shown;
    SetMailSlotOutput([&](const char *text) { shown.emplace_back(text); });

    // This dispatcher is built before TCP/IP mode is switched on and so serves the mailslot half
    // of the test. The datagram half needs a second one, because the address is only taken up in
    // that mode.
    IODispatch slot;
    ASSERT_TRUE(slot.Send(17, "N@A@D", 0, "OP1", nullptr, 5, 1, 0));
    const auto messages = received();
    ASSERT_EQ(messages.size(), 1u);
    SealedText split = SplitSeal(messages[0]);
    EXPECT_EQ(split.command, command);
    // The seal is checked against the text as it arrived, with the same key built separately from
    // the settings, so both the split and the key must agree with what the sender used.
    EXPECT_EQ(key.Check(split, SealClock()), SealVerdict::Valid) << messages[0];
    EXPECT_EQ(shown, (std::vector<std::string>{command, "\r"})) << "the window shows the command";

    SetTcpIpMode(true);
    IODispatch datagrams;
    ASSERT_TRUE(datagrams.Send(17, "N@A@D", 0, "OP1", nullptr, 5, 1, 0));
    const std::string datagram = server.receive();
    split = SplitSeal(datagram);
    EXPECT_EQ(split.command, command);
    EXPECT_EQ(key.Check(split, SealClock()), SealVerdict::Valid) << datagram;
    // received() has already removed the slot's zero byte and both commands are equal, so the
    // difference can only lie in the seals.
    EXPECT_NE(datagram, messages[0]) << "each seal is new";
}

TEST_F(IODispatchTest, TcpIpModeUnknownHostIsReported) {
    // The name ends in ".invalid", which is reserved never to resolve, so the lookup fails on any
    // properly set up network.
    site.writeIni("[Network]\nServerAddress=no-such-host.invalid\n");
    SetTcpIpMode(true);
    std::vector<std::string> shown;
    SetMailSlotOutput([&](const char *text) { shown.emplace_back(text); });
    IODispatch dispatch;
    EXPECT_FALSE(dispatch.Send(2, "N@A@D", 0, nullptr, nullptr, 5, 1, 0));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(boxes.boxes[0].text, "Unable to convert the host name to an address");
    // Unlike a failed mailslot send, this one does appear in the window, marked as failed and with
    // the host it was meant for. The box also comes without the "Debug" switch.
    EXPECT_EQ(shown, std::vector<std::string>{"FAILED- no-such-host.invalid - [open(N@A@D`1`5`0`0`')]\r"});
}
