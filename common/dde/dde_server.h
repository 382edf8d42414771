#pragma once
// Services, topics and items that a program offers to other programs. All data is text.
// Each object adds itself to its owner's list when made and leaves it when destroyed;
// destroying an owner destroys what its list holds.
#include "common/dde/dde_application.h"
#include "common/nstring.h"

#include <optional>
#include <vector>

class DDETopic;
class DDEItem;

// The part of a conversation context a service compares.
struct DDEContext {
    int codePage = orvessa::dde::kCodePageAnsi;
    std::uint32_t security = 0;
};

class DDEService {
public:
    // Joins the running application's services. Does not register the name: a subclass calls
    // Register() once its topics exist. A null name makes a service without a name.
    explicit DDEService(const char *name);
    virtual ~DDEService();
    DDEService(const DDEService &) = delete;
    DDEService &operator=(const DDEService &) = delete;

    virtual void Dispatch(DDETransaction &t);
    virtual void OnConnect(DDETransaction &t);
    virtual void OnConnectConfirm(DDETransaction &t);
    virtual void OnDisconnect(DDETransaction &t);
    virtual bool AcceptsContext(const DDEContext *context) const;
    // Offers the name to other programs; false without a name or a DDE instance.
    virtual bool Register();

    const orvessa::dde::Name &NameHandle() const { return name_; }
    bool HoldsConversation(orvessa::dde::ConversationHandle conversation) const;
    const std::vector<orvessa::dde::ConversationHandle> &Conversations() const { return conversations_; }

    const std::vector<DDETopic *> &Topics() const { return topics_; }
    DDETopic *FindTopic(const orvessa::dde::Name &name) const;
    void AddTopic(DDETopic *topic) { topics_.push_back(topic); }
    void RemoveTopic(DDETopic *topic);

protected:
    std::optional<DDEContext> context_; // none unless a subclass sets one

private:
    orvessa::dde::Name name_;
    bool registered_ = false;
    std::vector<orvessa::dde::ConversationHandle> conversations_;
    std::vector<DDETopic *> topics_; // owned
};

class DDETopic {
public:
    static constexpr const char *kAllItemsName = "All_Items";

    DDETopic(DDEService *service, const char *name);
    // Attaches to the application's service of that name; without one the topic has no name
    // and belongs nowhere.
    DDETopic(const char *serviceName, const char *name);
    virtual ~DDETopic();
    DDETopic(const DDETopic &) = delete;
    DDETopic &operator=(const DDETopic &) = delete;

    virtual void Dispatch(DDETransaction &t);
    // Default: not processed.
    virtual void Execute(DDETransaction &t);
    // Hands the changed item's new text on to "All_Items".
    virtual void ItemChanged(const char *text);
    // Sets the named item's value; for a name the topic lacks, only "All_Items" changes.
    virtual bool SetItem(const char *itemName, const char *text);

    const orvessa::dde::Name &NameHandle() const { return name_; }
    DDEService *Service() const { return service_; }
    DDEItem *AllItems() const { return allItems_; }
    const std::vector<DDEItem *> &Items() const { return items_; }
    DDEItem *FindItem(const orvessa::dde::Name &name) const;
    void AddItem(DDEItem *item) { items_.push_back(item); }
    void RemoveItem(DDEItem *item);

private:
    void Attach(DDEService *service, const char *name);

    DDEService *service_ = nullptr;
    orvessa::dde::Name name_;
    std::vector<DDEItem *> items_; // owned
    DDEItem *allItems_ = nullptr;
};

class DDEItem {
public:
    DDEItem(DDETopic *topic, const char *name);
    virtual ~DDEItem();
    DDEItem(const DDEItem &) = delete;
    DDEItem &operator=(const DDEItem &) = delete;

    virtual void Dispatch(DDETransaction &t);
    // Answers like a request, so linked clients get what a request would get now.
    virtual void OnAdviseRequest(DDETransaction &t);
    virtual void OnAdviseStop(DDETransaction &t);
    // Every link is accepted.
    virtual void OnAdviseStart(DDETransaction &t);
    // Pokes are refused.
    virtual void OnPoke(DDETransaction &t);
    // The value and its terminating zero byte, as text whatever format was asked.
    virtual void OnRequest(DDETransaction &t);

    // Stores the text and sends it to every advise link on the item; then (unless this is
    // "All_Items") tells the topic. True when the update was posted.
    bool SetValue(const char *text);
    const nstring &Value() const { return value_; }
    const orvessa::dde::Name &NameHandle() const { return name_; }
    DDETopic *Topic() const { return topic_; }

protected:
    // The answer of a request: text with its terminating zero, in the given format.
    static void AnswerText(DDETransaction &t, const char *text, unsigned format = orvessa::dde::kFormatText);

    nstring value_;

private:
    DDETopic *topic_;
    orvessa::dde::Name name_;
};
