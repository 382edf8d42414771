#pragma once
// The program's DDE application object: it owns the DDE instance, the services the program
// offers and the client conversations it holds, and routes every transaction to them.
#include "platform/dde/instance.h"

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

class QObject;
class DDEService;
class DDEConversation;

// What the instance hands to the application, and the answer written into it.
using DDETransaction = orvessa::dde::Transaction;

// The callback of the program's DDE instance: hands the transaction to the running
// application object.
void DdeCallback(DDETransaction &transaction);

class DDEApplication {
public:
    // flags: the instance's initialisation flags (0, the standard application, receives every
    // transaction).
    explicit DDEApplication(const std::string &name, std::uint32_t flags = 0);
    virtual ~DDEApplication();
    DDEApplication(const DDEApplication &) = delete;
    DDEApplication &operator=(const DDEApplication &) = delete;

    // The running application object (one per program), or nullptr.
    static DDEApplication *Current();

    // 0 when the instance was made; the "already initialised" code (0x4004) when one exists.
    unsigned InitializeDDE();
    // Conversations first, then services, then the instance.
    void FreeDDE();
    // With a client conversation connected: disconnects it, asks the main window to close
    // again later and answers false; otherwise true.
    virtual bool CanClose();

    virtual void DispatchTransaction(DDETransaction &t);
    virtual void OnWildConnect(DDETransaction &t);
    // A service of another program has appeared (t.name1 the service) or gone; the base does
    // nothing.
    virtual void OnRegister(DDETransaction &t);
    virtual void OnUnregister(DDETransaction &t);
    virtual void OnError(DDETransaction &t);

    orvessa::dde::Instance *DdeInstance() const { return instance_.get(); }
    const std::string &AppName() const { return name_; }

    const std::vector<DDEService *> &Services() const { return services_; }
    DDEService *FindService(const orvessa::dde::Name &name) const;
    void AddService(DDEService *service);
    void RemoveService(DDEService *service);

    const std::vector<DDEConversation *> &Conversations() const { return conversations_; }
    void AddConversation(DDEConversation *conversation);
    // Takes the conversation out of the list without destroying it; the caller owns it then.
    void RemoveConversation(DDEConversation *conversation);

    // The window layer connects the main window, which receives the layer's window messages
    // and is asked to close again.
    void SetMainWindow(QObject *window) { mainWindow_ = window; }
    QObject *MainWindow() const { return mainWindow_; }
    // The layer's boxes: OK only, through the suite's message boxes.
    static void ShowMessage(const std::string &caption, const std::string &text);

private:
    DDEService *ServiceHolding(orvessa::dde::ConversationHandle conversation) const;
    DDEConversation *ConversationOwning(orvessa::dde::ConversationHandle conversation) const;
    static void NormaliseResult(DDETransaction &t);

    std::string name_;
    std::uint32_t flags_;
    std::unique_ptr<orvessa::dde::Instance> instance_;
    std::vector<DDEService *> services_;           // owned
    std::vector<DDEConversation *> conversations_; // owned
    QPointer<QObject> mainWindow_;
};
