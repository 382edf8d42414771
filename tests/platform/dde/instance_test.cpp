// Two instances in one process talking over real sockets in a private runtime folder.
#include "platform/dde/endpoint.h"
#include "platform/dde/channel.h"
#include "platform/dde/instance.h"
#include "platform/dde/wire.h"
#include "tests/support/temp_site.h"

#include <QLocalServer>
#include <algorithm>
#include <QLocalSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orvessa;
using namespace orvessa::dde;

namespace {

// An instance that records every transaction it sees and answers through a replaceable rule.
struct Peer {
    // The callback captures this, so a Peer has to stay where it was built for as long as its
    // instance lives.
    Peer() {
        unsigned error = 0;
        instance = Instance::create([this](Transaction &t) { handle(t); }, 0, error);
    }
    void handle(Transaction &t) {
        // The copy is taken before the answer is worked out, so entries in seen show the
        // transaction as it came in, without the result given.
        seen.push_back(t);
        if (answer)
            answer(t);
        else
            standardAnswer(t);
    }
    // Offers topics "Data" and "System"; items answer "<item>=<value>".
    void standardAnswer(Transaction &t) {
        // Strips the modifier flags, so that a warm or acknowledged advise start is accepted like
        // a plain one. The other branches compare the full type.
        const unsigned base = t.type & ~xtyp::kModifierMask;
        // A connect is decided on its topic alone. A wildcard connect is answered with the pairs
        // for which both names match, a null name matching any: services Station and Second asked
        // for topic System give two pairs.
        if (t.type == xtyp::kConnect)
            t.result = (t.name1 == Name("Data") || t.name1 == Name("System")) ? 1 : 0;
        else if (t.type == xtyp::kWildConnect)
            for (const auto &offered : services)
                for (const char *topic : {"Data", "System"})
                    if (Name(topic).matchedBy(t.name1) && Name(offered).matchedBy(t.name2))
                        t.resultPairs.push_back({Name(offered), Name(topic)});
        if (t.type == xtyp::kRequest || t.type == xtyp::kAdviseRequest)
            t.resultData = Data{t.name2.text() + "=" + value, kFormatText};
        if (base == xtyp::kAdviseStart)
            t.result = 1;
        if (t.type == xtyp::kPoke || t.type == xtyp::kExecute) {
            received.push_back(t.data ? t.data->bytes : "<none>");
            t.result = kAck;
        }
        // A warm link's update has no data and is recorded as <warm>. The kAck lets the next
        // update of an acknowledged link go out.
        if (t.type == xtyp::kAdviseData) {
            received.push_back(t.data ? t.data->bytes : "<warm>");
            t.result = kAck;
        }
    }
    std::vector<unsigned> types() const {
        std::vector<unsigned> out;
        for (const auto &t : seen)
            out.push_back(t.type);
        return out;
    }
    size_t count(unsigned type) const {
        size_t n = 0;
        for (const auto &t : seen)
            n += t.type == type;
        return n;
    }

    std::unique_ptr<Instance> instance;
    std::vector<Transaction> seen;
    std::vector<std::string> received;
    std::function<void(Transaction &)> answer;
    std::string service = "Station";
    // What the standard rule offers to wildcard connects. It is separate from registration, so a
    // test that registers another name adds it here as well.
    std::vector<std::string> services{"Station"};
    std::string value = "v";
};

// Two instances in one process and one thread: a synchronous call on the client can be answered
// only because its wait runs the event loop, in which the server's callback runs too. The server's
// service is registered before each test.
class DdeInstance : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.instance->registerService(Name(server.service))); }
    // Both names differ in case from the registered ones, so each test that connects this way also
    // relies on matching without regard to case.
    ConversationHandle connectData() { return client.instance->connect(Name("station"), Name("data")); }
    TransactionResult sync(ConversationHandle c, unsigned type, const char *item, std::optional<std::string> data = {}) {
        return client.instance->transact(c, type, Name(item), kFormatText, data, 2000);
    }

    // Declared before the peers, so it is set up before they start and goes away after them.
    test::TempSite site;
    Peer server, client;
};

} // namespace

