#pragma once
// Client conversations with other programs' services: one conversation, or a list of
// conversations with every server of a service and topic. The application object owns every
// conversation and routes advise data, completions and disconnects to it.
#include "common/dde/dde_application.h"
#include "common/nstring.h"

#include <QPointer>

class DDEConversation {
public:
    // How long execute and request wait for each server.
    static constexpr int kSynchronousTimeoutMs = 20000;

    explicit DDEConversation(unsigned format = orvessa::dde::kFormatText);
    // Disconnects and leaves the application's list.
    virtual ~DDEConversation();
    DDEConversation(const DDEConversation &) = delete;
    DDEConversation &operator=(const DDEConversation &) = delete;

    virtual void Dispatch(DDETransaction &t);
    virtual void OnDisconnect(DDETransaction &t);
    // Base: not processed.
    virtual void OnAdviseData(DDETransaction &t);
    virtual void OnTransactionComplete(DDETransaction &t);

    // A null item means "All_Items". Asynchronous: true when every transaction was started.
    virtual bool Advise(const char *item, bool hot, bool acknowledge);
    virtual bool Unadvise(const char *item);
    // A null name means any. Refused when already connected.
    virtual bool Connect(const char *service, const char *topic);
    virtual bool ConnectList(const char *service, const char *topic);
    // For a list and a member, drops that member; otherwise the single conversation. A list is
    // then formed again. False when there was nothing to disconnect.
    virtual bool Disconnect(orvessa::dde::ConversationHandle member = 0);
    virtual bool DisconnectAll();
    // Synchronous; for a list, true when the last server took it.
    virtual bool Execute(const char *command);
    // Asynchronous: true when every transaction was started.
    virtual bool Poke(const char *item, const char *text);
    // Appends every server's answer (list order, nothing between); false only when not
    // connected.
    virtual bool Request(const char *item, nstring &answer);

    bool IsConnected() const { return conversation_ != 0 || list_ != 0; }
    // Whether the conversation handle is this conversation's, or one of its list's.
    bool Owns(orvessa::dde::ConversationHandle conversation) const;
    // The list of servers while connected to a list (0 otherwise); members are found with the
    // instance's nextServer().
    orvessa::dde::ListHandle ConversationList() const { return list_; }
    // The identifier of the last asynchronous transaction started.
    std::uint32_t TransactionResult() const { return transactionResult_; }

protected:
    orvessa::dde::Instance *Dde() const;
    unsigned format_;

private:
    // Runs one transaction with the single conversation, or with each server of the list in
    // turn after the list has been formed again; the answer of each goes to onAnswer.
    template <typename OnAnswer>
    bool ForEachServer(unsigned type, const char *item, const std::optional<std::string> &data, int timeoutMs,
                       OnAnswer onAnswer);
    void ReformList();
    void ForgetNames();

    std::uint32_t transactionResult_ = 0;
    orvessa::dde::Name service_;
    orvessa::dde::Name topic_;
    orvessa::dde::ConversationHandle conversation_ = 0;
    orvessa::dde::ListHandle list_ = 0;
};

// A conversation that hands advise data to a window as kAdviseDataMessage
// (see dde_window_link.h); the window owns the text from then on.
class DDEAdviseNotify : public DDEConversation {
public:
    explicit DDEAdviseNotify(QObject *window);
    void OnAdviseData(DDETransaction &t) override;

private:
    QPointer<QObject> window_;
};
