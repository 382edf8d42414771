/*
 * Cuts the received bytes into command frames and answers them as they complete, while report
 * lines wait in a queue until a tick sends them. Bytes collect in held_, so a frame may arrive in
 * any number of pieces. takeFrame consumes a whole frame, gives up bytes as stray, or waits for
 * more; a whole frame is recorded in commands_ before answer applies the skip and marker rules.
 */
#include "tools/panelsim/sim/packet_panel.h"

#include <cstdio>

namespace panelsim {

namespace {

constexpr char SOH = '\x01';
constexpr char STX = '\x02';
constexpr char ETX = '\x03';
// TAB, ETX, LF and then the SOH that opens the message. answer reuses the first three bytes for
// the reply header and adds the SOH itself, because that byte is sent even when headers are
// omitted.
constexpr std::string_view kHeaderEnd = "\t\x03\n\x01";
constexpr std::size_t kMaxStray = 4096;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Two digits at least, more when needed: 5 gives "05" and 0x1A3 gives "1A3".
std::string hex2(std::uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", number);
    return text;
}

} // namespace

void PacketPanel::onReceive(std::string_view bytes, const Reply &reply) {
    held_.append(bytes);
    while (takeFrame(reply)) {
    }
    if (stray_.size() > kMaxStray)
        stray_.erase(0, stray_.size() - kMaxStray);
}

// True means that bytes were consumed and another try may find more; false means that the rest
// must wait for further input. Each true shortens held_, which is what ends the loop in onReceive.
bool PacketPanel::takeFrame(const Reply &reply) {
    const std::size_t stx = held_.find(STX);
    stray_.append(held_, 0, stx == std::string::npos ? held_.size() : stx);
    if (stx == std::string::npos) {
        held_.clear();
        return false;
    }
    held_.erase(0, stx);

    // Gives up only the STX, so that a real frame starting inside the rejected bytes is still
    // found on the next try.
    auto notAFrame = [this] {
        stray_ += held_[0];
        held_.erase(0, 1);
        return true;
    };
    std::size_t at = 1;
    if (held_.size() <= at)
        return false;
    if (held_[at] != SOH)
        return notAFrame();
    const std::size_t digitsStart = ++at;
    while (at < held_.size() && isHex(held_[at]))
        ++at;
    // Eight hex digits just fill 32 bits, so the conversion below cannot overflow.
    if (at - digitsStart > 8) // no packet number is that long, however many digits follow
        return notAFrame();
    if (at == held_.size())
        return false;
    if (at == digitsStart)
        return notAFrame();
    // Compares only as much of the header end as has arrived: with two of its four bytes here, a
    // mismatch is rejected at once and a match waits for the rest.
    const std::size_t headerPart = std::min(kHeaderEnd.size(), held_.size() - at);
    if (held_.compare(at, headerPart, kHeaderEnd, 0, headerPart) != 0)
        return notAFrame();
    if (headerPart < kHeaderEnd.size())
        return false;
    const std::size_t textStart = at + kHeaderEnd.size();
    const std::size_t end = held_.find("\r\n", textStart);
    if (end == std::string::npos)
        return held_.size() > kMaxHeld ? notAFrame() : false;

    Command command;
    command.number = static_cast<std::uint32_t>(std::stoul(held_.substr(digitsStart, at - digitsStart), nullptr, 16));
    command.text = held_.substr(textStart, end - textStart);
    held_.erase(0, end + 2);
    commands_.push_back(command);
    answer(command, reply);
    return true;
}

// Number 0x1A with text "C" and no marker rule gives STX SOH "1A" TAB ETX LF SOH "C+" CR LF. A
// skipped command still appears in commands_.
void PacketPanel::answer(const Command &command, const Reply &reply) {
    if (skipRule_ && skipRule_(command)) {
        ++skipped_;
        return;
    }
    std::string bytes;
    if (!omitHeaders_)
        bytes = std::string{STX, SOH} + hex2(command.number) + std::string(kHeaderEnd.substr(0, 3));
    bytes += SOH;
    bytes += command.text;
    bytes += markerRule_ ? markerRule_(command) : std::string("+");
    bytes += "\r\n";
    reply(bytes);
}

void PacketPanel::onTick(const Reply &reply) {
    while (!reports_.empty()) {
        reply(std::string(1, STX) + reports_.front() + std::string{ETX, '\n'});
        reports_.pop_front();
    }
}

bool PacketPanel::queueReport(const std::string &body, bool checksum) {
    if (reports_.size() >= kMaxReports) {
        notice("report queue full (" + std::to_string(reports_.size()) + " waiting), dropped: " + body);
        return false;
    }
    // A dropped report uses up no sequence number, and the checksum fault is applied on queueing,
    // so switching it later leaves waiting lines as they are.
    reports_.push_back(checksum ? WithChecksum(body, ++sequence_, badChecksums_ ? 1 : 0) : body);
    return true;
}

std::string PacketPanel::EventBody(const std::string &stamp, int address, const std::string &text) {
    char reader[16];
    std::snprintf(reader, sizeof reader, "RDR %02d ", address);
    return (stamp.empty() ? std::string() : stamp + " ") + reader + text;
}

// Body "A" with sequence 1 becomes "A<00001>428": 65 + 60 + 4 * 48 + 49 + 62. A byte 0xE9 would
// count as -23, and sequence 100000 is written as 00000.
std::string PacketPanel::WithChecksum(const std::string &body, unsigned sequence, int off) {
    char field[16];
    std::snprintf(field, sizeof field, "<%05u>", sequence % 100000);
    std::string line = body + field;
    long sum = 0;
    for (char c : line)
        sum += static_cast<signed char>(c);
    return line + std::to_string(sum + off);
}

} // namespace panelsim
