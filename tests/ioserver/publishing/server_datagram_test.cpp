// Events in TCP/IP mode: one datagram per event at the event manager's port, as a real UDP
// socket receives them; host names looked up without stopping the server.
#include "ioserver/publishing/event_sender.h"
#include "ioserver/publishing/service.h"
#include "ioserver/publishing/services.h"
#include "ioserver/lines/traffic_display.h"
#include "platform/ipc/datagram.h"
#include "tests/ioserver/app/server_fixture.h"
#include "tests/ioserver/publishing/subscriber_process.h"

namespace orvessa::test {
namespace {

// The event manager's end: a UDP socket on a port of its own.
class EventManagerStandIn {
public:
    // Binding to port 0 lets the system choose a free port, which port() then reports. A failed
    // bind only marks the test as failed; construction goes on.
    EventManagerStandIn() {
        EXPECT_TRUE(socket_.bind(0)) << socket_.lastError().text;
        QObject::connect(&socket_, &ipc::DatagramSocket::datagramReceived,
                         [this](const ipc::Datagram &d) { datagrams.push_back(d.data); });
    }
    quint16 port() const { return socket_.localPort(); }
    // The settings that point the server at this stand-in, with its own command port free.
    std::string ini(const std::string &serverAddress) const {
        // The probe takes a free port only to learn its number. It is closed when the function
        // returns, so the server can bind that port itself when it starts with these settings.
        ipc::DatagramSocket probe;
        EXPECT_TRUE(probe.bind(0));
        return "[Network]\nNetworked=1\nTCPIP=1\nServerAddress=" + serverAddress + "\n[IPC]\nEvent Manager Port=" +
               std::to_string(port()) + "\nIOServer Port=" + std::to_string(probe.localPort()) + "\n";
    }
    // The raw bytes in order of arrival, so a stray terminating zero would show in a comparison.
    // Declared before the socket, and so destroyed after it: the socket's handler never writes to
    // a vector that is gone.
    std::vector<QByteArray> datagrams;

private:
    ipc::DatagramSocket socket_;
};

// TCP/IP mode as the program's start-up sets it from the settings.
struct TcpIpMode {
    // The mode is shared by the whole process, so the destructor switches it off even when an
    // ASSERT leaves the test early. Tests declare it before the ServerRig, so it is on before the
    // server starts and stays on until the rig is destroyed.
    TcpIpMode() { ServerModes().tcpIp = true; }
    ~TcpIpMode() { ServerModes().tcpIp = false; }
};

// Runs the event loop until the condition holds, for at most ten seconds, and returns whether it
// did. Datagrams are collected by a signal handler, so a plain sleep would not do.
bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 10000); }

// The server's traffic window, as far as the sender writes to it.
class TrafficText : public TrafficDisplay {
public:
    // Joins the texts with nothing between them, so a test can compare the whole traffic,
    // separators included, as one string.
    void AppendTraffic(int, std::string_view text) override { text_.append(text); }
    void PortClosing() override {}
    std::string text_;
};

TEST(ServerDatagrams, EachEventIsOneDatagramOfTheEventTextAndTheItemStaysUntouched) {
    EventManagerStandIn manager;
    TcpIpMode mode;
    ServerRig rig({}, manager.ini("127.0.0.1"));
    IOServerWindow &w = rig.start();
    SubscriberProcess station({"Exception", "ChangeOfState"});
    ASSERT_TRUE(station.ready());

    // The same parts as the first row of the event text test: 0x2401 must arrive as 1025, and the
    // empty source as <Default>.
    NMessage first(0x2401, "X", 3, "", 1000, 0);
    NMessage second(12, "forced\ropen", -1, "", -5, 0);
    PostException("", first, "Plant", "", "Door3");
    PostException("<System>", second, "Plant", "Gate", "Door3");
    PostStateChange("Plant");
    ASSERT_TRUE(waitFor([&] { return manager.datagrams.size() == 2; }));
    EXPECT_EQ(manager.datagrams[0], QByteArray("<Default>\rPlant@Door3\r1025\r1000\r3\r\rX")) << "no zero byte";
    EXPECT_EQ(manager.datagrams[1], QByteArray("<System>\rPlant@Gate@Door3\r12\r-5\r-1\r\rforced open"));

    // The state change was posted after both events. Its arrival proves that the station's links
    // work, so the empty Exception list checked next means that the events were not published
    // there, not that the station was deaf.
    ASSERT_TRUE(station.waitForData("ChangeOfState", 1)) << "state changes stay on DDE";
    EXPECT_TRUE(station.data("Exception").empty());
    EXPECT_EQ(station.request("Exception"), "");
    EXPECT_EQ(w.EventDatagrams()->Host(), QHostAddress("127.0.0.1"));
    EXPECT_EQ(w.EventDatagrams()->LookupsStarted(), 0) << "a dotted address needs no look-up";
}

