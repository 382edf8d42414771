#pragma once
// ZandrelWindow: the monitoring client's main window. It owns the station's tables, its links
// (DDE service and event conversation, command sender, report manager), the operator logged on
// and his rights, the event buttons' state and the one-second timer. Its work is spread over
// files by concern: set-up and layout here, closing, the disk check, the timer, logon and
// geometry, the report link, menus and event buttons, and the preferences.
#include "client/events/alert_sounds.h"
#include "client/events/client_events.h"
#include "client/link/ex_dispatch.h"
#include "client/shell/privileges.h"
#include "client/link/report_link.h"
#include "custlib/access_window.h"
#include "common/ex_command_scanner.h"
#include "common/timedate.h"
#include "custlib/logon_dialog.h"
#include "platform/ipc/datagram.h"

#include <QHostAddress>
#include <QPointer>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class pxManager;
class pxException;
class pxAccessPoint;
class pxInputPoint;
class pxOutputPoint;
class pxPoint;
class pxGraphic;
class pxInstruction;
class pxCard;
class pxCardByNumber;
class pxEvAlert;
class pxEvHistory;
class pxBadge;
class IODispatch;
class ZandrelService;
class EvEventConv;

namespace orvessa {

class TListWindBox;
class TSmallStatic;
class ZandrelFrame;
namespace client {
class EvLog;
class IODebugWindow;
class PipeReadThread;
} // namespace client

// Shows the string resource, when it is not empty, in a warning box captioned "Commander".
void ShowWarningString(int stringId);

// The frame geometry of the operator whose options are current; missing values read as 10,
// 100, 638 and 326.
void ReadFrameGeometry(int &x, int &y, int &h, int &w);
// Writes it for the current operator; a height below 326 or above 1700 is written as 326.
void WriteFrameGeometry(int x, int y, int w, int h);

class ZandrelWindow;

// Acts on one command received from the event manager (or an execute of the station's event
// list topic); answers 0.
int ParseServerCommand(ZandrelWindow &window, const std::string &command);

class ZandrelWindow : public TAccessWindow, public client::ExLinkWindow {
    Q_OBJECT
public:
    static constexpr int TimerId = 1;
    static constexpr int MinDisplayWidth = 638, DefaultDisplayHeight = 326, TallestDisplay = 1200;
    // Acknowledge modes of the event button.
    enum AckMode { AckNone = 0, AckOnly = 1, AckAndClear = 2, ClearOnly = 3 };

    ZandrelWindow();
    ~ZandrelWindow() override;

    // In slot order.
    virtual bool CheckDiskSpace(long long limitMB);
    virtual void ShrinkIfEmpty();
    virtual void AdjustShrunkRect(QRect &frame, int mode);
    virtual void ShowReport(char letter);
    virtual bool NotifyReportManagerLogon();
    virtual void OnTimer();
    virtual bool EvQueryEndSession();
    // The close a termination signal asks for: no questions, the rest as a confirmed close.
    void CloseWithoutQuestions();

    std::optional<ipc::WindowHandle> FindWindow(const std::string &windowClass, const std::string &title) override;
    void CmAbout() override;
    // Runs the command when its enabler allows it now.
    bool command(int id) override;

    void AdjustUnackedCount(int delta);
    int UnackedCount() const { return unackedCount_; }
    // The event display's remembered size.
    int DisplayWidth() const { return displayW_; }
    int DisplayHeight() const { return displayH_; }

    // Logon and logoff.
    void CmLogon();
    void CmLogoff();
    void EvAutoLogout();
    // mask -1 leaves the event rights as they are; a null user id leaves the remembered one.
    void SetOperator(std::int32_t mask, const char *userId);
    void RestoreOperatorGeometry();
    bool IsLoggedOn() const { return !operator_.userId.empty(); }
    const OperatorAccount &CurrentOperator() const { return operator_; }
    const std::string &RememberedUserId() const { return userId_; }
    std::int32_t PrivilegeMask() const { return privilegeMask_; }
    // The focus stays where it was when an event arrives or a picture window opens. Nothing
    // sets it: the switch stays off.
    bool RestoreFocus() const { return restoreFocus_; }
    int EventRights() const { return eventRights_; }
    int AutoLogoffHandle() const { return autoLogoffHandle_; }
    // Auto-logoff for that many idle minutes (0 or less: off). The watch held before is stopped
    // first, so that a re-arming (Change Operator, new preferences) never leaves two running.
    void ArmAutoLogoff(int minutes);

