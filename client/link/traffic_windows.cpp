// ZandrelWindow: the traffic windows of [Network] "Debug" and "Mail Slot".
#include "client/shell/zandrel_window.h"

#include "client/link/io_debug_window.h"
#include "common/ioserver_link.h"
#include "common/names.h"
#include "platform/ini/ini.h"

namespace orvessa {

using namespace client;

namespace {

// With this width the output window spans x 10 to 330, which leaves 80 pixels before the input
// window at 410.
constexpr int kWidth = 320, kHeight = 300;

} // namespace

void ZandrelWindow::CreateDebugWindows() {
    const std::string network = IniVocabulary[IV_Network];
    QWidget *owner = window();
    if (ini::profileFlag(network, "Debug")) {
        outputWindow_ = OpenTrafficWindow(owner, clientName_ + ": Output", QRect(10, 10, kWidth, kHeight));
        inputWindow_ = OpenTrafficWindow(owner, clientName_ + ": Input", QRect(410, 10, kWidth, kHeight));
        // Has to follow the assignment of outputWindow_, whose state it copies and whose
        // destruction it watches.
        TrackOutputWindow();
    }
    if (ini::profileFlag(network, "Mail Slot")) {
        // Opens at the same place as the input window, so with both settings on it covers that one
        // until moved.
        mailSlotWindow_ = OpenTrafficWindow(owner, "MailSlot: Output", QRect(410, 10, kWidth, kHeight));
        // This callback stays installed until StopEventManagerLink replaces it with an empty one.
        SetMailSlotOutput([window = mailSlotWindow_](const char *text) {
            if (window)
                window->AppendTraffic(1, text);
        });
    }
}

// The pipe reader asks whether the output window is open without touching it.
void ZandrelWindow::TrackOutputWindow() {
    // The flag is set here and falls when the window is destroyed, which spares the reader's
    // thread from reading outputWindow_ while the window thread may be changing it.
    outputOpen_ = outputWindow_ != nullptr;
    if (outputWindow_)
        connect(outputWindow_, &QObject::destroyed, this, [this] { outputOpen_ = false; });
}

IODebugWindow *ZandrelWindow::OutputWindow() const { return outputWindow_; }
IODebugWindow *ZandrelWindow::InputWindow() const { return inputWindow_; }
IODebugWindow *ZandrelWindow::MailSlotWindow() const { return mailSlotWindow_; }

} // namespace orvessa
