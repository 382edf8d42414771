// Conversations between separate programs: advise fan-out, lists of servers and servers
// that die.
#include "common/dde/dde_conversation.h"
#include "common/dde/dde_server.h"
#include "common/dde/dde_system_topic.h"
#include "tests/common/dde/peer_process.h"
#include "tests/support/temp_site.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

namespace dde = orvessa::dde;

namespace {

// Serves topic "T" with the one item "Counter" from the test program itself, so the peers'
// transactions are answered by this program's own event loop.
class CounterService : public DDEService {
public:
    CounterService() : DDEService("Burst") {
        new TSystemTopic(this);
        topic = new DDETopic(this, "T");
        new DDEItem(topic, "Counter");
        // Comes last, so the topic and its item are in place before a client can find the service.
        Register();
    }
    DDETopic *topic;
};

class WatchedConversation : public DDEConversation {
public:
    // The base class does its part before the count goes up, so a test that waits on disconnects
    // finds that work done when it wakes.
    void OnDisconnect(DDETransaction &t) override {
        DDEConversation::OnDisconnect(t);
        ++disconnects;
    }
    int disconnects = 0;
};

class DdeProcesses : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(app.InitializeDDE(), 0u); }
    // Drops the result of Request, so a failed request shows up only as a text that differs from
    // the expected one.
    static std::string request(DDEConversation &c, const char *item) {
        nstring answer;
        c.Request(item, answer);
        return answer.Text();
    }

    // Declared before app, so the temporary site is built first and torn down last, around the
    // whole life of the DDE application.
    orvessa::test::TempSite site;
    DDEApplication app{"ProcessTest"};
};

} // namespace

// The peers ask for "burst", "t" and "counter" while the service has "Burst", "T" and "Counter",
// so this also needs names to match without regard to case.
TEST_F(DdeProcesses, BurstOfUpdatesReachesEverySubscriberInOrder) {
    auto *service = new CounterService;
    constexpr int kSubscribers = 5, kUpdates = 1000;
    std::vector<std::unique_ptr<PeerProcess>> subscribers;
    for (int i = 0; i < kSubscribers; ++i)
        subscribers.push_back(std::make_unique<PeerProcess>(
            QStringList{"subscribe", "burst", "t", "counter", QString::number(kUpdates)}));
    // A peer prints "ready" only once its link stands, so no update is set too early. Waiting also
    // runs the event loop that answers the peers' connects.
    for (auto &s : subscribers)
        ASSERT_EQ(s->waitForLine(""), "ready");
    for (int i = 0; i < kUpdates; ++i)
        service->topic->SetItem("Counter", std::to_string(i).c_str());
    // The empty prefix takes whatever line comes next, so a peer's "bad expected ..." is shown in
    // the failure and not skipped.
    for (auto &s : subscribers)
        EXPECT_EQ(s->waitForLine(""), "ok 1000") << "every value once, in the order set";
}

TEST_F(DdeProcesses, HotLinkFollowsAServerInAnotherProcess) {
    PeerProcess server({"serve", "Feed", "Prices", "Counter=start"});
    ASSERT_EQ(server.waitForLine(""), "ready");
    struct Follower : DDEConversation {
        void OnAdviseData(DDETransaction &t) override {
            values.push_back(nstring(t.data->bytes.data(), t.data->bytes.size()).Text());
            t.result = dde::kAck;
        }
        std::vector<std::string> values;
    };
    auto *follower = new Follower;
    ASSERT_TRUE(follower->Connect("feed", "prices"));
    EXPECT_EQ(request(*follower, "Counter"), "start");
    ASSERT_TRUE(follower->Advise("Counter", true, false));
    // The answer is not needed: its arrival shows that the server has already taken the advise
    // sent before it, so the burst cannot overtake the link.
    request(*follower, "Counter");
    server.send("burst Counter 300");
    ASSERT_TRUE(QTest::qWaitFor([&] { return follower->values.size() == 300; }, 10000));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(follower->values[i], std::to_string(i));
}

