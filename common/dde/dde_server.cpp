/*
 * Hands incoming DDE transactions down a tree: the service picks a topic by the first name, the
 * topic picks an item by the second, and the item fills in the answer. A name that is not found
 * leaves the transaction as it came. Changes travel the other way: setting an item posts an advise
 * for it and copies the text to the topic's "All_Items". The owner lists are kept by the
 * constructors and destructors, and the clean-up loops depend on that.
 */
#include "common/dde/dde_server.h"

#include <algorithm>
#include <cstdio>

namespace dde = orvessa::dde;

namespace {

dde::Name nameOrNone(const char *text) { return text ? dde::Name(text) : dde::Name(); }

} // namespace

// --- DDEService

DDEService::DDEService(const char *name) : name_(nameOrNone(name)) {
    if (DDEApplication *app = DDEApplication::Current())
        app->AddService(this);
    else
        std::fprintf(stderr, "orvessa: DDE service \"%s\" made without an application\n", name ? name : "");
}

DDEService::~DDEService() {
    DDEApplication *app = DDEApplication::Current();
    // Only a name that Register() got accepted is withdrawn, and this happens before the topics
    // behind it are destroyed.
    if (registered_ && app && app->DdeInstance())
        app->DdeInstance()->unregisterService(name_);
    // Each topic's destructor takes it out of topics_ through RemoveTopic(), which ends the loop;
    // iterators over the list would not survive the deletes.
    while (!topics_.empty())
        delete topics_.front();
    if (app)
        app->RemoveService(this);
}

bool DDEService::Register() {
    DDEApplication *app = DDEApplication::Current();
    if (name_.isNull() || !app || !app->DdeInstance())
        return false;
    registered_ = app->DdeInstance()->registerService(name_);
    return registered_;
}

void DDEService::Dispatch(DDETransaction &t) {
    switch (t.type) {
    case dde::xtyp::kConnect: OnConnect(t); return;
    case dde::xtyp::kConnectConfirm: OnConnectConfirm(t); return;
    case dde::xtyp::kDisconnect: OnDisconnect(t); return;
    default:
        if (DDETopic *topic = FindTopic(t.name1))
            topic->Dispatch(t);
        return;
    }
}

// A nameless topic cannot be connected to, as FindTopic() passes it over.
void DDEService::OnConnect(DDETransaction &t) { t.result = FindTopic(t.name1) ? 1 : 0; }

void DDEService::OnConnectConfirm(DDETransaction &t) { conversations_.push_back(t.conversation); }

void DDEService::OnDisconnect(DDETransaction &t) { std::erase(conversations_, t.conversation); }

// Without a context_ every client context is refused, even a missing one. Otherwise a missing
// context counts as the ANSI code page with security 0, so a service whose context_ has security 5
// refuses it.
bool DDEService::AcceptsContext(const DDEContext *context) const {
    if (!context_)
        return false;
    if (!context)
        return context_->codePage == dde::kCodePageAnsi && context_->security == 0;
    return context_->codePage == context->codePage && context_->security == context->security;
}

bool DDEService::HoldsConversation(dde::ConversationHandle conversation) const {
    return std::find(conversations_.begin(), conversations_.end(), conversation) != conversations_.end();
}

DDETopic *DDEService::FindTopic(const dde::Name &name) const {
    for (DDETopic *topic : topics_)
        if (!topic->NameHandle().isNull() && topic->NameHandle() == name)
            return topic;
    return nullptr;
}

void DDEService::RemoveTopic(DDETopic *topic) { std::erase(topics_, topic); }

// --- DDETopic

DDETopic::DDETopic(DDEService *service, const char *name) { Attach(service, name); }

DDETopic::DDETopic(const char *serviceName, const char *name) {
    DDEApplication *app = DDEApplication::Current();
    DDEService *service = app && serviceName ? app->FindService(dde::Name(serviceName)) : nullptr;
    // With no application, service name or matching service the topic still gets its "All_Items",
    // so ItemChanged() and SetItem() work on it.
    if (service)
        Attach(service, name);
    else
        allItems_ = new DDEItem(this, kAllItemsName);
}

