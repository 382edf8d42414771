// The main window's life: construction, set-up and the order in which it all goes again.
#include "ioserver/windows/server_window.h"

#include "common/audit/audit_trail.h"
#include "common/dde/dde_application.h"
#include "common/dde/dde_conversation.h"
#include "common/names.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "common/pxunit.h"
#include "custlib/general_options.h"
#include "custlib/program_window.h"
#include "ioserver/commands/command_intake.h"
#include "ioserver/commands/command_queue.h"
#include "ioserver/ecl/ecl_host.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/ecl/ecl_monitor.h"
#include "ioserver/publishing/event_sender.h"
#include "ioserver/windows/debug_window.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/service.h"
#include "ioserver/app/table_set.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/windows/diagnostics.h"
#include "ioserver/app/messages.h"
#include "ioserver/publishing/notices.h"
#include "ioserver/publishing/publisher.h"
#include "ioserver/app/server_services.h"
#include "ioserver/app/service_notify.h"
#include "ioserver/schedules/time_schedules.h"
#include "platform/ini/ini.h"
#include "platform/journal/journal.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvessa {

namespace {

IOServerWindow *mainWindow = nullptr;

} // namespace

IOServerModes &ServerModes() {
    static IOServerModes modes;
    return modes;
}

IOServerWindow *IOServerWindow::Current() { return mainWindow; }

const char *IOServerWindow::GetClassName() const { return ProgramTable[PT_ClassIOServer]; }

IOServerWindow::IOServerWindow() : ui::MdiFrame(nullptr, kTitle) {
    // The frame has no close box: the server closes when another program (or a signal) asks.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint);
    setWindowIcon(ServerIcon());
    buildMenu();
    readGeometry();

    SetDbLibApplicationName(kTitle);
    SetDatabaseErrorChecker(ReportDatabaseError);
    manager_ = std::make_unique<pxManager>(kTitle);
    OpenTableSet();
    // A unit a killed program left half-done is made whole before any network loads its
    // door cards from the tables (the finishers are the program's to register).
    pxUnit::RecoverUnits();
    audit_ = std::make_unique<AuditTrail>();
    queue_ = std::make_unique<CommandQueue>(*ServerTables.Scheduler);
    schedules_ = std::make_unique<TimeScheduleCache>();
    LoadTimeSchedules();
    scriptHost_ = std::make_unique<WindowScriptHost>(*this);
    modules_ = std::make_unique<ScriptList>(*scriptHost_);

    readSettings();
    mainWindow = this;
    notices_ = std::make_unique<ServerNotices>(this);
    if (ServerModes().tcpIp)
        eventSender_ = std::make_unique<EventSender>(*notices_, [this] { return programTraffic_; });
    intake_ = std::make_unique<CommandIntake>([this](std::string text) { PostMessage(WM_COMMAND_TEXT, 0, std::move(text)); },
                                              [this] { return programTraffic_; });
    services_ = std::make_unique<ServerWindowServices>(*this);
    SetIOServerServices(services_.get());
    StartStringStatistics(this, showStringsHowOften_, showStringsWhat_);
}

IOServerWindow::~IOServerWindow() {
    killTimer(kTimerId);
    intake_.reset();
    StopStringStatistics();
    // Modules are stepped by the clock only; with it stopped none runs again. They end while
    // the tables and the publisher are still there to record it. An open monitor goes first:
    // it reads the module list.
    delete ScriptMonitoring::Current();
    modules_.reset();
    deletePortWindows();
    stopPublishing();
    SetIOServerServices(nullptr);
    audit_.reset();
    queue_.reset();
    CloseTableSet();
    manager_.reset();
    SetDatabaseErrorChecker(nullptr);
    SetDbLibApplicationName(nullptr);
    endpoint_.reset();
    if (mainWindow == this)
        mainWindow = nullptr;
    std::fprintf(stderr, "IOServer: ports, tables and database closed\n");
}

