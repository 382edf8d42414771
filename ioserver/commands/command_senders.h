#pragma once
// Who may send the I/O server commands from the network. A command datagram, or a message on
// the UDP half of the mailslot "messages", is taken only from an address of [IOServer]
// "Command Senders" (addresses or CIDR ranges, comma-separated; loopback when the setting is
// missing), and, with [IPC] "Command Key" set, only with a valid seal that was not used
// before. A refused command runs nothing and shows no box; each sender's refusals are logged
// once a minute.
#include "common/command_seal.h"

#include <QHostAddress>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvessa {

inline constexpr const char *kCommandSendersSetting = "Command Senders"; // of section [IOServer]

class CommandSenders {
public:
    // Loopback only: 127.0.0.0/8 and ::1.
    CommandSenders();
    // From a setting's text; an entry that is neither an address nor a range is logged and
    // left out (with none left, nobody may send).
    explicit CommandSenders(const std::string &setting);
    // [IOServer] "Command Senders"; loopback when missing or empty.
    static CommandSenders Read();

    bool Allows(const QHostAddress &sender) const;
    // The ranges, as "address/prefix" joined by ", " (for the log).
    std::string Describe() const;

private:
    std::vector<std::pair<QHostAddress, int>> ranges_;
};

// A sealed command is taken once: the seals taken within their lifetime are remembered.
class SealGuard {
public:
    // The most seals remembered; beyond it the oldest are forgotten first.
    static constexpr std::size_t kMaxRemembered = 65536;

    explicit SealGuard(CommandKey key) : key_(std::move(key)) {}

    // Null when the seal is valid and new (it is remembered from now on), else the reason.
    const char *Admit(const SealedText &text, std::int64_t now);
    std::size_t Remembered() const { return seen_.size(); }

private:
    using Mac = std::array<unsigned char, kSealMacBytes>;
    void forgetBefore(std::int64_t time);

    CommandKey key_;
    std::set<Mac> seen_;
    std::multimap<std::int64_t, Mac> byTime_;
};

// Logs a sender's refusals at most once per interval, counting those left out.
class RefusalLog {
public:
    static constexpr std::uint32_t kIntervalMs = 60000;
    static constexpr std::size_t kMaxSenders = 1024;

    // True when a line was written for this refusal.
    bool Note(const QHostAddress &sender, const std::string &what, const std::string &reason);

private:
    struct Sender {
        std::uint32_t loggedAt = 0;
        std::size_t unlogged = 0;
    };
    void forgetQuiet(std::uint32_t now);

    std::map<std::string, Sender> senders_;
};

// The sender as an IPv4 address when it is one written as IPv6 ("::ffff:127.0.0.1").
QHostAddress PlainAddress(const QHostAddress &address);

} // namespace orvessa
