/*
 * Ties the main window's lifetime to the application and turns DDE registrations and termination
 * signals into messages posted to that window.
 */
#include "ioserver/app/server_app.h"

#include "common/names.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/app/messages.h"
#include "platform/ui/termination_signals.h"

namespace orvessa {

IOServerApp::IOServerApp(int &argc, char **argv, const std::string &name)
    : ui::Application(argc, argv, name), DDEApplication(name) {}

IOServerApp::~IOServerApp() {
    setMainWindow(nullptr);
    // The signal callback captures this, so it is dropped before the object's members and bases
    // go.
    signals_.reset();
}

void IOServerApp::initMainWindow() { CreateServerWindow(); }

IOServerWindow *IOServerApp::CreateServerWindow() {
    // A second call returns the existing window, so calling this before the message loop starts is
    // harmless.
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
    signals_ = std::make_unique<ui::TerminationSignals>("IOServer", [this](int) {
        if (IOServerWindow *window = ServerWindow())
            window->PostMessage(WM_CLOSE_MESSAGE);
    });
}

} // namespace orvessa
