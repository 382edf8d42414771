#pragma once
// Test mode's control pipe: the test's one connection, lines both ways.
#include "platform/ipc/pipe.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QIODevice;

namespace eventmgr {

class ControlChannel : public QObject {
public:
    using LineReceiver = std::function<void(const std::string &line)>;

    explicit ControlChannel(LineReceiver receiver, QObject *parent = nullptr);
    ~ControlChannel() override;

    bool Listen(const std::string &pipe, std::string *why);
    // Writes one line to the test, when it is connected.
    void Write(const std::string &line);
    void Flush();

private:
    void Take();
    void Read();

    LineReceiver receiver_;
    orvessa::ipc::PipeServer server_;
    std::unique_ptr<QIODevice> connection_;
    std::string pending_;
};

} // namespace eventmgr
