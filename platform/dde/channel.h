#pragma once
// One connected Unix socket carrying frames of one conversation (either side).
#include "platform/dde/wire.h"

#include <QObject>
#include <functional>

class QLocalSocket;

namespace orvessa::dde {

class Channel : public QObject {
    Q_OBJECT
public:
    // Bytes written and not yet taken by the partner beyond which it counts as reading
    // nothing: room for two frames of the largest size.
    static constexpr std::size_t kMaxUnsentBytes = 2 * (wire::kMaxFrameBody + 4);

    // Takes the socket over. Frames are handed to onFrame as they complete; onClosed runs
    // once, when the peer goes, the stream breaks or close() is called.
    explicit Channel(QLocalSocket *socket, QObject *parent = nullptr);
    ~Channel() override;

    std::function<void(const wire::Frame &)> onFrame;
    std::function<void()> onClosed;

    bool isOpen() const { return open_; }
    // Queues the frame; false when the channel is closed, or when the partner has left more
    // than kMaxUnsentBytes untaken, which ends the connection (onClosed follows from the
    // event loop).
    bool send(const wire::Frame &frame);
    // Pushes out what is buffered, as far as the socket takes it without waiting.
    void flush();
    // Drops the connection now; onClosed is not called for a close we asked for.
    void close();
    // The peer must be a process of our own user; false (and logged) when it is not.
    bool peerIsOurUser() const;

private:
    void readFrames();
    void closedByPeer(const char *why);
    void dropStalledPartner();

    QLocalSocket *socket_;
    wire::FrameReader reader_;
    bool open_ = true;
    bool stalled_ = false;
};

} // namespace orvessa::dde
