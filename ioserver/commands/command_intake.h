#pragma once
// Where command texts come in: the mailslot "messages" (polled, all waiting messages every
// fourth tick) and, in TCP/IP mode, datagrams on the command port (124, [IPC] "IOServer
// Port", at [IPC] "Bind Address"). Each text taken is shown in the server's traffic window
// and handed on as the command message; the main window parses and runs it.
//
// What comes from the network (datagrams, the mailslot's UDP half) must pass the sender check
// of command_senders.h first. A message is taken up to its first zero byte, and a seal at its
// end is taken off. Nothing is ever cut: the slot refuses a message over 4 KiB, a datagram over
// 2000 bytes is refused whole.
#include "ioserver/commands/command_senders.h"
#include "platform/ipc/datagram.h"
#include "platform/ipc/mailslot.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvessa {

class TrafficDisplay;

class CommandIntake : public QObject {
public:
    static constexpr const char *kMailslotName = "messages";
    static constexpr std::size_t kMailslotLimit = 4096;
    static constexpr std::size_t kLongestDatagram = 2000;
    // A drain takes at most this many messages; the rest wait for the next (a flood cannot
    // hold the clock).
    static constexpr int kMaxMessagesPerDrain = 1000;
    // Only a text shorter than this is remembered as the last one of a drain.
    static constexpr std::size_t kLastTextLimit = 400;

    // post: hands one command text on (the command message, wParam 0); traffic: the server's
    // traffic window when one is open, asked at each text.
    using Poster = std::function<void(std::string text)>;
    using TrafficSource = std::function<TrafficDisplay *()>;

    CommandIntake(Poster post, TrafficSource traffic, QObject *parent = nullptr);
    ~CommandIntake() override;

    // Creates the mailslot; false with the reason.
    bool OpenMailslot(std::string *why);
    bool MailslotOpen() const { return mailslot_.isOpen(); }
    // Takes every waiting message (up to the limit): a text equal to the last one taken in the
    // same drain runs once.
    void DrainMailslot();

    // Binds the command port; false with the reason. Datagrams are taken as they arrive.
    bool OpenDatagramInput(std::string *why);
    quint16 DatagramPort() const;
    void TakeDatagram(const ipc::Datagram &datagram);

    const CommandSenders &Senders() const { return senders_; }
    bool Sealed() const { return seals_.has_value(); }

private:
    struct Origin {
        bool remote = false;
        QHostAddress sender;
        const char *what = ""; // how it came, for the log
    };
    // The command of a message, or nullopt when it is refused.
    std::optional<std::string> admit(const Origin &origin, std::string_view message, std::size_t longest);
    void show(const char *prefix, const std::string &text) const;

    Poster post_;
    TrafficSource traffic_;
    ipc::MailslotReader mailslot_;
    std::unique_ptr<ipc::DatagramSocket> datagrams_;
    CommandSenders senders_;
    std::optional<SealGuard> seals_;
    RefusalLog refusals_;
};

} // namespace orvessa