TEST_F(DdeInstance, ConnectsAreAnsweredByTheServersRule) {
    // Topic "Nothing" reaches the server's callback and is refused there, while "Elsewhere" finds
    // no server to ask. That makes two kConnect entries after three attempts.
    EXPECT_EQ(client.instance->connect(Name("Station"), Name("Nothing")), 0u);
    EXPECT_EQ(client.instance->takeLastError(), err::kNoConversation);
    EXPECT_EQ(client.instance->connect(Name("Elsewhere"), Name("Data")), 0u);
    const ConversationHandle c = connectData();
    ASSERT_NE(c, 0u);
    EXPECT_TRUE(client.instance->isConnected(c));
    ASSERT_EQ(server.count(xtyp::kConnect), 2u);
    const Transaction &connect = server.seen[server.seen.size() - 2];
    EXPECT_EQ(connect.name1, Name("Data"));
    EXPECT_EQ(connect.name2.text(), "Station") << "the server's own spelling of its service";
    EXPECT_EQ(connect.data2, 0u) << "another instance";
    EXPECT_EQ(server.seen.back().type, xtyp::kConnectConfirm);
    EXPECT_NE(server.seen.back().conversation, 0u);
}

TEST_F(DdeInstance, SecondRegistrationOfANameIsRefused) {
    // The refusal holds within one instance; ListsKeepLiveMembersAndTakeInNewServers has a second
    // instance register the same name.
    EXPECT_FALSE(server.instance->registerService(Name("STATION")));
    EXPECT_EQ(server.instance->takeLastError(), err::kInvalidParameter);
    unsigned error = 0;
    EXPECT_EQ(Instance::create([](Transaction &) {}, 0x10, error), nullptr) << "unsupported flags fail loudly";
    EXPECT_EQ(error, err::kInvalidParameter);
}

TEST_F(DdeInstance, RequestPokeAndExecuteReachTheServer) {
    const ConversationHandle c = connectData();
    ASSERT_NE(c, 0u);
    auto r = sync(c, xtyp::kRequest, "Name");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.data->bytes, "Name=v");
    // The explicit length 2 keeps the zero byte in the data; built from the literal alone the
    // string would end before it.
    EXPECT_TRUE(sync(c, xtyp::kPoke, "Name", std::string("p\0", 2)).ok);
    EXPECT_TRUE(sync(c, xtyp::kExecute, nullptr, std::string("[x]")).ok);
    EXPECT_EQ(server.received, (std::vector<std::string>{std::string("p\0", 2), "[x]"}));
    EXPECT_TRUE(server.seen.back().name2.isNull()) << "an execute names no item";
    EXPECT_EQ(server.seen.back().name1, Name("Data"));

    server.answer = [](Transaction &) {}; // answers nothing: refused
    EXPECT_FALSE(sync(c, xtyp::kExecute, nullptr, std::string("[x]")).ok);
    EXPECT_EQ(client.instance->takeLastError(), err::kNotProcessed);
    EXPECT_FALSE(sync(c, xtyp::kRequest, "Name").ok);
    server.answer = [](Transaction &t) { t.result = kBusy; };
    EXPECT_FALSE(sync(c, xtyp::kPoke, "Name", std::string("x")).ok);
    EXPECT_EQ(client.instance->takeLastError(), err::kBusy);
    EXPECT_FALSE(client.instance->transact(c, xtyp::kConnect, Name(), kFormatText, {}, 100).ok);
    EXPECT_EQ(client.instance->takeLastError(), err::kInvalidParameter);
}

