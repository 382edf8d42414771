/*
 * Carries messages from writers to the single reader of a slot, over a local record socket within
 * this computer and over UDP between computers. The reader takes the slot's lock, publishes its
 * size limit in the lock file and then listens, so a local writer can open only after it. Messages
 * are fetched by calling receive or readMessage, or arrive as messageReceived when signal delivery
 * is on; both ways use the same reading code, which looks at local connections before UDP. Local
 * records carry a leading mark byte, datagrams do not.
 */
#include "platform/ipc/mailslot.h"

#include "platform/ipc/dispose_later.h"
#include "platform/ipc/host_lookup.h"
#include "platform/ipc/ipc_settings.h"
#include "platform/ipc/unix_socket.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QSocketNotifier>
#include <QUdpSocket>
#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace orvessa::ipc {

namespace {

// Each message travels as one record behind this mark, so that an empty message differs from
// the end of a writer's connection.
constexpr char kRecordMark = 'M';

// Reader and writer both derive the lock file's path here; the writer finds the published limit
// through it.
std::filesystem::path lockPathFor(const std::filesystem::path &socketPath) {
    return socketPath.string() + ".lock";
}

std::string sizeRefusal(std::size_t size, std::size_t limit) {
    return "message of " + std::to_string(size) + " bytes is larger than the slot's limit of " +
           std::to_string(limit);
}

// A "\\*\" write reaches this computer's reader directly; the copy of it that comes back
// by UDP broadcast would be a second delivery.
bool isOwnBroadcast(const QNetworkDatagram &datagram) {
    const QHostAddress to = datagram.destinationAddress();
    // Only datagrams sent to a broadcast address can be such copies; one that a program on this
    // computer sent straight to the slot's port is kept.
    if (to != mailslotBroadcastAddress() && to != QHostAddress(QHostAddress::Broadcast))
        return false;
    return QNetworkInterface::allAddresses().contains(datagram.senderAddress());
}

} // namespace

// ---- reader ----

MailslotReader::MailslotReader(QObject *parent) : QObject(parent) {}

MailslotReader::~MailslotReader() { close(); }

bool MailslotReader::open(const std::string &name, std::size_t maxMessageSize) {
    close();
    error_.clear();
    if (maxMessageSize > kMailslotAnySize) {
        error_ = makeError(EINVAL, "mailslot limit above " + std::to_string(kMailslotAnySize));
        return false;
    }
    auto path = detail::endpointOrError("mailslot", name, &error_);
    if (!path)
        return false;
    // The lock decides who the reader is. A second reader stops here, before it does anything to
    // the first one's socket.
    switch (lock_.acquire(lockPathFor(*path), &error_)) {
    case EndpointLock::Result::Busy:
        error_ = makeError(EEXIST, "mailslot " + name + " already has a reader");
        return false;
    case EndpointLock::Result::Failed:
        return false;
    case EndpointLock::Result::Acquired:
        break;
    }
    name_ = name;
    // A limit of 0 asks for no particular limit and becomes kMailslotAnySize, so limit_ is above 0
    // while the slot is open.
    limit_ = maxMessageSize ? maxMessageSize : kMailslotAnySize;
    // Writers read the limit here before they send, so they can refuse what would not fit.
    lock_.writeContents(std::to_string(limit_));
    fd_ = detail::listenRecordSocket(*path, &error_);
    if (fd_ < 0) {
        close();
        return false;
    }
    socketPath_ = *path;
    buffer_.resize(limit_ + 1); // the mark and the largest message
    // Delivery may have been switched on before open, when there was no descriptor to watch; this
    // applies the remembered choice.
    setSignalDelivery(signalDelivery_);
    if (!openUdp()) {
        // Kept aside so that lastError gives the reason of the UDP failure after the clean-up.
        const IpcError udpError = error_;
        close();
        error_ = udpError;
        return false;
    }
    return true;
}

bool MailslotReader::openUdp() {
    const auto port = mailslotPort(name_);
    // Without a port setting the slot serves this computer only, which counts as success.
    if (!port)
        return true;
    udp_ = std::make_unique<QUdpSocket>();
    if (!udp_->bind(bindAddress(), *port)) {
        error_ = makeError(EADDRINUSE, "mailslot " + name_ + ": UDP port " + std::to_string(*port) + ": " +
                                           udp_->errorString().toStdString());
        return false;
    }
    // open applied the delivery choice before udp_ existed, so it is applied again to connect
    // readyRead.
    setSignalDelivery(signalDelivery_);
    return true;
}

