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
    // Takes the socket over. Frames are handed to onFrame as they complete; onClosed runs
    // once, when the peer goes, the stream breaks or close() is called.
    explicit Channel(QLocalSocket *socket, QObject *parent = nullptr);
    ~Channel() override;

    std::function<void(const wire::Frame &)> onFrame;
    std::function<void()> onClosed;

    bool isOpen() const { return open_; }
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

    QLocalSocket *socket_;
    wire::FrameReader reader_;
    bool open_ = true;
};

} // namespace orvessa::dde
