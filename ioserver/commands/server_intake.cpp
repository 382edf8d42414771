// The main window's side of the command intake: the mailslot made at set-up and drained every
// fourth tick, the command port in TCP/IP mode, and the server's own traffic window.
#include "ioserver/commands/command_intake.h"
#include "ioserver/windows/debug_window.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/app/messages.h"
#include "ioserver/publishing/notices.h"
#include "platform/ini/ini.h"

#include <QMdiSubWindow>

#include <exception>

namespace orvessa {

namespace {

// Where the "TCPIP Mail Box Input" window opens.
constexpr int kMailBoxX = 410, kMailBoxY = 310, kMailBoxW = 320, kMailBoxH = 300;
constexpr const char *kMailBoxTitle = "TCPIP Mail Box Input";

} // namespace

void IOServerWindow::CreateCommandMailslot() {
    std::string why;
    if (intake_->OpenMailslot(&why))
        return;
    ServerNotices::Log("the mailslot \"messages\" cannot be made: " + why);
    Notices().Show("Cannot create mailslot", "Mail Slot Error");
}

void IOServerWindow::ReadCommandMailslot() {
    try {
        intake_->DrainMailslot();
    } catch (const std::exception &failure) {
        ServerNotices::Log(std::string("mailslot read failed: ") + failure.what());
        Notices().Show("Mail Slot Error 2", "Mail Slot");
    }
}

void IOServerWindow::SetupDatagramInput() {
    std::string why;
    if (!intake_->OpenDatagramInput(&why)) {
        ServerNotices::Log("the command port cannot be bound: " + why);
        Notices().Show(why + "\nError on BindSocket()", "Error");
        return;
    }
    if (ini::profileFlag(kTitle, "Show Mail"))
        openMailBoxWindow();
}

void IOServerWindow::openMailBoxWindow() {
    auto *traffic = new IODebugWindow(nullptr, nullptr);
    QMdiSubWindow *sub = addChild(traffic);
    sub->setWindowTitle(kMailBoxTitle);
    sub->setGeometry(kMailBoxX, kMailBoxY, kMailBoxW, kMailBoxH);
    sub->show();
    ShowProgramTraffic(traffic);
}

void IOServerWindow::ShowProgramTraffic(IODebugWindow *window) {
    TrafficDisplay *display = window;
    programTraffic_ = display;
    connect(window, &QObject::destroyed, this, [this, display] {
        if (programTraffic_ == display)
            programTraffic_ = nullptr;
    });
}

} // namespace orvessa