TEST_F(DdeInstance, SynchronousWaitTimesOutWhileTheEventLoopRuns) {
    // A server that accepts the connect and then never answers.
    const auto path = endpoint::newServerPath(Name("Silent"));
    ASSERT_TRUE(path);
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(QString::fromStdString(path->string())));
    std::vector<QLocalSocket *> held;
    QObject::connect(&silent, &QLocalServer::newConnection, [&] {
        QLocalSocket *s = silent.nextPendingConnection();
        held.push_back(s);
        QObject::connect(s, &QLocalSocket::readyRead, [s] {
            s->readAll();
            // ConnectReply, sequence 1, accepted.
            const char body[] = {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            // A frame is its body with a four-byte length in front, high byte first; the body is
            // short enough for the last byte alone to hold the number.
            const char length[] = {0, 0, 0, sizeof body};
            s->write(length, 4);
            s->write(body, sizeof body);
            // Cuts this socket's signals and not its connection: later bytes cause no second
            // reply, and the client still sees an open partner that says nothing.
            s->disconnect();
        });
    });
    const ConversationHandle c = client.instance->connect(Name("Silent"), Name("T"));
    ASSERT_NE(c, 0u);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    const auto r = client.instance->transact(c, xtyp::kRequest, Name("x"), kFormatText, {}, 300);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(client.instance->takeLastError(), err::kDataAckTimeout);
    // 20 ms ticks over a 300 ms wait could come to 15; asking for 5 leaves room for a slow
    // machine.
    EXPECT_GE(ticks, 5) << "timers kept firing during the wait";
    EXPECT_FALSE(client.instance->transact(c, xtyp::kExecute, Name(), kFormatText, std::string("x"), 100).ok);
    EXPECT_EQ(client.instance->takeLastError(), err::kExecuteAckTimeout);
}

TEST_F(DdeInstance, WildcardConnectsAskTheServerForItsPairs) {
    ASSERT_TRUE(server.instance->registerService(Name("Second")));
    server.services.push_back("Second");
    // A null service stands for any service, so the list takes topic System from both Station and
    // Second.
    const ListHandle all = client.instance->connectList(Name(), Name("System"));
    ASSERT_NE(all, 0u);
    std::vector<std::string> services;
    // nextServer() starts at handle 0 and returns 0 after the last member, so 0 is never a
    // conversation.
    for (ConversationHandle c = client.instance->nextServer(all, 0); c; c = client.instance->nextServer(all, c))
        services.push_back(sync(c, xtyp::kRequest, "x").ok ? "ok" : "no");
    EXPECT_EQ(services.size(), 2u) << "one conversation per registered service, no duplicates";
    EXPECT_GE(server.count(xtyp::kWildConnect), 2u);
    // Here the topic is open and the service fixed: Second is left out and Station's two topics
    // give two members.
    const ListHandle topics = client.instance->connectList(Name("Station"), Name());
    int members = 0;
    for (ConversationHandle c = client.instance->nextServer(topics, 0); c; c = client.instance->nextServer(topics, c))
        ++members;
    EXPECT_EQ(members, 2) << "Data and System";
    EXPECT_NE(client.instance->connect(Name(), Name("data")), 0u);
}

TEST_F(DdeInstance, ConnectingToItselfIsMarkedSameInstance) {
    const ConversationHandle c = server.instance->connect(Name("Station"), Name("Data"));
    ASSERT_NE(c, 0u);
    ASSERT_GE(server.count(xtyp::kConnect), 1u);
    // data2 is 1 when an instance connects to itself and 0 in ConnectsAreAnsweredByTheServersRule,
    // where another instance asks.
    for (const auto &t : server.seen) {
        if (t.type == xtyp::kConnect) {
            EXPECT_EQ(t.data2, 1u);
        }
    }
    EXPECT_TRUE(server.instance->transact(c, xtyp::kRequest, Name("a"), kFormatText, {}, 2000).ok);
}

