#pragma once
// SIGTERM and SIGINT as events of the window thread: the handler only writes a byte to a
// socket pair whose other end the event loop watches, so what a program does about a signal
// (close as if another program asked) runs where windows may be touched.
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace orvessa::ui {

class TerminationSignals {
public:
    // Called on the window thread with the signal's number.
    using Handler = std::function<void(int signal)>;

    // One object per program: from now on SIGTERM and SIGINT call the handler. `who` starts
    // the line logged for each signal.
    TerminationSignals(const char *who, Handler handler);
    // The default dispositions come back.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    bool listening() const { return notifier_ != nullptr; }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    int readEnd_ = -1;
};

// What a program with windows does about a signal: its own close, with nobody asked anything.
// From the signal on the program has no operator (boxes take their default answers, dialogs
// are cancelled), the modal dialogs open are cancelled as by their close box, then the close
// runs: by default the main window is closed as another program's close message closes it. A
// close that waits for work in hand (a restore, a report being printed) is tried again until
// the main window has gone.
class CloseOnSignals {
public:
    using MainWindow = std::function<QWidget *()>;
    using Close = std::function<void()>;

    // window answers the main window at the time of the signal (nullptr: none, as while a
    // program shows only boxes).
    CloseOnSignals(const char *who, MainWindow window, Close close = {});
    ~CloseOnSignals();

    // The time between tries of a close that waited.
    static constexpr int kRetryMs = 100;

private:
    void closeProgram();

    MainWindow window_;
    Close close_;
    QPointer<QWidget> closing_;
    bool closePending_ = false;
    std::unique_ptr<QTimer> retry_;
    std::unique_ptr<TerminationSignals> signals_;
};

// Every modal dialog open, innermost first, cancelled as by its close box (a message box gives
// its default answer).
void cancelModalDialogs();

} // namespace orvessa::ui