void IOServerWindow::readSettings() {
    debugMode_ = ini::profileFlag(kTitle, "Debug");
    showStringsHowOften_ = ini::profileInt(kTitle, "ShowStringsHowOften", 0);
    showStringsWhat_ = ini::profileInt(kTitle, "ShowStringsWhat", 0);
    queueCheckInterval_ = std::strtol(ini::profileString(kTitle, "Check Scheduler", "10000").c_str(), nullptr, 10);
    serverAddress_ = ini::profileString("Network", "ServerAddress", kDefaultServerAddress, kServerAddressLength);
}

// Menu "IDM_IOCOMMANDS"; command 100 has no item, it comes from the diagnostics' callers.
void IOServerWindow::buildMenu() {
    setMenu({
        {0, "&Window",
         {{ui::CmdCascadeChildren, "&Cascade"}, {ui::CmdTileChildren, "&Tile"}, {ui::CmdArrangeIcons, "Arrange &Icons"}}},
        {0, "&System",
         {{CM_CLOSE_SERVER, "&Close IOServer..."},
          {CM_EVENT_CONTROL, "Event Control Language"},
          {CM_ABOUT, "&About IOServer..."},
          {},
          {CM_DISPLAY_WINDOW, "Display &Window"}}},
    });
    respondCommand(CM_DIAGNOSTICS, [this] { OpenDiagnostics(); });
    respondCommand(CM_ABOUT, [this] { CmAbout(); });
    respondCommand(CM_CLOSE_SERVER, [this] { CmCloseServer(); });
    respondCommand(CM_EVENT_CONTROL, [this] { OpenModuleMonitor(); });
    respondCommand(CM_DISPLAY_WINDOW, [this] {
        auto *port = qobject_cast<PortWindow *>(activeChild());
        if (!port)
            return;
        port->command(PortWindow::kDisplayWindow);
        // The traffic window it opened shows the commands taken as well.
        if (auto *opened = dynamic_cast<IODebugWindow *>(port->port().trafficWindow()))
            ShowProgramTraffic(opened);
    });
    if (QAction *closeItem = menuAction(CM_CLOSE_SERVER))
        if (auto *systemMenu = qobject_cast<QMenu *>(closeItem->parent()))
            connect(systemMenu, &QMenu::aboutToShow, this, [this] { EvInitMenu(); });
    connect(mdiArea(), &QMdiArea::subWindowActivated, this, [this] { EvInitMenu(); });
    EvInitMenu();
}

void IOServerWindow::SetupWindow() {
    setTimer(kTimerId, kTickMs);
    if (DDEApplication *dde = DDEApplication::Current()) {
        dde->InitializeDDE();
        dde->SetMainWindow(this);
        startPublishing();
    } else {
        std::fprintf(stderr, "%sIOServer: no DDE application; nothing is published and the operator link stays down\n",
                     journal::prefix(journal::Priority::warning));
    }
    releaseStartRows();
    // The networks' downloads and the schedules evaluate in the holiday mode of now.
    CheckHolidays();
    CreatePorts();
    checkIntervalTimer_.Start(
        static_cast<std::uint32_t>(std::strtoul(ini::profileString(kTitle, "Check Interval", "60000").c_str(), nullptr, 10)));
    schedulerTimer_.Start(
        static_cast<std::uint32_t>(std::strtoul(ini::profileString(kTitle, "Scheduler Timer", "10000").c_str(), nullptr, 10)));
    if (DDEApplication::Current())
        operatorLink_ = new DDEAdviseNotify(this);
    PostMessage(WM_OPERATOR_LINK);
    if (ServerModes().tcpIp)
        SetupDatagramInput();
    CreateCommandMailslot();
    registerProgramWindow();
    std::fprintf(stderr, "IOServer: running, %zu port windows\n", PortWindows().size());
    service::NotifyReady();
}

// From here on events and state changes leave the server.
void IOServerWindow::startPublishing() {
    service_ = new IOService(kTitle);
    publisher_ = std::make_unique<ServerPublisher>(*this);
    SetIOPublisher(publisher_.get());
}

void IOServerWindow::stopPublishing() {
    if (!publisher_)
        return;
    SetIOPublisher(nullptr);
    publisher_.reset();
    // The DDE application may have ended its services already.
    const DDEApplication *dde = DDEApplication::Current();
    if (dde && std::find(dde->Services().begin(), dde->Services().end(), service_) != dde->Services().end())
        delete service_;
    service_ = nullptr;
}

