#pragma once
// PipeReadThread: the one thread of the station besides the window's. It reads the event
// manager's pipe (the read handle ExDispatch holds at the time of each read), finds the
// commands in what it reads, and hands each to the main window as the window message
// WM_USER+134, waiting until the window has taken it: the window thread does all the work and
// never waits on this thread. It also sends the keep-alive "aa_control" every 20 s.
#include "common/dde/dde_window_link.h"
#include "common/ex_command_scanner.h"
#include "platform/ipc/pipe.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QObject;

namespace orvessa::client {

class ExDispatch;

// A command handed from the reader to the main window. It tells the reader when it is done
// with: handled, or dropped unhandled with the window.
class ServerCommandMessage : public DDETextMessage {
public:
    struct Handoff {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    ServerCommandMessage(std::string command, std::shared_ptr<Handoff> handoff)
        : DDETextMessage(kEventTextMessage, std::move(command)), handoff_(std::move(handoff)) {}
    ~ServerCommandMessage() override;

private:
    std::shared_ptr<Handoff> handoff_;
};

class PipeReadThread {
public:
    static constexpr std::size_t kReadSize = 8192;
    static constexpr auto kKeepAlive = std::chrono::milliseconds(20000);
    static constexpr auto kPause = std::chrono::milliseconds(50);
    // How long one read waits before the thread looks at its keep-alive and stop flag.
    static constexpr int kReadWaitMs = 250;

    PipeReadThread(ExDispatch &dispatch, QObject *window, std::string clientName);
    ~PipeReadThread();
    PipeReadThread(const PipeReadThread &) = delete;
    PipeReadThread &operator=(const PipeReadThread &) = delete;

    // Starts the thread: 0, or the system's error number.
    int Start();
    // Ends it and waits for it (at most about one read's wait).
    void Stop();

private:
    void Run();
    void ReadOnce(char *buffer);
    void KeepAlive();
    void HandOver(std::string_view command);

    ExDispatch &dispatch_;
    QObject *window_;
    const std::string clientName_;
    ExCommandScanner scanner_;
    std::weak_ptr<ipc::PipeHandle> lastHandle_; // the stream the scanner's waiting bytes came from
    std::chrono::steady_clock::time_point lastKeepAlive_;
    std::atomic<bool> stop_{false};
    std::mutex waitingMutex_;
    std::shared_ptr<ServerCommandMessage::Handoff> waiting_; // the handoff the thread waits on
    std::thread thread_;
};

} // namespace orvessa::client
