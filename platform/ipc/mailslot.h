#pragma once
// Mailslots: one reader owns a named slot on its computer; writers send it whole messages.
//   "\\.\mailslot\<name>"       this computer: a Unix datagram socket in the runtime folder
//   "\\<host>\mailslot\<name>"  another computer: a UDP datagram to the slot's port there
//   "\\*\mailslot\<name>"       the reader of that name on this computer, and a UDP broadcast
//                               on the slot's port when [IPC] "Mailslot Broadcast" is on
// Message boundaries are kept; a message larger than the slot's limit is refused, never cut.
// Messages wait in the kernel until the reader takes them, so a reader that drains its slot
// only now and then loses nothing; a writer waits at most kMailslotWriteTimeoutMs for room.
// A second reader of a name already owned is refused (EEXIST); a reader that died leaves
// nothing behind that blocks the next one.
#include "platform/ipc/endpoint_lock.h"
#include "platform/ipc/ipc_error.h"
#include "platform/ipc/ipc_path.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
class QUdpSocket;

namespace orvessa::ipc {

// The limit of a slot opened with maximum message size 0 ("any size").
inline constexpr std::size_t kMailslotAnySize = 65536;
// One message as the reader took it: from this computer's writers (same user, through the
// runtime folder), or from another computer by UDP, with the sender's address and port.
struct MailslotMessage {
    QByteArray data;
    bool remote = false;
    QHostAddress sender; // null for a local message
    quint16 senderPort = 0;
};

// The largest message one UDP datagram carries.
inline constexpr std::size_t kMaxUdpMessage = 65507;
// How long a writer waits for room while the reader's queue is full.
inline constexpr int kMailslotWriteTimeoutMs = 2000;

class MailslotReader : public QObject {
    Q_OBJECT
public:
    explicit MailslotReader(QObject *parent = nullptr);
    ~MailslotReader() override;

    // Creates the slot "\\.\mailslot\<name>". maxMessageSize 0 means any size (up to
    // kMailslotAnySize). When [IPC] "Mailslot <name> Port" is set the slot also takes UDP
    // datagrams from other computers on that port.
    bool open(const std::string &name, std::size_t maxMessageSize = 0);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string &name() const { return name_; }
    std::size_t maxMessageSize() const { return limit_; }
    quint16 udpPort() const;
    const IpcError &lastError() const { return error_; }

    // With signal delivery on (the default) every waiting message is read as soon as the event
    // loop sees it and handed out by messageReceived. Off, the owner polls with readMessage.
    void setSignalDelivery(bool on);
    // The next waiting message, without waiting; nullopt when none waits.
    std::optional<QByteArray> readMessage();
    // The same, with where it came from, so a reader can check who sent a UDP message.
    std::optional<MailslotMessage> receive();

signals:
    void messageReceived(const QByteArray &message);

private:
    // One writer's connection, carrying its messages as records.
    struct Connection {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
    };

    void deliverWaiting();
    std::optional<QByteArray> readLocal();
    bool acceptOne();
    void watch(Connection &connection);
    void drop(Connection &connection);
    std::optional<MailslotMessage> readUdp();
    bool openUdp();

    std::string name_;
    std::size_t limit_ = 0;
    int fd_ = -1; // listening
    std::deque<Connection> connections_;
    EndpointLock lock_;
    std::filesystem::path socketPath_;
    std::vector<char> buffer_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QUdpSocket> udp_;
    bool signalDelivery_ = true;
    IpcError error_;
};

class MailslotWriter {
public:
    MailslotWriter();
    ~MailslotWriter();
    MailslotWriter(const MailslotWriter &) = delete;
    MailslotWriter &operator=(const MailslotWriter &) = delete;

    // Opens the slot for writing. A slot on this computer must have a reader (ENOENT
    // otherwise); another computer's slot needs its UDP port setting; "\\*\" needs a local
    // reader or the broadcast setting.
    bool open(const std::string &path);
    // Sends one whole message; false (with lastError) when it did not leave.
    bool write(const QByteArray &message);
    void close();
    bool isOpen() const { return localFd_ >= 0 || udpPort_ != 0; }
    const IpcError &lastError() const { return error_; }

private:
    bool openLocal(const std::string &name);
    bool openUdp(const IpcPath &target);

    int localFd_ = -1;
    std::size_t localLimit_ = 0;
    std::unique_ptr<QUdpSocket> udp_;
    QHostAddress udpHost_;
    quint16 udpPort_ = 0;
    IpcError error_;
};

// Opens, writes one message and closes.
bool writeMailslot(const std::string &path, const QByteArray &message, IpcError *error = nullptr);

} // namespace orvessa::ipc