TEST(ServerDatagrams, ASendThatFailsIsShownAndTracedAndTheNextEventStillGoes) {
    EventManagerStandIn manager;
    TcpIpMode mode;
    ServerRig rig({}, manager.ini("127.0.0.1"));
    IOServerWindow &w = rig.start();
    TrafficText traffic;
    w.SetProgramTraffic(&traffic);
    const std::string tooLong(70000, 'x'); // more than one datagram carries
    // The 70000 characters exceed the 65507 bytes a UDP datagram can carry over IPv4, so this send
    // fails at once, while the short event after it must still go out.
    PostException("R", NMessage(2, tooLong, 0, 5, 0), "Plant");
    PostException("R", NMessage(2, "fits", 0, 6, 0), "Plant");
    // The display is a local declared after the rig and is destroyed before it, so the window must
    // let go of the pointer first.
    w.SetProgramTraffic(nullptr);

    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].caption, "Send Failed");
    EXPECT_NE(rig.boxes.boxes[0].text.find("127.0.0.1"), std::string::npos) << rig.boxes.boxes[0].text;
    // Both events are shown with the host before the text and a carriage return after it; only the
    // failed one is marked FAILED. That closing carriage return belongs to the display, as the
    // datagram checked below ends with "fits".
    EXPECT_EQ(traffic.text_, "FAILED- 127.0.0.1 - R\rPlant\r2\r5\r0\r\r" + tooLong + "\r" +
                                 "127.0.0.1 - R\rPlant\r2\r6\r0\r\rfits\r");
    ASSERT_TRUE(waitFor([&] { return manager.datagrams.size() == 1; }));
    EXPECT_EQ(manager.datagrams[0], QByteArray("R\rPlant\r2\r6\r0\r\rfits"));
}

TEST(ServerDatagrams, AHostNameHoldsTheEventsInOrderUntilItIsFound) {
    EventManagerStandIn manager;
    TcpIpMode mode;
    ServerRig rig({}, manager.ini("localhost"));
    IOServerWindow &w = rig.start();
    EventSender &sender = *w.EventDatagrams();
    for (int i = 0; i < 5; ++i)
        PostException("R", NMessage(2, "event " + std::to_string(i), 0, 1000 + i, 0), "Plant");
    // Checked before waitFor first runs the event loop, while the look-up is still pending. All
    // five events must be waiting, none sent or lost.
    EXPECT_EQ(sender.HeldEvents(), 5u) << "held while the name is looked up";
    EXPECT_EQ(sender.state(), EventSender::LookupPending);
    ASSERT_TRUE(waitFor([&] { return manager.datagrams.size() == 5; }));
    EXPECT_EQ(sender.state(), EventSender::Resolved);
    EXPECT_EQ(sender.HeldEvents(), 0u);
    // The times 1000 to 1004 and the numbered texts make every datagram different, so two swapped
    // events would fail here.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(manager.datagrams[static_cast<std::size_t>(i)].toStdString(),
                  "R\rPlant\r2\r" + std::to_string(1000 + i) + "\r0\r\revent " + std::to_string(i))
            << "in order: " << i;

    PostException("R", NMessage(2, "later", 0, 0, 0), "Plant");
    // Checked straight after the post, without running the event loop in between: the event must
    // not pass through the queue again. The look-up count below stays at 1 for all six events.
    EXPECT_EQ(sender.HeldEvents(), 0u) << "once found, an event goes at once";
    ASSERT_TRUE(waitFor([&] { return manager.datagrams.size() == 6; }));
    EXPECT_EQ(sender.LookupsStarted(), 1);
}

TEST(ServerDatagrams, AnUnknownHostIsReportedOnceAndTheHeldEventsStayBounded) {
    EventManagerStandIn manager;
    TcpIpMode mode;
    ServerRig rig({}, manager.ini("no-such-host.invalid"));
    IOServerWindow &w = rig.start();
    EventSender &sender = *w.EventDatagrams();
    // Counts by caption and text, so that boxes about other matters do not disturb the result.
    auto lookupErrors = [&] {
        int count = 0;
        for (const auto &box : rig.boxes.boxes)
            count += box.caption == "Error" && box.text.find("Error on looking up address.") != std::string::npos;
        return count;
    };

    // The capture covers both the posts and the failing look-up. It is ended before the ASSERT on
    // the outcome, because leaving the test early would otherwise leave stderr captured.
    testing::internal::CaptureStderr();
    // The log line expected below gives the sum: 1500 events posted, 500 dropped, so 1000 are
    // kept, which is the limit compared with next.
    for (int i = 0; i < 1500; ++i)
        PostException("R", NMessage(2, "event " + std::to_string(i), 0, 0, 0), "Plant");
    EXPECT_EQ(sender.HeldEvents(), EventSender::kMaxHeldEvents);
    const bool answered = waitFor([&] { return sender.state() == EventSender::Idle; });
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answered);
    EXPECT_EQ(lookupErrors(), 1);
    EXPECT_NE(log.find("500 events dropped, the oldest first"), std::string::npos) << log;

    // More events within the minute: held, no new look-up.
    for (int i = 0; i < 10; ++i)
        PostException("R", NMessage(2, "more", 0, 0, 0), "Plant");
    // Leaves time for a wrongly started second look-up to show. The ten new events find the queue
    // full, so its size must stay at the limit.
    rig.settle(200);
    EXPECT_EQ(sender.LookupsStarted(), 1) << "tried again at most once a minute";
    EXPECT_EQ(sender.HeldEvents(), EventSender::kMaxHeldEvents);

    // When the minute is up, it is looked up again; a second failure is only logged.
    sender.SetLookupRetryMs(50);
    // Both conditions are needed. The state is already Idle from the first failure, so alone it
    // would pass at once, and the count alone would pass while the second look-up is still
    // running. No event is posted here: the held ones are enough to bring about the retry.
    ASSERT_TRUE(waitFor([&] { return sender.LookupsStarted() == 2 && sender.state() == EventSender::Idle; }));
    EXPECT_EQ(lookupErrors(), 1);
    EXPECT_TRUE(manager.datagrams.empty());
    EXPECT_STREQ(w.Service()->Event()->ExceptionItem()->Value().Text(), "") << "nothing went to DDE instead";
}

} // namespace
} // namespace orvessa::test