TEST_F(DdeProcesses, KilledServerIsSeenAtOnceAndCanBeReachedAgainWhenItReturns) {
    auto server = std::make_unique<PeerProcess>(QStringList{"serve", "Victim", "T", "Value=first"});
    ASSERT_EQ(server->waitForLine(""), "ready");
    auto *client = new WatchedConversation;
    ASSERT_TRUE(client->Connect("Victim", "T"));
    ASSERT_EQ(request(*client, "Value"), "first");

    QElapsedTimer sinceKill;
    sinceKill.start();
    ::kill(static_cast<pid_t>(server->pid()), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->disconnects == 1; }, 1000)) << "seen within a second";
    EXPECT_LT(sinceKill.elapsed(), 1000);
    EXPECT_FALSE(client->IsConnected());
    // An execute on the lost conversation has to come back as a plain failure.
    EXPECT_FALSE(client->Execute("[x]"));
    // The assignment below starts the new peer before it destroys the old object, so the old
    // process has to be gone by then.
    server->waitForExit();

    server = std::make_unique<PeerProcess>(QStringList{"serve", "Victim", "T", "Value=second"});
    ASSERT_EQ(server->waitForLine(""), "ready");
    // The same conversation object connects again; "second" can come only from the new process.
    ASSERT_TRUE(client->Connect("Victim", "T"));
    EXPECT_EQ(request(*client, "Value"), "second");
}

TEST_F(DdeProcesses, ListRequestGathersEveryServersAnswerInListOrder) {
    std::vector<std::unique_ptr<PeerProcess>> servers;
    for (const char *item : {"Name=A", "Name=B", "Other=C"})
        servers.push_back(std::make_unique<PeerProcess>(QStringList{"serve", "Multi", "T", item}));
    for (auto &s : servers)
        ASSERT_EQ(s->waitForLine(""), "ready");
    // Servers are listed in the order of their endpoint names, which carry their process ids.
    std::vector<std::pair<std::string, std::string>> byEndpoint;
    const char *answers[] = {"A", "B", ""};
    // The keys sort as text, not as numbers: process ids 998 and 1002 give "1002." before "998.".
    // The third server has no item "Name", so it adds nothing to the expected text.
    for (size_t i = 0; i < servers.size(); ++i)
        byEndpoint.emplace_back(std::to_string(servers[i]->pid()) + ".", answers[i]);
    std::sort(byEndpoint.begin(), byEndpoint.end());
    std::string want;
    for (const auto &[key, answer] : byEndpoint)
        want += answer;
    ASSERT_EQ(want.size(), 2u);

    auto *list = new WatchedConversation;
    ASSERT_TRUE(list->ConnectList("Multi", "T"));
    EXPECT_FALSE(list->ConnectList("Multi", "T")) << "already connected";
    // Starts as "x" to show that a list request appends to the text it is given: answers A and B
    // make "xAB".
    nstring answer("x");
    EXPECT_TRUE(list->Request("Name", answer));
    EXPECT_EQ(std::string(answer.Text()), "x" + want);
    EXPECT_FALSE(list->Execute("[x]")) << "the servers refuse executes";

    dde::Instance &dde = *app.DdeInstance();
    // Walks the list by handle: 0 asks for the first server, each handle for the one after it, and
    // a zero handle ends the walk.
    auto members = [&] {
        std::vector<dde::ConversationHandle> out;
        for (auto c = dde.nextServer(list->ConversationList(), 0); c; c = dde.nextServer(list->ConversationList(), c))
            out.push_back(c);
        return out;
    };
    const auto before = members();
    ASSERT_EQ(before.size(), 3u);
    // The dropped server still runs, so it is taken in again at the end under a new handle: a, b,
    // c becomes a, c, new b.
    EXPECT_TRUE(list->Disconnect(before[1]));
    const auto after = members();
    ASSERT_EQ(after.size(), 3u) << "the list is formed again, taking the server in anew";
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_NE(after[2], before[1]);

    servers[0]->killHard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->disconnects == 1; }, 1000));
    EXPECT_EQ(members().size(), 2u) << "the dead server left the list";
    servers[1]->killHard();
    servers[2]->killHard();
    // With all three processes dead the list has no member left; the wait lets the event loop
    // deliver the last losses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->IsConnected(); }, 2000)) << "the list emptied";
}
