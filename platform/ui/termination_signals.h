#pragma once
// SIGTERM and SIGINT as events of the window thread: the handler only writes a byte to a
// socket pair whose other end the event loop watches, so what a program does about a signal
// (close as if another program asked) runs where windows may be touched.
#include <functional>
#include <memory>

class QSocketNotifier;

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

} // namespace orvessa::ui
