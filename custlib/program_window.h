#pragma once
// A program's main window as the other programs of the suite see it: registered under its
// window class and title in the runtime folder, so a launcher can find it and ask it to show
// itself, come to the front or close.
#include "platform/ipc/window_messages.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

class QWidget;

namespace orvessa {

// Show commands, with the numbers the launcher's callers pass.
enum ShowCommand {
    ShowHide = 0,
    ShowNormal = 1,
    ShowMinimized = 2,
    ShowMaximized = 3,
    ShowNoActivate = 4,
    ShowPlain = 5,
    ShowMinimize = 6,
    ShowMinNoActive = 7,
    ShowNA = 8,
    ShowRestore = 9,
    ShowDefault = 10,
};

// The show commands after which the window is also brought to the front.
bool ShowCommandActivates(int show);
// Shows a window of this program as the command says.
void ApplyShowCommand(QWidget *window, int show, bool activate);

// The close request, as a window message number.
constexpr std::uint32_t CloseMessage = 0x0010;

class ProgramWindow : public QObject {
    Q_OBJECT
public:
    // Other messages than show and close go to this handler (0 without one).
    using MessageHandler = std::function<std::int64_t(const ipc::WindowMessage &)>;

    // Registers the window under the class and its current title; follows title changes.
    ProgramWindow(QWidget *window, const std::string &windowClass);
    ~ProgramWindow() override;

    bool isRegistered() const { return endpoint_.isRegistered(); }
    const ipc::WindowHandle &handle() const { return endpoint_.handle(); }
    void setMessageHandler(MessageHandler handler) { handler_ = std::move(handler); }

private:
    std::int64_t deliver(const ipc::WindowMessage &message);

    QPointer<QWidget> window_;
    ipc::WindowEndpoint endpoint_;
    MessageHandler handler_;
};

// Keeps the endpoint's minimised state (what other programs read in the registry) in step
// with the window's.
void FollowMinimizedState(QWidget *window, ipc::WindowEndpoint &endpoint);

// Asks another program's window to show itself (posted; false when the window is gone).
bool ShowProgramWindow(const ipc::WindowHandle &window, int show, bool activate);

} // namespace orvessa
