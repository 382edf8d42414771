// The commander's links: the hot links on the "Exception" items of the I/O server and of the
// test-event program, linked again when either announces itself on the "Operator" topic (and,
// for the I/O server, by the timer while no link stands), and the operator's logon and logoff
// lines in the station's own event list.
#include "commander/commander_window.h"

#include "client/events/ev_list_box.h"
#include "common/dde/dde_application.h"
#include "common/dde/dde_station_conversations.h"
#include "common/dde/dde_stations.h"
#include "common/ex_command.h"
#include "common/names.h"
#include "common/timedate.h"

namespace orvessa::commander {

std::string OperatorEventLine(bool logon, const std::string &userId) {
    return std::string(logon ? "<Logon>" : "<Logoff>") + "\r\r" + (logon ? "304" : "305") + "\r" +
           std::to_string(timedate().GetSeconds()) + "\r\r\r" + userId;
}

void ZandrelWindow::CreateEventConversations() {
    eventConv_ = new EvEventConv(ProgramTable[PT_DdeIOServer]);
    testEventConv_ = new EvTestEventConv([this](const std::string &text) { ReceiveEventText(text); });
    if (ZandrelService *service = Service()) {
        service->Operator()->SetRelinkEvents([this] {
            if (eventConv_)
                eventConv_->Link();
        });
        service->Operator()->SetRelinkTestEvents([this] {
            if (testEventConv_)
                testEventConv_->Link();
        });
    }
    // Either may not run yet: the I/O server is linked by the timer once its service is
    // there, the test-event program when it asks.
    eventConv_->Link();
    testEventConv_->Link();
}

// The service outlives the window in the DDE application: it must not call back into it.
void ZandrelWindow::ForgetEventConversations() {
    if (!DDEApplication::Current())
        return;
    if (ZandrelService *service = Service()) {
        service->Operator()->SetRelinkEvents({});
        service->Operator()->SetRelinkTestEvents({});
    }
}

// Each second while the flag is clear; the test-event program is linked only at its request.
void ZandrelWindow::RelinkServerEvents() {
    if (eventConv_ && !eventConv_->IsLinked())
        eventConv_->Link();
}

bool ZandrelWindow::ServerEventsLinked() const { return eventConv_ && eventConv_->IsLinked(); }
bool ZandrelWindow::TestEventsLinked() const { return testEventConv_ && testEventConv_->IsLinked(); }

// No event manager to tell: the station lists the operator's coming and going itself.
void ZandrelWindow::AnnounceOperator(int verb) {
    if (verb != ExClientLogon && verb != ExClientLogoff)
        return;
    const bool logon = verb == ExClientLogon;
    ReceiveEventText(OperatorEventLine(logon, CurrentOperator().userId));
    if (client::EvClientListBox *list = logon ? EventListControl() : nullptr)
        list->setFocus();
}

} // namespace orvessa::commander
