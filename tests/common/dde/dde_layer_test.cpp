// The DDE class layer within one program: its service answers its own conversations.
#include "common/dde/dde_conversation.h"
#include "common/dde/dde_server.h"
#include "common/dde/dde_system_topic.h"
#include "common/dde/dde_window_link.h"
#include "platform/dde/endpoint.h"
#include "platform/msgbox/msgbox.h"
#include "tests/support/temp_site.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace dde = orvessa::dde;

namespace {

// Counts the reports of changed items, then lets DDETopic handle them as usual, so that links
// behave as on a plain topic.
class CountingTopic : public DDETopic {
public:
    using DDETopic::DDETopic;
    void ItemChanged(const char *text) override {
        ++changes;
        DDETopic::ItemChanged(text);
    }
    int changes = 0;
};

// Remembers the transaction type of each advise start.
class RecordingItem : public DDEItem {
public:
    using DDEItem::DDEItem;
    // Only listens: the base class still decides whether the link is accepted.
    void OnAdviseStart(DDETransaction &t) override {
        adviseTypes.push_back(t.type);
        DDEItem::OnAdviseStart(t);
    }
    std::vector<unsigned> adviseTypes;
};

// A service with a system topic, a data topic of two items and a topic with a long name. The order
// of construction is the order in which the topics are listed to clients. Register comes last, so
// that a client never finds the service without its topics.
class TestService : public DDEService {
public:
    explicit TestService(const char *name) : DDEService(name) {
        new TSystemTopic(this);
        data = new CountingTopic(this, "Data");
        new DDEItem(data, "UserId");
        recorder = new RecordingItem(data, "Recorder");
        new DDETopic(this, "A topic name of many letters");
        Register();
    }
    CountingTopic *data;
    RecordingItem *recorder;
};

// Keeps each update as item name and text. An update without data, as a warm link gets it, is kept
// as "<warm>", and each one is acknowledged.
class Collector : public DDEConversation {
public:
    void OnAdviseData(DDETransaction &t) override {
        got.emplace_back(t.name2.text(), t.data ? nstring(t.data->bytes.data(), t.data->bytes.size()).Text() : "<warm>");
        t.result = dde::kAck;
    }
    std::vector<std::pair<std::string, std::string>> got;
};

// Receives the layer's window messages.
class MessageWindow : public QObject {
public:
    // Other events go on to QObject. The cast is sound because the type has been compared first; a
    // message without text is kept as an empty optional, which differs from an empty text.
    bool event(QEvent *e) override {
        if (e->type() != DDETextMessage::eventType())
            return QObject::event(e);
        auto *m = static_cast<DDETextMessage *>(e);
        messages.emplace_back(m->message(), m->text());
        return true;
    }
    std::vector<std::pair<unsigned, std::optional<std::string>>> messages;
};

class DdeLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // 0 means success. The service registers itself in its constructor, so DDE has to be
        // initialised before it.
        ASSERT_EQ(app.InitializeDDE(), 0u);
        service = new TestService("LayerTest");
    }
    std::string request(DDEConversation &c, const char *item) {
        nstring answer;
        // EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(c.Request(item, answer));
        return answer.Text();
    }
    // A request answered means everything sent before it on the conversation has been taken.
    void roundTrip(DDEConversation &c) { request(c, "UserId"); }

    orvessa::test::TempSite site;
    DDEApplication app{"LayerTestApp"};
    // Not deleted by the fixture: services belong to the application, and FreeDDE destroys them.
    TestService *service = nullptr;
};

} // namespace

TEST_F(DdeLayer, SystemTopicAnswers) {
    // Conversations are created with new and not deleted here, because the application lists them
    // and FreeDDE destroys those still in the list.
    auto *system = new DDEConversation;
    // The names differ in case from the registered ones and still match.
    ASSERT_TRUE(system->Connect("layertest", "SYSTEM"));
    // The Topics answer cuts each name to 19 characters and ends with a tab, while SysItems has
    // tabs only between its entries.
    const std::pair<const char *, const char *> cases[] = {
        {"Formats", "TEXT"},
        {"Help", "No Help Available At This Time"},
        {"SysItems", "Topics\tSysItems\tFormats\tHelp"},
        {"Topics", "System\tData\tA topic name of man\t"},
    };
    for (const auto &[item, want] : cases)
        EXPECT_EQ(request(*system, item), want) << item;
    auto *stranger = new DDEConversation;
    EXPECT_FALSE(stranger->Connect("LayerTest", "Nothing")) << "a topic the service lacks";
    EXPECT_FALSE(stranger->IsConnected());
    // A conversation holds one connection at a time, so even a topic that exists is refused.
    EXPECT_FALSE(system->Connect("LayerTest", "Data")) << "already connected";
}

