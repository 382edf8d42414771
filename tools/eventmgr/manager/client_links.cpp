/*
 * Carries commands between the event manager and its stations, over pairs of local pipes and over
 * datagrams, and takes event text from the I/O server. Each PipePair joins a station's two one-way
 * connections and reports commands and departures through callbacks, which ClientLinks turns into
 * signals carrying a ClientId. Datagrams are sorted by content in readDatagram and checked against
 * the sender's address. Replies go out through Send, which picks the transport from the ClientId.
 */
#include "tools/eventmgr/manager/client_links.h"

#include "platform/ini/ini.h"
#include "platform/ipc/ipc_settings.h"

#include <QIODevice>
#include <QLocalSocket>
#include <QTcpSocket>
#include <cstdio>
#include <functional>
#include <sstream>

namespace eventmgr {

namespace {

void log(const std::string &text) { std::fprintf(stderr, "eventmgr: %s\n", text.c_str()); }

// Calls done once the device's connection has closed.
void whenClosed(QIODevice *device, QObject *context, const std::function<void()> &done) {
    // QLocalSocket does not derive from QAbstractSocket, so each kind needs its own connection.
    // For a device of neither kind, done is not called.
    if (auto *local = qobject_cast<QLocalSocket *>(device))
        QObject::connect(local, &QLocalSocket::disconnected, context, done);
    else if (auto *socket = qobject_cast<QAbstractSocket *>(device))
        QObject::connect(socket, &QAbstractSocket::disconnected, context, done);
}

// A connection goes once control is back in the event loop: it may be the one whose signal
// is running.
void dispose(std::unique_ptr<QIODevice> &device) {
    if (!device)
        return;
    // Cutting the signals first keeps the old connection from reporting its own closing. The
    // pointer is null on return, so the caller can store a new connection at once.
    device->disconnect();
    device.release()->deleteLater();
}

} // namespace

// A pipe index of 0 or more marks a pipe client; otherwise host and port identify the station.
// Pair 3 gives "pipe3", and a datagram client gives "udp:", its host, a colon and its port.
std::string ClientId::Text() const {
    if (pipe >= 0)
        return "pipe" + std::to_string(pipe);
    return "udp:" + host.toString().toStdString() + ":" + std::to_string(port);
}

// Reverses Text and gives nullopt for a pipe index out of range, an unknown prefix or a host that
// does not parse.
std::optional<ClientId> ClientId::FromText(const std::string &text) {
    ClientId id;
    if (text.starts_with("pipe")) {
        id.pipe = std::atoi(text.c_str() + 4);
        return id.pipe >= 0 && id.pipe < ClientLinks::kPipePairs ? std::optional(id) : std::nullopt;
    }
    // The last colon is the one before the port, since an IPv6 host contains colons itself.
    const std::size_t colon = text.rfind(':');
    // The host starts at position 4, after "udp:". A colon at 4 or earlier leaves no host, as in
    // "udp:5000", where it is at 3; testing that first also keeps the substr length positive.
    if (!text.starts_with("udp:") || colon <= 4 || !id.host.setAddress(QString::fromStdString(text.substr(4, colon - 4))))
        return std::nullopt;
    id.port = static_cast<quint16>(std::atoi(text.c_str() + colon + 1));
    return id;
}

// One pipe pair: the station writes "readpipe<N>" and reads "writepipe<N>".
class PipePair : public QObject {
public:
    using Command = std::function<void(int, const std::string &)>;
    using Gone = std::function<void(int)>;

    PipePair(int n, Command command, Gone gone) : n_(n), command_(std::move(command)), gone_(std::move(gone)) {
        connect(&fromStation_, &orvessa::ipc::PipeServer::newConnection, this, [this] { TakeWriter(); });
        connect(&toStation_, &orvessa::ipc::PipeServer::newConnection, this, [this] { TakeReader(); });
    }

    // A connection closing as it is destroyed must not call back into a pair going away.
    ~PipePair() override {
        for (const auto &device : {in_.get(), out_.get()})
            if (device)
                device->disconnect();
    }

