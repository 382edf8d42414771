// The client half of an instance: connects, conversation lists and transactions.
#include "platform/dde/instance_parts.h"

#include <QLocalSocket>
#include <algorithm>
#include <cstdio>

namespace orvessa::dde {

namespace {

// Modifier bits are ignored for an advise start alone, because serveAdviseStart reads the no-data
// and acknowledgement flags from them. The other four types must match exactly, so a request with
// a modifier bit set is refused.
bool clientType(unsigned type) {
    const unsigned base = type & ~xtyp::kModifierMask;
    if (base == xtyp::kAdviseStart)
        return true;
    return type == xtyp::kAdviseStop || type == xtyp::kRequest || type == xtyp::kPoke || type == xtyp::kExecute;
}

// The default case stands for execute. transact calls this after clientType has accepted the type,
// so nothing else reaches it.
unsigned timeoutError(unsigned type) {
    switch (type & ~xtyp::kModifierMask) {
    case xtyp::kAdviseStart: return err::kAdviseAckTimeout;
    case xtyp::kAdviseStop: return err::kUnadviseAckTimeout;
    case xtyp::kRequest: return err::kDataAckTimeout;
    case xtyp::kPoke: return err::kPokeAckTimeout;
    default: return err::kExecuteAckTimeout;
    }
}

// Whether the partner did what was asked, from its reply.
bool replySucceeded(unsigned type, const wire::Frame &reply) {
    // The three groups mirror how serveTransaction fills its reply: a request succeeds by carrying
    // data, a poke or execute by the kAck bit in the callback's result, and an advise start or
    // stop by a plain non-zero word. A poke answered with kBusy alone therefore counts as failed.
    switch (type & ~xtyp::kModifierMask) {
    case xtyp::kRequest: return reply.data.has_value();
    case xtyp::kPoke:
    case xtyp::kExecute: return (reply.word & kAck) != 0;
    default: return reply.word != 0;
    }
}

} // namespace

// Returns null when the server can't be reached in time or its process belongs to another user.
// The caller gets a channel that is not yet tied to a conversation; handshake attaches it.
Channel *Instance::openChannel(const std::filesystem::path &path) {
    auto *socket = new QLocalSocket;
    // Both outcomes must wake the waiting loop below, so that it tests the socket state again
    // instead of sitting out the whole time-out.
    QObject::connect(socket, &QLocalSocket::connected, this, [this] { wake(); });
    QObject::connect(socket, &QLocalSocket::errorOccurred, this, [this] { wake(); });
    socket->connectToServer(QString::fromStdString(path.string()));
    spinUntil([socket] { return socket->state() != QLocalSocket::ConnectingState; }, kConnectTimeoutMs);
    // The lambdas served the wait alone; they are removed before the channel takes over the
    // socket.
    QObject::disconnect(socket, nullptr, this, nullptr);
    // The state is tested rather than the result of the wait, which covers an error and a time-out
    // alike: a socket still connecting isn't connected either.
    if (socket->state() != QLocalSocket::ConnectedState) {
        delete socket;
        return nullptr;
    }
    auto *channel = new Channel(socket, this);
    if (!channel->peerIsOurUser()) {
        channel->close();
        channel->deleteLater();
        return nullptr;
    }
    return channel;
}

// Puts a new client conversation on its channel, sends the opening frame (with our token) and
// waits for the answer or the connect time-out. The conversation may be gone afterwards: the
// caller looks it up again by its handle.
std::shared_ptr<Instance::Pending> Instance::handshake(Conversation &c, Channel *channel, wire::Kind kind,
                                                       const Name &service, const Name &topic) {
    attach(c, channel);
    auto pending = std::make_shared<Pending>();
    // The count is raised before use, so the opening frame of a fresh conversation carries
    // sequence 1 and its first transaction 2.
    pending->sequence = ++c.nextSequence;
    // The entry must be in the map before the frame goes out, since an answer is matched to its
    // request by sequence number. The shared pointer keeps the record readable for the caller even
    // if the conversation is destroyed during the wait.
    c.pending[pending->sequence] = pending;
    wire::Frame frame;
    frame.kind = kind;
    frame.sequence = pending->sequence;
    frame.name1 = topic;
    frame.name2 = service;
    frame.data = token_;
    channel->send(frame);
    spinUntil([&] { return pending->done; }, kConnectTimeoutMs);
    return pending;
}

// Uses a short-lived conversation that is never marked connected and serves for one question. An
// unreachable server, a time-out or a conversation that ended early all give an empty list, so the
// caller just moves on to the next endpoint.
std::vector<ServiceTopic> Instance::wildQuery(const Endpoint &endpoint, const Name &service, const Name &topic) {
    Channel *channel = openChannel(endpoint.path);
    if (!channel)
        return {};
    auto query = std::make_unique<Conversation>();
    query->client = true;
    Conversation &c = adopt(std::move(query));
    const ConversationHandle handle = c.handle;
    auto pending = handshake(c, channel, wire::Kind::WildQuery, service, topic);
    // The wait in handshake may have seen the conversation go, which leaves the reference c
    // dangling; only the handle is good for finding it again.
    if (Conversation *left = find(handle)) {
        endConversation(*left);
        retire(handle);
    }
    return pending->reply ? pending->reply->pairs : std::vector<ServiceTopic>{};
}

// Lists what connect and connectList should try, in the order the endpoints are listed. With both
// names given, no server is contacted here: three listed endpoints give three candidates with the
// same pair, and connectTo finds out which of them accept.
std::vector<std::pair<Instance::Endpoint, ServiceTopic>> Instance::candidates(const Name &service, const Name &topic) {
    std::vector<std::pair<Endpoint, ServiceTopic>> found;
    for (const auto &endpoint : endpoint::listServers(service)) {
        if (!service.isNull() && !topic.isNull()) {
            found.push_back({endpoint, ServiceTopic{service, topic}});
            continue;
        }
        // A wildcard asks the server which of its services and topics fit; an instance answers
        // for all its services, so each endpoint keeps the pairs of its own service.
        for (auto &pair : wildQuery(endpoint, service, topic))
            if (endpoint::serves(endpoint, pair.service) && pair.topic.matchedBy(topic) && !pair.topic.isNull())
                found.push_back({endpoint, std::move(pair)});
    }
    return found;
}

// Gives a connected conversation's handle, or 0 after cleaning up whatever was made. It sets no
// error itself, because its callers may still have other candidates to try.
ConversationHandle Instance::connectTo(const Endpoint &endpoint, const Name &service, const Name &topic) {
    Channel *channel = openChannel(endpoint.path);
    if (!channel)
        return 0;
    auto fresh = std::make_unique<Conversation>();
    fresh->client = true;
    fresh->service = service;
    fresh->topic = topic;
    fresh->endpoint = endpoint.path;
    Conversation &c = adopt(std::move(fresh));
    const ConversationHandle handle = c.handle;
    auto pending = handshake(c, channel, wire::Kind::Connect, service, topic);
    Conversation *made = find(handle);
    // Four ways to fail: the conversation went during the wait, its channel ended, no answer came
    // in time, or the server answered with word 0, which is how serveConnect refuses.
    if (!made || made->ended || !pending->reply || pending->reply->word == 0) {
        if (made) {
            endConversation(*made);
            retire(handle);
        }
        return 0;
    }
    made->pending.erase(pending->sequence);
    made->connected = true;
    // A reply without a token is stored as "?", as serveConnect does for the client's token.
    made->partnerToken = pending->reply->data.value_or("?");
    // The server's spelling of its names.
    made->service = pending->reply->name2;
    made->topic = pending->reply->name1;
    return handle;
}

// The first server to accept wins and the rest are not tried. All wildcard queries are finished
// before the first connect, since the candidates are gathered up front.
ConversationHandle Instance::connect(const Name &service, const Name &topic) {
    for (const auto &[endpoint, pair] : candidates(service, topic))
        if (ConversationHandle handle = connectTo(endpoint, pair.service, pair.topic))
            return handle;
    fail(err::kNoConversation);
    return 0;
}

// Extends the list behind a known handle, or makes a new one when the handle is 0 or unknown. Live
// members stay even if they don't fit the new names; new conversations are added at the end.
ListHandle Instance::connectList(const Name &service, const Name &topic, ListHandle existing) {
    ConversationList *list = nullptr;
    if (auto it = lists_.find(existing); existing != 0 && it != lists_.end()) {
        list = it->second.get();
    } else {
        auto fresh = std::make_unique<ConversationList>();
        fresh->handle = newListHandle();
        list = fresh.get();
        lists_[fresh->handle] = std::move(fresh);
    }
    list->service = service;
    list->topic = topic;
    // Dead members go first, so that a server whose conversation was lost is not taken as held
    // below and can be connected again.
    std::erase_if(list->members, [this](ConversationHandle h) { return !isConnected(h); });
    const ListHandle handle = list->handle;
    for (const auto &candidate : candidates(service, topic)) {
        const auto &[endpoint, pair] = candidate;
        // The list is looked up by handle on each round because connectTo waits, and other work on
        // the lists may run meanwhile.
        ConversationList &current = *lists_.at(handle);
        // Through the element, not its bindings: a lambda may not name a binding in every compiler.
        const bool held = std::any_of(current.members.begin(), current.members.end(), [&](ConversationHandle h) {
            const Conversation *c = find(h);
            // Endpoint and topic together identify a conversation. If one server offers topics X
            // and Y and X is already held, only Y is connected.
            return c->endpoint == candidate.first.path && c->topic == candidate.second.topic;
        });
        if (held)
            continue;
        if (ConversationHandle made = connectTo(endpoint, pair.service, pair.topic))
            lists_.at(handle)->members.push_back(made);
    }
    // An empty list is not kept, and that goes for an existing one too: its handle is no longer
    // valid after this failure.
    if (lists_.at(handle)->members.empty()) {
        lists_.erase(handle);
        fail(err::kNoConversation);
        return 0;
    }
    return handle;
}

// Walks a list in member order, starting from 0. With members 7 and 9, a previous of 0 gives 7, 7
// gives 9, and 9 gives 0 for the end. A previous handle that is no longer a member also gives 0.
ConversationHandle Instance::nextServer(ListHandle list, ConversationHandle previous) const {
    auto it = lists_.find(list);
    if (it == lists_.end())
        return 0;
    const auto &members = it->second->members;
    if (previous == 0)
        return members.empty() ? 0 : members.front();
    auto at = std::find(members.begin(), members.end(), previous);
    // The order of the tests matters: the iterator may be advanced only once it is known not to be
    // at the end.
    if (at == members.end() || ++at == members.end())
        return 0;
    return *at;
}

bool Instance::disconnectList(ListHandle list) {
    auto it = lists_.find(list);
    if (it == lists_.end())
        return fail(err::kInvalidParameter);
    // Works on a copy, with the list already erased, so that nothing done while disconnecting can
    // change the vector being walked.
    const std::vector<ConversationHandle> members = it->second->members;
    lists_.erase(it);
    for (ConversationHandle member : members)
        if (find(member))
            disconnect(member);
    return true;
}

void Instance::dropFromLists(ConversationHandle handle) {
    for (auto &[listHandle, list] : lists_)
        std::erase(list->members, handle);
}

// Sends one client transaction. A synchronous call waits here for replyArrived to mark the record
// done; an asynchronous one returns at once, and its outcome comes later through reportCompletion.
TransactionResult Instance::transact(ConversationHandle handle, unsigned type, const Name &item, unsigned format,
                                     const std::optional<std::string> &data, int timeoutMs) {
    TransactionResult result;
    Conversation *c = find(handle);
    if (!c || !c->client || !isConnected(handle)) {
        fail(err::kNoConversation);
        return result;
    }
    // The one negative time-out allowed is kTimeoutAsync.
    if (!clientType(type) || (timeoutMs < 0 && timeoutMs != kTimeoutAsync)) {
        fail(err::kInvalidParameter);
        return result;
    }
    auto pending = std::make_shared<Pending>();
    pending->sequence = ++c->nextSequence;
    pending->type = type;
    pending->item = item;
    pending->format = format;
    pending->async = timeoutMs == kTimeoutAsync;
    pending->transactionId = ++nextTransactionId_;
    c->pending[pending->sequence] = pending;
    wire::Frame frame;
    frame.kind = wire::Kind::Transaction;
    frame.sequence = pending->sequence;
    frame.type = type;
    frame.format = format;
    frame.name1 = c->topic;
    frame.name2 = item;
    frame.data = data;
    c->channel->send(frame);
    if (pending->async) {
        result.ok = true;
        // ok means no more than that the transaction was sent. The callback later gets this same
        // id in data1 and can match the completion to the call.
        result.transactionId = pending->transactionId;
        return result;
    }
    if (!spinUntil([&] { return pending->done; }, timeoutMs)) {
        // With the entry gone, a late answer finds no match in replyArrived and is dropped.
        if (Conversation *still = find(handle))
            still->pending.erase(pending->sequence);
        fail(timeoutError(type));
        return result;
    }
    // Done without a reply means the conversation ended before the answer came.
    if (!pending->reply) {
        fail(err::kServerDied);
        return result;
    }
    result.ok = replySucceeded(type, *pending->reply);
    if (!result.ok) {
        fail((pending->reply->word & kBusy) ? err::kBusy : err::kNotProcessed);
        return result;
    }
    // The format is taken from the reply, as a server may answer a request in another format than
    // the one asked for.
    if (pending->reply->data)
        result.data = Data{*pending->reply->data, pending->reply->format};
    return result;
}

void Instance::replyArrived(Conversation &c, const wire::Frame &frame) {
    auto it = c.pending.find(frame.sequence);
    if (it == c.pending.end())
        return; // its caller gave up waiting
    // The pointer is copied before the erase, which would otherwise drop the map's hold on the
    // record.
    std::shared_ptr<Pending> pending = it->second;
    c.pending.erase(it);
    pending->reply = frame;
    pending->done = true;
    // A synchronous caller is waiting in spinUntil and needs only a wake. An asynchronous one has
    // nobody waiting, so its completion goes through the conversation's inbox.
    if (pending->async)
        enqueue(c.handle, InboxEvent{InboxEvent::Kind::Completion, {}, pending});
    else
        wake();
}

void Instance::reportCompletion(ConversationHandle handle, const Pending &pending) {
    Conversation *c = find(handle);
    Transaction t;
    t.type = xtyp::kTransactionComplete;
    t.format = pending.format;
    t.conversation = handle;
    t.name1 = c->topic;
    t.name2 = pending.item;
    if (pending.reply && pending.reply->data)
        t.data = Data{*pending.reply->data, pending.reply->format};
    t.data1 = pending.transactionId;
    // 1 for success, 0 for a refusal or for a conversation that ended without a reply; a missing
    // reply is tested first because replySucceeded needs one.
    t.data2 = pending.reply && replySucceeded(pending.type, *pending.reply) ? 1 : 0;
    callOn(handle, t);
}

// Hands an update to the callback and acknowledges it if the server asked for that. Any other
// frame kind, or data before the connect was accepted, ends the conversation.
void Instance::receiveAdvise(ConversationHandle handle, const wire::Frame &frame) {
    Conversation *c = find(handle);
    if (frame.kind != wire::Kind::AdviseData || !c->connected) {
        std::fprintf(stderr, "orvessa dde: dropping a server that sent frame kind %d out of turn\n",
                     static_cast<int>(frame.kind));
        endConversation(*c);
        enqueue(handle, InboxEvent{InboxEvent::Kind::Closed, {}, nullptr});
        return;
    }
    Transaction t;
    t.type = xtyp::kAdviseData;
    t.format = frame.format;
    t.conversation = handle;
    t.name1 = c->topic;
    t.name2 = frame.name2;
    if (frame.data)
        t.data = Data{*frame.data, frame.format};
    // On false the conversation must not be touched again. On true it is still looked up afresh,
    // and may have ended while the callback ran.
    if (!callOn(handle, t))
        return;
    c = find(handle);
    // sendAdvise sets word to 1 on links that want an acknowledgement. The item and format are
    // sent back because adviseAcknowledged finds the link by them.
    if (frame.word != 0 && !c->ended) {
        wire::Frame ack;
        ack.kind = wire::Kind::AdviseAck;
        ack.sequence = frame.sequence;
        ack.name2 = frame.name2;
        ack.format = frame.format;
        ack.word = t.result;
        c->channel->send(ack);
    }
}

} // namespace orvessa::dde
