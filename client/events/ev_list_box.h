#pragma once
// EvClientListBox: the station's event list: the events that need the operator, most urgent
// first, each row in its priority's colour. It owns the listed events in a sorted array
// parallel to the rows, with an index by handle (the event manager's commands name events by
// handle, and a re-sorted or re-prioritised event must still be found), counts the
// unacknowledged and beeping events for the main window's alarm, restores the stored alerts at
// start-up a slice of rows per posted message, and takes the event windows' requests.
#include "client/events/client_events.h"
#include "client/events/ev_event.h"
#include "custlib/list_wind_box.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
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
    // How long one message of the start-up reload goes on taking stored alerts: short enough
    // for the window to stay responsive, long enough that a short reload is drawn once.
    static constexpr std::chrono::milliseconds ReloadSlice{20};
    // How many stored alerts a slice reads ahead at a time, at most.
    static constexpr std::size_t ReloadReadAhead = 64;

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
    // Another slice for the reload's messages (each takes one stored alert at least).
    void SetReloadSlice(std::chrono::milliseconds slice) { reloadSlice_ = slice; }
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
    void LoadAlert();
    // The listed event acknowledged as the event manager's "ack" would have done.
    void TakeMissedAcknowledgement(EvEvent &listed);
    void DropUnstoredAcknowledged();
    void TakeNewEvent(std::unique_ptr<EvEvent> event, const std::string &receivedResponse, QWidget *boxOwner);
    // The main window's event buttons and unacknowledged count follow the list; within a slice
    // of the reload they follow once, at its end (nothing is drawn between its rows).
    void RefreshButtons();
    void AdjustUnacked(int delta);
    void ShowHeldChanges();
    // The next stored alerts, up to count, read ahead (their points, and what the keeper reads
    // for them): how many.
    std::size_t ReadAhead(std::size_t count);
    // The reload lets table "point" go.
    void EndReload();
    void RestoreFrameSize();
    bool RestoreFocus() const;
    // A full list: false when the newcomer itself is the least urgent and was cleared.
    bool MakeRoomFor(EvEvent *event);

    std::vector<std::unique_ptr<EvEvent>> events_;
    std::unordered_map<std::string, EvEvent *> byHandle_;
    std::set<std::string> passedOver_; // stored alerts a reload could not list (monitoring client)
    ZandrelWindow *main_;
    int beepingCount_ = 0;
    int alarmLevel_ = NoAlarm;
    EvLTimer autoAck_;
    std::vector<std::unique_ptr<pxEvAlertRecord>> pendingAlerts_;
    std::uint32_t localHandles_ = 0;
    int limit_ = 0;
    bool displayFilter_ = true;
    bool reloadTaking_ = false;
    std::chrono::milliseconds reloadSlice_ = ReloadSlice;
    std::size_t readAheadCount_ = ReloadReadAhead; // for the next read ahead
    // Table "point", kept open while the reload rebuilds the stored triggers, and the rows it
    // read ahead for them.
    std::unique_ptr<pxPoint> reloadPoints_;
    std::unique_ptr<EvPointRows> pointRows_;
    bool holdScreen_ = false, buttonsHeld_ = false;
    int unackedHeld_ = 0;
};

} // namespace orvessa::client