    // Both names must listen. If the first fails the second is not tried, and the reason comes
    // from whichever server holds an error.
    bool Listen(std::string *why) {
        const std::string n = std::to_string(n_);
        if (fromStation_.listen("readpipe" + n) && toStation_.listen("writepipe" + n))
            return true;
        if (why)
            *why = fromStation_.lastError() ? fromStation_.lastError().text : toStation_.lastError().text;
        return false;
    }

    // A station counts as connected only once it has opened both its writing and its reading end.
    bool Connected() const { return in_ && out_; }

    // Blocks for up to a second while written bytes leave. Without a reading end both casts give
    // null and nothing happens.
    void Flush() {
        if (auto *local = qobject_cast<QLocalSocket *>(out_.get()))
            local->waitForBytesWritten(1000);
        else if (auto *socket = qobject_cast<QAbstractSocket *>(out_.get()))
            socket->waitForBytesWritten(1000);
    }

    // True means that the socket accepted all the bytes, not that the station has read them; Flush
    // waits for them to be written out.
    bool Send(const std::string &bytes) {
        if (!out_)
            return false;
        return out_->write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    }

private:
    // The station's writing end.
    void TakeWriter() {
        auto next = fromStation_.nextPendingConnection();
        if (!next)
            return;
        // A newer connection replaces the older one without calling gone_, because dispose cuts
        // the older one's signals.
        dispose(in_);
        in_ = std::move(next);
        // A fresh scanner keeps an unfinished command of the previous connection from running into
        // the first one of the new connection.
        scanner_ = orvessa::ExCommandScanner(kMaxReceivedCommand);
        connect(in_.get(), &QIODevice::readyRead, this, [this] { Read(); });
        whenClosed(in_.get(), this, [this] { Closed(); });
    }

    // The station's reading end.
    void TakeReader() {
        auto next = toStation_.nextPendingConnection();
        if (!next)
            return;
        dispose(out_);
        out_ = std::move(next);
        whenClosed(out_.get(), this, [this] { Closed(); });
    }

    void Read() {
        if (!in_)
            return;
        // The bytes may end in the middle of a command, so they go through the scanner, which
        // calls back for the commands it finds.
        const QByteArray bytes = in_->readAll();
        scanner_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      [this](std::string_view c) { command_(n_, std::string(c)); });
        if (const std::size_t refused = scanner_.TakeRefused())
            log("pipe" + std::to_string(n_) + ": " + std::to_string(refused) + " over-long command(s) refused");
    }

    // Either end closing ends the station's stay on this pair.
    void Closed() {
        // Noted before the ends are disposed of, so that gone_ is called only if there was a
        // connection to lose.
        const bool was = in_ || out_;
        if (in_)
            Read(); // what it wrote before it left still counts
        // Disposing of both ends also silences the one still open, so its closing cannot report
        // the same station a second time.
        dispose(in_);
        dispose(out_);
        if (was)
            gone_(n_);
    }

    int n_;
    Command command_;
    Gone gone_;
    orvessa::ipc::PipeServer fromStation_, toStation_;
    std::unique_ptr<QIODevice> in_, out_;
    orvessa::ExCommandScanner scanner_{kMaxReceivedCommand};
};

// Registering the type lets a ClientId travel through queued signal connections.
ClientLinks::ClientLinks(QObject *parent) : QObject(parent) { qRegisterMetaType<eventmgr::ClientId>(); }

// Defined here, where PipePair is a complete type, as destroying the owned pairs requires.
ClientLinks::~ClientLinks() = default;

// One listening pair is enough for success. why is set by each pair that fails, so it can hold a
// reason even when the result is true.
bool ClientLinks::ListenPipes(std::string *why) {
    int offered = 0;
    for (int n = 0; n < kPipePairs; ++n) {
        pipes_[static_cast<std::size_t>(n)] = std::make_unique<PipePair>(
            n,
            [this](int pipe, const std::string &command) {
                ClientId from;
                from.pipe = pipe;
                emit commandReceived(from, command);
            },
            [this](int pipe) {
                ClientId who;
                who.pipe = pipe;
                emit clientGone(who);
            });
        std::string reason;
        if (pipes_[static_cast<std::size_t>(n)]->Listen(&reason))
            ++offered;
        else if (why)
            *why = reason;
    }
    return offered > 0;
}

