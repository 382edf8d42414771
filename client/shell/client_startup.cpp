// The monitoring client's start-up: database and network modes from the INI file, the one
// station per computer, the per-operator options, then the application's run.
#include "client/events/ev_response.h"
#include "client/shell/zandrel_app.h"

#include "common/dde/dde_stations.h"
#include "common/ioserver_link.h"
#include "common/names.h"
#include "common/pxmanager.h"
#include "custlib/general_options.h"
#include "platform/ini/ini.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <cstdio>

namespace orvessa {

namespace {

constexpr const char *AlreadyRunning = "Commander already running or partially running.  Restart if not running.";

// [Network] "Networked", then "TCPIP": each on when it starts with "1", "Y" or "y".
bool ReadTcpIpMode() {
    const std::string network = IniVocabulary[IV_Network];
    return ini::profileFlag(network, "Networked", "N") && ini::profileFlag(network, "TCPIP", "N");
}

} // namespace

int RunStation(int argc, char **argv, const char *semaphore, const std::function<void()> &run) {
    QApplication qt(argc, argv); // the boxes below need it
    UsingSql = ini::profileInt("SQL", "UsingSql", 0) != 0;

    // The station's lock, held until the process ends; an flock, so a station killed outright
    // leaves none behind.
    ipc::InstanceLock station;
    switch (station.acquire(semaphore)) {
    case ipc::InstanceLock::Result::Acquired: break;
    case ipc::InstanceLock::Result::HeldElsewhere:
        ui::messageBox(nullptr, AlreadyRunning, "Startup Error", ui::BoxOk | ui::BoxIconStop);
        return 0;
    case ipc::InstanceLock::Result::Failed:
        std::fprintf(stderr, "orvessa: cannot take the station lock: %s\n", station.lastError().text.c_str());
        break;
    }

    TGeneralOptions options(ProgramTable[PT_TitleClient]);
    SetProgramOptions(&options);
    run();
    SetProgramOptions(nullptr);
    return 1;
}

int ZandrelMain(int argc, char **argv) {
    UseMonitoringClientNames();
    SetClientBuild(true);
    UseStationBuild(StationBuild::MonitoringClient);
    // Sockets are always there; the mode only chooses datagrams over pipes.
    SetTcpIpMode(ReadTcpIpMode());
    return RunStation(argc, argv, ProgramTable[PT_SemClient], [&] {
        const client::EvHandleSrc handles; // rewrites the stored counter at exit
        ZandrelApp app(argc, argv);
        app.RunUntilClosed();
    });
}

} // namespace orvessa
