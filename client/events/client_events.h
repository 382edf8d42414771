#pragma once
// What the main window asks of the station's event list and of the event in its selected row.
// The event list installs itself in the window (ZandrelWindow::SetEventList); until it does,
// the window has no events: nothing is selected, nothing sounds.
#include <string>

namespace orvessa::client {

// Action flags of an event.
inline constexpr int ActAcknowledge = 0x01, ActClear = 0x02, ActComment = 0x04, ActInstructions = 0x08,
                     ActGraphic = 0x10, ActCardPicture = 0x80;

// Alarm level of the list: 0 none, 1-4 the priority whose sound plays, BeepLevel a plain beep.
inline constexpr int AlarmBeepLevel = 1000;

class ClientEvent {
public:
    virtual ~ClientEvent() = default;
    // The empty event that stands in for "no event".
    virtual bool IsPlaceholder() const = 0;
    virtual int GetActionFlags() const = 0;
    virtual std::string PriorityText() const = 0;
    virtual bool IsCardEvent() const = 0;
    virtual std::string CardText() const = 0;
    virtual std::string AncillaryText() const = 0;
    // The event's response asks for its picture on arrival and it is not acknowledged yet.
    virtual bool ShowsAutomatically() const = 0;
    // Sends the acknowledge (or acknowledge-and-clear) request for the operator.
    virtual void RequestAckOrClear(const std::string &userId) = 0;

    // The event manager acknowledged (clear false) or cleared the event at that row.
    virtual void Acknowledge(int row, bool clear) = 0;
    // The list still holds the event (an acknowledged event may stay, at its persistent
    // priority).
    virtual bool IsListed() const = 0;
    // The event manager announced a changed comment: the event reads it again.
    virtual void ReloadComment() = 0;

    // The operator's event actions: comment (sent to the event manager on OK), instructions,
    // event graphic, cardholder picture.
    virtual void AddComment() {}
    virtual void ShowInstructions() {}
    virtual void ShowGraphic() {}
    virtual void ShowCardGraphic() {}
    // An event the event manager never saw (a bare datagram's): no request can name it.
    virtual bool IsLocalOnly() const { return false; }
};

class ClientEventList {
public:
    virtual ~ClientEventList() = default;
    virtual int Count() const = 0;
    // The event of the selected row; nullptr when no row is selected.
    virtual ClientEvent *SelectedEvent() = 0;
    // The event the event actions take: the selected row's, else the first row's; nullptr
    // when the list is empty.
    virtual ClientEvent *ActionEvent() { return SelectedEvent(); }
    // The row of the first unacknowledged event in list order, -1 when there is none.
    virtual int FirstUnacknowledged() const = 0;
    virtual void SelectRow(int row) = 0;
    // Starts loading the alerts kept in the tables (once, at the first timer tick).
    virtual void StartLoadingAlerts() = 0;
    virtual int ActiveAlarmLevel() const = 0;

    // What the event manager's commands ask of the list.
    // The listed event with that handle and its row; nullptr (row unchanged) when none.
    virtual ClientEvent *FindByHandle(const std::string &handle, int &row) = 0;
    // Sorts the row's event into place again and redraws it.
    virtual void RefreshEventAt(int row) = 0;
    // Takes the row out of the list and deletes its event.
    virtual void DropEventAt(int row) = 0;
    // A new event the event manager sends ("ab_add"): its handle and event text.
    virtual void AddEventFromManager(const std::string &handle, const std::string &text) = 0;
    // An event text that came alone in a datagram from the server's address.
    virtual void AddEventFromDatagram(const std::string &text) = 0;
    // The link to the event manager was made again: requests sent before may have been lost
    // with the old one, so each event may ask again.
    virtual void ForgetRequests() {}
};

} // namespace orvessa::client
