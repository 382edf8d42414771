/*
 * Runs one DDE conversation for a dialog: Open starts the advise, Take picks its texts out of the
 * dialog's events, and Drop ends both.
 */
#include "client/commands/state_change_link.h"

#include "common/dde/dde_conversation.h"
#include "common/dde/dde_window_link.h"

namespace orvessa::client {

namespace {
constexpr const char *StateItem = "ChangeOfState";
}

void StateChangeLink::Open(QObject *window) {
    if (!DDEApplication::Current())
        return;
    link_ = new DDEAdviseNotify(window);
    // A failed connect keeps link_ set; Drop then skips Unadvise and only deletes it.
    if (link_->Connect("IOServer", "Event"))
        link_->Advise(StateItem, true, false);
}

void StateChangeLink::Drop() {
    if (!link_)
        return;
    if (DDEApplication::Current()) {
        if (link_->IsConnected()) {
            link_->Unadvise(StateItem);
            link_->Disconnect();
        }
        // Deleted only while the DDE application, its owner, exists; otherwise just the pointer is
        // cleared.
        delete link_;
    }
    link_ = nullptr;
}

bool StateChangeLink::Take(QEvent *event, const std::function<void(const std::string &)> &onText) {
    if (event->type() != DDETextMessage::eventType())
        return false;
    const auto &message = static_cast<const DDETextMessage &>(*event);
    if (message.message() == kAdviseDataMessage && message.text())
        onText(*message.text());
    return true;
}

} // namespace orvessa::client
