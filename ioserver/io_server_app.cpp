/*
 * Creates the I/O server's main window and turns SIGTERM and SIGINT into an orderly close. The
 * signal handler only writes a byte into a socket pair; the event loop reads the other end and
 * posts the close message, so the window is reached from ordinary code and not from inside a
 * handler.
 */
#include "ioserver/io_server_app.h"

#include "common/names.h"
#include "ioserver/io_server_window.h"
#include "ioserver/server_messages.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace orvessa {

namespace {

// The signal handler's end of a socket pair; the event loop watches the other end.
int signalWriteEnd = -1;

// Can interrupt the program anywhere, so it keeps to write(), which is async-signal-safe, and puts
// errno back for the interrupted code.
void wakeOnSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

IOServerApp::IOServerApp(int &argc, char **argv, const std::string &name)
    : ui::Application(argc, argv, name), DDEApplication(name) {}

IOServerApp::~IOServerApp() {
    setMainWindow(nullptr);
    // The notifier exists only if the handlers were installed. The default actions return before
    // it is destroyed, so a late signal ends the process instead of writing to a socket nobody
    // watches.
    if (signalNotifier_) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
}

void IOServerApp::initMainWindow() { CreateServerWindow(); }

IOServerWindow *IOServerApp::CreateServerWindow() {
    if (!mainWindow())
        setMainWindow(new IOServerWindow);
    return ServerWindow();
}

IOServerWindow *IOServerApp::ServerWindow() const { return static_cast<IOServerWindow *>(mainWindow()); }

void IOServerApp::OnRegister(DDETransaction &t) {
    if (t.name1 == orvessa::dde::Name(ProgramTable[PT_DdeCommander]))
        if (IOServerWindow *window = ServerWindow())
            window->PostMessage(WM_OPERATOR_LINK);
}

void IOServerApp::CloseOnTerminationSignals() {
    int ends[2];
    // Both ends are non-blocking: a full socket cannot hang the handler, and the read loop below
    // ends once the socket is empty.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        std::perror("IOServer: no way to hear signals");
        return;
    }
    signalWriteEnd = ends[1];
    signalNotifier_ = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this, readEnd = ends[0]] {
        char byte = 0;
        while (read(readEnd, &byte, 1) == 1)
            std::fprintf(stderr, "IOServer: signal %d, closing\n", byte);
        if (IOServerWindow *window = ServerWindow())
            window->PostMessage(WM_CLOSE_MESSAGE);
    });
    struct sigaction action {};
    action.sa_handler = wakeOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // The handlers go in last, when signalWriteEnd and the notifier are ready for them.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace orvessa
