#pragma once
// The I/O server's main window: an MDI frame whose children are the port windows (one per row
// of table "comport" of a known type). It runs the server's clock, one 500 ms timer that lets
// every port window do its pending work and, every fourth tick, runs the slower checks; it
// keeps the DDE link to the commander station that names the operator, answers the server's
// own window messages, and owns the start-up and shut-down order of the whole program.
// Everything runs on this one thread, in the order the event loop delivers it.
#include "platform/ui/frame.h"
#include "common/timedate.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/app/timer.h"
#include "ioserver/commands/nmessage.h"
#include "platform/ipc/window_messages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AuditTrail;
class DDEAdviseNotify;
class pxManager;
class pxSchedulerRecord;

namespace orvessa {

class CommandIntake;
class CommandQueue;
class EventSender;
class IODebugWindow;
class IONetwork;
struct ParsedCommand;
class IOApm;
class IOPort;
class IOPublisher;
class IOServerServices;
class IOService;
class ServerNotices;
class TimeScheduleCache;
class TrafficDisplay;
class IOTransport;
class PortWindow;
class SerialOutput;
class ServerMessage;
class ScriptList;
class WindowScriptHost;

// The program-wide modes read at start-up.
struct IOServerModes {
    bool tcpIp = false; // [Network] "Networked" and "TCPIP" both yes
};
IOServerModes &ServerModes();

class IOServerWindow : public ui::MdiFrame {
    Q_OBJECT
public:
    static constexpr const char *kTitle = "IOServer"; // the program table's title of the I/O server
    static constexpr int kTimerId = 1;
    static constexpr int kTickMs = 500;

    // Menu and window commands.
    enum Command {
        CM_DIAGNOSTICS = 100,
        CM_ABOUT = 101,
        CM_DISPLAY_WINDOW = 102,
        CM_CLOSE_SERVER = 103,
        CM_EVENT_CONTROL = 106,
    };
    // Privilege bits that allow the diagnostics (command 100).
    static constexpr long kDiagnosticsPrivileges = 0x0001 | 0x0400;

    // Geometry defaults of the frame.
    static constexpr int kDefaultX = 10, kDefaultY = 10, kDefaultH = 150, kDefaultW = 250;
    // The event manager's address when [Network] "ServerAddress" has none.
    static constexpr const char *kDefaultServerAddress = "127.0.0.1";
    static constexpr std::size_t kServerAddressLength = 80;

    // Opens the database manager, the table set and the audit trail, and reads the settings.
    IOServerWindow();
    // Timer, modules, ports, audit trail, table set, then the database manager.
    ~IOServerWindow() override;

    // The one main window of the program, or nullptr.
    static IOServerWindow *Current();

    // --- the server's own operations
    virtual void SetupWindow();
    // The window class of the shared program table, by which other programs find this window.
    virtual const char *GetClassName() const;
    virtual void CloseServerWindow();
    virtual bool CanClose();
    virtual void EvClose();
    // One tick of the clock.
    virtual void EvTimer();
    virtual void EvInitMenu();
    virtual void CreatePorts();
    virtual void ConnectOperatorLink();
    // Advised text of the operator link; nothing for a warm notice.
    virtual void SetOperator(const std::optional<std::string> &text);
    virtual void CmCloseServer();
    virtual void CmAbout();

    // --- the deferred commands and the schedules (server_queue.cpp, server_schedules.cpp)
    // With a network: purges the rows a connect of it does not keep. Then the queue in memory
    // is read again from table "schduler". Asked during a queue check, it runs after the check.
    virtual void ReloadQueue(const std::string &network);
    // Keeps a command that cannot run now; false when it was dropped (a disabled APM or
    // point, a field too long for the queue, a table that refused it).
    virtual bool QueueCommand(const std::string &target, const NMessage &message);
    // Runs the queued commands that are due; mode 1 runs only the network's. 1 when mode is 1
    // and one of its rows was run.
    virtual int CheckQueue(std::uint64_t mode, const std::string &network);
    virtual void CheckNetworkSchedules();
    virtual void CheckHolidays();
    virtual void LoadTimeSchedules();
    virtual bool IsTimeScheduleActive(const std::string &schedule, timedate::Seconds time);
    const CommandQueue &Queue() const { return *queue_; }
    TimeScheduleCache &Schedules() const { return *schedules_; }
    // One step of every Event Control Language module; true when one reached its end (the
    // ended ones are then taken out of the list).
    virtual bool StepModules();
    // The running Event Control Language modules.
    ScriptList &Modules() const { return *modules_; }
    virtual void OpenDiagnostics();
    virtual void OpenModuleMonitor();
    virtual void OpenApmStateDialog(IOApm &apm, ApmDialog kind = ApmDialog::State);
    // TCP/IP mode: one event text as one datagram to the event manager at the address.
    virtual void SendEventDatagram(const std::string &text, const std::string &address);

