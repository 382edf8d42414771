// The operator stations' services and event conversations.
#include "common/dde/dde_station_conversations.h"
#include "common/dde/dde_stations.h"
#include "common/dde/dde_window_link.h"
#include "common/names.h"
#include "tests/common/dde/peer_process.h"
#include "platform/msgbox/msgbox.h"
#include "tests/support/temp_site.h"

#include <QTest>
#include <gtest/gtest.h>

namespace dde = orvessa::dde;

namespace {

// Stands in for the main window and records the number and text of each DDETextMessage; other
// events go to QObject.
class MessageWindow : public QObject {
public:
    bool event(QEvent *e) override {
        if (e->type() != DDETextMessage::eventType())
            return QObject::event(e);
        auto *m = static_cast<DDETextMessage *>(e);
        messages.emplace_back(m->message(), m->text().value_or("<none>"));
        return true;
    }
    std::vector<std::pair<unsigned, std::string>> messages;
};

// Writes the data of all its links into one list as "item=text", such as "UserId=jdoe", so a test
// can check the order across links. Missing data and an empty text look the same here.
class Collector : public DDEConversation {
public:
    void OnAdviseData(DDETransaction &t) override {
        got.push_back(t.name2.text() + "=" + (t.data ? nstring(t.data->bytes.data(), t.data->bytes.size()).Text() : ""));
        t.result = dde::kAck;
    }
    std::vector<std::string> got;
};

class DdeStations : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(app.InitializeDDE(), 0u); }
    // The station build is shared by the whole program, so a test that switched to Commander must
    // not leave it set for the next one.
    void TearDown() override { UseStationBuild(StationBuild::MonitoringClient); }
    // A refused request fails the test here, even where the expected answer is an empty text.
    std::string request(DDEConversation &c, const char *item) {
        nstring answer;
        EXPECT_TRUE(c.Request(item, answer));
        return answer.Text();
    }

    orvessa::test::TempSite site;
    DDEApplication app{"StationTest"};
    // The operator source lambdas read this member by reference, so a test logs somebody on or off
    // by assigning to it.
    StationOperator loggedOn;
};

} // namespace

TEST_F(DdeStations, OperatorTopicTellsWhoIsLoggedOn) {
    auto *service = new ZandrelService(orvessa::ProgramTable[orvessa::PT_TitleClient]);
    int eventRelinks = 0, testRelinks = 0;
    service->Operator()->SetOperatorSource([&] { return loggedOn; });
    service->Operator()->SetRelinkEvents([&] { ++eventRelinks; });
    service->Operator()->SetRelinkTestEvents([&] { ++testRelinks; });

    auto *client = new DDEConversation;
    ASSERT_TRUE(client->Connect("Commander", "Operator"));
    EXPECT_EQ(request(*client, "UserId"), "");
    EXPECT_EQ(request(*client, "Name"), "");
    EXPECT_EQ(request(*client, "Privilege Mask"), "0") << "nobody logged on";

    // OperatorChanged is not called here, yet the next requests give the new values: the items ask
    // the source at the time of each request.
    loggedOn = {"jdoe", "Jane Doe", 257};
    EXPECT_EQ(request(*client, "UserId"), "jdoe");
    EXPECT_EQ(request(*client, "Name"), "Jane Doe");
    EXPECT_EQ(request(*client, "Privilege Mask"), "257");
    EXPECT_EQ(request(*client, "IOServer Started"), "OK");
    EXPECT_EQ(request(*client, "TestEvent Started"), "CLIENT");
    // The build changes the answer from "CLIENT" to "OK" but not the relinking: both requests for
    // "TestEvent Started" run the callback, hence two test relinks against one event relink.
    UseStationBuild(StationBuild::Commander);
    EXPECT_EQ(request(*client, "TestEvent Started"), "OK");
    EXPECT_EQ(eventRelinks, 1);
    EXPECT_EQ(testRelinks, 2);

    auto *system = new DDEConversation;
    ASSERT_TRUE(system->Connect("COMMANDER", "System"));
    // Each topic name is followed by a tab, the last one too.
    EXPECT_EQ(request(*system, "Topics"), "System\tOperator\t");
}

TEST_F(DdeStations, PrivilegeMaskIsASigned32BitNumber) {
    // Fractions are cut off (3.9 gives 3), values out of range stop at the nearest limit
    // (4294967296 gives 2147483647), and a NaN gives 0.
    const std::pair<double, const char *> cases[] = {
        {257, "257"}, {0, "0"}, {-1, "-1"}, {3.9, "3"}, {2147483647.0, "2147483647"},
        {4294967296.0, "2147483647"}, {-1e12, "-2147483648"}, {std::nan(""), "0"},
    };
    for (const auto &[mask, want] : cases)
        EXPECT_EQ(PrivilegeItem::MaskText(mask), want) << mask;
}

TEST_F(DdeStations, LinksOnTheOperatorFollowEveryLogonAndLogoff) {
    auto *service = new ZandrelService("Commander");
    service->Operator()->SetOperatorSource([&] { return loggedOn; });
    auto *client = new Collector;
    ASSERT_TRUE(client->Connect("Commander", "Operator"));
    ASSERT_TRUE(client->Advise("UserId", true, false));
    // A null item links to the whole topic, whose data arrives under the name "All_Items".
    ASSERT_TRUE(client->Advise(nullptr, true, false));
    request(*client, "Name");

    loggedOn = {"jdoe", "Jane Doe", 4};
    service->Operator()->OperatorChanged();
    loggedOn = {};
    service->Operator()->OperatorChanged();
    // Each change brings three advises, one on the UserId link and two on the "All_Items" link, so
    // a logon and a logoff make six.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->got.size() == 6; }, 2000));
    // The item's link gets the fresh answer; "All_Items" the empty text that was set.
    EXPECT_EQ(client->got, (std::vector<std::string>{"UserId=jdoe", "All_Items=", "All_Items=", "UserId=",
                                                     "All_Items=", "All_Items="}));
}

