// DataWindow: construction, set-up, the queue timer, closing, the caption and the switches to
// the other programs.
#include "dbshell/shell/data_window.h"

#include "common/dde/dde_application.h"
#include "common/dde/dde_conversation.h"
#include "common/dde/dde_window_link.h"
#include "common/ioserver_link.h"
#include "common/names.h"
#include "common/pxtables/pxtables.h"
#include "custlib/about_dialog.h"
#include "custlib/program_window.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/shell/data_frame.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/shell/shell_menus.h"
#include "dbshell/shell/shell_program.h"
#include "platform/ini/ini.h"
#include "platform/ipc/datagram.h"
#include "platform/ipc/ipc_settings.h"
#include "platform/ui/help.h"

#include <QMetaObject>
#include <cstdio>

namespace orvessa {

namespace {

constexpr const char *ContentsHelpFile = "ZND_HELP.HLP";
constexpr std::size_t NetworkKeyLength = 31;
constexpr const char *Edition = "NT";

// Borrowed pointers: the window owns the operator table and row, SetupWindow publishes them, and
// CanClose or the destructor sets them back to null. Callers of the accessors must expect null at
// either end of the window's life.
DataWindow *mainWindow = nullptr;
pxOperator *operatorTable = nullptr;
pxOperatorRecord *currentOperator = nullptr;

const char *title() { return RunningShellProgram().title; }

// A missing key reads as an empty string, which CmToCommander takes as "not configured".
std::string networkKey(int key) {
    return ini::profileString(IniVocabulary[IV_Network], IniVocabulary[key], "", NetworkKeyLength);
}

// One line on where the commands go, for whoever reads the log.
void LogCommandRoute(const ConfigDispatch &sender) {
    if (IsTcpIpMode())
        std::fprintf(stderr, "orvessa: %s sends its commands by datagram to %s, port %u\n", title(),
                     sender.ServerAddress().Text(), static_cast<unsigned>(ipc::ioServerPort()));
    else
        std::fprintf(stderr, "orvessa: %s sends its commands to %s\n", title(), sender.MailslotPath().Text());
}

} // namespace

DataWindow *ProgramMainWindow() { return mainWindow; }
pxOperator *ProgramOperatorTable() { return operatorTable; }
pxOperatorRecord *ProgramOperator() { return currentOperator; }

// The response tables are filled here, before InitMainWindow hands the window to the program's own
// wiring, so that wiring finds the default entries already in place.
DataWindow::DataWindow() : TAccessWindow(title()) {
    mainWindow = this;
    // Only the socket object is made now, so the TCP/IP mode must be set before the window is
    // constructed. Binding waits for SetupWindow.
    if (IsTcpIpMode())
        datagrams_ = std::make_unique<ipc::DatagramSocket>();
    RespondToCommands();
    RespondToEnablers();
    // The close goes to the top-level window, not to this child. CmLogon posts this message when
    // its box ends without OK, so the set-up that called it can return first.
    respondMessage(ui::MsgClose, [this](std::uint64_t, std::int64_t) { return window()->close() ? 1 : 0; });
    respondMessage(MsgUpdateMenus, [this](std::uint64_t, std::int64_t) {
        UpdateMenus();
        return 0;
    });
}

DataWindow::~DataWindow() {
    // The sender outlives this window and holds a callback that captures it; without the empty
    // replacement a later send would call into a destroyed object.
    if (ConfigDispatch *sender = ProgramCommandSender())
        sender->SetDatagramSender({});
    if (queue_) // a window that never closed
        SetProgramDispatchQueue(nullptr);
    // Cleared only if the registered dialog is this window's own; after CanClose both sides are
    // normally null and nothing changes.
    if (ProgramErrorDialog() == messages_.get())
        SetProgramErrorDialog(nullptr);
    operatorTable = nullptr;
    currentOperator = nullptr;
    if (mainWindow == this)
        mainWindow = nullptr;
}

void DataWindow::RespondToCommands() {
    // The kit's About is 101 there; here 101 is the program's Doors, until the program wires it.
    respondCommand(shell::CmDoors, [] {});
    respondCommand(shell::CmShellExit, [this] { CmExit(); });
    respondCommand(shell::CmToCommander, [this] { CmToCommander(); });
    respondCommand(shell::CmNothing, [] {});
    respondCommand(shell::CmToAccessControl, [this] { CmToAccessControl(); });
    respondCommand(shell::CmShellHelpContents, [this] { CmHelpContents(); });
    respondCommand(shell::CmShellHelpSearch, [this] { CmHelpSearch(); });
    respondCommand(shell::CmShellHelpUsing, [this] { CmHelpUsing(); });
    respondCommand(shell::CmShellAbout, [this] { CmAbout(); });
}

// The order matters. The operator table and row must exist before LinkOperatorAtStart, since
// TakeOperator does nothing without the row and CmLogon fails without the table. DDE is
// initialized earlier too, because the link object is made only when a DDE instance exists.
// Caption and menus come last, as both read the operator.
void DataWindow::SetupWindow() {
    TAccessWindow::setupWindow();
    messages_ = std::make_unique<ErrorDialog>();
    SetProgramErrorDialog(messages_.get());
    operators_ = std::make_unique<pxOperator>();
    operator_ = std::make_unique<pxOperatorRecord>();
    operatorTable = operators_.get();
    currentOperator = operator_.get();
    if (DDEApplication *dde = DDEApplication::Current())
        dde->InitializeDDE();
    CheckDiskSpace(0);
    // Read before its two users: the ConfigDispatch constructor, and LinkOperatorAtStart, which
    // shows the logon box for an empty commander answer only when the flag is not 0.
    networkedFlag_ = ReadNetworkedFlag();
    CreateProgramObjects();
    if (IsTcpIpMode())
        OpenDatagramSocket();
    LinkOperatorAtStart();
    UpdateTitle("");
    UpdateMenus();
}

// The command sender lives as long as the program; the queue as long as this window.
void DataWindow::CreateProgramObjects() {
    ConfigDispatch *sender = ProgramCommandSender();
    // A sender left by an earlier window is reused with the flag it was built with; DatabaseApp's
    // destructor deletes it.
    if (!sender) {
        sender = new ConfigDispatch(networkedFlag_);
        SetProgramCommandSender(sender);
        LogCommandRoute(*sender);
    }
    // Set on every set-up, also for a reused sender, because the callback is bound to this
    // particular window.
    sender->SetDatagramSender([this](const char *text, const char *host) { return SendDatagram(text, host); });
    // If a queue is already registered, queue_ stays null and no timer starts here, so this window
    // neither drives nor flushes a queue it does not own.
    if (!ProgramDispatchQueue()) {
        queue_ = std::make_unique<TDispatchQueue>(*sender);
        SetProgramDispatchQueue(queue_.get());
        StartQueueTimer();
    }
}

// Armed at the idle interval, with one tick at once.
void DataWindow::StartQueueTimer() {
    queueInterval_ = kQueueIdleIntervalMs;
    setTimer(kQueueTimerId, queueInterval_);
    // Queued, so the first tick runs from an event loop and not inside set-up's call. With this
    // window as context, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(this, [this] { EvTimer(kQueueTimerId); }, Qt::QueuedConnection);
}

void DataWindow::EvTimer(int id) {
    // The queue test also covers a queued first tick that arrives after CanClose has released the
    // queue.
    if (id != kQueueTimerId || !queue_)
        return;
    // Stopped before the tick, because a failed send can open a message box whose event loop would
    // otherwise fire this timer again in mid-tick. The tick returns the interval for the next
    // round, so the timer is armed anew each time.
    killTimer(kQueueTimerId);
    queueInterval_ = QueueTimerTick(*queue_);
    setTimer(kQueueTimerId, queueInterval_);
}

// Pointers are unpublished before their objects are freed. Once the row is gone, UserId gives an
// empty string and PrivilegeMask gives 0.
bool DataWindow::CanClose() {
    SetProgramErrorDialog(nullptr);
    messages_.reset();
    operatorTable = nullptr;
    currentOperator = nullptr;
    operator_.reset();
    operators_.reset();
    if (queue_) {
        // The timer stops first so that no tick cuts into the flush. The flush can still send
        // datagrams, since the sender's callback is removed only in the destructor. A second call
        // finds queue_ null and skips all this.
        killTimer(kQueueTimerId);
        queue_->FlushAtClose();
        SetProgramDispatchQueue(nullptr);
        queue_.reset();
    }
    return true;
}

bool DataWindow::event(QEvent *event) {
    if (event->type() == DDETextMessage::eventType()) {
        // The type test above makes this cast valid. Text messages with another number are
        // swallowed too, and do not reach the base class.
        const auto &message = static_cast<const DDETextMessage &>(*event);
        if (message.message() == MsgOperatorChanged)
            EvOperatorChanged(message.text());
        return true;
    }
    return TAccessWindow::event(event);
}

DataFrame *DataWindow::Frame() const { return qobject_cast<DataFrame *>(window()); }

void DataWindow::UpdateTitle(const std::string &prefix) {
    std::string caption = prefix.empty() ? std::string() : prefix + " ";
    caption += title();
    // With prefix "Edit", title "Setup" and user "ANN" the caption is "Edit Setup - USER: ANN".
    // FindWindow builds the same suffix, so the two must change together.
    if (!UserId().empty())
        caption += " - USER: " + UserId();
    if (QWidget *frame = window(); frame != this)
        frame->setWindowTitle(QString::fromStdString(caption));
}

std::optional<ipc::WindowHandle> DataWindow::FindWindow(const std::string &windowClass, const std::string &title) {
    // A class name wins and the title is then ignored. Otherwise the title is completed with this
    // program's own user: "Alarms" becomes "Alarms - USER: ANN".
    if (!windowClass.empty())
        return ipc::findWindow(windowClass, "");
    const std::string user = UserId();
    return ipc::findWindow("", user.empty() ? title : title + " - USER: " + user);
}

void DataWindow::CmHelpContents() {
    ui::showHelp({ContentsHelpFile, ui::HelpCommand::Contents, RunningShellProgram().contentsHelpContext, {}});
}

void DataWindow::CmAbout() {
    AboutDialog about(this, Edition, BuildDate);
    about.execute();
}

void DataWindow::CmToAccessControl() {
    StartProgram(ProgramTable[PT_ClassCard], ProgramTable[PT_ExeCard], ProgramTable[PT_TitleCard], 0, ShowNormal,
                 false, nullptr);
}

// The monitoring client where this computer is a networked client of a named server; the
// commander station everywhere else.
void DataWindow::CmToCommander() {
    const std::string server = networkKey(IV_ServerName), client = networkKey(IV_ClientName);
    const std::string networked = ini::profileString(IniVocabulary[IV_Network], "Networked", "", NetworkKeyLength);
    // Server "SRV1", client "DESK2" and "Y" choose the client executable; server "." or the client
    // name "CLIENT" chooses the commander. Window class and title are the same for both.
    const bool monitoringClient = !server.empty() && server != "." && !client.empty() && client != "CLIENT" &&
                                  (networked == "1" || networked == "Y");
    StartProgram(ProgramTable[PT_ClassClient], ProgramTable[monitoringClient ? PT_ExeClient : PT_ExeCommander],
                 ProgramTable[PT_TitleClient], 0, ShowNormal, false, nullptr);
}

} // namespace orvessa
