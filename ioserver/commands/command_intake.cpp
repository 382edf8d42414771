/*
 * Takes command texts from a mailslot and from datagrams and hands the admitted ones to the poster
 * given at construction. The mailslot is polled through DrainMailslot, while datagrams come by
 * signal into TakeDatagram. Both pass through admit, which cuts the text out of the message,
 * applies the checks for remote senders and strips the seal. The permitted senders and the key are
 * read once, in the constructor, so changed settings need a new object.
 */
#include "ioserver/commands/command_intake.h"

#include "ioserver/publishing/notices.h"
#include "ioserver/lines/traffic_display.h"
#include "platform/ipc/ipc_settings.h"

namespace orvessa {

CommandIntake::CommandIntake(Poster post, TrafficSource traffic, QObject *parent)
    : QObject(parent), post_(std::move(post)), traffic_(std::move(traffic)), senders_(CommandSenders::Read()) {
    if (auto key = CommandKey::Read())
        seals_.emplace(std::move(*key));
}

CommandIntake::~CommandIntake() = default;

bool CommandIntake::OpenMailslot(std::string *why) {
    // DrainMailslot fetches the messages by polling, so no signal is wanted for them.
    mailslot_.setSignalDelivery(false);
    if (!mailslot_.open(kMailslotName, kMailslotLimit)) {
        if (why)
            *why = mailslot_.lastError().text;
        return false;
    }
    if (mailslot_.udpPort() != 0)
        ServerNotices::Log("the mailslot takes commands on UDP port " + std::to_string(mailslot_.udpPort()) +
                           " from " + senders_.Describe() + (seals_ ? ", sealed" : ""));
    return true;
}

void CommandIntake::DrainMailslot() {
    if (!mailslot_.isOpen())
        return;
    std::string last; // the last text taken in this drain
    // Refused and repeated messages use up the count too, which bounds the time one call can take.
    for (int taken = 0; taken < kMaxMessagesPerDrain; ++taken) {
        auto message = mailslot_.receive();
        if (!message)
            return;
        const Origin origin{message->remote, message->sender, "mailslot message"};
        auto command = admit(origin, std::string_view(message->data.constData(), message->data.size()),
                             kMailslotLimit);
        // Drops a text equal to the last one remembered in this drain: A, A, B, A posts A, B, A.
        if (!command || *command == last)
            continue;
        // Longer texts are not remembered, so their repeats are posted each time.
        if (command->size() < kLastTextLimit)
            last = *command;
        // Shown before posting, because the post moves the text away.
        show("Mail Slot - ", *command);
        post_(std::move(*command));
    }
}

bool CommandIntake::OpenDatagramInput(std::string *why) {
    datagrams_ = std::make_unique<ipc::DatagramSocket>();
    if (!datagrams_->bind(ipc::ioServerPort())) {
        if (why)
            *why = datagrams_->lastError().text;
        // Dropping the unbound socket makes DatagramPort answer 0; the error text has to be copied
        // out first.
        datagrams_.reset();
        return false;
    }
    connect(datagrams_.get(), &ipc::DatagramSocket::datagramReceived, this, &CommandIntake::TakeDatagram);
    ServerNotices::Log("command datagrams on " + ipc::bindAddress().toString().toStdString() + ":" +
                       std::to_string(datagrams_->localPort()) + " from " + senders_.Describe() +
                       (seals_ ? ", sealed" : ""));
    return true;
}

quint16 CommandIntake::DatagramPort() const { return datagrams_ ? datagrams_->localPort() : 0; }

void CommandIntake::TakeDatagram(const ipc::Datagram &datagram) {
    if (datagram.data.isEmpty())
        return;
    const Origin origin{true, datagram.sender, "command datagram"};
    auto command = admit(origin, std::string_view(datagram.data.constData(), datagram.data.size()), kLongestDatagram);
    if (!command || command->empty())
        return;
    show("TCPIP - ", *command);
    post_(std::move(*command));
}

std::optional<std::string> CommandIntake::admit(const Origin &origin, std::string_view message,
                                                std::size_t longest) {
    // "abc", a zero byte and "xyz" give "abc"; without a zero byte, find returns npos and the
    // whole message is taken.
    const std::string_view text = message.substr(0, message.find('\0'));
    // The sender, length and seal checks apply to remote messages; a local one only has any seal
    // split off.
    if (!origin.remote)
        return std::string(SplitSeal(text).command);
    if (!senders_.Allows(origin.sender)) {
        refusals_.Note(origin.sender, origin.what, std::string("not in [IOServer] ") + kCommandSendersSetting);
        return std::nullopt;
    }
    // Measures the whole message, including what follows the first zero byte.
    if (message.size() > longest) {
        refusals_.Note(origin.sender, origin.what, "longer than " + std::to_string(longest) + " bytes");
        return std::nullopt;
    }
    const SealedText split = SplitSeal(text);
    if (seals_) {
        // Admit answers null for an accepted seal, otherwise the reason that goes into the refusal
        // note.
        if (const char *why = seals_->Admit(split, SealClock())) {
            refusals_.Note(origin.sender, origin.what, why);
            return std::nullopt;
        }
    }
    // A copy, because the split parts are views into the caller's message buffer.
    return std::string(split.command);
}

void CommandIntake::show(const char *prefix, const std::string &text) const {
    // Asked for at each call, since there may be no display at the moment; the command is posted
    // either way.
    TrafficDisplay *traffic = traffic_ ? traffic_() : nullptr;
    if (!traffic)
        return;
    traffic->AppendTraffic(1, prefix);
    traffic->AppendTraffic(1, text);
    traffic->AppendTraffic(1, "\r");
}

} // namespace orvessa