TEST_F(DdeInstance, HotWarmAndAcknowledgedLinksDeliverEveryUpdateInOrder) {
    const ConversationHandle c = connectData();
    ASSERT_NE(c, 0u);
    // Three kinds of link: hot sends the data with each update, warm only tells that there is one,
    // and the acknowledged link holds back the next update until the last is confirmed.
    ASSERT_TRUE(sync(c, xtyp::kAdviseStart, "Hot").ok);
    ASSERT_TRUE(sync(c, xtyp::kAdviseStart | xtyp::kNoDataFlag, "Warm").ok);
    ASSERT_TRUE(sync(c, xtyp::kAdviseStart | xtyp::kAckRequiredFlag, "Acked").ok);
    EXPECT_EQ(server.seen.back().type, 0x1038u) << "the server sees the link's kind";

    // All updates are posted before the first acknowledgement can come back, so those of
    // the acknowledged link wait in the server's backlog.
    std::vector<std::string> want;
    // postAdvise() asks the server's callback for the data at once, so each update keeps the i of
    // its own round although nothing is read until later.
    for (int i = 0; i < 20; ++i) {
        server.value = std::to_string(i);
        server.instance->postAdvise(Name("DATA"), Name("acked"));
        server.instance->postAdvise(Name("Data"), Name("Hot"));
        server.instance->postAdvise(Name("Data"), Name("Warm"));
        server.instance->postAdvise(Name("Other"), Name("Hot")); // no link on that topic
        want.push_back("Acked=" + std::to_string(i));
        want.push_back("Hot=" + std::to_string(i));
        want.push_back("<warm>");
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.received.size() >= want.size(); }, 5000));
    // Leaves time for surplus updates to arrive, which the comparisons below would then catch.
    QTest::qWait(50);
    std::vector<std::string> acked, hot;
    // Updates on the acknowledged link wait for their turn and may fall behind the others, so
    // order is compared within two groups: the acknowledged link, and hot and warm together. The
    // vector hot therefore holds the <warm> entries too.
    for (const auto &v : client.received)
        (v.rfind("Acked", 0) == 0 ? acked : hot).push_back(v);
    std::vector<std::string> wantAcked, wantRest;
    for (const auto &v : want)
        (v.rfind("Acked", 0) == 0 ? wantAcked : wantRest).push_back(v);
    EXPECT_EQ(acked, wantAcked);
    EXPECT_EQ(hot, wantRest);
    // 20 rounds times two links that carry data; the warm link and the post on topic "Other" add
    // none.
    EXPECT_EQ(server.count(xtyp::kAdviseRequest), 40u) << "warm links ask for no data";

    ASSERT_TRUE(sync(c, xtyp::kAdviseStop, "Hot").ok);
    EXPECT_FALSE(sync(c, xtyp::kAdviseStop, "Hot").ok) << "no such link any more";
    const size_t before = client.received.size();
    server.instance->postAdvise(Name("Data"), Name("Hot"));
    EXPECT_TRUE(sync(c, xtyp::kRequest, "x").ok); // a round trip: anything posted has arrived
    QTest::qWait(20);
    EXPECT_EQ(client.received.size(), before);
}

TEST_F(DdeInstance, AsynchronousTransactionsCompleteThroughTheCallback) {
    const ConversationHandle c = connectData();
    ASSERT_NE(c, 0u);
    // With kTimeoutAsync the call returns before the server has answered; its id comes back as
    // data1 of the completion.
    const auto started = client.instance->transact(c, xtyp::kAdviseStart, Name("Hot"), kFormatText, {}, kTimeoutAsync);
    ASSERT_TRUE(started.ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(xtyp::kTransactionComplete) == 1; }, 2000));
    // Refers into seen, which may move its entries when the next transaction arrives, so it is
    // read before the update is posted.
    const Transaction &done = client.seen.back();
    EXPECT_EQ(done.data1, started.transactionId);
    EXPECT_EQ(done.data2, 1u);
    EXPECT_EQ(done.name2, Name("Hot"));
    server.instance->postAdvise(Name("Data"), Name("Hot"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.received.size() == 1; }, 2000));
}

