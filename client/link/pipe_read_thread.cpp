/*
 * Runs the reading side of the event manager's pipe on its own thread and passes commands to the
 * window thread one at a time. Run alternates a keep-alive check with ReadOnce, which feeds the
 * bytes to the scanner; the scanner calls HandOver for each command, and HandOver posts a message
 * and blocks until that message is destroyed. Stop sets the flag that both the loop and the
 * blocked handoff watch, then joins.
 */
#include "client/link/pipe_read_thread.h"

#include "client/link/ex_dispatch.h"
#include "common/ex_command.h"

#include <QCoreApplication>
#include <cstdio>
#include <system_error>
#include <vector>

namespace orvessa::client {

// Qt deletes a posted event after delivery and also when its receiver goes first, so signalling
// from the destructor wakes the reader on either path.
ServerCommandMessage::~ServerCommandMessage() {
    {
        std::lock_guard lock(handoff_->mutex);
        handoff_->finished = true;
    }
    handoff_->done.notify_all();
}

PipeReadThread::PipeReadThread(ExDispatch &dispatch, QObject *window, std::string clientName)
    : dispatch_(dispatch), window_(window), clientName_(std::move(clientName)) {}

PipeReadThread::~PipeReadThread() { Stop(); }

int PipeReadThread::Start() {
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error &e) {
        return e.code().value();
    }
    return 0;
}

void PipeReadThread::Stop() {
    stop_ = true;
    {
        // Taking the handoff's mutex after setting stop_ closes the gap between HandOver's check
        // and its sleep; without it the wake-up could be lost and the join would hang.
        std::lock_guard lock(waitingMutex_);
        if (waiting_) {
            std::lock_guard handoff(waiting_->mutex);
            waiting_->done.notify_all();
        }
    }
    if (thread_.joinable())
        thread_.join();
}

void PipeReadThread::Run() {
    KeepAlive();
    std::vector<char> buffer(kReadSize);
    while (!stop_) {
        if (std::chrono::steady_clock::now() - lastKeepAlive_ >= kKeepAlive)
            KeepAlive();
        ReadOnce(buffer.data());
    }
}

void PipeReadThread::KeepAlive() {
    lastKeepAlive_ = std::chrono::steady_clock::now();
    dispatch_.Send(ExAaControl, clientName_.c_str(), 0, "", "", 0, 1, 0);
}

// A failed read, or none possible, pauses before the next try.
void PipeReadThread::ReadOnce(char *buffer) {
    const std::shared_ptr<ipc::PipeHandle> handle = dispatch_.ReadHandle();
    ipc::IpcError error;
    const long got = handle ? handle->read(buffer, kReadSize, kReadWaitMs, &error) : -1;
    // The start of a command cut off by a closed stream must not swallow the first command of
    // the next one.
    if (handle != lastHandle_.lock() || got < 0)
        scanner_ = ExCommandScanner();
    lastHandle_ = handle;
    if (got < 0) {
        std::this_thread::sleep_for(kPause);
        return;
    }
    scanner_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)),
                  [this](std::string_view command) { HandOver(command); });
    if (const std::size_t refused = scanner_.TakeRefused())
        std::fprintf(stderr, "orvessa: event manager: %zu command(s) longer than 255 characters refused\n", refused);
}

void PipeReadThread::HandOver(std::string_view command) {
    if (stop_)
        return;
    auto handoff = std::make_shared<ServerCommandMessage::Handoff>();
    {
        std::lock_guard lock(waitingMutex_);
        waiting_ = handoff;
    }
    QCoreApplication::postEvent(window_, new ServerCommandMessage(std::string(command), handoff));
    std::unique_lock lock(handoff->mutex);
    handoff->done.wait(lock, [&] { return handoff->finished || stop_.load(); });
    // Released before waitingMutex_ is taken: Stop locks waitingMutex_ first and the handoff
    // second, and the opposite order here could deadlock.
    lock.unlock();
    std::lock_guard waiting(waitingMutex_);
    waiting_.reset();
}

} // namespace orvessa::client