TEST_F(DdeLayer, ItemChangesReachLinksOnTheItemAndOnAllItems) {
    auto *client = new Collector;
    ASSERT_TRUE(client->Connect("LayerTest", "Data"));
    ASSERT_TRUE(client->Advise("UserId", true, false));
    // A null item name links to All_Items, which gets the changes of the whole topic.
    ASSERT_TRUE(client->Advise(nullptr, true, false));
    // Without this the change could come before the service has taken both links, and an update
    // would be missed.
    roundTrip(*client);

    using Got = std::vector<std::pair<std::string, std::string>>;
    EXPECT_TRUE(service->data->SetItem("UserId", "X"));
    // Updates arrive through the event loop, which qWaitFor keeps running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->got.size() == 2; }, 2000));
    // One change gives two updates: first under the item's own name, then under All_Items.
    EXPECT_EQ(client->got, (Got{{"UserId", "X"}, {"All_Items", "X"}}));
    EXPECT_EQ(service->data->changes, 1);

    client->got.clear();
    // Set directly, All_Items updates its own links only; a report to the topic from here would
    // come back to All_Items.
    service->data->AllItems()->SetValue("Y");
    EXPECT_EQ(service->data->changes, 1) << "All_Items itself does not report a change";
    // The topic has no such item, so one is made just for this change: links on all items get the
    // text, and then it is removed.
    service->data->SetItem("Missing", "Z");
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->got.size() == 2; }, 2000));
    EXPECT_EQ(client->got, (Got{{"All_Items", "Y"}, {"All_Items", "Z"}}));
    EXPECT_EQ(service->data->FindItem(dde::Name("Missing")), nullptr) << "the passing item is gone";
    // The request itself still succeeds, as request() expects; only its text is empty.
    EXPECT_EQ(request(*client, "Missing"), "") << "no such item: no answer";
}

TEST_F(DdeLayer, AdviseKindsReachTheItemAsTransactionTypes) {
    auto *client = new Collector;
    ASSERT_TRUE(client->Connect("LayerTest", "Data"));
    // The first flag asks for a hot link, which sends the data along; the second asks for each
    // update to be acknowledged.
    ASSERT_TRUE(client->Advise("Recorder", false, true));
    ASSERT_TRUE(client->Advise("Recorder", true, false));
    ASSERT_TRUE(client->Advise("Recorder", false, false));
    roundTrip(*client);
    // 0x1030 is a plain advise start. A warm link adds 4 (no data) and acknowledgement adds 8, so
    // the first call gives 0x1030 + 4 + 8 = 0x103C.
    EXPECT_EQ(service->recorder->adviseTypes, (std::vector<unsigned>{0x103C, 0x1030, 0x1034}));
    EXPECT_TRUE(client->Unadvise("Recorder"));
    EXPECT_NE(client->TransactionResult(), 0u);
}

TEST_F(DdeLayer, DefaultItemsRefusePokesAndTopicsWithoutAHandlerRefuseExecutes) {
    auto *client = new DDEConversation;
    ASSERT_TRUE(client->Connect("LayerTest", "Data"));
    // True says only that the poke was sent; the refusal comes later and does not change this
    // result.
    EXPECT_TRUE(client->Poke("UserId", "x")) << "asynchronous: only started";
    EXPECT_FALSE(client->Execute("[anything]"));
    // The same poke, waited for, is answered "not processed".
    dde::Instance &dde = *app.DdeInstance();
    // The variable dde hides the namespace of the same name, but before "::" the compiler looks
    // only for namespaces and types, so dde::Name still works.
    auto c = dde.connect(dde::Name("LayerTest"), dde::Name("Data"));
    ASSERT_NE(c, 0u);
    // A timeout of 2000 ms makes this call wait for the answer, so the refusal can be seen here.
    EXPECT_FALSE(dde.transact(c, dde::xtyp::kPoke, dde::Name("UserId"), 1, std::string("x"), 2000).ok);
    EXPECT_EQ(dde.takeLastError(), dde::err::kNotProcessed);
}

