// The instance's core: conversations, their ordered inboxes, callbacks and waiting.
#include "platform/dde/instance_parts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace orvessa::dde {

namespace {
// Conversations and lists draw from the same counter, so a handle of one kind never equals one of
// the other; counting up before use keeps 0 free for none.
std::atomic<std::uint64_t> handleCounter{0};
std::atomic<unsigned> instanceCounter{0};
} // namespace

ConversationHandle newConversationHandle() { return ++handleCounter; }
ListHandle newListHandle() { return ++handleCounter; }

std::unique_ptr<Instance> Instance::create(Callback callback, std::uint32_t flags, unsigned &error) {
    if (!callback) {
        error = err::kInvalidParameter;
        return nullptr;
    }
    if (flags != 0) {
        std::fprintf(stderr, "orvessa dde: instance flags 0x%x are not supported\n", flags);
        error = err::kInvalidParameter;
        return nullptr;
    }
    error = err::kNone;
    return std::unique_ptr<Instance>(new Instance(std::move(callback), flags));
}

// The token tells instances apart across processes: the second one of process 4711 gets "4711:2".
Instance::Instance(Callback callback, std::uint32_t flags)
    : callback_(std::move(callback)), flags_(flags),
      token_(std::to_string(getpid()) + ":" + std::to_string(++instanceCounter)) {}

Instance::~Instance() {
    // Channel::close() does not call onClosed, so no disconnect handlers run during destruction.
    for (auto &[handle, conversation] : conversations_)
        if (conversation->channel)
            conversation->channel->close();
    for (auto &registration : registrations_)
        registration->server->close();
    for (QEventLoop *loop : waiters_)
        loop->quit();
}

unsigned Instance::takeLastError() { return std::exchange(lastError_, err::kNone); }

bool Instance::fail(unsigned error) {
    lastError_ = error;
    return false;
}

Instance::Conversation *Instance::find(ConversationHandle handle) const {
    auto it = conversations_.find(handle);
    return it == conversations_.end() ? nullptr : it->second.get();
}

// Being found is not enough: an ended conversation stays in the map until its queued events are
// handled, a retired one until its handler returns.
bool Instance::isConnected(ConversationHandle handle) const {
    const Conversation *c = find(handle);
    return c && c->connected && !c->ended && !c->retired;
}

Instance::Conversation &Instance::adopt(std::unique_ptr<Conversation> conversation) {
    conversation->handle = newConversationHandle();
    auto &slot = conversations_[conversation->handle];
    slot = std::move(conversation);
    return *slot;
}

void Instance::attach(Conversation &conversation, Channel *channel) {
    // The handlers keep the handle, not the conversation: they look it up on every call and do
    // nothing once it is erased.
    const ConversationHandle handle = conversation.handle;
    conversation.channel = channel;
    channel->onFrame = [this, handle](const wire::Frame &frame) { frameArrived(handle, frame); };
    channel->onClosed = [this, handle] { channelClosed(handle); };
}

void Instance::frameArrived(ConversationHandle handle, const wire::Frame &frame) {
    Conversation *c = find(handle);
    if (!c || c->ended)
        return;
    const bool isReply = frame.kind == wire::Kind::ConnectReply || frame.kind == wire::Kind::WildReply ||
                         frame.kind == wire::Kind::TransactionReply;
    if (isReply) {
        // Answers release a waiting caller at once, even while a handler of this
        // conversation is running; they run no handler themselves.
        if (c->client)
            replyArrived(*c, frame);
        return;
    }
    enqueue(handle, InboxEvent{InboxEvent::Kind::Frame, frame, nullptr});
}

void Instance::channelClosed(ConversationHandle handle) {
    Conversation *c = find(handle);
    if (!c || c->ended)
        return;
    // A connected partner's end waits in the inbox behind its last frames, so the callback sees
    // those first; a conversation that never got connected goes without a notice.
    const bool wasConnected = c->connected;
    endConversation(*c);
    if (wasConnected)
        enqueue(handle, InboxEvent{InboxEvent::Kind::Closed, {}, nullptr});
    else
        retire(handle);
}

void Instance::endConversation(Conversation &c) {
    c.ended = true;
    if (c.channel)
        c.channel->close();
    // Marked done before wake() quits the waiting loops, so a holder of such an entry finds it
    // finished when it tests again.
    for (auto &[sequence, pending] : c.pending)
        pending->done = true;
    c.pending.clear();
    c.links.clear();
    wake();
}