    // Menus, tool bars and event buttons.
    void ApplyOperatorMenus();
    void UpdateEventButtons();
    void CmAcknowledge();
    void CmFindNew();
    void RunDoubleClickAction();
    // The event actions on the selected event (the first row's when none is selected); with
    // no event, a warning says so (the card picture says nothing).
    void CommentSelectedEvent();
    void ShowSelectedInstructions();
    void ShowSelectedEventGraphic();
    void ShowSelectedCardGraphic();
    bool IsCommandEnabled(int id) const;
    // Greys or enables every menu item and button by its enabler.
    void EnableCommands();
    int AcknowledgeMode() const { return ackMode_; }
    bool UnacknowledgedEventsExist() const { return unackedExist_; }
    // The event list installs itself here (nullptr: none).
    void SetEventList(client::ClientEventList *list) { eventList_ = list; }
    client::ClientEventList *EventList() const { return eventList_; }

    // The event-manager link.
    client::ExDispatch *Dispatch() const { return exDispatch_.get(); }
    const std::string &ClientName() const { return clientName_; }
    // A message of the event manager arrived: the caption says the server is present when the
    // one before came less than 60 s ago.
    void NoteServerAlive();
    std::int64_t LastServerMessage() const { return lastServerMessage_; }
    // "serverstop": the caption says so, and the link waits to be made again.
    void ServerStopped();
    // "ack" and "ab_clear": the event of that handle is acknowledged (and cleared).
    void EventAcknowledged(const std::string &handle, bool clear);
    // "comment": the event of that handle reads its comment again.
    void EventCommented(const std::string &handle);
    // TCP/IP mode: the socket of the event manager's datagrams; false (after the boxes) when
    // it cannot listen.
    bool OpenDatagramSockets();
    void ReadDatagram(const ipc::Datagram &datagram);
    bool SendToEventManager(const std::string &text, const std::string &host) override;
    bool HasOutputWindow() const override { return outputOpen_; }
    void AppendOutput(const std::string &text) override;
    void ShowLinkBox(const std::string &text, const std::string &caption) override;
    // The traffic windows, while open (nullptr otherwise).
    client::IODebugWindow *OutputWindow() const;
    client::IODebugWindow *InputWindow() const;
    client::IODebugWindow *MailSlotWindow() const;
    // The priorities this station lists, as bits: [Commander Prefs] "EvDisplay".
    static std::int32_t PriorityMask();

    // Preferences and automatic archiving.
    void CmPreferences();
    bool CePreferences() const;
    void CheckAutoArchive();
    const client::AlertSounds &Sounds() const { return sounds_; }

    ZandrelFrame *Frame() const;
    TListWindBox *EventListBox() const { return listBox_; }
    TSmallStatic *StatusField(int index) const { return statusFields_[static_cast<std::size_t>(index)]; }

protected:
    void setupWindow() override;
    bool canClose() override;
    bool event(QEvent *event) override;
    void evTimer(int id) override;
    void resizeEvent(QResizeEvent *event) override;

    // Where the two stations' builds part, in the order set-up and closing call them.
    // After the program-wide tables are made.
    virtual void PrepareDatabase() {}
    // The source of the station's events: the monitoring client links to the event manager.
    virtual void StartEventSource();
    // After the timer starts.
    virtual void StartServerProgram() {}
    virtual void CreateEventConversations();
    // Between closing the sibling programs and the report manager.
    virtual void CloseServerProgram() {}
    // The Preferences dialog of the build, run modally; the alert sounds are read afterwards.
    virtual void RunPreferences();
    // The next close asks nothing (a cancelled start-up logon, a termination signal).
    void SetCloseWithoutAsking() { closeWithoutAsking_ = true; }
    // Timer steps the builds share.
    void KeepLogonDialogInFront();
    void StepAlertLoading();
    void CatchUpStoredAlerts();
    void ClearResponseCache();
    void SoundAlarm();
    // Advances the seconds counter; true when it wraps to 0, once a minute.
    bool StepSeconds();
    // The counter takes the clock's second, unless that is 0.
    void KeepSecondsInStep();
    void OpenArchiveDialog(bool automatic);
    void SetCaption(const std::string &caption);
    // Every dialog open over the station is closed as by its close box.
    void CloseChildDialogs();
    // The operator's logon and logoff (ExClientLogon, ExClientLogoff), with the operator still
    // current: the monitoring client tells the event manager.
    virtual void AnnounceOperator(int verb);
    ZandrelService *Service() const { return service_; }

    // The station's alert table and its day tables (0 yesterday, 1 today, 2 tomorrow).
    pxEvAlert *AlertTable() const { return alerts_.get(); }
    pxEvHistory *HistoryTable(std::size_t day) const { return history_[day].get(); }
    // Midnight: the day tables move on by one day to newToday, whose next day's table is made;
    // [Commander] "Today" follows.
    void ShiftDayTables(timedate::Seconds newToday);
    // An archiving run: the day tables close, and reopen for that day (made when missing).
    void CloseDayTables();
    void ReopenDayTables(timedate::Seconds today);

