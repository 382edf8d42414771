#pragma once
// StateChangeLink: a dialog's own hot link to the I/O server's "ChangeOfState" (service
// "IOServer", topic "Event"). Each advised text comes to the dialog as a DDETextMessage, which
// the dialog's event() hands to Take.
#include <functional>
#include <string>

class DDEAdviseNotify;
class QEvent;
class QObject;

namespace orvessa::client {

class StateChangeLink {
public:
    StateChangeLink() = default;
    ~StateChangeLink() { Drop(); }
    StateChangeLink(const StateChangeLink &) = delete;
    StateChangeLink &operator=(const StateChangeLink &) = delete;

    // Nothing without a DDE application.
    void Open(QObject *window);
    // Ends the advise and the conversation; again is harmless.
    void Drop();

    // Whether event is a DDE text message (all of them are the link's); onText gets the text of
    // an advise that has one.
    static bool Take(QEvent *event, const std::function<void(const std::string &)> &onText);

private:
    DDEAdviseNotify *link_ = nullptr; // owned by the DDE application while it lives
};

} // namespace orvessa::client
