/*
 * Takes each transaction from the DDE instance through one free callback and passes it to whatever
 * should answer it: connects go by service name, traffic on an open conversation by its handle,
 * and wildcard connects, registrations and errors to the application's own handlers. A file-level
 * pointer to the running application joins the callback to the object, and conversations use it to
 * enter and leave their list. The application must therefore exist before its conversations, and
 * InitializeDDE must succeed before one can connect. The answer travels back inside the
 * transaction and is put into its final form last.
 */
#include "common/dde/dde_application.h"

#include "common/dde/dde_conversation.h"
#include "common/dde/dde_server.h"
#include "platform/msgbox/msgbox.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cstdio>

namespace dde = orvessa::dde;

namespace {

// Set by the first object constructed and cleared only by that object's destructor. While it is
// null, the callback leaves transactions untouched.
DDEApplication *runningApplication = nullptr;

} // namespace

void DdeCallback(DDETransaction &transaction) {
    if (runningApplication)
        runningApplication->DispatchTransaction(transaction);
}

DDEApplication::DDEApplication(const std::string &name, std::uint32_t flags) : name_(name), flags_(flags) {
    if (runningApplication)
        std::fprintf(stderr, "orvessa: a second DDE application object \"%s\" is ignored\n", name.c_str());
    else
        runningApplication = this;
}

// FreeDDE must run while the pointer is still set: a conversation's destructor finds its list
// through Current(). With the pointer cleared first, a deleted conversation would stay at the
// front and be deleted again.
DDEApplication::~DDEApplication() {
    FreeDDE();
    if (runningApplication == this)
        runningApplication = nullptr;
}

DDEApplication *DDEApplication::Current() { return runningApplication; }

unsigned DDEApplication::InitializeDDE() {
    if (instance_)
        return dde::err::kAlreadyInitialized;
    unsigned error = 0;
    instance_ = dde::Instance::create(DdeCallback, flags_, error);
    // Every program hears of services that appear and go (OnRegister, OnUnregister).
    if (instance_)
        instance_->setRegistrationNotices(true);
    return error;
}

// The instance goes last because a conversation that is still connected disconnects through it
// while being destroyed. The loops take the front element anew each time, since every deletion
// changes the vector.
void DDEApplication::FreeDDE() {
    // Each destructor takes itself out of its list.
    while (!conversations_.empty())
        delete conversations_.front();
    while (!services_.empty())
        delete services_.front();
    instance_.reset();
}

// One conversation is dropped per call: with two connected and the instance in place, two calls
// answer false and the third true. The close request is queued, so it runs from the event loop
// after this call has returned, not inside the close being refused.
bool DDEApplication::CanClose() {
    auto connected = std::find_if(conversations_.begin(), conversations_.end(),
                                  [](const DDEConversation *c) { return c->IsConnected(); });
    if (connected == conversations_.end())
        return true;
    (*connected)->DisconnectAll();
    if (!mainWindow_ || !QMetaObject::invokeMethod(mainWindow_, "close", Qt::QueuedConnection))
        std::fprintf(stderr, "orvessa: DDE conversations closed; no main window to close again\n");
    return false;
}

// Unnamed services are passed over, so a null name finds nothing. Of two services with the same
// name, the one added first wins.
DDEService *DDEApplication::FindService(const dde::Name &name) const {
    for (DDEService *service : services_)
        if (!service->NameHandle().isNull() && service->NameHandle() == name)
            return service;
    return nullptr;
}

void DDEApplication::AddService(DDEService *service) { services_.push_back(service); }
void DDEApplication::RemoveService(DDEService *service) { std::erase(services_, service); }
void DDEApplication::AddConversation(DDEConversation *conversation) { conversations_.push_back(conversation); }
void DDEApplication::RemoveConversation(DDEConversation *conversation) { std::erase(conversations_, conversation); }

DDEService *DDEApplication::ServiceHolding(dde::ConversationHandle conversation) const {
    for (DDEService *service : services_)
        if (service->HoldsConversation(conversation))
            return service;
    return nullptr;
}

DDEConversation *DDEApplication::ConversationOwning(dde::ConversationHandle conversation) const {
    for (DDEConversation *c : conversations_)
        if (c->Owns(conversation))
            return c;
    return nullptr;
}

// The modifier bits are masked out only to choose the branch; the handlers get t.type whole.
void DDEApplication::DispatchTransaction(DDETransaction &t) {
    switch (t.type & ~dde::xtyp::kModifierMask) {
    case dde::xtyp::kConnect:
    case dde::xtyp::kConnectConfirm:
        if (DDEService *service = FindService(t.name2))
            service->Dispatch(t);
        break;
    case dde::xtyp::kAdviseStart:
    case dde::xtyp::kAdviseRequest:
    case dde::xtyp::kAdviseStop:
    case dde::xtyp::kRequest:
    case dde::xtyp::kPoke:
    case dde::xtyp::kExecute:
        if (DDEService *service = ServiceHolding(t.conversation))
            service->Dispatch(t);
        break;
    case dde::xtyp::kDisconnect:
        if (DDEService *service = ServiceHolding(t.conversation))
            service->Dispatch(t);
        // Searched even when a service held the handle, so both ends hear of the loss if both are
        // in this program.
        if (DDEConversation *conversation = ConversationOwning(t.conversation))
            conversation->Dispatch(t);
        break;
    case dde::xtyp::kAdviseData:
    case dde::xtyp::kTransactionComplete:
        if (DDEConversation *conversation = ConversationOwning(t.conversation))
            conversation->Dispatch(t);
        break;
    case dde::xtyp::kWildConnect: OnWildConnect(t); break;
    case dde::xtyp::kRegister: OnRegister(t); break;
    case dde::xtyp::kUnregister: OnUnregister(t); break;
    case dde::xtyp::kError: OnError(t); break;
    default: break;
    }
    NormaliseResult(t);
}

// For the flags class, a result of 5 becomes kAck and 0 stays 0. Notifications carry no answer, so
// whatever a handler left is dropped. Other classes, such as those returning data, pass through
// unchanged.
void DDEApplication::NormaliseResult(DDETransaction &t) {
    switch (t.type & dde::kClassMask) {
    case dde::kClassFlags:
        // Any answer counts as an acknowledgement; 0 stays "not processed".
        t.result = t.result != 0 ? dde::kAck : 0;
        break;
    case dde::kClassNotification:
        t.result = 0;
        t.resultData.reset();
        break;
    default:
        break;
    }
}

// Offers every matching pair: two services with two matching topics each add four. When nothing
// matches, no pair is added.
void DDEApplication::OnWildConnect(DDETransaction &t) {
    if (t.data2 != 0) // asked by this same instance
        return;
    for (DDEService *service : services_) {
        if (service->NameHandle().isNull() || !service->NameHandle().matchedBy(t.name2))
            continue;
        for (DDETopic *topic : service->Topics())
            if (!topic->NameHandle().isNull() && topic->NameHandle().matchedBy(t.name1))
                t.resultPairs.push_back({service->NameHandle(), topic->NameHandle()});
    }
}

void DDEApplication::OnRegister(DDETransaction &) {}
void DDEApplication::OnUnregister(DDETransaction &) {}

void DDEApplication::OnError(DDETransaction &t) {
    // Only the low 16 bits hold the error code compared here.
    const bool lowMemory = (t.data1 & 0xFFFF) == dde::err::kLowMemory;
    ShowMessage("DDEML Error", lowMemory ? "DDEML Memory Low" : "DDEML Error.");
}

void DDEApplication::ShowMessage(const std::string &caption, const std::string &text) {
    orvessa::msgbox::showMessage(text, caption);
}