    // --- commands (command_intake.h, command_parser.h, server_commands.cpp)
    // The command message: parses the text (wParam 111: the short form) and runs it.
    virtual void ExecuteCommand(std::uint64_t wParam, const std::string &text);
    // True when the command was carried out or is finished with; false when it cannot run now
    // and is to be queued.
    virtual bool BroadcastCommand(const NMessage &message);
    virtual bool DispatchCommand(const std::string &target, const NMessage &message);
    virtual void DispatchGroupCommand(const std::string &group, const NMessage &message);
    virtual void SendToAllNetworks(const NMessage &message);
    // The commands "module" and "killmodule": a resident module of that name runs its reentry
    // section, else another instance starts; the first module of that name ends.
    virtual void StartModule(const std::string &name, const std::string &secondText, const std::string &target);
    virtual void KillModule(const NMessage &message);
    virtual void CreateCommandMailslot();
    virtual void ReadCommandMailslot();
    // TCP/IP mode: the command port and, with [IOServer] "Show Mail", the "TCPIP Mail Box
    // Input" window.
    void SetupDatagramInput();
    CommandIntake *Intake() const { return intake_.get(); }

    // Posts one of the server's messages to this window (messages.h).
    void PostMessage(unsigned number, std::uint64_t wParam = 0, std::string text = {});
    bool command(int id) override;
    bool CommandEnabled(int id) const;

    // --- state
    bool DebugMode() const { return debugMode_; }
    bool QuitFlag() const { return quitFlag_; }
    bool CloseConfirmed() const { return closeConfirmed_; }
    int TickCounter() const { return tickCounter_; }
    long PrivilegeMask() const { return privilegeMask_; }
    bool OperatorLinkUp() const;
    const std::string &OperatorName() const { return operatorName_; }
    const std::string &StatusText() const { return statusText_; }
    void SetStatusText(const std::string &text);
    AuditTrail *Audit() const { return audit_.get(); }
    // The DDE service "IOServer"; nullptr until the set-up makes it (nothing is published
    // before).
    IOService *Service() const { return service_; }
    // The boxes the server raises without waiting for anyone.
    ServerNotices &Notices() const { return *notices_; }
    // TCP/IP mode's event sender; nullptr otherwise.
    EventSender *EventDatagrams() const { return eventSender_.get(); }
    // [Network] "ServerAddress": where the event manager listens (TCP/IP mode).
    const std::string &ServerAddress() const { return serverAddress_; }
    // The server's own traffic window (mailslot and datagram traffic) while one is open.
    TrafficDisplay *ProgramTraffic() const { return programTraffic_; }
    void SetProgramTraffic(TrafficDisplay *display) { programTraffic_ = display; }
    // A traffic window of the server's own, for as long as it lives.
    void ShowProgramTraffic(IODebugWindow *window);
    IOTimer &CheckIntervalTimer() { return checkIntervalTimer_; }
    IOTimer &SchedulerTimer() { return schedulerTimer_; }
    timedate::Seconds NextExecuteTime() const { return nextExecuteTime_; }
    void SetNextExecuteTime(timedate::Seconds time) { nextExecuteTime_ = time; }
    int ShowStringsHowOften() const { return showStringsHowOften_; }
    int ShowStringsWhat() const { return showStringsWhat_; }

