#pragma once
// The I/O server's DDE item "ChangeOfState" (service "IOServer", topic "Event"), served by the
// test's own program: the station's dialogs link to it as they link to the server.
#include "common/dde/dde_server.h"
#include "common/dde/dde_system_topic.h"

namespace orvessa::test {

class StateService : public DDEService {
public:
    StateService() : DDEService("IOServer") {
        new TSystemTopic(this);
        event = new DDETopic(this, "Event");
        new DDEItem(event, "ChangeOfState");
        Register();
    }
    void advise(const char *text) { event->SetItem("ChangeOfState", text); }

    DDETopic *event;
};

} // namespace orvessa::test