TEST_F(DdeInstance, EitherSideEndingIsSeenByTheOther) {
    const ConversationHandle fromClient = connectData();
    ASSERT_NE(fromClient, 0u);
    // The last entry is the connect confirmation, which carries the server's own handle for the
    // conversation.
    const ConversationHandle serverSide = server.seen.back().conversation;
    EXPECT_TRUE(client.instance->disconnect(fromClient));
    EXPECT_FALSE(client.instance->isConnected(fromClient));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.count(xtyp::kDisconnect) == 1; }, 1000));
    EXPECT_EQ(server.seen.back().conversation, serverSide);
    EXPECT_EQ(client.count(xtyp::kDisconnect), 0u) << "the side that ends hears nothing";
    EXPECT_FALSE(client.instance->disconnect(fromClient));

    const ConversationHandle second = connectData();
    ASSERT_NE(second, 0u);
    EXPECT_TRUE(server.instance->disconnect(server.seen.back().conversation));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(xtyp::kDisconnect) == 1; }, 1000));
    EXPECT_EQ(client.seen.back().conversation, second);
    EXPECT_FALSE(sync(second, xtyp::kRequest, "x").ok);
    EXPECT_EQ(client.instance->takeLastError(), err::kNoConversation);

    const ConversationHandle third = connectData();
    ASSERT_NE(third, 0u);
    // Destroying the instance ends its conversations and takes its service away, so the client
    // hears a second disconnect and a new connect finds nobody.
    server.instance.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(xtyp::kDisconnect) == 2; }, 1000));
    EXPECT_FALSE(client.instance->isConnected(third));
    EXPECT_EQ(client.instance->connect(Name("Station"), Name("Data")), 0u) << "the service went with its instance";
}

TEST_F(DdeInstance, ListsKeepLiveMembersAndTakeInNewServers) {
    ListHandle list = client.instance->connectList(Name("Station"), Name("Data"));
    ASSERT_NE(list, 0u);
    const ConversationHandle first = client.instance->nextServer(list, 0);
    EXPECT_EQ(client.instance->nextServer(list, first), 0u);

    Peer another;
    ASSERT_TRUE(another.instance->registerService(Name("station")));
    // Passing the old list refreshes it in place: the same handle comes back, the live member
    // stays first and the new server's conversation follows it.
    EXPECT_EQ(client.instance->connectList(Name("Station"), Name("Data"), list), list);
    EXPECT_EQ(client.instance->nextServer(list, 0), first) << "the live member is kept";
    const ConversationHandle added = client.instance->nextServer(list, first);
    ASSERT_NE(added, 0u);
    EXPECT_EQ(client.instance->nextServer(list, added), 0u);

    another.instance.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(xtyp::kDisconnect) == 1; }, 1000));
    EXPECT_EQ(client.instance->nextServer(list, first), 0u) << "the dead member left the list";
    EXPECT_TRUE(client.instance->disconnectList(list));
    EXPECT_FALSE(client.instance->isConnected(first));
    EXPECT_EQ(client.instance->connectList(Name("Nobody"), Name("Data")), 0u);
}

TEST_F(DdeInstance, AHandlerThatWaitsOnItsOwnConversationIsNotStuck) {
    const ConversationHandle c = connectData();
    ASSERT_NE(c, 0u);
    ASSERT_TRUE(sync(c, xtyp::kAdviseStart, "Hot").ok);
    std::vector<std::string> order;
    // While the handler waits for its inner request, the next update must stay queued. Were it
    // delivered inside that wait, Hot=1 would come before the first Inner.
    client.answer = [&](Transaction &t) {
        client.standardAnswer(t);
        if (t.type != xtyp::kAdviseData)
            return;
        order.push_back(t.data->bytes);
        // A request on the same conversation from inside the advise handler.
        auto r = client.instance->transact(c, xtyp::kRequest, Name("Inner"), kFormatText, {}, 2000);
        order.push_back(r.ok ? r.data->bytes : "failed");
    };
    for (int i = 0; i < 3; ++i) {
        server.value = std::to_string(i);
        server.instance->postAdvise(Name("Data"), Name("Hot"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 6; }, 3000));
    // All three posts were made before the client handled the first, so the inner requests find
    // value "2", while the updates keep the values taken when they were posted.
    EXPECT_EQ(order, (std::vector<std::string>{"Hot=0", "Inner=2", "Hot=1", "Inner=2", "Hot=2", "Inner=2"}));
}