    // Puts a port into the frame as a child window (minimised when asked); the frame owns it.
    PortWindow *AddPort(std::unique_ptr<IOPort> port, bool minimised);
    std::vector<PortWindow *> PortWindows() const;
    PortWindow *FindPortWindow(const std::string &portName) const;
    // Every port that is a packet transport (the networks).
    std::vector<IOTransport *> Transports() const;
    // The output port under its number, or nullptr.
    SerialOutput *OutputPort(int number) const;

    // Where debug strings go ("Timer Loop\r\n"); standard error unless replaced.
    std::function<void(const std::string &)> debugOutput;
    void DebugString(const std::string &text);

protected:
    bool event(QEvent *event) override;
    void setupWindow() override { SetupWindow(); }
    bool canClose() override { return CanClose(); }
    void closeEvent(QCloseEvent *event) override;
    void evTimer(int id) override;

private:
    void buildMenu();
    void readSettings();
    void readGeometry();
    void writeGeometry();
    void applyOperatorGeometry();
    void releaseStartRows();
    void registerProgramWindow();
    std::int64_t answerProgramMessage(const ipc::WindowMessage &message);
    void dispatchMessage(const ServerMessage &message);
    void createNetworkPorts(const std::string &type, bool connectFromSettings);
    void createOutputPorts();
    void createDialInPorts();
    std::vector<std::string> portIdsOfType(const std::string &type) const;
    void deletePortWindows();
    void finishOperatorLinkCall();
    void startPublishing();
    void stopPublishing();
    void RunCommand(const ParsedCommand &parsed);
    // The network a port serves now under that name, or nullptr.
    IONetwork *ServingNetwork(const std::string &network) const;
    bool DispatchToIdlePort(const std::string &network, const NMessage &message);
    enum class RowOutcome { Deferred, Finished, Ran, Failed };
    RowOutcome checkQueuedRow(pxSchedulerRecord &row, std::uint64_t mode, const std::string &network,
                              timedate::Seconds now);
    RowOutcome runQueuedRow(pxSchedulerRecord &row);
    void deferQueuedRow(const pxSchedulerRecord &row);
    void reloadQueueNow(const std::string &network);
    void restartSchedulerTimer(timedate::Seconds now);
    void startSchedulerTimerIfStopped();
    void openMailBoxWindow();

    std::unique_ptr<pxManager> manager_;
    std::unique_ptr<AuditTrail> audit_;
    std::unique_ptr<IOServerServices> services_;
    std::unique_ptr<ipc::WindowEndpoint> endpoint_;
    std::unique_ptr<ServerNotices> notices_;
    IOService *service_ = nullptr; // the DDE application lists it; this window deletes it
    std::unique_ptr<IOPublisher> publisher_;
    std::unique_ptr<EventSender> eventSender_;
    std::unique_ptr<CommandIntake> intake_;
    std::string serverAddress_;
    TrafficDisplay *programTraffic_ = nullptr;
    DDEAdviseNotify *operatorLink_ = nullptr; // owned by the DDE application

    std::unique_ptr<TimeScheduleCache> schedules_;
    std::unique_ptr<WindowScriptHost> scriptHost_;
    std::unique_ptr<ScriptList> modules_; // its modules use scriptHost_
    std::unique_ptr<CommandQueue> queue_;
    bool checkingQueue_ = false;
    std::vector<std::string> reloadsAfterCheck_; // asked during a queue check
    timedate::Seconds nextExecuteTime_ = 0;
    timedate::Seconds lastNetworkScheduleCheck_ = 0;
    long queueCheckInterval_ = 10000;
    IOTimer checkIntervalTimer_;
    IOTimer schedulerTimer_;
    long privilegeMask_ = 0;
    std::string operatorName_;
    std::string statusText_;

    bool debugMode_ = false;
    int showStringsHowOften_ = 0;
    int showStringsWhat_ = 0;
    int tickCounter_ = 0;
    bool quitFlag_ = false;
    bool closeConfirmed_ = false;
    bool closeRequested_ = false; // a close the server asked for itself, not the window manager's
    bool operatorLinkBusy_ = false;
    bool closeAfterOperatorLink_ = false;
};

} // namespace orvessa
