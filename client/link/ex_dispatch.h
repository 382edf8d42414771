#pragma once
// ExDispatch: the station's sender of commands to the event manager, and the holder of the
// link's pipes. In pipe mode it reads the event manager's "writepipe<N>" and writes its
// "readpipe<N>" (N = 0..9, the first pair free); in TCP/IP mode every command is one datagram
// to [Network] "ServerAddress". The main window and the pipe reader thread both send: each
// command is written whole, with its zero byte, under one lock.
#include "platform/ipc/pipe.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace orvessa::client {

// What the link needs of the main window. The members marked so may be called from the pipe
// reader thread.
class ExLinkWindow {
public:
    virtual ~ExLinkWindow() = default;
    // TCP/IP mode: one datagram to the event manager at host (window thread).
    virtual bool SendToEventManager(const std::string &text, const std::string &host) = 0;
    // The ": Output" traffic window exists (any thread).
    virtual bool HasOutputWindow() const = 0;
    // Appends to it (any thread).
    virtual void AppendOutput(const std::string &text) = 0;
    // A box of the link (any thread; the window thread shows it).
    virtual void ShowLinkBox(const std::string &text, const std::string &caption) = 0;
};

// Pipe pairs an event manager offers.
inline constexpr int kExPipePairs = 10;
// The server address used when the settings name none.
inline constexpr const char *kDefaultServerAddress = "127.0.0.1";

class ExDispatch {
public:
    // Connects as the link starts: in TCP/IP mode reads the server address ("No ServerAddress
    // in the INI file" when there is none); in pipe mode opens the first free pair, or shows
    // "Cannot find Server". The object exists afterwards in every case.
    ExDispatch(ExLinkWindow &window, bool tcpIpMode);
    virtual ~ExDispatch();
    ExDispatch(const ExDispatch &) = delete;
    ExDispatch &operator=(const ExDispatch &) = delete;

    // The seven forms; the full one first. A time of 0 is now; a verb (its low 12 bits)
    // outside 101-115 sends nothing. True when the command was written whole (or handed to
    // the datagram socket).
    virtual bool Send(std::uint16_t verb, const char *handle, std::int32_t number, const char *text1, const char *text2,
                      std::int64_t time, std::int32_t flag, std::int32_t interval);
    virtual bool Send(std::uint16_t verb, const char *handle, std::int32_t flag, std::int64_t time,
                      std::int32_t interval);
    virtual bool Send(std::uint16_t verb, const char *handle, std::int32_t number, std::int32_t flag, std::int64_t time,
                      std::int32_t interval);
    virtual bool Send(std::uint16_t verb, const char *handle, const char *text1, std::int32_t flag, std::int64_t time,
                      std::int32_t interval);
    virtual bool Send(std::uint16_t verb, const char *handle, const char *text1, std::int32_t number,
                      std::int64_t time, std::int32_t interval, std::int32_t flag);
    virtual bool Send(std::uint16_t verb, std::int32_t number);
    virtual bool Send(std::uint16_t verb, const char *handle, const char *text1);

    // One reconnection attempt (pipe mode): readpipe then writepipe of the first N where both
    // open, without boxes unless [Network] "Debug" is on. On success the new handles replace
    // the old ones, which are closed (a read waiting on the old one returns).
    bool Reconnect();

    // The handle the reader reads; taken afresh for every read.
    std::shared_ptr<ipc::PipeHandle> ReadHandle() const;
    bool HasWriteHandle() const;
    // The pair in use, -1 when none.
    int PipeNumber() const { return pipeNumber_; }

    // The link state the main window keeps (window thread).
    bool Connected() const { return connected_; }
    void SetConnected(bool on) { connected_ = on; }
    bool ReconnectWanted() const { return reconnectWanted_; }
    void SetReconnectWanted(bool on) { reconnectWanted_ = on; }

    bool TcpIpMode() const { return tcpIpMode_; }
    const std::string &ServerAddress() const { return serverAddress_; }
    const std::string &ServerName() const { return serverName_; }

    // [Network] "ServerAddress" (at most 79 characters); empty when missing.
    static std::string ReadServerAddress();

private:
    enum class Boxes { Connecting, Reconnecting };
    bool OpenPair(Boxes boxes);
    std::shared_ptr<ipc::PipeHandle> OpenOne(int n, const char *pipe, ipc::PipeHandle::Access access, Boxes boxes);
    void Install(std::shared_ptr<ipc::PipeHandle> read, std::shared_ptr<ipc::PipeHandle> write, int n);
    bool WritePipe(const std::string &text);

    ExLinkWindow &window_;
    const bool tcpIpMode_;
    const bool debug_; // [Network] "Debug", read once
    std::string serverName_;
    std::string serverAddress_;
    bool connected_ = false;
    bool reconnectWanted_ = false;
    std::atomic<int> pipeNumber_{-1};

    mutable std::mutex handlesMutex_; // the window thread swaps what the reader takes
    std::shared_ptr<ipc::PipeHandle> read_, write_;
    std::mutex writeMutex_; // one command at a time on the pipe
};

// The station's one dispatcher while it exists (the event objects send through it).
ExDispatch *CurrentExDispatch();
void SetCurrentExDispatch(ExDispatch *dispatch);

} // namespace orvessa::client