TEST_F(DdeInstance, TransactionsArrivingWhileAnAdviseRequestWaitsAreServedAfterIt) {
    const ConversationHandle c = connectData();
    ASSERT_NE(c, 0u);
    ASSERT_TRUE(sync(c, xtyp::kAdviseStart, "Hot").ok);
    // The handler keeps the event loop running for 100 ms and the timer fires after 10, so the
    // request reaches the server while its advise request is still open.
    server.answer = [&](Transaction &t) {
        server.standardAnswer(t);
        if (t.type == xtyp::kAdviseRequest)
            QTest::qWait(100); // the client's request comes in meanwhile
    };
    QTimer::singleShot(10, [&] {
        client.instance->transact(c, xtyp::kRequest, Name("Later"), kFormatText, {}, kTimeoutAsync);
    });
    server.instance->postAdvise(Name("Data"), Name("Hot"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(xtyp::kTransactionComplete) == 1; }, 2000));
    // The completion is the last entry only if the update went out first; otherwise back() would
    // hold "Hot=v".
    EXPECT_EQ(client.seen.back().data->bytes, "Later=v");
}

namespace {

// A client that speaks the wire format itself, so a test can make it stop reading or never
// acknowledge, as a hung or hostile program would.
class RawClient {
public:
    // Connects to the service's endpoint and opens topic "Data".
    explicit RawClient(const Name &service) {
        const auto servers = endpoint::listServers(service);
        if (servers.empty())
            return;
        socket_.connectToServer(QString::fromStdString(servers.front().path.string()));
        wire::Frame connect;
        connect.kind = wire::Kind::Connect;
        connect.sequence = 1;
        connect.name1 = Name("Data");
        connect.name2 = service;
        connect.data = std::string("raw-client");
        // The reply is matched by sequence: 1 for this connect, 2 for the advise start.
        connected_ = send(connect) && answered(1);
    }
    // Starts an advise link of that type on the item.
    bool advise(const char *item, unsigned type) {
        wire::Frame start;
        start.kind = wire::Kind::Transaction;
        start.sequence = 2;
        start.type = type;
        start.format = kFormatText;
        start.name1 = Name("Data");
        start.name2 = Name(item);
        return connected_ && send(start) && answered(2);
    }
    // From now on takes nothing more from the socket: the server's data piles up.
    void stopReading() { socket_.setReadBufferSize(1); }
    // Reads and forgets what has come; returns the advise frames among it.
    int drain() {
        // A large frame may come in pieces; the incomplete rest stays in reader_ until a later
        // call finishes it, so a frame is counted once.
        const QByteArray bytes = socket_.readAll();
        reader_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        int advises = 0;
        while (auto frame = reader_.next())
            advises += frame->kind == wire::Kind::AdviseData;
        return advises;
    }
    bool connected() const { return connected_; }

private:
    bool send(const wire::Frame &frame) {
        const std::string bytes = wire::encode(frame);
        return socket_.waitForConnected(2000) &&
               socket_.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    }
    // Waits (the event loop running, so the server in this process answers) for the reply with
    // that sequence; true when it accepted.
    bool answered(std::uint32_t sequence) {
        // Frames with other sequences are read and dropped. The wait's own result is not needed,
        // since an empty reply already means that the time ran out.
        std::optional<wire::Frame> reply;
        (void)QTest::qWaitFor(
            [&] {
                const QByteArray bytes = socket_.readAll();
                reader_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                while (auto frame = reader_.next())
                    if (frame->sequence == sequence)
                        reply = frame;
                return reply.has_value();
            },
            2000);
        return reply && reply->word != 0;
    }

    QLocalSocket socket_;
    wire::FrameReader reader_;
    bool connected_ = false;
};

} // namespace

