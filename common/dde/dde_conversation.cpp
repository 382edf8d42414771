/*
 * Runs the client side of DDE over either a single conversation handle or a list handle covering
 * several servers; being connected means that one of the two is not 0. Connecting stores the
 * service and topic names, which are needed again whenever the list is formed anew and are
 * forgotten once nothing is connected. Advise, unadvise, poke, execute and request all go through
 * ForEachServer, which hands each server's result to a small function of the caller. Incoming
 * data, completions and disconnects arrive through Dispatch from the application object.
 */
#include "common/dde/dde_conversation.h"

#include "common/dde/dde_server.h"
#include "common/dde/dde_window_link.h"

#include <QCoreApplication>

namespace dde = orvessa::dde;

namespace {

// A null pointer gives a null name, while an empty string is still passed on as text.
dde::Name nameOrNone(const char *text) { return text ? dde::Name(text) : dde::Name(); }
dde::Name itemOrAll(const char *item) { return dde::Name(item ? item : DDETopic::kAllItemsName); }
// The terminating zero is sent as part of the data: "abc" goes out as 4 bytes, a null or empty
// text as 1.
std::string withZero(const char *text) { return std::string(text ? text : "") + '\0'; }

} // namespace

DDEConversation::DDEConversation(unsigned format) : format_(format) {
    if (DDEApplication *app = DDEApplication::Current())
        app->AddConversation(this);
}

// DisconnectAll resolves to this class's version here, even for a derived object, whose own part
// is already destroyed.
DDEConversation::~DDEConversation() {
    if (list_ != 0 || conversation_ != 0)
        DisconnectAll();
    if (DDEApplication *app = DDEApplication::Current())
        app->RemoveConversation(this);
}

dde::Instance *DDEConversation::Dde() const {
    DDEApplication *app = DDEApplication::Current();
    return app ? app->DdeInstance() : nullptr;
}

// Handle 0 is refused first, because an idle conversation also stores 0 and would otherwise claim
// it. List members are not stored, so they are looked up by walking the list.
bool DDEConversation::Owns(dde::ConversationHandle conversation) const {
    if (conversation == 0)
        return false;
    if (conversation == conversation_)
        return true;
    if (list_ == 0 || !Dde())
        return false;
    for (auto c = Dde()->nextServer(list_, 0); c != 0; c = Dde()->nextServer(list_, c))
        if (c == conversation)
            return true;
    return false;
}

void DDEConversation::Dispatch(DDETransaction &t) {
    switch (t.type) {
    case dde::xtyp::kAdviseData: OnAdviseData(t); return;
    case dde::xtyp::kTransactionComplete: OnTransactionComplete(t); return;
    case dde::xtyp::kDisconnect: OnDisconnect(t); return;
    default: return;
    }
}

// The names must outlast ReformList, which connects by them. They are dropped only when no list
// came back, or when the single conversation was the one lost.
void DDEConversation::OnDisconnect(DDETransaction &) {
    conversation_ = 0;
    if (list_ != 0)
        ReformList();
    if (!IsConnected())
        ForgetNames();
}

void DDEConversation::OnAdviseData(DDETransaction &) {}
void DDEConversation::OnTransactionComplete(DDETransaction &) {}

bool DDEConversation::Connect(const char *service, const char *topic) {
    if (IsConnected() || !Dde())
        return false;
    service_ = nameOrNone(service);
    topic_ = nameOrNone(topic);
    conversation_ = Dde()->connect(service_, topic_);
    if (conversation_ == 0)
        ForgetNames();
    return conversation_ != 0;
}

bool DDEConversation::ConnectList(const char *service, const char *topic) {
    if (IsConnected() || !Dde())
        return false;
    service_ = nameOrNone(service);
    topic_ = nameOrNone(topic);
    list_ = Dde()->connectList(service_, topic_, 0);
    if (list_ == 0)
        ForgetNames();
    return list_ != 0;
}

// The old list handle goes in and the returned one replaces it, so a copy kept by a caller may be
// out of date. A returned 0 means the object is no longer connected.
void DDEConversation::ReformList() {
    if (Dde())
        list_ = Dde()->connectList(service_, topic_, list_);
}

void DDEConversation::ForgetNames() {
    service_ = dde::Name();
    topic_ = dde::Name();
}

// A single conversation ignores the member argument. For a list with member 0, usually nothing is
// disconnected and the answer is false, yet the list is still formed again.
bool DDEConversation::Disconnect(dde::ConversationHandle member) {
    if (!IsConnected() || !Dde())
        return false;
    bool done = false;
    if (list_ != 0 && member != 0)
        done = Dde()->disconnect(member);
    else if (conversation_ != 0)
        done = Dde()->disconnect(conversation_);
    conversation_ = 0;
    if (list_ != 0)
        ReformList();
    if (!IsConnected())
        ForgetNames();
    return done;
}

