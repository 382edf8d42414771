/*
 * Starts, runs and ends a configuration program. DatabaseMain sets the process-wide modes, takes
 * the instance lock and publishes the options, then builds DatabaseApp and runs it. The
 * application opens the connection set and recovers unfinished units before InitMainWindow builds
 * the DataWindow and its frame. The modes and the running program's description must be set before
 * that, because the DataWindow constructor reads both. On the way out the windows go first, then
 * the command sender, the connection set and finally the options.
 */
#include "dbshell/shell/database_app.h"

#include "common/pxunit.h"
#include "dbshell/door_cards/door_card_plan.h"

#include "common/ioserver_link.h"
#include "common/names.h"
#include "common/pxmanager.h"
#include "custlib/general_options.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/shell/data_frame.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/shell/shell_menus.h"
#include "dbshell/shell/shell_program.h"
#include "platform/ini/ini.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ui/bitmaps.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <list>

namespace orvessa {

namespace {

// [Network] "Networked", then "TCPIP": each on when it starts with "1", "Y" or "y". Sockets
// are always there, so there is nothing to check beyond.
bool ReadTcpIpMode() {
    const std::string network = IniVocabulary[IV_Network];
    // Both flags must be on: "TCPIP" set to "Y" with "Networked" at "N" or absent gives false.
    return ini::profileFlag(network, "Networked", "N") && ini::profileFlag(network, "TCPIP", "N");
}

} // namespace

// Recovery runs after manager_ is made and the finisher registered. The hardware-setup description
// is in force during it, even when the other constructor delegates here and puts its own program
// in place afterwards.
DatabaseApp::DatabaseApp(int &argc, char **argv, const std::string &name, ShellCommands commands)
    : DDEApplication(name), ui::Application(argc, argv, name), manager_(std::make_unique<pxManager>(name.c_str())),
      commands_(std::move(commands)) {
    SetRunningShellProgram(&HardwareSetupProgram());
    // A unit of work that a killed program left is undone or finished before this one writes.
    RegisterDoorCardFinisher();
    pxUnit::RecoverUnits();
}

DatabaseApp::DatabaseApp(int &argc, char **argv, const ShellProgram &program, ShellCommands commands)
    : DatabaseApp(argc, argv, program.title, std::move(commands)) {
    SetRunningShellProgram(&program);
}

// The windows close their tables before the connection set goes; the command sender, kept
// for the program's life, goes last.
DatabaseApp::~DatabaseApp() {
    setMainWindow(nullptr);
    // Deleted only after the windows, since the DataWindow destructor still calls the sender to
    // remove its callback.
    delete ProgramCommandSender();
    SetProgramCommandSender(nullptr);
    manager_.reset();
    SetRunningShellProgram(nullptr);
}

void DatabaseApp::InitMainWindow() {
    const ShellProgram &program = RunningShellProgram();
    DataWindow *window = program.makeWindow ? program.makeWindow() : new DataWindow;
    // The window has no frame yet, so the wiring can register handlers but must not rely on
    // Frame().
    if (commands_)
        commands_(*window);
    auto *frame = new DataFrame(window);
    frame->setMenu(program.menu());
    if (program.accelerators)
        frame->setAccelerators(program.accelerators());
    frame->setWindowIcon(QIcon(ui::loadBitmap(shell::DatabaseIconName)));
    frame->insertToolBar(program.toolBar(), 20, ui::DecoratedFrame::BarEdge::Top, shell::ToolBarSeparator);
    setMainWindow(frame);
}

DataFrame *DatabaseApp::Frame() const { return qobject_cast<DataFrame *>(mainWindow()); }

void DatabaseApp::OnRegister(DDETransaction &t) {
    // Other services' registrations are ignored. The message is posted, so linking happens after
    // this callback has returned; without a frame there is nobody to link.
    if (t.name1 == dde::Name(ProgramTable[PT_DdeCommander]))
        if (DataFrame *frame = Frame())
            ui::postMessage(frame, DataFrame::MsgReconnectOperator);
}

bool IsAnotherInstanceRunning(const std::string &name) {
    // An flock each, so a program killed outright leaves none behind.
    static std::list<ipc::InstanceLock> held;
    // The static list keeps an acquired lock until the process ends, and its elements stay at
    // their addresses as others are added. Entries that did not get the lock are removed again.
    ipc::InstanceLock &lock = held.emplace_back();
    switch (lock.acquire(name)) {
    case ipc::InstanceLock::Result::Acquired: return false;
    case ipc::InstanceLock::Result::HeldElsewhere: held.pop_back(); return true;
    case ipc::InstanceLock::Result::Failed: break;
    }
    std::fprintf(stderr, "orvessa: cannot take the lock \"%s\": %s\n", name.c_str(), lock.lastError().text.c_str());
    held.pop_back();
    return false;
}

int DatabaseMain(int argc, char **argv, const ShellProgram &program, const ShellCommands &commands) {
    QApplication qt(argc, argv);
    UsingSql = ini::profileInt("SQL", "UsingSql", 0) != 0;
    SetTcpIpMode(ReadTcpIpMode());

    // Checked before DatabaseApp exists, so a second start does not run unit recovery while the
    // first may be in the middle of a write.
    if (IsAnotherInstanceRunning(program.semaphore))
        return 0;

    TGeneralOptions options(program.title);
    SetProgramOptions(&options);
    int result = 0;
    {
        // The inner block destroys the application, and with it the windows that use
        // ProgramOptions, while the options object is still alive and published.
        DatabaseApp app(argc, argv, program, commands);
        app.closeOnTerminationSignals();
        result = app.run();
    }
    SetProgramOptions(nullptr);
    return result;
}

int DatabaseMain(int argc, char **argv, const ShellCommands &commands) {
    return DatabaseMain(argc, argv, HardwareSetupProgram(), commands);
}

} // namespace orvessa
