#pragma once
// The seal of a command that crosses the network. Any account on a computer can send to the
// I/O server's command port on loopback, and a datagram's address says nothing about who sent
// it; with [IPC] "Command Key" set (a secret in the settings file, which only its owner reads)
// the command sender seals each command and the I/O server takes a command from the network
// only with a valid seal made within the last few minutes, and each seal only once.
//
// A sealed command is the command text followed by "`#" and 96 lowercase hexadecimal digits:
// the time of sealing (seconds since the Unix epoch, 16 digits), a random number (16 digits)
// and the MAC (libsodium crypto_auth, 64 digits) over both and the text. A command ends with
// ")]", and the sender refuses a back-quote inside a field, so the ending cannot be part of a
// command text. A reader that knows nothing of seals stops at the command's end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvessa {

inline constexpr const char *kCommandKeySetting = "Command Key"; // of section [IPC]
// How far the time of a seal may lie from the reader's clock, either way.
inline constexpr std::int64_t kSealLifetimeSeconds = 300;
inline constexpr std::string_view kSealMark = "`#";
inline constexpr std::size_t kSealDigits = 96;
inline constexpr std::size_t kSealLength = 2 + kSealDigits;
inline constexpr std::size_t kSealMacBytes = 32;

// A text taken apart into its command and its seal.
struct SealedText {
    std::string_view command; // the whole text when it carries no seal
    bool sealed = false;
    std::int64_t time = 0;
    std::uint64_t nonce = 0;
    std::array<unsigned char, kSealMacBytes> mac{};
};

// A text ending in a well-formed seal is split there; any other text is all command.
SealedText SplitSeal(std::string_view text);

enum class SealVerdict { Valid, Missing, Wrong, Stale };
const char *SealVerdictText(SealVerdict verdict);

// The key made from the secret. The secret is never kept, shown or logged.
class CommandKey {
public:
    explicit CommandKey(std::string_view secret);
    ~CommandKey();
    CommandKey(const CommandKey &other);
    CommandKey &operator=(const CommandKey &other);

    // The key of [IPC] "Command Key"; nullopt when the setting is empty or missing.
    static std::optional<CommandKey> Read();

    // The command with its seal, made now with a fresh random number.
    std::string Seal(std::string_view command) const;
    // The same at a given time and with a given number (tests make old seals with it).
    std::string Seal(std::string_view command, std::int64_t time, std::uint64_t nonce) const;
    // Whether the split text holds a seal this key made, within the lifetime around now.
    SealVerdict Check(const SealedText &text, std::int64_t now) const;

private:
    std::array<unsigned char, kSealMacBytes> mac(std::string_view command, std::int64_t time,
                                                 std::uint64_t nonce) const;

    std::array<unsigned char, kSealMacBytes> key_{};
};

// Seconds since the Unix epoch by the system clock: the time scale of seals, the same on every
// computer whatever its time zone.
std::int64_t SealClock();

} // namespace orvessa
