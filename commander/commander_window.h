#pragma once
// The commander station's main window: the monitoring client's window in the build that is
// wired straight to the I/O server. It makes the day tables and the built-in rows, starts the
// I/O server and closes it with the station, holds the hot keys, and runs the archiving on its
// schedule. Everything else is the shared window's.
#include "client/shell/zandrel_window.h"

#include <memory>

class EvTestEventConv;

namespace orvessa::client {
class EvClientListBox;
}

namespace orvessa::commander {

class CommanderEvents;
// The most events the commander lists; the least urgent is cleared to make room.
inline constexpr int EventListLimit = 75;

// [Commander] "NoLoadIOServer": 1 (or missing) starts the I/O server without activating it,
// 2 minimised, anything else not at all; the close writes 2 or 1 by how it left the window.
inline constexpr const char *NoLoadIOServerKey = "NoLoadIOServer";
inline constexpr int StartServerNormal = 1, StartServerMinimized = 2;
// The I/O server closes on WM_CLOSE with this lParam.
inline constexpr std::int64_t CloseServerLParam = 3;

class ZandrelWindow : public orvessa::ZandrelWindow {
    Q_OBJECT
public:
    ZandrelWindow();
    ~ZandrelWindow() override;

    void OnTimer() override;

    // The station's own event rows.
    CommanderEvents *Events() const { return events_.get(); }
    client::EvClientListBox *EventListControl() const;
    pxEvAlert *Alerts() const { return AlertTable(); }
    pxEvHistory *DayTable(std::size_t day) const { return HistoryTable(day); }
    void RollDays(timedate::Seconds newToday) { ShiftDayTables(newToday); }
    using orvessa::ZandrelWindow::CloseDayTables;
    using orvessa::ZandrelWindow::ReopenDayTables;
    // An event text of the I/O server's link, the test-event program's or the station's own.
    void ReceiveEventText(const std::string &text);
    bool ServerEventsLinked() const;
    bool TestEventsLinked() const;

protected:
    // The operator's lines go into the station's own list.
    void AnnounceOperator(int verb) override;
    void PrepareDatabase() override;
    // No event manager: events come from the I/O server's DDE service.
    void StartEventSource() override {}
    void StartServerProgram() override;
    void CreateEventConversations() override;
    void CloseServerProgram() override;
    void RunPreferences() override;

private:
    void CreateDayTables();
    void StartIOServer();
    void RegisterHotKeys();
    // The event due for an automatic acknowledgement is acknowledged.
    void AutoAcknowledgeDue();
    // The I/O server link's timer step.
    void RelinkServerEvents();
    void ForgetEventConversations();

    std::unique_ptr<CommanderEvents> events_;
    EvTestEventConv *testEventConv_ = nullptr; // the DDE application owns it
};

// The line the station lists for an operator's logon (state 304) or logoff (305).
std::string OperatorEventLine(bool logon, const std::string &userId);

} // namespace orvessa::commander