// Both handles are cleared even if the instance reports failure, so the object can connect again
// afterwards.
bool DDEConversation::DisconnectAll() {
    if (!IsConnected() || !Dde())
        return false;
    const bool done = list_ != 0 ? Dde()->disconnectList(list_) : Dde()->disconnect(conversation_);
    conversation_ = 0;
    list_ = 0;
    ForgetNames();
    return done;
}

// For a list, the return value is the last server's outcome only: answers of true, false, true
// give true. Callers that need every server to succeed must keep their own tally in onAnswer.
template <typename OnAnswer>
bool DDEConversation::ForEachServer(unsigned type, const char *item, const std::optional<std::string> &data,
                                    int timeoutMs, OnAnswer onAnswer) {
    if (!IsConnected() || !Dde())
        return false;
    const dde::Name itemName = type == dde::xtyp::kExecute ? dde::Name() : itemOrAll(item);
    auto once = [&](dde::ConversationHandle c) {
        const auto result = Dde()->transact(c, type, itemName, format_, data, timeoutMs);
        // Only asynchronous transactions update the identifier. With three servers, the third
        // one's remains.
        if (timeoutMs == dde::kTimeoutAsync)
            transactionResult_ = result.transactionId;
        return onAnswer(result);
    };
    if (list_ == 0)
        return once(conversation_);
    ReformList();
    bool outcome = true;
    for (auto c = Dde()->nextServer(list_, 0); c != 0; c = Dde()->nextServer(list_, c)) {
        conversation_ = c; // the server being addressed
        outcome = once(c);
    }
    // Back to 0, or a later Disconnect without a member would drop the last server addressed.
    conversation_ = 0;
    return outcome;
}

// A hot link sends the data along with each change; otherwise the flag asks for notice only. Both
// flags can be combined with the start type.
bool DDEConversation::Advise(const char *item, bool hot, bool acknowledge) {
    unsigned type = dde::xtyp::kAdviseStart;
    if (!hot)
        type |= dde::xtyp::kNoDataFlag;
    if (acknowledge)
        type |= dde::xtyp::kAckRequiredFlag;
    // Kept apart from the return value, which reflects the last server only: if the first of two
    // fails and the second succeeds, ForEachServer answers true and this stays false.
    bool all = true;
    const bool connected =
        ForEachServer(type, item, std::nullopt, dde::kTimeoutAsync, [&](const dde::TransactionResult &r) {
            all = all && r.ok;
            return r.ok;
        });
    return connected && all;
}

bool DDEConversation::Unadvise(const char *item) {
    bool all = true;
    const bool connected = ForEachServer(dde::xtyp::kAdviseStop, item, std::nullopt, dde::kTimeoutAsync,
                                         [&](const dde::TransactionResult &r) {
                                             all = all && r.ok;
                                             return r.ok;
                                         });
    return connected && all;
}

bool DDEConversation::Poke(const char *item, const char *text) {
    bool all = true;
    const bool connected =
        ForEachServer(dde::xtyp::kPoke, item, withZero(text), dde::kTimeoutAsync, [&](const dde::TransactionResult &r) {
            all = all && r.ok;
            return r.ok;
        });
    return connected && all;
}

// The wait applies to each server in turn, so three silent servers can hold the caller for up to
// 60 seconds.
bool DDEConversation::Execute(const char *command) {
    return ForEachServer(dde::xtyp::kExecute, nullptr, withZero(command), kSynchronousTimeoutMs,
                         [&](const dde::TransactionResult &r) {
                             if (!r.ok)
                                 Dde()->takeLastError(); // fetched to clear it
                             return r.ok;
                         });
}

// The outcome of the transactions is not reported: when no server sends data the result is still
// true and answer is unchanged. Text already in answer is kept, so a caller wanting only new data
// must pass it empty.
bool DDEConversation::Request(const char *item, nstring &answer) {
    if (!IsConnected())
        return false;
    ForEachServer(dde::xtyp::kRequest, item, std::nullopt, kSynchronousTimeoutMs, [&](const dde::TransactionResult &r) {
        if (r.data)
            answer += nstring(r.data->bytes.data(), r.data->bytes.size());
        return r.ok;
    });
    return true;
}

DDEAdviseNotify::DDEAdviseNotify(QObject *window) : DDEConversation(dde::kFormatText), window_(window) {}

// An advise without data, as a link that is not hot delivers, leaves the text unset, which the
// window can tell from an empty one. The event is queued and Qt owns it from then on, so the
// window handles it after this call.
void DDEAdviseNotify::OnAdviseData(DDETransaction &t) {
    std::optional<std::string> text;
    if (t.data)
        text = nstring(t.data->bytes.data(), t.data->bytes.size()).Text();
    if (window_)
        QCoreApplication::postEvent(window_, new DDETextMessage(kAdviseDataMessage, std::move(text)));
    t.result = dde::kAck; // whether or not the window was there to take it
}
