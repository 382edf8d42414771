#pragma once
// The server's publisher, installed by the main window's set-up once its DDE service exists:
// an event text becomes the value of item "Exception" or, in TCP/IP mode, a datagram to the
// event manager; a state change becomes the value of item "ChangeOfState" and a message on
// the mailslot "statechanges". In debug mode [IO Debug] "Exceptions" counts the events.
#include "ioserver/publishing/services.h"

namespace orvessa {

class IOServerWindow;

class ServerPublisher : public IOPublisher {
public:
    explicit ServerPublisher(IOServerWindow &window) : window_(window) {}

    void publishException(const std::string &response, const NMessage &message, const std::string &network,
                          const std::string &apm, const std::string &point) override;
    void publishStateChange(const std::string &network, const std::string &apm, const std::string &point) override;

private:
    void setChangeOfState(const std::string &text);
    static void countException();

    IOServerWindow &window_;
};

} // namespace orvessa