    EvEventConv *eventConv_ = nullptr; // the DDE application owns it

private:
    void OpenTables();
    void CreateControls();
    void RespondToCommands();
    void RespondToMessages();
    void ConnectSessionEnd();
    void ReadDisplayGeometry();
    void CloseTables();
    // Closing.
    bool AskToQuit();
    void ClosePartnerPrograms();
    void SaveColumnWidths();
    // The event-manager link's timer step.
    bool StepServerLink();
    // Logon steps.
    bool AutomaticLogon(OperatorAccount &row);
    bool RunLogonDialog(OperatorAccount &row);
    void TakeOperator(const OperatorAccount &row);
    void StartAutoLogoff();
    // The client commands: "clientstart", "clientstop", "clientlogon", "clientlogoff".
    void TellEventManager(int verb);
    void WriteCurrentGeometry();
    // Event buttons.
    void SetAcknowledgeFace(int face);
    void ShowEventStatus(client::ClientEvent *event);
    client::CommandState State() const;
    void EvHotKey(int id);
    // Commands whose dialogs and event actions come with their own parts.
    void OpenCommandDialog(int command);
    // Commands 3-6.
    void RunEventAction(int command);
    void CmSwitchProgram(int command);
    // The event-manager link.
    void StartEventManagerLink();
    void StartPipeReader();
    void StopEventManagerLink();
    void CreateDebugWindows();
    void TakeServerCommand(const std::string &command, bool fromEventManager);
    void TrackOutputWindow();

    // Event action state.
    bool acknowledgeEnabled_ = false;
    int ackMode_ = AckNone;
    bool unackedExist_ = false;
    bool commentEnabled_ = false, instructionsEnabled_ = false, graphicEnabled_ = false, cardGraphicEnabled_ = false;
    bool closeWithoutAsking_ = false;
    int autoLogoffHandle_ = 0;
    int alertLoadCountdown_ = -1;
    std::int64_t lastKeepAlive_ = 0;
    std::int64_t lastServerMessage_ = 0;
    int tick_ = 0;
    int seconds_ = 0;
    int unackedCount_ = 0;
    int eventRights_ = 0;
    int displayW_ = MinDisplayWidth, displayH_ = DefaultDisplayHeight;
    bool restoreFocus_ = false;
    bool debug_ = false;
    bool badgePresent_ = false;
    std::string clientName_;
    client::AlertSounds sounds_;

    // The operator.
    OperatorAccount operator_;
    std::string userId_;
    std::int32_t privilegeMask_ = 0;
    bool firstLogon_ = true;
    QPointer<LogonDialog> logonDialog_;

    // Controls.
    TListWindBox *listBox_ = nullptr;
    TSmallStatic *countStatic_ = nullptr;
    TSmallStatic *countLabel_ = nullptr;
    std::array<TSmallStatic *, 3> statusFields_{};
    client::ClientEventList *eventList_ = nullptr;

    // Tables and links.
    std::unique_ptr<pxManager> manager_;
    bool globalTables_ = false;
    std::unique_ptr<pxException> exceptions_;
    std::unique_ptr<pxAccessPoint> accessPoints_;
    std::unique_ptr<pxInputPoint> inputPoints_;
    std::unique_ptr<pxOutputPoint> outputPoints_;
    std::unique_ptr<pxPoint> points_;
    std::unique_ptr<pxGraphic> graphics_;
    std::unique_ptr<pxInstruction> instructions_;
    std::unique_ptr<pxCard> cards_;
    std::unique_ptr<pxCardByNumber> cardNumbers_;
    std::unique_ptr<pxEvAlert> alerts_;
    std::array<std::unique_ptr<pxEvHistory>, 3> history_; // yesterday, today, tomorrow
    std::unique_ptr<pxBadge> badges_;
    std::unique_ptr<IODispatch> dispatch_;
    ZandrelService *service_ = nullptr; // the DDE application owns it
    client::ReportManagerLink reports_;
    std::unique_ptr<client::EvLog> eventLog_;

    // The event-manager link.
    std::unique_ptr<client::ExDispatch> exDispatch_;
    std::unique_ptr<client::PipeReadThread> reader_;
    std::unique_ptr<ipc::DatagramSocket> eventManagerSocket_;
    QHostAddress expectedSender_;
    QHostAddress eventManagerHost_; // where datagrams to the event manager go
    ExCommandScanner datagramCommands_;
    QPointer<client::IODebugWindow> outputWindow_, inputWindow_, mailSlotWindow_;
    std::atomic<bool> outputOpen_{false};
};

} // namespace orvessa
