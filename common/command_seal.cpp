/*
 * Seals command texts and checks the seals with a key derived from a shared secret. Seal appends
 * the mark, time, nonce and MAC as hexadecimal digits; SplitSeal takes the same layout apart by
 * fixed positions from the end, and Check recomputes the MAC over what it found. Writer and reader
 * must therefore agree on digit counts, byte order and the order of the parts. SplitSeal judges
 * only the form of a seal; whether it is genuine and recent is known after Check.
 */
#include "common/command_seal.h"

#include "platform/ini/ini.h"

#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace orvessa {

namespace {

// The key and the MAC share one array size here, so libsodium's two lengths must both equal it.
static_assert(crypto_auth_BYTES == kSealMacBytes && crypto_auth_KEYBYTES == kSealMacBytes);

constexpr std::size_t kTimeDigits = 16;
constexpr std::size_t kNonceDigits = 16;
constexpr std::size_t kMacDigits = 2 * kSealMacBytes;
static_assert(kTimeDigits + kNonceDigits + kMacDigits == kSealDigits);
// Separates the key's purpose from any other use of the same secret.
constexpr std::string_view kKeyContext = "orvessa command key v1";

void ensureSodium() {
    static std::once_flag once;
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            std::fputs("orvessa: libsodium could not be initialised\n", stderr);
    });
}

// Capital letters are refused: appendHex writes lowercase only, so a seal has a single accepted
// spelling.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Big-endian, so the digits read as the number.
bool readHex(std::string_view digits, unsigned char *out) {
    // Digits are read in pairs, so the count must be even, and out needs room for half of it; the
    // callers pass 16 or 64.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hexValue(digits[i]);
        const int low = hexValue(digits[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i / 2] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

void appendHex(std::string &out, const unsigned char *bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
}

std::array<unsigned char, 8> bigEndian(std::uint64_t value) {
    std::array<unsigned char, 8> bytes{};
    // Filled from the last byte backwards: 258 becomes six zero bytes, then 1 and 2.
    for (int i = 7; i >= 0; --i, value >>= 8)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(value & 0xFF);
    return bytes;
}

std::uint64_t fromBigEndian(const unsigned char *bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

SealedText SplitSeal(std::string_view text) {
    SealedText split;
    // The command is a view into the caller's text, which must outlive the result.
    split.command = text;
    // On a shorter text the subtraction below would wrap round to a huge position.
    if (text.size() < kSealLength)
        return split;
    const std::string_view seal = text.substr(text.size() - kSealLength);
    if (seal.substr(0, kSealMark.size()) != kSealMark)
        return split;
    const std::string_view digits = seal.substr(kSealMark.size());
    unsigned char time[8], nonce[8];
    std::array<unsigned char, kSealMacBytes> mac{};
    // The parts go into locals first, so one bad digit leaves the result as an unsealed text with
    // nothing half filled.
    if (!readHex(digits.substr(0, kTimeDigits), time) || !readHex(digits.substr(kTimeDigits, kNonceDigits), nonce) ||
        !readHex(digits.substr(kTimeDigits + kNonceDigits), mac.data()))
        return split;
    split.command = text.substr(0, text.size() - kSealLength);
    split.sealed = true;
    split.time = static_cast<std::int64_t>(fromBigEndian(time));
    split.nonce = fromBigEndian(nonce);
    split.mac = mac;
    return split;
}

const char *SealVerdictText(SealVerdict verdict) {
    switch (verdict) {
    case SealVerdict::Valid: return "sealed";
    case SealVerdict::Missing: return "no seal";
    case SealVerdict::Wrong: return "a seal that does not match";
    case SealVerdict::Stale: return "a seal too old or from the future";
    }
    return "?";
}

// Hashes the context and then the secret into a key of fixed size, whatever the secret's length.
// Changing the context or the order changes every key, and seals made by a program with the old
// one would no longer match.
CommandKey::CommandKey(std::string_view secret) {
    ensureSodium();
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, key_.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(kKeyContext.data()), kKeyContext.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(secret.data()), secret.size());
    crypto_generichash_final(&state, key_.data(), key_.size());
    sodium_memzero(&state, sizeof state);
}

// Each copy of a key holds its own bytes and wipes them when it ends.
CommandKey::~CommandKey() { sodium_memzero(key_.data(), key_.size()); }

CommandKey::CommandKey(const CommandKey &other) = default;
CommandKey &CommandKey::operator=(const CommandKey &other) = default;

std::optional<CommandKey> CommandKey::Read() {
    std::string secret = ini::profileString("IPC", kCommandKeySetting, "");
    if (secret.empty())
        return std::nullopt;
    // The key must be made before the secret is wiped, as the constructor reads the string's own
    // bytes.
    CommandKey key(secret);
    sodium_memzero(secret.data(), secret.size());
    return key;
}

std::array<unsigned char, kSealMacBytes> CommandKey::mac(std::string_view command, std::int64_t time,
                                                         std::uint64_t nonce) const {
    // Time and nonce take eight bytes each, so the command starts at byte 16 and no two different
    // triples give the same message.
    const auto timeBytes = bigEndian(static_cast<std::uint64_t>(time));
    const auto nonceBytes = bigEndian(nonce);
    std::string message;
    message.reserve(timeBytes.size() + nonceBytes.size() + command.size());
    message.append(reinterpret_cast<const char *>(timeBytes.data()), timeBytes.size());
    message.append(reinterpret_cast<const char *>(nonceBytes.data()), nonceBytes.size());
    message.append(command);
    std::array<unsigned char, kSealMacBytes> out{};
    crypto_auth(out.data(), reinterpret_cast<const unsigned char *>(message.data()), message.size(), key_.data());
    return out;
}

std::string CommandKey::Seal(std::string_view command) const {
    std::uint64_t nonce = 0;
    // The constructor has already initialised libsodium, which the random generator relies on.
    randombytes_buf(&nonce, sizeof nonce);
    return Seal(command, SealClock(), nonce);
}

std::string CommandKey::Seal(std::string_view command, std::int64_t time, std::uint64_t nonce) const {
    std::string out(command);
    out.reserve(command.size() + kSealLength);
    out += kSealMark;
    const auto timeBytes = bigEndian(static_cast<std::uint64_t>(time));
    const auto nonceBytes = bigEndian(nonce);
    appendHex(out, timeBytes.data(), timeBytes.size());
    appendHex(out, nonceBytes.data(), nonceBytes.size());
    const auto sum = mac(command, time, nonce);
    appendHex(out, sum.data(), sum.size());
    return out;
}

SealVerdict CommandKey::Check(const SealedText &text, std::int64_t now) const {
    if (!text.sealed)
        return SealVerdict::Missing;
    const auto expected = mac(text.command, text.time, text.nonce);
    // sodium_memcmp takes the same time wherever the bytes differ, unlike memcmp. The MAC is
    // tested before the age, so a seal with an altered time is Wrong rather than Stale.
    if (sodium_memcmp(expected.data(), text.mac.data(), expected.size()) != 0)
        return SealVerdict::Wrong;
    // Subtracted as unsigned, so a time near either end of the range cannot overflow.
    const std::uint64_t apart = text.time > now ? static_cast<std::uint64_t>(text.time) - static_cast<std::uint64_t>(now)
                                                : static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(text.time);
    // A distance of exactly 300 seconds still passes and 301 does not. Nonces are not remembered
    // here, so refusing a seal that was already used is up to the caller.
    if (apart > static_cast<std::uint64_t>(kSealLifetimeSeconds))
        return SealVerdict::Stale;
    return SealVerdict::Valid;
}

std::int64_t SealClock() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace orvessa