TEST_F(DdeStations, EventListExecuteFromAnotherProgramReachesTheMainWindow) {
    MessageWindow mainWindow;
    app.SetMainWindow(&mainWindow);
    new ExService("Commander");
    PeerProcess peer({"execute", "commander", "EventList", "Door Forced\rNet@Apm@Door\r2050"});
    // Waiting for the peer runs the event loop that serves its execute. The window has its message
    // by the time "executed 1" is read, so no further wait follows.
    EXPECT_EQ(peer.waitForLine("executed"), "executed 1");
    ASSERT_EQ(mainWindow.messages.size(), 1u);
    EXPECT_EQ(mainWindow.messages[0].first, 1158u);
    EXPECT_EQ(mainWindow.messages[0].second, "Door Forced\rNet@Apm@Door\r2050");
}

namespace {

// A stand-in for the I/O server's event items, in this same program.
class EventServer : public DDEService {
public:
    explicit EventServer(const char *name) : DDEService(name) {
        new TSystemTopic(this);
        event = new DDETopic(this, "Event");
        new DDEItem(event, "Exception");
        Register();
    }
    DDETopic *event;
};

} // namespace

// Of the four texts only "plain" is dropped: it has no carriage return and is not "_TEST_". The
// long text is set last, so its arrival as the third event shows that "plain" was passed over.
TEST_F(DdeStations, CommanderEventLinkPassesEventTextsOnly) {
    UseStationBuild(StationBuild::Commander);
    auto *ioServer = new EventServer("IOServer");
    std::vector<std::string> events;
    auto *conv = new EvEventConv([&](const std::string &text) { events.push_back(text); });
    ASSERT_TRUE(conv->Link());
    EXPECT_TRUE(conv->IsLinked());
    // Once this request is answered the link stands, so the first event set below is not missed.
    request(*conv, "Exception");

    // 402 characters, expected back as no more than the first kMaxEventText.
    const std::string longText = "x\r" + std::string(400, 'y');
    for (const std::string &text : {std::string("Door Ajar\rA@B\r7"), std::string("_TEST_"), std::string("plain"),
                                    longText})
        ioServer->event->SetItem("Exception", text.c_str());
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 3; }, 2000));
    EXPECT_EQ(events[0], "Door Ajar\rA@B\r7");
    EXPECT_EQ(events[1], "_TEST_");
    EXPECT_EQ(events[2], longText.substr(0, EvEventConv::kMaxEventText));
    EXPECT_TRUE(conv->Link()) << "linking again renews the link";
}

// Here "_TEST_" is dropped, unlike on the event link above, and only the text with carriage
// returns gets through.
TEST_F(DdeStations, CommanderTestEventLinkPassesEventTextsOnly) {
    UseStationBuild(StationBuild::Commander);
    auto *testEvents = new EventServer("TestEvent");
    std::vector<std::string> texts;
    auto *conv = new EvTestEventConv([&](const std::string &text) { texts.push_back(text); });
    ASSERT_TRUE(conv->Link());
    request(*conv, "Exception");
    testEvents->event->SetItem("Exception", "_TEST_");
    testEvents->event->SetItem("Exception", "Test\rA@B\r1");
    testEvents->event->SetItem("Exception", "_TEST_");
    request(*conv, "Exception");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.empty(); }, 2000));
    // The wait above ends at the first text; this pause gives a wrongly passed second "_TEST_"
    // time to show up.
    QTest::qWait(20);
    EXPECT_EQ(texts, std::vector<std::string>{"Test\rA@B\r1"});
}

// Runs without switching the build, so it depends on TearDown having put MonitoringClient back
// after the Commander tests.
TEST_F(DdeStations, MonitoringClientOnlyAcknowledgesEventData) {
    auto *ioServer = new EventServer("IOServer");
    std::vector<std::string> events;
    auto *conv = new EvEventConv([&](const std::string &text) { events.push_back(text); });
    ASSERT_TRUE(conv->Connect("IOServer", "Event"));
    DDETransaction t;
    t.type = dde::xtyp::kAdviseData;
    // The length of 16 is given so that the closing zero byte belongs to the data: 15 characters
    // of text and the terminator. The transaction is handed straight to OnAdviseData, so the
    // result can be checked without a wait.
    t.data = dde::Data{std::string("Door Ajar\rA@B\r7\0", 16), 1};
    conv->OnAdviseData(t);
    EXPECT_EQ(t.result, dde::kAck);
    EXPECT_TRUE(events.empty());
    (void)ioServer;
}

// The timer tries a missing server each second: no box each time, only a clear flag.
TEST_F(DdeStations, MissingEventServerFailsSilentlyAndLeavesNoConversation) {
    UseStationBuild(StationBuild::Commander);
    std::vector<std::string> shown;
    // Catches message boxes in place of showing them. The lambda refers to the local list, so the
    // previous handler has to be put back before the test returns.
    const auto previousHandler = orvessa::msgbox::setHandler([&](const std::string &text, const std::string &, orvessa::msgbox::Style) {
        shown.push_back(text);
        return orvessa::msgbox::Answer::ok;
    });
    auto *conv = new EvEventConv("NoSuchServer");
    EXPECT_FALSE(conv->Link());
    EXPECT_FALSE(conv->IsLinked());
    EXPECT_FALSE(conv->IsConnected());
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(shown.empty()) << shown.front();
    orvessa::msgbox::setHandler(previousHandler);
}