void Instance::enqueue(ConversationHandle handle, InboxEvent event) {
    Conversation *c = find(handle);
    if (!c || c->retired)
        return;
    c->inbox.push_back(std::move(event));
    scheduleDrain(*c);
}

void Instance::scheduleDrain(Conversation &c) {
    if (c.drainScheduled)
        return;
    c.drainScheduled = true;
    // Handlers run from the event loop, never inside the socket's read notification, so a
    // handler that waits for an answer on the same socket still receives it.
    const ConversationHandle handle = c.handle;
    QMetaObject::invokeMethod(this, [this, handle] { drain(handle); }, Qt::QueuedConnection);
}

void Instance::drain(ConversationHandle handle) {
    Conversation *c = find(handle);
    if (!c)
        return;
    c->drainScheduled = false;
    // While a handler of this conversation waits, later events stay queued: the handler's
    // own drain goes on with them when it returns, which keeps them in order.
    if (c->inCallback)
        return;
    // Looked up on each round, as a handler can end the conversation. Setting inCallback makes
    // retire() mark instead of erase, so the lookup after handleEvent() still finds it; the erase
    // follows below with the flag cleared.
    while ((c = find(handle)) && !c->retired && !c->inbox.empty()) {
        InboxEvent event = std::move(c->inbox.front());
        c->inbox.pop_front();
        c->inCallback = true;
        handleEvent(handle, event);
        c = find(handle);
        c->inCallback = false;
        if (c->retired) {
            retire(handle);
            return;
        }
    }
}

void Instance::handleEvent(ConversationHandle handle, const InboxEvent &event) {
    Conversation *c = find(handle);
    switch (event.kind) {
    case InboxEvent::Kind::Frame:
        if (c->client)
            receiveAdvise(handle, event.frame);
        else
            serveFrame(handle, event.frame);
        return;
    case InboxEvent::Kind::Completion:
        reportCompletion(handle, *event.completed);
        return;
    case InboxEvent::Kind::Closed: {
        // The handler still finds the conversation in its list, to tell whose it was.
        Transaction t;
        t.type = xtyp::kDisconnect;
        t.conversation = handle;
        t.data2 = sameInstance(c->partnerToken) ? 1 : 0;
        callOn(handle, t);
        dropFromLists(handle);
        retire(handle);
        return;
    }
    }
}

// Runs the callback with the conversation kept from being erased; the handle must exist. False
// means it was retired meanwhile and the caller must leave it alone. The earlier inCallback is put
// back: under drain() it was true and drain() does the erasing, otherwise that happens here.
bool Instance::callOn(ConversationHandle handle, Transaction &transaction) {
    Conversation *c = find(handle);
    const bool outer = c->inCallback;
    c->inCallback = true;
    callback_(transaction);
    c = find(handle);
    c->inCallback = outer;
    if (c->retired) {
        if (!outer)
            retire(handle);
        return false;
    }
    // Events that came in while a handler outside the drain (an advise request) waited.
    if (!outer && !c->inbox.empty())
        scheduleDrain(*c);
    return true;
}

// Erases the conversation, or marks it while a handler runs on it; whoever clears inCallback then
// calls again. Unknown handles are ignored.
void Instance::retire(ConversationHandle handle) {
    Conversation *c = find(handle);
    if (!c)
        return;
    if (c->inCallback) {
        c->retired = true;
        return;
    }
    if (c->channel) {
        c->channel->close();
        // Deferred because this can run inside the channel's own onClosed, by way of
        // channelClosed().
        c->channel->deleteLater();
    }
    conversations_.erase(handle);
}

bool Instance::disconnect(ConversationHandle handle) {
    Conversation *c = find(handle);
    if (!c || c->ended || c->retired)
        return fail(err::kNoConversation);
    // Ending comes first: it closes the channel and releases waiters. Called from a handler,
    // retire() only marks, and the events still in the inbox are dropped unseen.
    endConversation(*c);
    dropFromLists(handle);
    retire(handle);
    return true;
}

bool Instance::spinUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The time left is taken from one clock, so being woken early does not extend the wait:
        // with 5000 ms, a wake at 1200 leaves 3800.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(static_cast<int>(left));
        // Waits can nest when a handler run by this loop waits too; waiters_ then holds one loop
        // for each level.
        waiters_.push_back(&loop);
        loop.exec();
        waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &loop));
    }
    return true;
}

void Instance::wake() {
    // Quits every loop, not knowing whose condition is met; spinUntil() tests its own and waits on
    // if it is not.
    for (QEventLoop *loop : waiters_)
        loop->quit();
}

} // namespace orvessa::dde
