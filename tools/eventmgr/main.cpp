// eventmgr: the event manager the monitoring clients talk to, as a stand-in for the program
// outside the suite. It runs on the I/O server's computer, in the site's environment:
//
//   eventmgr [--control PIPE] [--keep-alive SECONDS]
//
// It offers the pipe pairs "readpipe0..9"/"writepipe0..9" and, in TCP/IP mode ([Network]
// "Networked" and "TCPIP"), datagrams on [IPC] "Event Manager Port"; it takes the I/O
// server's events from its DDE item "Exception" or, in TCP/IP mode, by datagram from
// [Network] "ServerAddress". It keeps them in the site's tables ("alert", the daily "hi" and
// "co" tables, its own spool "evspool") and its handle counter in [Event Manager]
// "EventHandle". Once serving it prints "eventmgr: serving" on standard output; it logs on
// standard error. SIGTERM and SIGINT stop it cleanly ("serverstop" to every station), exit 0;
// exit 1 when no station could reach it, 2 for a bad command line.
//
// --control PIPE opens test mode's control pipe (see manager/event_manager.h).
#include "common/dde/dde_application.h"
#include "common/pxmanager.h"
#include "platform/ini/ini.h"
#include "platform/ui/termination_signals.h"
#include "tools/eventmgr/manager/event_manager.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool readOptions(int argc, char **argv, eventmgr::ManagerOptions &options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--control" && i + 1 < argc)
            options.controlPipe = argv[++i];
        else if (arg == "--keep-alive" && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            options.keepAliveMs = std::atoi(argv[++i]) * 1000;
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    eventmgr::ManagerOptions options;
    if (!readOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: eventmgr [--control PIPE] [--keep-alive SECONDS]\n");
        return 2;
    }
    UsingSql = orvessa::ini::profileInt("SQL", "UsingSql", 0) != 0;
    pxManager database("Event Manager");
    DDEApplication dde("EventManager");
    if (dde.InitializeDDE() != 0)
        std::fprintf(stderr, "eventmgr: no DDE: the I/O server's events come only by datagram\n");
    // The handler only wakes the event loop, which then quits.
    const orvessa::ui::TerminationSignals quitOnSignals("eventmgr", [](int) { QCoreApplication::quit(); });
    int code = 0;
    {
        eventmgr::EventManager manager(options);
        std::string why;
        if (!manager.Start(&why)) {
            std::fprintf(stderr, "eventmgr: cannot serve: %s\n", why.c_str());
            return 1;
        }
        std::printf("eventmgr: serving\n");
        std::fflush(stdout);
        code = app.exec();
        manager.Stop();
        std::fprintf(stderr, "eventmgr: stopped\n");
    }
    return code;
}