void IOServerWindow::SendEventDatagram(const std::string &text, const std::string &address) {
    if (eventSender_)
        eventSender_->Send(text, address);
    else
        ServerNotices::Log("no event datagram outside TCP/IP mode: " + text);
}

// A network left "In Use" and a module left resident by a server that stopped are free again.
void IOServerWindow::releaseStartRows() {
    if (ServerTables.Network)
        ServerTables.Network->ChangeFieldValue(pxNetworkRecord::Index("In Use"), "Y", "N");
    pxScript scripts;
    scripts.ChangeFieldValue(pxScriptRecord::Index("Resident"), "Y", "");
}

void IOServerWindow::registerProgramWindow() {
    endpoint_ = std::make_unique<ipc::WindowEndpoint>();
    endpoint_->setHandler([this](const ipc::WindowMessage &m) { return answerProgramMessage(m); });
    if (!endpoint_->registerWindow(GetClassName(), kTitle))
        std::fprintf(stderr, "%sIOServer: other programs cannot find this window: %s\n",
                     journal::prefix(journal::Priority::error),
                     endpoint_->lastError().text.c_str());
    FollowMinimizedState(this, *endpoint_); // the commander asks how to start the server next time
}

// Messages from other programs take the same road as the server's own: posted, run later.
std::int64_t IOServerWindow::answerProgramMessage(const ipc::WindowMessage &message) {
    switch (message.number) {
    case WM_CLOSE_MESSAGE:
    case WM_CHECK_NETWORK_SCHEDULES:
    case WM_CHECK_HOLIDAYS:
    case WM_OPERATOR_LINK:
        PostMessage(message.number, message.wParam);
        return 0;
    case WM_CHECK_QUEUE:
        PostMessage(message.number); // another program names no network
        return 0;
    case WM_ARE_YOU_THERE: return 1;
    default: return 0;
    }
}

void IOServerWindow::deletePortWindows() {
    for (QMdiSubWindow *sub : mdiArea()->subWindowList())
        delete sub;
}

void IOServerWindow::SetStatusText(const std::string &text) {
    statusText_ = text;
    setStatusText(text);
}

void IOServerWindow::DebugString(const std::string &text) {
    if (debugOutput)
        debugOutput(text);
    else
        std::fputs(text.c_str(), stderr);
}

// --- geometry

void IOServerWindow::readGeometry() {
    const int x = ini::profileInt(kTitle, "X", kDefaultX);
    const int y = ini::profileInt(kTitle, "Y", kDefaultY);
    const int h = ini::profileInt(kTitle, "H", kDefaultH);
    const int w = ini::profileInt(kTitle, "W", kDefaultW);
    setGeometry(x, y, w, h);
    applyOperatorGeometry();
}

// The operator's values where the registry has them; the settings file's elsewhere.
void IOServerWindow::applyOperatorGeometry() {
    TGeneralOptions *options = ProgramOptions();
    if (!options)
        return;
    auto value = [options](const char *name, int fallback) {
        const std::int32_t v = options->GetDWord(name);
        return v < 0 ? fallback : static_cast<int>(v);
    };
    const QRect now = geometry();
    const QRect wanted(value("X", now.x()), value("Y", now.y()), value("W", now.width()), value("H", now.height()));
    if (wanted != now)
        setGeometry(wanted);
}

void IOServerWindow::writeGeometry() {
    const QRect g = geometry();
    ini::writeProfileString(kTitle, "X", std::to_string(g.x()));
    ini::writeProfileString(kTitle, "Y", std::to_string(g.y()));
    ini::writeProfileString(kTitle, "H", std::to_string(g.height()));
    ini::writeProfileString(kTitle, "W", std::to_string(g.width()));
    if (TGeneralOptions *options = ProgramOptions()) {
        options->SetDWord("X", static_cast<std::uint32_t>(g.x()));
        options->SetDWord("Y", static_cast<std::uint32_t>(g.y()));
        options->SetDWord("H", static_cast<std::uint32_t>(g.height()));
        options->SetDWord("W", static_cast<std::uint32_t>(g.width()));
    }
}

} // namespace orvessa
