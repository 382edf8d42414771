#pragma once
// EvClientListBox: the station's event list: the events that need the operator, most urgent
// first, each row in its priority's colour. It owns the listed events in a sorted array
// parallel to the rows, with an index by handle (the event manager's commands name events by
// handle, and a re-sorted or re-prioritised event must still be found), counts the
// unacknowledged and beeping events for the main window's alarm, restores the stored alerts at
// start-up one row per posted message, and takes the event windows' requests.
#include "client/client_events.h"
#include "client/ev_event.h"
#include "custlib/list_wind_box.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvessa {
class ZandrelWindow;
}

namespace orvessa::client {

// Follows the unacknowledged event that is due first for an automatic acknowledgement
// (trigger time + the preferences' delay). Nothing acts when that time passes.
class EvLTimer {
public:
    void Listed(EvEvent *event);
    // The tracked event was acknowledged or left: the earliest due of the rest is tracked.
    void Dropped(const EvEvent *event, const std::vector<std::unique_ptr<EvEvent>> &events);
    const EvEvent *Tracked() const { return tracked_; }
    std::int64_t DueTime() const { return due_; }

private:
    static std::int64_t DueOf(const EvEvent &event);
    EvEvent *tracked_ = nullptr;
    std::int64_t due_ = 0;
};

class EvClientListBox : public TListWindBox, public ClientEventList {
    Q_OBJECT
public:
    static constexpr std::uint32_t MsgLoadNextAlert = 0x0400 + 131;
    static constexpr int NoAlarm = 1000;

    // mainWindow may be null (a list on its own).
    EvClientListBox(QWidget *parent, ZandrelWindow *mainWindow, int id, int x, int y, int width, int height);
    ~EvClientListBox() override;

    // What the events ask.
    // Lists the event in its place; false when it is refused (an event with its handle is
    // listed, or its priority is not displayed): the sender deletes it.
    bool AddEvent(EvEvent *event);
    void EventAcknowledged(int row, bool wasBeeping, const EvEvent *event);
    // An event of this station only: acknowledged (or cleared) as the event manager would.
    void AcknowledgeHere(const std::string &handle, bool clear);
    // The event windows: opened, filled and closed as the events ask.
    void ShowEventGraphicWindow(const std::string &path, const std::string &caption);
    void ShowInstructionsWindow(const std::string &path, const std::string &caption);
    void ShowCardGraphicWindow(const std::string &path, const std::string &caption);
    void CloseEventGraphicWindow();
    void CloseCardGraphicWindow();
    // The comment dialog over the event; its result (1 for OK), the event's row showing the
    // comment at once. An event that left the list while the dialog was open (cleared at
    // another station) answers Cancel's 2, and the caller must not touch it.
    int RunCommentDialog(EvEvent *event);
    ZandrelWindow *MainWindow() const { return main_; }

    // The event at a row; -1 the selected row, or the first; the placeholder when empty.
    EvEvent &EventAt(int row);
    // Takes the row's event out of the list; the caller owns it.
    std::unique_ptr<EvEvent> RemoveEventAt(int row);
    void UpdateAlarmLevel();
    int AlarmLevel() const { return alarmLevel_; }
    int BeepingCount() const { return beepingCount_; }
    const EvLTimer &AutoAckTracker() const { return autoAck_; }
    bool IsLoading() const { return !pendingAlerts_.empty(); }
    // While the start-up reload takes a stored alert: what is acknowledged and cleared meanwhile
    // is the reload's own doing (a full list making room), never the operator's.
    bool IsReloadTaking() const { return reloadTaking_; }
    // The station's settings of the list: at most limit events (0: no limit), the least urgent
    // cleared to make room; whether the priorities not in "EvDisplay" are left out.
    void SetListLimit(int limit) { limit_ = limit; }
    void SetDisplayFilter(bool on) { displayFilter_ = on; }
    // An event text of a station that keeps its events itself; "_TEST_" makes none.
    void ReceiveException(const std::string &text);

    static bool IsPriorityDisplayed(std::int32_t priority);
    static bool IsPriorityBeeped(std::int32_t priority);

    // ClientEventList.
    int Count() const override { return static_cast<int>(events_.size()); }
    ClientEvent *SelectedEvent() override;
    ClientEvent *ActionEvent() override;
    int FirstUnacknowledged() const override;
    void SelectRow(int row) override { SetSelIndex(row); }
    void StartLoadingAlerts() override;
    int ActiveAlarmLevel() const override { return beepingCount_ > 0 ? alarmLevel_ : 0; }
    ClientEvent *FindByHandle(const std::string &handle, int &row) override;
    void RefreshEventAt(int row) override;
    void DropEventAt(int row) override;
    void AddEventFromManager(const std::string &handle, const std::string &text) override;
    void AddEventFromDatagram(const std::string &text) override;
    void ForgetRequests() override;

protected:
    void SetupWindow() override;
    bool event(QEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int InsertSorted(std::unique_ptr<EvEvent> event);
    int IndexOf(const EvEvent *event) const;
    void LoadNextAlert();
    void TakeNewEvent(std::unique_ptr<EvEvent> event, const std::string &receivedResponse, QWidget *boxOwner);
    void RefreshButtons();
    void RestoreFrameSize();
    bool RestoreFocus() const;
    // A full list: false when the newcomer itself is the least urgent and was cleared.
    bool MakeRoomFor(EvEvent *event);

    std::vector<std::unique_ptr<EvEvent>> events_;
    std::unordered_map<std::string, EvEvent *> byHandle_;
    ZandrelWindow *main_;
    int beepingCount_ = 0;
    int alarmLevel_ = NoAlarm;
    EvLTimer autoAck_;
    std::vector<pxAlertRecord> pendingAlerts_;
    std::uint32_t localHandles_ = 0;
    int limit_ = 0;
    bool displayFilter_ = true;
    bool reloadTaking_ = false;
};

} // namespace orvessa::client
