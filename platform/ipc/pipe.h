#pragma once
// Named pipes: a byte stream with the pipe's name. "\\.\pipe\<name>" is a Unix stream socket
// in the runtime folder; "\\<host>\pipe\<name>" is TCP to the pipe's port on that host
// ([IPC] "Pipe <name> Port"), which a server also listens on when the setting is there.
#include "platform/ipc/endpoint_lock.h"
#include "platform/ipc/ipc_error.h"

#include <QObject>
#include <memory>
#include <string>

class QIODevice;
class QLocalServer;
class QTcpServer;

namespace orvessa::ipc {

inline constexpr int kPipeConnectTimeoutMs = 3000;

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

    // The next accepted connection, owned by the caller (nullptr when none waits).
    std::unique_ptr<QIODevice> nextPendingConnection();

signals:
    void newConnection();

private:
    bool listenTcp(const std::string &name);

    std::unique_ptr<QLocalServer> local_;
    std::unique_ptr<QTcpServer> tcp_;
    EndpointLock lock_;
    IpcError error_;
};

// Connects to a pipe by its Windows-form name and waits for the connection up to timeoutMs.
// nullptr with error when nobody serves it.
std::unique_ptr<QIODevice> connectPipe(const std::string &path, IpcError *error,
                                       int timeoutMs = kPipeConnectTimeoutMs);

} // namespace orvessa::ipc
