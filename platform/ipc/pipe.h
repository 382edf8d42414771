#pragma once
// Named pipes: a byte stream with the pipe's name. "\\.\pipe\<name>" is a Unix stream socket
// in the runtime folder; "\\<host>\pipe\<name>" is TCP to the pipe's port on that host
// ([IPC] "Pipe <name> Port"), which a server also listens on when the setting is there.
//
// A pipe serves one client at a time, as a pipe made for one instance does: while its client
// is connected, another connect fails as busy (EBUSY), and succeeds again once the client is
// gone. The server greets each connection with one byte, accepted or busy, which the
// connecting side reads before it hands the stream out; the greeting never reaches callers.
#include "platform/ipc/endpoint_lock.h"
#include "platform/ipc/ipc_error.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <string>

class QIODevice;
class QLocalServer;
class QTcpServer;

namespace orvessa::ipc {

inline constexpr int kPipeConnectTimeoutMs = 3000;
// How long a write waits for a reader that does not read before it fails (EAGAIN).
inline constexpr int kPipeWriteTimeoutMs = 5000;

namespace detail {
inline constexpr char kPipeAccepted = '\x06';
inline constexpr char kPipeBusy = '\x15';
} // namespace detail

class PipeServer : public QObject {
    Q_OBJECT
public:
    explicit PipeServer(QObject *parent = nullptr);
    ~PipeServer() override;

    // Serves "\\.\pipe\<name>" (and its TCP port when set). A second server of a live name is
    // refused (EEXIST).
    bool listen(const std::string &name);
    void close();
    bool isListening() const;
    quint16 tcpPort() const;
    const IpcError &lastError() const { return error_; }

    // The next accepted connection, owned by the caller (nullptr when none waits). The pipe
    // stays busy while it is connected, whoever holds it.
    std::unique_ptr<QIODevice> nextPendingConnection();
    // A client is connected (or waits to be taken).
    bool busy() const;

signals:
    void newConnection();

private:
    bool listenTcp(const std::string &name);
    void takeConnections();
    void greet(QIODevice *connection);

    std::unique_ptr<QLocalServer> local_;
    std::unique_ptr<QTcpServer> tcp_;
    std::deque<QIODevice *> pending_; // greeted, not yet taken; owned
    QPointer<QIODevice> served_;      // the one connection the pipe serves
    EndpointLock lock_;
    IpcError error_;
};

// Connects to a pipe by its Windows-form name and waits for the connection up to timeoutMs,
// running the event loop meanwhile. nullptr with error when nobody serves it (ENOENT) or its
// one client is there (EBUSY).
std::unique_ptr<QIODevice> connectPipe(const std::string &path, IpcError *error,
                                       int timeoutMs = kPipeConnectTimeoutMs);

// The client's end of a pipe as a plain handle for a program's own threads: one thread may
// block reading while others write (each write whole, the caller keeping writes apart), and
// another may end the stream to wake the reader. No event loop is needed.
class PipeHandle {
public:
    enum class Access { Read, Write };

    // Opens a pipe as connectPipe does, but waits for the server without running an event
    // loop (a server in the same thread is not heard): nullptr with error ENOENT (nobody
    // serves it), EBUSY (its client is there) or another code.
    static std::unique_ptr<PipeHandle> open(const std::string &path, Access access, IpcError *error,
                                            int timeoutMs = kPipeConnectTimeoutMs);
    ~PipeHandle();
    PipeHandle(const PipeHandle &) = delete;
    PipeHandle &operator=(const PipeHandle &) = delete;

    // Waits up to waitMs for bytes and reads up to size of them: the count, 0 when none came in
    // time, -1 at the end of the stream (the server closed, or shutdown()) or on an error
    // (then error says which). A handle opened for writing refuses to read (EBADF).
    long read(char *buffer, std::size_t size, int waitMs, IpcError *error);
    // Writes every byte or fails: EPIPE once the server is gone, EAGAIN after the write
    // time-out, EBADF on a handle opened for reading.
    bool write(const char *data, std::size_t size, IpcError *error);
    // Ends the stream both ways; a read waiting in another thread returns at once. The handle
    // stays valid until destroyed, so no other file can take its place meanwhile.
    void shutdown();

    Access access() const { return access_; }

private:
    PipeHandle(int fd, Access access) : fd_(fd), access_(access) {}
    int fd_;
    Access access_;
};

} // namespace orvessa::ipc
