#pragma once
// The I/O server's DDE service "IOServer": the "System" topic and the topic "Event", whose
// items "Exception" (the last event text) and "ChangeOfState" (the object path of the last
// state change) the operator stations hold hot links on. A command text executed on "Event"
// reaches the main window as a command message, as one from the mailslot does.
#include "common/dde/dde_server.h"

#include <string>

namespace orvessa {

class IOEventTopic;

class IOService : public DDEService {
public:
    static constexpr const char *kName = "IOServer"; // the program title

    // Makes the topics and offers the name.
    explicit IOService(const char *name = kName);
    ~IOService() override;

    IOEventTopic *Event() const { return event_; }

private:
    IOEventTopic *event_; // owned through the topic list
};

class IOEventTopic : public DDETopic {
public:
    static constexpr const char *kName = "Event";
    static constexpr const char *kException = "Exception";
    static constexpr const char *kChangeOfState = "ChangeOfState";

    explicit IOEventTopic(DDEService *service);
    ~IOEventTopic() override;

    // Each sets its item and sends the text to every link on it; "All_Items" then names the
    // item. True when the update was posted.
    bool SetException(const std::string &text);
    bool SetChangeOfState(const std::string &text);
    DDEItem *ExceptionItem() const { return exception_; }
    DDEItem *ChangeOfStateItem() const { return changeOfState_; }

    // The executed text goes to the main window as a command (message 1034, wParam 0, the long
    // form); the execute is accepted.
    void Execute(DDETransaction &t) override;
    // "All_Items" holds the name of the item that changed last.
    void ItemChanged(const char *text) override;

private:
    bool set(DDEItem *item, const std::string &text);

    DDEItem *exception_;
    DDEItem *changeOfState_;
    DDEItem *changing_ = nullptr;
};

} // namespace orvessa