TEST_F(DdeLayer, ServiceForgetsADisconnectedClient) {
    auto *client = new DDEConversation;
    ASSERT_TRUE(client->Connect("LayerTest", "Data"));
    ASSERT_EQ(service->Conversations().size(), 1u);
    EXPECT_TRUE(client->DisconnectAll());
    EXPECT_FALSE(client->IsConnected());
    // The client is disconnected at once, but the service hears of it only through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->Conversations().empty(); }, 2000));
    EXPECT_FALSE(client->DisconnectAll()) << "nothing left to disconnect";
    nstring answer;
    // Without a connection, requests and links fail at once and change nothing.
    EXPECT_FALSE(client->Request("UserId", answer));
    EXPECT_FALSE(client->Advise("UserId", true, false));
}

TEST_F(DdeLayer, SecondInitialisationIsRefusedAndChangesNothing) {
    dde::Instance *first = app.DdeInstance();
    // A result other than 0 is an error, and the instance from SetUp stays in use.
    EXPECT_EQ(app.InitializeDDE(), 0x4004u);
    EXPECT_EQ(app.DdeInstance(), first);
}

TEST_F(DdeLayer, WildConnectNamesEveryMatchingServiceAndTopic) {
    // Hands the application a wild connect directly, without a second program. name1 is the topic
    // and name2 the service; a name left empty matches all of them, and data2 says whether the
    // question comes from this same instance.
    auto pairsFor = [&](const char *serviceName, const char *topic, std::uint32_t sameInstance) {
        DDETransaction t;
        t.type = dde::xtyp::kWildConnect;
        t.name1 = topic ? dde::Name(topic) : dde::Name();
        t.name2 = serviceName ? dde::Name(serviceName) : dde::Name();
        t.data2 = sameInstance;
        app.DispatchTransaction(t);
        std::vector<std::string> out;
        for (const auto &p : t.resultPairs)
            out.push_back(p.service.text() + "|" + p.topic.text());
        return out;
    };
    using V = std::vector<std::string>;
    // Asked for as "system", the topic is answered in its registered spelling.
    EXPECT_EQ(pairsFor(nullptr, "system", 0), V{"LayerTest|System"});
    // Here the long name comes in full, unlike in the Topics item.
    EXPECT_EQ(pairsFor("LAYERTEST", nullptr, 0),
              (V{"LayerTest|System", "LayerTest|Data", "LayerTest|A topic name of many letters"}));
    EXPECT_EQ(pairsFor("Other", nullptr, 0), V{});
    // Even with both names left open nothing is offered, so a program asking everyone does not
    // find itself.
    EXPECT_EQ(pairsFor(nullptr, nullptr, 1), V{}) << "not answered to this same instance";
}

TEST_F(DdeLayer, ErrorsShowTheirBox) {
    std::vector<std::string> shown;
    // Keeps the text instead of opening a box that would wait for a user.
    const auto previousHandler = orvessa::msgbox::setHandler([&](const std::string &text, const std::string &caption, orvessa::msgbox::Style) {
        shown.push_back(caption + ": " + text);
        return orvessa::msgbox::Answer::ok;
    });
    // The first two codes differ only in their upper 16 bits and give the same text, so only the
    // lower half counts. 0x4009 has no text of its own and gets the general one.
    for (std::uint32_t code : {0x4007u, 0x10004007u, 0x4009u}) {
        DDETransaction t;
        t.type = dde::xtyp::kError;
        t.data1 = code;
        // Set to something other than 0, so that the check shows the dispatch has cleared it.
        t.result = 5;
        app.DispatchTransaction(t);
        EXPECT_EQ(t.result, 0u) << "notifications answer nothing";
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"DDEML Error: DDEML Memory Low", "DDEML Error: DDEML Memory Low",
                                               "DDEML Error: DDEML Error."}));
    // The handler refers to the local list, so it must not stay installed after this test.
    orvessa::msgbox::setHandler(previousHandler);
}

