/*
 * Decides whether a network command may be taken, and limits what refusals write to the log.
 * CommandSenders matches the sender against address ranges, SealGuard lets a valid seal through
 * once, and RefusalLog counts repeated refusals instead of writing a line for each. The three
 * share no state, but the range check and the log both pass the address through PlainAddress
 * first, so that a sender written in two ways is still one sender.
 */
#include "ioserver/commands/command_senders.h"

#include "ioserver/app/timer.h"
#include "ioserver/publishing/notices.h"
#include "platform/ini/ini.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvessa {

namespace {

constexpr int kIPv4Bits = 32;
constexpr int kIPv6Bits = 128;

// A whole address: four decimal parts for IPv4 (no shortened "127.1"), or IPv6.
bool readAddress(const QString &text, QHostAddress &address) {
    static const QRegularExpression dotted(R"(^\d{1,3}(\.\d{1,3}){3}$)");
    if (!text.contains(':') && !dotted.match(text).hasMatch())
        return false;
    return address.setAddress(text);
}

bool readRange(const QString &entry, std::pair<QHostAddress, int> &range) {
    const qsizetype slash = entry.indexOf('/');
    QHostAddress address;
    if (!readAddress(slash < 0 ? entry : entry.left(slash), address))
        return false;
    const int bits = address.protocol() == QAbstractSocket::IPv4Protocol ? kIPv4Bits : kIPv6Bits;
    int prefix = bits;
    if (slash >= 0) {
        bool ok = false;
        const QString digits = entry.mid(slash + 1);
        prefix = digits.toInt(&ok);
        // toInt also accepts a sign, so the first character must be a digit: "/+8" is refused, as
        // are an empty prefix and "/33" on IPv4.
        if (!ok || digits.isEmpty() || !digits.front().isDigit() || prefix < 0 || prefix > bits)
            return false;
    }
    range = {address, prefix};
    return true;
}

} // namespace

QHostAddress PlainAddress(const QHostAddress &address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

CommandSenders::CommandSenders()
    : ranges_{{QHostAddress(QStringLiteral("127.0.0.0")), 8}, {QHostAddress(QHostAddress::LocalHostIPv6), kIPv6Bits}} {}

CommandSenders::CommandSenders(const std::string &setting) {
    for (const QString &part : QString::fromStdString(setting).split(',')) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        std::pair<QHostAddress, int> range;
        if (readRange(entry, range))
            ranges_.push_back(range);
        else
            ServerNotices::Log(std::string("[IOServer] ") + kCommandSendersSetting + ": \"" + entry.toStdString() +
                               "\" is neither an address nor a range; left out");
    }
}

CommandSenders CommandSenders::Read() {
    const std::string setting = ini::profileString("IOServer", kCommandSendersSetting, "");
    // A blank setting means loopback, while one such as "," is not blank, yields no entry and so
    // allows nobody.
    if (QString::fromStdString(setting).trimmed().isEmpty())
        return CommandSenders();
    return CommandSenders(setting);
}

bool CommandSenders::Allows(const QHostAddress &sender) const {
    const QHostAddress plain = PlainAddress(sender);
    for (const auto &[address, prefix] : ranges_)
        if (plain.isInSubnet(address, prefix))
            return true;
    return false;
}

std::string CommandSenders::Describe() const {
    std::string out;
    for (const auto &[address, prefix] : ranges_) {
        if (!out.empty())
            out += ", ";
        out += address.toString().toStdString() + "/" + std::to_string(prefix);
    }
    return out.empty() ? "nobody" : out;
}

const char *SealGuard::Admit(const SealedText &text, std::int64_t now) {
    switch (key_.Check(text, now)) {
    case SealVerdict::Valid: break;
    case SealVerdict::Missing: return "no seal";
    case SealVerdict::Wrong: return "a seal that does not match";
    case SealVerdict::Stale: return "a seal too old or from the future";
    }
    // Only a seal that passed the check gets this far, so wrong or stale ones take up no room in
    // seen_.
    forgetBefore(now - kSealLifetimeSeconds);
    if (!seen_.insert(text.mac).second)
        return "a seal used before";
    byTime_.emplace(text.time, text.mac);
    while (seen_.size() > kMaxRemembered) {
        // seen_ and byTime_ hold the same seals, so a removal must be made in both. The first
        // entry of byTime_ has the oldest seal time, which need not be the one that arrived first.
        seen_.erase(byTime_.begin()->second);
        byTime_.erase(byTime_.begin());
    }
    return nullptr;
}

// A seal older than this is refused as stale anyway.
void SealGuard::forgetBefore(std::int64_t time) {
    while (!byTime_.empty() && byTime_.begin()->first < time) {
        seen_.erase(byTime_.begin()->second);
        byTime_.erase(byTime_.begin());
    }
}

bool RefusalLog::Note(const QHostAddress &sender, const std::string &what, const std::string &reason) {
    const std::uint32_t now = TickCount();
    const std::string address = PlainAddress(sender).toString().toStdString();
    std::string key = address;
    if (!senders_.count(key) && senders_.size() >= kMaxSenders) {
        forgetQuiet(now);
        // Too many senders at once to tell apart: the rest share one line a minute.
        if (senders_.size() >= kMaxSenders)
            key = "other senders";
    }
    Sender &entry = senders_[key];
    // Unsigned subtraction stays right when the tick count wraps: logged at 4294967000 and now at
    // 704 gives 1000 ms. A loggedAt of 0 means nothing was logged yet.
    if (entry.loggedAt != 0 && now - entry.loggedAt < kIntervalMs) {
        ++entry.unlogged;
        return false;
    }
    // The line names the real address even when the entry is the shared one, whose count covers
    // all senders put under it.
    std::string line = what + " from " + address + " refused: " + reason;
    if (entry.unlogged > 0)
        line += " (" + std::to_string(entry.unlogged) + " more refused since the last line)";
    ServerNotices::Log(line);
    // A tick of 0 is stored as 1, since 0 would read as never logged.
    entry = Sender{now == 0 ? 1 : now, 0};
    return true;
}

void RefusalLog::forgetQuiet(std::uint32_t now) {
    std::erase_if(senders_, [now](const auto &entry) { return now - entry.second.loggedAt >= kIntervalMs; });
}

} // namespace orvessa