// Updates for a partner that takes none of them would otherwise be held without limit.
TEST_F(DdeInstance, AClientThatReadsNothingIsDroppedOnceItsUnsentDataPassesTheBound) {
    const ConversationHandle healthy = connectData();
    ASSERT_NE(healthy, 0u);
    ASSERT_TRUE(sync(healthy, xtyp::kAdviseStart, "Hot").ok);
    RawClient stalled(Name("Station"));
    ASSERT_TRUE(stalled.advise("Hot", xtyp::kAdviseStart));
    stalled.stopReading();

    // Each update is a little over 1 MiB, so kUpdates posts exceed the bound by several MiB. The
    // excess leaves room for what the system's socket buffers take in: a bound of 64 MiB would
    // give 72 updates.
    server.value = std::string(1 << 20, 'x');
    constexpr std::size_t kUpdates = Channel::kMaxUnsentBytes / (1 << 20) + 8;
    for (std::size_t i = 0; i < kUpdates; ++i) {
        server.instance->postAdvise(Name("Data"), Name("Hot"));
        // Gives the healthy client time to read between posts; its unsent data stays small while
        // that of the stalled one adds up.
        QTest::qWait(1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.count(xtyp::kDisconnect) == 1; }, 2000))
        << "the server lets go of the partner that reads nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.received.size() == kUpdates; }, 5000))
        << "a partner that reads keeps its link and gets every update";
    EXPECT_TRUE(client.instance->isConnected(healthy));
    EXPECT_EQ(client.count(xtyp::kDisconnect), 0u);
}

TEST_F(DdeInstance, AClientThatNeverAcknowledgesIsDroppedOnceItsBacklogPassesTheBound) {
    RawClient silent(Name("Station"));
    ASSERT_TRUE(silent.advise("Acked", xtyp::kAdviseStart | xtyp::kAckRequiredFlag));

    server.value = std::string(1 << 20, 'x');
    int delivered = 0;
    for (std::size_t i = 0; i < Instance::kMaxAdviseBacklogBytes / (1 << 20) + 8; ++i) {
        server.instance->postAdvise(Name("Data"), Name("Acked"));
        QTest::qWait(1);
        // Reading all that comes keeps the unsent bytes low, so it is the backlog of updates
        // waiting for an acknowledgement that reaches its bound.
        delivered += silent.drain();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.count(xtyp::kDisconnect) == 1; }, 2000))
        << "the backlog of a link nobody acknowledges is bounded";
    EXPECT_EQ(delivered, 1) << "only the first update went out before an acknowledgement";
}

namespace {

TEST_F(DdeInstance, RegistrationNoticesTellOfOtherServicesComingAndGoing) {
    EXPECT_EQ(client.count(xtyp::kRegister), 0u) << "off unless asked for";
    // Station was registered before this and the client's next registration is its own, so neither
    // may count below.
    client.instance->setRegistrationNotices(true);
    ASSERT_TRUE(client.instance->registerService(Name("Own Service")));
    Peer late;
    ASSERT_TRUE(late.instance->registerService(Name("Commander")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(xtyp::kRegister) == 1; }, 3000));
    // Waits well past the settling time, so that a surplus notice would have come in by now.
    QTest::qWait(2 * Instance::kRegistrationSettleMs);
    ASSERT_EQ(client.count(xtyp::kRegister), 1u) << "neither its own service nor one there before it listened";
    const auto registered = std::find_if(client.seen.begin(), client.seen.end(),
                                         [](const Transaction &t) { return t.type == xtyp::kRegister; });
    EXPECT_EQ(registered->name1, Name("Commander"));
    // rfind() from position 0 tests for a prefix: name2 is the endpoint's file name, whose
    // remaining parts are not fixed.
    EXPECT_EQ(registered->name2.text().rfind("dde.commander.", 0), 0u) << registered->name2.text();
    EXPECT_NE(client.instance->connect(Name("Commander"), Name("Data")), 0u) << "listening once noticed";

    late.instance.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(xtyp::kUnregister) == 1; }, 3000));
    const auto unregistered = std::find_if(client.seen.begin(), client.seen.end(),
                                           [](const Transaction &t) { return t.type == xtyp::kUnregister; });
    EXPECT_EQ(unregistered->name1, Name("commander"));
    EXPECT_EQ(server.count(xtyp::kRegister), 0u);
}

} // namespace