void MailslotReader::close() {
    for (auto &connection : connections_)
        drop(connection);
    connections_.clear();
    // Switched off before fd_ is closed: disposeLater may leave the notifier alive until the event
    // loop runs, and it must not watch a closed or reused descriptor.
    if (notifier_)
        notifier_->setEnabled(false);
    detail::disposeLater(notifier_);
    if (udp_)
        udp_->close();
    detail::disposeLater(udp_);
    if (fd_ >= 0) {
        ::unlink(socketPath_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
    // Released after the unlink: while we hold the lock no other reader can have put its socket at
    // this path, so only our own is removed.
    lock_.release();
    socketPath_.clear();
    name_.clear();
    limit_ = 0;
}

quint16 MailslotReader::udpPort() const { return udp_ ? udp_->localPort() : 0; }

// Can be called at any time, open or not: the choice is remembered and applied to whatever sources
// exist now, and connections accepted later take it up in watch.
void MailslotReader::setSignalDelivery(bool on) {
    signalDelivery_ = on;
    // A polling owner may have no event loop at all, so the notifier is made only when wanted.
    if (on && !notifier_ && fd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &MailslotReader::deliverWaiting);
    }
    if (notifier_)
        notifier_->setEnabled(on);
    for (auto &connection : connections_)
        watch(connection);
    if (udp_) {
        // Disconnected first, so that switching on twice does not leave two connections that each
        // run deliverWaiting.
        disconnect(udp_.get(), nullptr, this, nullptr);
        if (on)
            connect(udp_.get(), &QUdpSocket::readyRead, this, &MailslotReader::deliverWaiting);
    }
}

void MailslotReader::deliverWaiting() {
    // A slot on messageReceived may delete or close this reader, so both are tested before each
    // further read. The loop empties all sources, whichever of them raised the signal.
    QPointer<MailslotReader> self(this);
    while (self && isOpen()) {
        auto message = readMessage();
        if (!message)
            return;
        emit messageReceived(*message);
    }
}

std::optional<QByteArray> MailslotReader::readMessage() {
    auto message = receive();
    if (!message)
        return std::nullopt;
    return std::move(message->data);
}

std::optional<MailslotMessage> MailslotReader::receive() {
    if (!isOpen())
        return std::nullopt;
    if (auto local = readLocal())
        return MailslotMessage{std::move(*local), false, {}, 0};
    // Datagrams wait as long as local messages keep coming.
    return readUdp();
}

std::optional<QByteArray> MailslotReader::readLocal() {
    // Older connections first; a writer that has connected but not yet written is passed by.
    for (;;) {
        for (auto it = connections_.begin(); it != connections_.end();) {
            // MSG_TRUNC makes recv return the record's full length even when it does not fit. With
            // a limit of 100 the buffer holds 101 bytes; a record of 151 gives n = 151 and is
            // refused below, where otherwise n = 101 would pass as a whole message.
            const ssize_t n = ::recv(it->fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT | MSG_TRUNC);
            // The iterator stays, so an interrupted read is tried again on the same connection.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN) {
                ++it;
                continue;
            }
            // Errors other than the two above end the connection as well. An empty message does
            // not come here, since its mark alone makes n = 1.
            if (n <= 0) { // the writer closed its end
                drop(*it);
                it = connections_.erase(it);
                continue;
            }
            // The mark is not part of the message: n = 1 gives size 0, an empty message.
            const auto size = static_cast<std::size_t>(n) - 1;
            if (buffer_[0] == kRecordMark && size <= limit_)
                return QByteArray(buffer_.data() + 1, static_cast<qsizetype>(size));
            // Writers check the limit; anything else came from elsewhere and is dropped whole.
            std::fprintf(stderr, "orvessa: mailslot %s: dropped a message of %zu bytes (limit %zu)\n", name_.c_str(),
                         size, limit_);
        }
        // Nothing waits on the known connections, so one new writer is taken and the round starts
        // again, as it may have written already. The search ends when no further connection can be
        // accepted.
        if (!acceptOne())
            return std::nullopt;
    }
}

bool MailslotReader::acceptOne() {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    connections_.push_back(Connection{fd, nullptr});
    watch(connections_.back());
    return true;
}

// Makes the notifier on first need and afterwards only switches it on or off. The reader is its
// parent, so it cannot outlive the reader.
void MailslotReader::watch(Connection &connection) {
    if (signalDelivery_ && !connection.notifier) {
        connection.notifier = new QSocketNotifier(connection.fd, QSocketNotifier::Read, this);
        connect(connection.notifier, &QSocketNotifier::activated, this, &MailslotReader::deliverWaiting);
    }
    if (connection.notifier)
        connection.notifier->setEnabled(signalDelivery_);
}

// Closes the connection but leaves its entry in connections_; the caller erases it, which lets
// callers loop over the list meanwhile.
void MailslotReader::drop(Connection &connection) {
    if (connection.notifier) {
        // It may be the notifier whose signal is running now.
        connection.notifier->setEnabled(false);
        connection.notifier->deleteLater();
        connection.notifier = nullptr;
    }
    ::close(connection.fd);
    connection.fd = -1;
}

std::optional<MailslotMessage> MailslotReader::readUdp() {
    while (udp_ && udp_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = udp_->receiveDatagram();
        if (!datagram.isValid())
            return std::nullopt;
        // Skipping goes on to the next datagram, so an own copy does not hide a message queued
        // behind it.
        if (isOwnBroadcast(datagram))
            continue;
        // A sender on another computer checks only kMaxUdpMessage and cannot see this slot's
        // limit, so the limit is enforced here.
        if (static_cast<std::size_t>(datagram.data().size()) <= limit_)
            return MailslotMessage{datagram.data(), true, datagram.senderAddress(),
                                   static_cast<quint16>(datagram.senderPort())};
        std::fprintf(stderr, "orvessa: mailslot %s: dropped a datagram of %lld bytes (limit %zu)\n", name_.c_str(),
                     static_cast<long long>(datagram.data().size()), limit_);
    }
    return std::nullopt;
}

