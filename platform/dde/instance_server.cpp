// The server half of an instance: registered services, connects, transactions from clients
// and advise links.
#include "platform/dde/instance_parts.h"

#include <QLocalSocket>
#include <algorithm>
#include <cstdio>

namespace orvessa::dde {

namespace {

// An item and a format together identify a link, so one item may have several links in different
// formats. A template, so that it takes const and non-const vectors alike.
template <class Links> auto linkMatching(Links &links, const Name &item, unsigned format) {
    return std::find_if(links.begin(), links.end(),
                        [&](const auto &link) { return link.item == item && link.format == format; });
}

} // namespace

bool Instance::registerService(const Name &service) {
    if (service.isNull() || service.text().empty())
        return fail(err::kInvalidParameter);
    // A service can be registered once per instance; a second try is an invalid parameter, not a
    // success.
    for (const auto &registration : registrations_)
        if (registration->service == service)
            return fail(err::kInvalidParameter);
    const auto path = endpoint::newServerPath(service);
    if (!path)
        return fail(err::kSystemError);
    auto registration = std::make_unique<Registration>();
    registration->service = service;
    registration->path = *path;
    registration->server = new QLocalServer(this);
    registration->server->setSocketOptions(QLocalServer::UserAccessOption);
    // On Unix a socket file left behind by a crashed process would make listen fail, so the path
    // is cleared first.
    QLocalServer::removeServer(QString::fromStdString(path->string()));
    if (!registration->server->listen(QString::fromStdString(path->string()))) {
        std::fprintf(stderr, "orvessa dde: cannot offer service \"%s\": %s\n", service.text().c_str(),
                     registration->server->errorString().toLocal8Bit().constData());
        delete registration->server;
        return fail(err::kSystemError);
    }
    // The records are held by pointer, so this reference, which the lambda below captures, stays
    // good when the vector grows.
    Registration &kept = *registration;
    registrations_.push_back(std::move(registration));
    QObject::connect(kept.server, &QLocalServer::newConnection, this, [this, &kept] { acceptConnections(kept); });
    return true;
}

bool Instance::unregisterService(const Name &service) {
    auto it = std::find_if(registrations_.begin(), registrations_.end(),
                           [&](const auto &registration) { return registration->service == service; });
    if (it == registrations_.end())
        return fail(err::kInvalidParameter);
    // Conversations already made stay; only new connects find the service gone.
    (*it)->server->close();
    (*it)->server->deleteLater();
    registrations_.erase(it);
    return true;
}

void Instance::acceptConnections(Registration &registration) {
    // Loops because several clients may be waiting by the time the signal is handled.
    while (QLocalSocket *socket = registration.server->nextPendingConnection()) {
        auto *channel = new Channel(socket, this);
        if (!channel->peerIsOurUser()) {
            channel->close();
            channel->deleteLater();
            continue;
        }
        auto conversation = std::make_unique<Conversation>();
        conversation->service = registration.service;
        // The conversation starts unconnected and without a partner token, the state in which
        // serveFrame accepts an opening frame.
        attach(adopt(std::move(conversation)), channel);
    }
}

// Admits a frame by the conversation's state: an opening frame first, transactions and
// acknowledgements once connected. Anything else ends the conversation.
void Instance::serveFrame(ConversationHandle handle, const wire::Frame &frame) {
    Conversation &c = *find(handle);
    // Both opening handlers store the partner's token before they run the callback, so a second
    // opening frame that arrives while the first is still being answered is out of turn.
    const bool asking = !c.connected && c.partnerToken.empty();
    if (frame.kind == wire::Kind::Connect && asking)
        return serveConnect(handle, frame);
    if (frame.kind == wire::Kind::WildQuery && asking)
        return serveWildQuery(handle, frame);
    if (frame.kind == wire::Kind::Transaction && c.connected)
        return serveTransaction(handle, frame);
    if (frame.kind == wire::Kind::AdviseAck && c.connected)
        return adviseAcknowledged(c, frame);
    std::fprintf(stderr, "orvessa dde: dropping a client that sent frame kind %d out of turn\n",
                 static_cast<int>(frame.kind));
    const bool wasConnected = c.connected;
    endConversation(c);
    // A conversation that was connected gets a Closed event through its inbox. One that never got
    // that far was not confirmed to the callback, so it is just retired.
    if (wasConnected)
        enqueue(handle, InboxEvent{InboxEvent::Kind::Closed, {}, nullptr});
    else
        retire(handle);
}

void Instance::serveConnect(ConversationHandle handle, const wire::Frame &frame) {
    Conversation *c = find(handle);
    c->partnerToken = frame.data.value_or("?");
    wire::Frame reply;
    reply.kind = wire::Kind::ConnectReply;
    reply.sequence = frame.sequence;
    reply.name1 = frame.name1;
    reply.name2 = c->service;
    reply.data = token_;
    bool accepted = false;
    // A connect needs a definite topic. The service may be left null, and otherwise must be the
    // one this socket was opened for. A mismatch is refused without asking the callback.
    if (!frame.name1.isNull() && (frame.name2.isNull() || frame.name2 == c->service)) {
        Transaction t;
        t.type = xtyp::kConnect;
        t.name1 = frame.name1;
        t.name2 = c->service;
        t.data2 = sameInstance(c->partnerToken) ? 1 : 0;
        if (!callOn(handle, t))
            return;
        accepted = t.result != 0;
        // The callback may have changed things, so the pointer from before it is not used again.
        c = find(handle);
    }
    reply.word = accepted ? 1 : 0;
    c->channel->send(reply);
    if (!accepted) {
        endConversation(*c);
        retire(handle);
        return;
    }
    // The answer has been sent by now, so the client learns of the connect before the confirmation
    // callback runs. From here on serveFrame accepts transactions.
    c->connected = true;
    c->topic = frame.name1;
    Transaction confirm;
    confirm.type = xtyp::kConnectConfirm;
    confirm.conversation = handle;
    confirm.name1 = c->topic;
    confirm.name2 = c->service;
    confirm.data2 = sameInstance(c->partnerToken) ? 1 : 0;
    callOn(handle, confirm);
}

// Lets the callback list the service and topic pairs it offers. The pairs go back unfiltered, as
// the client sorts out those that fit in candidates. The conversation is left open here; the
// client ends it once it has its answer.
void Instance::serveWildQuery(ConversationHandle handle, const wire::Frame &frame) {
    Conversation *c = find(handle);
    c->partnerToken = frame.data.value_or("?");
    Transaction t;
    t.type = xtyp::kWildConnect;
    t.format = kFormatText;
    t.name1 = frame.name1;
    t.name2 = frame.name2;
    t.data2 = sameInstance(c->partnerToken) ? 1 : 0;
    if (!callOn(handle, t))
        return;
    wire::Frame reply;
    reply.kind = wire::Kind::WildReply;
    reply.sequence = frame.sequence;
    reply.pairs = std::move(t.resultPairs);
    find(handle)->channel->send(reply);
}

// Answers with the sequence of the request, by which the client finds its waiting record. The two
// advise helpers fill in the reply but don't send it; that is done once, at the end.
void Instance::serveTransaction(ConversationHandle handle, const wire::Frame &frame) {
    const unsigned base = frame.type & ~xtyp::kModifierMask;
    wire::Frame reply;
    reply.kind = wire::Kind::TransactionReply;
    reply.sequence = frame.sequence;
    reply.type = frame.type;
    reply.format = frame.format;
    if (base == xtyp::kAdviseStart) {
        serveAdviseStart(handle, frame, reply);
    } else if (frame.type == xtyp::kAdviseStop) {
        serveAdviseStop(handle, frame, reply);
    } else if (frame.type == xtyp::kRequest || frame.type == xtyp::kPoke || frame.type == xtyp::kExecute) {
        Conversation *c = find(handle);
        Transaction t;
        t.type = frame.type;
        t.format = frame.format;
        t.conversation = handle;
        t.name1 = c->topic;
        // An execute has no item, so name2 is left null whatever the client sent.
        if (frame.type != xtyp::kExecute)
            t.name2 = frame.name2;
        if (frame.data)
            t.data = Data{*frame.data, frame.format};
        if (!callOn(handle, t))
            return;
        if (frame.type == xtyp::kRequest) {
            reply.word = t.resultData ? 1 : 0;
            if (t.resultData) {
                reply.data = std::move(t.resultData->bytes);
                reply.format = t.resultData->format;
            }
        } else {
            // The callback's result is passed on whole, since the client looks for both kAck and
            // kBusy in it.
            reply.word = t.result;
        }
    }
    // The handle is looked up again because the callback, in the helpers too, may have ended the
    // conversation; then there is no channel to answer on.
    if (Conversation *c = find(handle); c && !c->ended)
        c->channel->send(reply);
}

void Instance::serveAdviseStart(ConversationHandle handle, const wire::Frame &frame, wire::Frame &reply) {
    Conversation *c = find(handle);
    Transaction t;
    t.type = frame.type;
    t.format = frame.format;
    t.conversation = handle;
    t.name1 = c->topic;
    t.name2 = frame.name2;
    if (!callOn(handle, t))
        return;
    c = find(handle);
    reply.word = t.result != 0 ? 1 : 0;
    if (!reply.word || c->ended)
        return;
    // Starting a link that exists already doesn't add a second one; it only takes over the new
    // flags below. So an item and format pair is updated once per posting.
    auto it = linkMatching(c->links, frame.name2, frame.format);
    if (it == c->links.end()) {
        c->links.push_back(AdviseLink{});
        it = c->links.end() - 1;
        it->item = frame.name2;
        it->format = frame.format;
    }
    it->noData = (frame.type & xtyp::kNoDataFlag) != 0;
    it->ackRequired = (frame.type & xtyp::kAckRequiredFlag) != 0;
}

void Instance::serveAdviseStop(ConversationHandle handle, const wire::Frame &frame, wire::Frame &reply) {
    Conversation *c = find(handle);
    Transaction t;
    t.type = xtyp::kAdviseStop;
    t.format = frame.format;
    t.conversation = handle;
    t.name1 = c->topic;
    t.name2 = frame.name2;
    if (!callOn(handle, t))
        return;
    c = find(handle);
    // The search comes after the callback, which could have changed the links. The answer depends
    // on whether there was a link to remove, not on the callback's result.
    auto it = linkMatching(c->links, frame.name2, frame.format);
    reply.word = it != c->links.end() ? 1 : 0;
    if (it != c->links.end())
        c->links.erase(it);
}

// Each acknowledgement releases one held update. Say update 1 is out and 2 and 3 are held: the
// first acknowledgement sends 2, the second sends 3, and the third finds the backlog empty and
// clears awaitingAck. Until then new updates keep queueing, which preserves their order.
void Instance::adviseAcknowledged(Conversation &c, const wire::Frame &frame) {
    auto it = linkMatching(c.links, frame.name2, frame.format);
    if (it == c.links.end() || !it->awaitingAck)
        return;
    if (it->backlog.empty()) {
        it->awaitingAck = false;
        return;
    }
    it->backlogBytes -= (it->backlog.front().data ? it->backlog.front().data->size() : 0);
    c.channel->send(it->backlog.front());
    it->backlog.pop_front();
}

bool Instance::postAdvise(const Name &topic, const Name &item) {
    // The handles are collected first because postAdviseOn runs callbacks, and these may add or
    // remove conversations while the map would be walked.
    std::vector<ConversationHandle> linked;
    for (const auto &[handle, c] : conversations_)
        if (!c->client && c->connected && !c->ended && c->topic == topic)
            linked.push_back(handle);
    for (ConversationHandle handle : linked)
        postAdviseOn(handle, item);
    return true;
}

void Instance::postAdviseOn(ConversationHandle handle, const Name &item) {
    Conversation *c = find(handle);
    // The formats are copied for the same reason: a callback may change the links, so each is
    // looked up again before use.
    std::vector<unsigned> formats;
    for (const auto &link : c->links)
        if (link.item == item)
            formats.push_back(link.format);
    std::uint32_t remaining = static_cast<std::uint32_t>(formats.size());
    for (unsigned format : formats) {
        // Tells the callback how many links of this item are still to come: with three links it
        // sees 2, 1 and 0. No-data links count too, though the callback isn't asked for them.
        --remaining;
        c = find(handle);
        auto it = linkMatching(c->links, item, format);
        if (c->ended || it == c->links.end())
            continue;
        if (it->noData) {
            sendAdvise(*c, *it, std::nullopt);
            continue;
        }
        Transaction t;
        t.type = xtyp::kAdviseRequest;
        t.format = format;
        t.conversation = handle;
        t.name1 = c->topic;
        t.name2 = it->item;
        t.data1 = remaining;
        if (!callOn(handle, t))
            return;
        c = find(handle);
        it = linkMatching(c->links, item, format);
        // No result from the callback means no update for this link. The link is also checked
        // again, as it may have been stopped during the callback.
        if (t.resultData && !c->ended && it != c->links.end())
            sendAdvise(*c, *it, std::move(t.resultData));
    }
}

void Instance::sendAdvise(Conversation &c, AdviseLink &link, std::optional<Data> data) {
    wire::Frame frame;
    frame.kind = wire::Kind::AdviseData;
    frame.sequence = ++link.sequence;
    frame.name1 = c.topic;
    frame.name2 = link.item;
    frame.format = link.format; // the client acknowledges by item and link format
    if (data)
        frame.data = std::move(data->bytes);
    frame.word = link.ackRequired ? 1 : 0;
    // One update at a time is under way on such a link; the rest wait in its backlog.
    if (link.ackRequired && link.awaitingAck) {
        link.backlogBytes += frame.data ? frame.data->size() : 0;
        link.backlog.push_back(std::move(frame));
        // The limit is for the whole conversation, so the bytes held by all its links are added
        // up.
        std::size_t held = 0;
        for (const AdviseLink &each : c.links)
            held += each.backlogBytes;
        if (held > kMaxAdviseBacklogBytes) {
            // A client that never acknowledges would have every later update held for it.
            std::fprintf(stderr, "orvessa dde: dropping a client that acknowledges no advise data\n");
            endConversation(c);
            enqueue(c.handle, InboxEvent{InboxEvent::Kind::Closed, {}, nullptr});
        }
        return;
    }
    // Set afresh on every send, so a link restarted without the acknowledgement flag stops waiting
    // from its next update.
    link.awaitingAck = link.ackRequired;
    c.channel->send(frame);
}

} // namespace orvessa::dde