// Station addresses come from a comma-separated setting. Spaces around an item are trimmed, and
// items that do not parse as an address are skipped.
bool ClientLinks::ListenDatagrams(const QHostAddress &ioServer, std::string *why) {
    ioServer_ = ioServer;
    std::istringstream list(orvessa::ini::profileString("Event Manager", "Client Addresses", ""));
    for (std::string item; std::getline(list, item, ',');) {
        QHostAddress address;
        if (address.setAddress(QString::fromStdString(item).trimmed()))
            stations_.push_back(address);
    }
    datagrams_ = std::make_unique<orvessa::ipc::DatagramSocket>();
    connect(datagrams_.get(), &orvessa::ipc::DatagramSocket::datagramReceived, this,
            [this](const orvessa::ipc::Datagram &d) { readDatagram(d); });
    if (datagrams_->bind(orvessa::ipc::eventManagerPort()))
        return true;
    if (why)
        *why = datagrams_->lastError().text;
    return false;
}

quint16 ClientLinks::DatagramPort() const { return datagrams_ ? datagrams_->localPort() : 0; }

// Commands are taken from this computer, from the I/O server and from the listed stations. The
// tolerant comparison lets an IPv4 address match its IPv6-mapped form.
bool ClientLinks::allowedStation(const QHostAddress &address) const {
    if (address.isLoopback() || address.isEqual(ioServer_, QHostAddress::TolerantConversion))
        return true;
    for (const QHostAddress &station : stations_)
        if (address.isEqual(station, QHostAddress::TolerantConversion))
            return true;
    return false;
}

void ClientLinks::readDatagram(const orvessa::ipc::Datagram &d) {
    const std::string_view data(d.data.constData(), static_cast<std::size_t>(d.data.size()));
    const std::string from = d.sender.toString().toStdString();
    // Any "[[" in the data makes it a command datagram; everything else is treated as event text.
    if (data.find("[[") != std::string_view::npos) {
        if (!allowedStation(d.sender)) {
            log("commands from " + from + " dropped: not a station's address");
            return;
        }
        ClientId station;
        station.host = d.sender;
        station.port = d.senderPort;
        datagramCommands_.FeedWhole(data, [&](std::string_view c) { emit commandReceived(station, std::string(c)); });
        if (const std::size_t refused = datagramCommands_.TakeRefused())
            log(from + ": " + std::to_string(refused) + " over-long command(s) refused");
        return;
    }
    // Stricter than for commands: being a listed station is not enough to send events.
    if (!d.sender.isEqual(ioServer_, QHostAddress::TolerantConversion)) {
        log("event datagram from " + from + " dropped: not the I/O server's address");
        return;
    }
    // The text ends at the first NUL, or at the end of the data if there is none. A "_TEST_" text
    // is dropped without a signal.
    const std::string text(data.substr(0, data.find('\0')));
    if (text != "_TEST_")
        emit eventTextReceived(text);
}

bool ClientLinks::SendCommand(const ClientId &to, const std::string &command) {
    // A pipe is a plain byte stream, so the command gets a closing NUL to mark its end: "abc" goes
    // out as 4 bytes. A datagram has its own boundary and is sent as it is.
    return Send(to, to.pipe >= 0 ? command + '\0' : command);
}

bool ClientLinks::Send(const ClientId &to, const std::string &bytes) {
    if (to.pipe >= 0) {
        // The remainder keeps the index within pipes_ whatever positive number the id holds.
        const auto &pair = pipes_[static_cast<std::size_t>(to.pipe % kPipePairs)];
        return pair && pair->Send(bytes);
    }
    return datagrams_ && datagrams_->sendTo(to.host, to.port, QByteArray::fromStdString(bytes));
}

void ClientLinks::Flush() {
    for (const auto &pair : pipes_)
        if (pair)
            pair->Flush();
}

// Lists the pairs with both ends open, in ascending order of pair number; datagram stations do not
// appear.
std::vector<ClientId> ClientLinks::ConnectedPipes() const {
    std::vector<ClientId> connected;
    for (int n = 0; n < kPipePairs; ++n)
        if (pipes_[static_cast<std::size_t>(n)] && pipes_[static_cast<std::size_t>(n)]->Connected()) {
            ClientId id;
            id.pipe = n;
            connected.push_back(id);
        }
    return connected;
}

} // namespace eventmgr