// ---- writer ----

MailslotWriter::MailslotWriter() = default;

MailslotWriter::~MailslotWriter() { close(); }

bool MailslotWriter::open(const std::string &path) {
    close();
    error_.clear();
    const auto target = parseIpcPath(path, "mailslot");
    if (!target) {
        error_ = makeError(EINVAL, "not a mailslot name: " + path);
        return false;
    }
    switch (target->scope) {
    case IpcPath::Scope::ThisComputer:
        return openLocal(target->name);
    case IpcPath::Scope::OtherComputer:
        return openUdp(*target);
    case IpcPath::Scope::Everywhere: {
        // Both ways are tried and one is enough. With broadcast off, openUdp is not called and a
        // failure keeps the error of openLocal.
        const bool local = openLocal(target->name);
        const bool remote = mailslotBroadcastEnabled() && openUdp(*target);
        if (local || remote) {
            // One way may have failed and left its error behind, though the open as a whole
            // succeeded.
            error_.clear();
            return true;
        }
        return false;
    }
    }
    return false;
}

bool MailslotWriter::openLocal(const std::string &name) {
    auto path = detail::endpointOrError("mailslot", name, &error_);
    if (!path)
        return false;
    localFd_ = detail::connectRecordSocket(*path, kMailslotWriteTimeoutMs, &error_);
    if (localFd_ < 0) {
        // Only the text changes; the code stays ENOENT, so callers can tell a missing reader from
        // other failures.
        if (error_.code == ENOENT)
            error_.text = "mailslot " + name + " has no reader";
        return false;
    }
    // A missing or empty lock file reads as 0, which the next line takes as no known limit; the
    // text "4096" gives 4096.
    const unsigned long limit = std::strtoul(readSmallFile(lockPathFor(*path)).c_str(), nullptr, 10);
    localLimit_ = limit ? limit : kMailslotAnySize;
    return true;
}

bool MailslotWriter::openUdp(const IpcPath &target) {
    const auto port = mailslotPort(target.name);
    if (!port) {
        error_ = makeError(ENOTSUP, "mailslot " + target.name + " has no UDP port ([IPC] \"Mailslot " + target.name +
                                        " Port\") for other computers");
        return false;
    }
    // The broadcast address comes from the settings and needs no look-up; a named computer may
    // make this call wait for the resolver.
    if (target.scope == IpcPath::Scope::Everywhere) {
        udpHost_ = mailslotBroadcastAddress();
    } else {
        const auto host = lookupHostNow(target.host, &error_);
        if (!host)
            return false;
        udpHost_ = *host;
    }
    udp_ = std::make_unique<QUdpSocket>();
    // A port other than 0 is what tells write to use UDP. It is set last, after udp_ exists, and
    // mailslotPort gives no 0.
    udpPort_ = *port;
    return true;
}

bool MailslotWriter::write(const QByteArray &message) {
    error_.clear();
    if (!isOpen()) {
        error_ = makeError(EBADF, "mailslot not open");
        return false;
    }
    // Both limits are checked before anything is sent, so a message too large for one way goes out
    // on neither.
    const auto size = static_cast<std::size_t>(message.size());
    if (localFd_ >= 0 && size > localLimit_) {
        error_ = makeError(EMSGSIZE, sizeRefusal(size, localLimit_));
        return false;
    }
    if (udpPort_ != 0 && size > kMaxUdpMessage) {
        error_ = makeError(EMSGSIZE, sizeRefusal(size, kMaxUdpMessage));
        return false;
    }
    bool ok = true;
    // The extra byte is the mark: a message of 5 bytes travels as a record of 6.
    if (localFd_ >= 0)
        ok = detail::sendRecord(localFd_, (kRecordMark + message).constData(), size + 1, &error_);
    // Tried even when the local send failed. With both ways open, false can therefore mean that
    // one of them took the message; if both fail, error_ holds the UDP error.
    if (udpPort_ != 0 && udp_->writeDatagram(message, udpHost_, udpPort_) != message.size()) {
        error_ = makeError(EIO, "UDP send to " + udpHost_.toString().toStdString() + ": " +
                                    udp_->errorString().toStdString());
        ok = false;
    }
    return ok;
}

void MailslotWriter::close() {
    if (localFd_ >= 0)
        ::close(localFd_);
    localFd_ = -1;
    localLimit_ = 0;
    udp_.reset();
    udpPort_ = 0;
}

bool writeMailslot(const std::string &path, const QByteArray &message, IpcError *error) {
    MailslotWriter writer;
    // When open fails, write is not called, as it would replace the reason that open left. The
    // writer closes itself on return, so each call makes its own connection.
    const bool ok = writer.open(path) && writer.write(message);
    if (!ok && error)
        *error = writer.lastError();
    return ok;
}

} // namespace orvessa::ipc