void DDETopic::Attach(DDEService *service, const char *name) {
    service_ = service;
    name_ = nameOrNone(name);
    if (service_)
        service_->AddTopic(this);
    allItems_ = new DDEItem(this, kAllItemsName);
}

DDETopic::~DDETopic() {
    while (!items_.empty())
        delete items_.front();
    if (service_)
        service_->RemoveTopic(this);
}

void DDETopic::Dispatch(DDETransaction &t) {
    if (t.type == dde::xtyp::kExecute) {
        Execute(t);
        return;
    }
    if (DDEItem *item = FindItem(t.name2))
        item->Dispatch(t);
}

void DDETopic::Execute(DDETransaction &) {}

void DDETopic::ItemChanged(const char *text) {
    if (allItems_)
        allItems_->SetValue(text);
}

bool DDETopic::SetItem(const char *itemName, const char *text) {
    if (DDEItem *item = FindItem(nameOrNone(itemName)))
        return item->SetValue(text);
    // The temporary item joins the topic for this call only: SetValue() posts under the unknown
    // name and updates "All_Items", then the destructor takes the item out again.
    DDEItem passing(this, itemName);
    return passing.SetValue(text);
}

DDEItem *DDETopic::FindItem(const dde::Name &name) const {
    for (DDEItem *item : items_)
        if (!item->NameHandle().isNull() && item->NameHandle() == name)
            return item;
    return nullptr;
}

void DDETopic::RemoveItem(DDEItem *item) {
    std::erase(items_, item);
    // "All_Items" is the first item the topic's destructor deletes; clearing the pointer keeps a
    // later ItemChanged() from reaching it.
    if (item == allItems_)
        allItems_ = nullptr;
}

// --- DDEItem

DDEItem::DDEItem(DDETopic *topic, const char *name) : topic_(topic), name_(nameOrNone(name)) {
    if (topic_)
        topic_->AddItem(this);
}

DDEItem::~DDEItem() {
    if (topic_)
        topic_->RemoveItem(this);
}

void DDEItem::Dispatch(DDETransaction &t) {
    // Modifier bits are cleared first; a type still carrying one would match no case and go
    // unanswered.
    switch (t.type & ~dde::xtyp::kModifierMask) {
    case dde::xtyp::kAdviseStart: OnAdviseStart(t); return;
    case dde::xtyp::kAdviseRequest: OnAdviseRequest(t); return;
    case dde::xtyp::kRequest: OnRequest(t); return;
    case dde::xtyp::kPoke: OnPoke(t); return;
    case dde::xtyp::kAdviseStop: OnAdviseStop(t); return;
    default: return;
    }
}

void DDEItem::OnAdviseRequest(DDETransaction &t) { OnRequest(t); }
void DDEItem::OnAdviseStop(DDETransaction &) {}
void DDEItem::OnAdviseStart(DDETransaction &t) { t.result = 1; }
void DDEItem::OnPoke(DDETransaction &t) { t.result = 0; }
void DDEItem::OnRequest(DDETransaction &t) { AnswerText(t, value_.Text()); }

void DDEItem::AnswerText(DDETransaction &t, const char *text, unsigned format) {
    // A null text is answered like an empty one, with a single zero byte; "OK" makes three bytes.
    std::string bytes(text ? text : "");
    bytes.push_back('\0');
    t.resultData = dde::Data{std::move(bytes), format};
}

bool DDEItem::SetValue(const char *text) {
    // Stored before posting, because an advise request is answered from value_.
    value_ = text;
    DDEApplication *app = DDEApplication::Current();
    const bool posted = topic_ && app && app->DdeInstance() &&
                        app->DdeInstance()->postAdvise(topic_->NameHandle(), name_);
    // "All_Items" must not report to its topic: ItemChanged() would set it again, without end.
    if (topic_ && this != topic_->AllItems())
        topic_->ItemChanged(text);
    return posted;
}