TEST_F(DdeLayer, AdviseNotifyPostsTheTextOrNothingToItsWindow) {
    MessageWindow window;
    // Two conversations, so that each has one link on the same item: hot with the data, warm with
    // only the news of a change.
    auto *hot = new DDEAdviseNotify(&window);
    auto *warm = new DDEAdviseNotify(&window);
    ASSERT_TRUE(hot->Connect("LayerTest", "Data"));
    ASSERT_TRUE(warm->Connect("LayerTest", "Data"));
    ASSERT_TRUE(hot->Advise("UserId", true, false));
    ASSERT_TRUE(warm->Advise("UserId", false, false));
    roundTrip(*hot);
    // A round trip covers only its own conversation, so each link needs one.
    roundTrip(*warm);
    service->data->SetItem("UserId", "X");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.messages.size() == 2; }, 2000));
    std::vector<std::optional<std::string>> texts;
    for (const auto &[message, text] : window.messages) {
        // The number posted when the constructor is given only a window.
        EXPECT_EQ(message, 1225u);
        texts.push_back(text);
    }
    // The hot link delivers the text, the warm one no text at all.
    EXPECT_EQ(texts, (std::vector<std::optional<std::string>>{"X", std::nullopt}));
}

TEST_F(DdeLayer, ClosingWaitsForConnectedConversations) {
    QWidget mainWindow;
    // Must be visible first, or the wait for it to disappear would succeed at once.
    mainWindow.show();
    app.SetMainWindow(&mainWindow);
    auto *client = new DDEConversation;
    ASSERT_TRUE(client->Connect("LayerTest", "Data"));
    // The first question is answered no, but it starts disconnecting the conversations. Once they
    // are gone the application closes the main window itself, and from then on the answer is yes.
    EXPECT_FALSE(app.CanClose());
    EXPECT_FALSE(client->IsConnected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mainWindow.isVisible(); }, 2000)) << "asked to close again";
    EXPECT_TRUE(app.CanClose());
}

TEST_F(DdeLayer, FreeingDdeDestroysConversationsAndServices) {
    auto *client = new DDEConversation;
    ASSERT_TRUE(client->Connect("LayerTest", "Data"));
    EXPECT_EQ(app.Conversations().size(), 1u);
    // Only takes the conversation off the list, so FreeDDE would no longer destroy it.
    app.RemoveConversation(client);
    EXPECT_TRUE(app.Conversations().empty());
    delete client; // the caller owns it once removed
    // Enters itself in the application's list without ever being connected, so that FreeDDE has a
    // conversation to destroy.
    new DDEConversation;
    // Destroys the service as well; the fixture's pointer to it must not be used after this.
    app.FreeDDE();
    EXPECT_TRUE(app.Services().empty());
    EXPECT_TRUE(app.Conversations().empty());
    EXPECT_EQ(app.DdeInstance(), nullptr);
    // Looks beyond the application's own lists: other programs can no longer find the service
    // either.
    EXPECT_TRUE(orvessa::dde::endpoint::listServers(dde::Name("LayerTest")).empty()) << "the name is withdrawn";
}

TEST_F(DdeLayer, ContextIsAcceptedOnlyWhenTheServiceHasAMatchingOne) {
    // Sets the protected context directly. It has no name and never registers, so no client can
    // reach it.
    struct ContextService : DDEService {
        explicit ContextService(std::optional<DDEContext> own) : DDEService(nullptr) { context_ = own; }
    };
    // Each context is a code page and a security value; the defaults are plain ANSI without
    // security.
    const DDEContext ansi{}, otherPage{437, 0}, secured{1004, 7};
    struct Case {
        const char *what;
        std::optional<DDEContext> own;
        const DDEContext *asked;
        bool accepted;
    };
    // Asking for no context counts as asking for plain ANSI, so a service with another code page
    // or with security refuses it. Otherwise both values have to match, and a service without a
    // context refuses even plain ANSI.
    const Case cases[] = {
        {"no context of its own", std::nullopt, &ansi, false},
        {"none asked, own is plain ANSI", ansi, nullptr, true},
        {"none asked, own has another code page", otherPage, nullptr, false},
        {"none asked, own is secured", secured, nullptr, false},
        {"same code page and security", secured, &secured, true},
        {"other code page", ansi, &otherPage, false},
        {"other security", ansi, &secured, false},
    };
    for (const auto &c : cases) {
        // Hides the fixture's service of the same name, and is made anew for each case.
        ContextService service(c.own);
        EXPECT_EQ(service.AcceptsContext(c.asked), c.accepted) << c.what;
    }
}
