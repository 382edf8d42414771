#pragma once
// One DDE instance of a program: the services it offers and the conversations it holds, as
// client or server, over Unix stream sockets in the runtime folder. Everything runs on the Qt
// event loop of the thread that made the instance; the callback receives every transaction
// addressed to the instance, in order per conversation. Synchronous client transactions keep
// the event loop running while they wait, so the program keeps serving its own partners.
#include "platform/dde/dde_types.h"
#include "platform/dde/endpoint.h"
#include "platform/dde/wire.h"

#include <QObject>
#include <deque>
#include <filesystem>
#include <set>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;
class QFileSystemWatcher;
class QLocalServer;
class QTimer;
class QLocalSocket;

namespace orvessa::dde {

class Channel;

class Instance : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(Transaction &)>;

    // How long a connect waits for a server's answer.
    static constexpr int kConnectTimeoutMs = 5000;
    // Updates held for the acknowledged links of one conversation beyond which its client
    // counts as never acknowledging.
    static constexpr std::size_t kMaxAdviseBacklogBytes = 32u << 20;

    // A new instance; nullptr and the error code when it cannot be made. Only the standard
    // behaviour (flags 0: every transaction reaches the callback) is offered.
    static std::unique_ptr<Instance> create(Callback callback, std::uint32_t flags, unsigned &error);
    // Ends every conversation (the partners see a disconnect) and every registration.
    ~Instance() override;

    // The last error of a failed call; reading it clears it.
    unsigned takeLastError();

    // Registration notices: while on, a service that another instance (of any program of this
    // user) registers reaches the callback as kRegister, and one that goes away as
    // kUnregister (name1 the service, name2 its endpoint's own name). Off by default.
    void setRegistrationNotices(bool on);
    // How long changes of the servers' folder are gathered before the notices go out; a
    // server that has just appeared is listening by then.
    static constexpr int kRegistrationSettleMs = 100;

    // --- server half
    bool registerService(const Name &service);
    bool unregisterService(const Name &service);
    // Sends the item's current value to every advise link on it, in the order of posting; each
    // link gets every update once. Hot links ask the callback for the data.
    bool postAdvise(const Name &topic, const Name &item);

    // --- client half
    // A conversation with the first server of the service that accepts the topic (either name
    // absent: any); 0 when none accepts.
    ConversationHandle connect(const Name &service, const Name &topic);
    // A list of conversations with every server that accepts; given an existing list, keeps its
    // live members, adds servers started since and drops those gone. 0 when the list is empty.
    ListHandle connectList(const Name &service, const Name &topic, ListHandle existing = 0);
    // The list's member after previous (0: the first); 0 after the last.
    ConversationHandle nextServer(ListHandle list, ConversationHandle previous) const;
    bool disconnect(ConversationHandle conversation);
    bool disconnectList(ListHandle list);
    bool isConnected(ConversationHandle conversation) const;
    // Request, poke, execute, advise start and stop. timeoutMs kTimeoutAsync returns at once and
    // reports the completion to the callback later.
    TransactionResult transact(ConversationHandle conversation, unsigned type, const Name &item, unsigned format,
                               const std::optional<std::string> &data, int timeoutMs);

private:
    struct AdviseLink;
    struct Pending;
    struct Conversation;
    struct ConversationList;
    struct Registration;
    struct InboxEvent;
    using Endpoint = endpoint::ServerEndpoint;

    Instance(Callback callback, std::uint32_t flags);

    // core
    Conversation *find(ConversationHandle handle) const;
    Conversation &adopt(std::unique_ptr<Conversation> conversation);
    void attach(Conversation &conversation, Channel *channel);
    void frameArrived(ConversationHandle handle, const wire::Frame &frame);
    void channelClosed(ConversationHandle handle);
    void enqueue(ConversationHandle handle, InboxEvent event);
    void scheduleDrain(Conversation &conversation);
    void drain(ConversationHandle handle);
    void handleEvent(ConversationHandle handle, const InboxEvent &event);
    bool callOn(ConversationHandle handle, Transaction &transaction);
    void retire(ConversationHandle handle);
    void endConversation(Conversation &conversation);
    bool spinUntil(const std::function<bool()> &done, int timeoutMs);
    void wake();
    bool fail(unsigned error);
    bool sameInstance(const std::string &token) const { return token == token_; }

    // server half
    void acceptConnections(Registration &registration);
    void serveFrame(ConversationHandle handle, const wire::Frame &frame);
    void serveConnect(ConversationHandle handle, const wire::Frame &frame);
    void serveWildQuery(ConversationHandle handle, const wire::Frame &frame);
    void serveTransaction(ConversationHandle handle, const wire::Frame &frame);
    void serveAdviseStart(ConversationHandle handle, const wire::Frame &frame, wire::Frame &reply);
    void serveAdviseStop(ConversationHandle handle, const wire::Frame &frame, wire::Frame &reply);
    void adviseAcknowledged(Conversation &conversation, const wire::Frame &frame);
    void postAdviseOn(ConversationHandle handle, const Name &item);
    void sendAdvise(Conversation &conversation, AdviseLink &link, std::optional<Data> data);

    // registration notices
    void serversChanged();
    void noticeServers();
    std::set<std::filesystem::path> currentServers() const;

    // client half
    Channel *openChannel(const std::filesystem::path &path);
    ConversationHandle connectTo(const Endpoint &endpoint, const Name &service, const Name &topic);
    std::vector<ServiceTopic> wildQuery(const Endpoint &endpoint, const Name &service, const Name &topic);
    std::shared_ptr<Pending> handshake(Conversation &c, Channel *channel, wire::Kind kind, const Name &service,
                                       const Name &topic);
    std::vector<std::pair<Endpoint, ServiceTopic>> candidates(const Name &service, const Name &topic);
    void receiveAdvise(ConversationHandle handle, const wire::Frame &frame);
    void replyArrived(Conversation &conversation, const wire::Frame &frame);
    void reportCompletion(ConversationHandle handle, const Pending &pending);
    void dropFromLists(ConversationHandle handle);

    Callback callback_;
    std::uint32_t flags_;
    std::string token_;
    unsigned lastError_ = 0;
    std::uint32_t nextTransactionId_ = 0;
    std::map<ConversationHandle, std::unique_ptr<Conversation>> conversations_;
    std::map<ListHandle, std::unique_ptr<ConversationList>> lists_;
    std::vector<std::unique_ptr<Registration>> registrations_;
    std::vector<QEventLoop *> waiters_;
    QFileSystemWatcher *serverWatcher_ = nullptr; // child of the instance; only with notices on
    QTimer *noticeTimer_ = nullptr;
    std::set<std::filesystem::path> knownServers_;
};

} // namespace orvessa::dde
