/*
 * Plays the panel's end of a dial-in call in two ways. The network caller is driven by the host
 * alone: received bytes are gathered into lines, and each line is answered at once through the
 * reply callback. The other-family caller is driven by ticks: host records only move its step on
 * and queue bytes in out_, and onTick sends them, so it needs regular ticks to say anything. For
 * both, onCarrier must mark the start and end of a call, as it clears the state of that call while
 * the counters run on.
 */
#include "tools/panelsim/sim/dialin_callers.h"

#include "tools/panelsim/sim/packet_panel.h"

#include <cstdio>

namespace panelsim {

namespace {

constexpr char kSoh = '\x01';

std::string twoDigits(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number % 100);
    return text;
}

} // namespace

// --- a panel network calling in ------------------------------------------------------------

NetworkCaller::NetworkCaller(std::string account, int address, std::string password)
    : account_(std::move(account)), address_(address), password_(std::move(password)) {
    // Turns the numbering on as well as setting it, so the first event line carries number 1.
    numbering_.setNextEventNumber(1);
}

// A login and a half-received line end with the call, in either direction of the carrier. Queued
// events and the event numbering carry over to the next call.
void NetworkCaller::onCarrier(bool up) {
    loggedIn_ = false;
    held_.clear();
    if (up)
        ++calls_;
}

void NetworkCaller::onReceive(std::string_view bytes, const Reply &reply) {
    held_.append(bytes);
    for (std::size_t cr; (cr = held_.find('\r')) != std::string::npos;) {
        std::string line = held_.substr(0, cr);
        held_.erase(0, cr + 1);
        // Cutting at the last SOH drops line noise and any broken-off line before it; a line
        // without SOH is taken whole.
        if (const std::size_t soh = line.rfind(kSoh); soh != std::string::npos)
            line.erase(0, soh + 1);
        takeLine(line, reply);
    }
    if (held_.size() > kMaxHeld)
        held_.erase(0, held_.size() - kMaxHeld);
}

void NetworkCaller::takeLine(const std::string &line, const Reply &reply) {
    // Noted before it is judged, so refused logins and unanswered requests show up in lines() too.
    lines_.push_back(line);
    if (lines_.size() > 1000)
        lines_.pop_front();
    const std::string nn = twoDigits(address_);
    if (line == "J 00-I") {
        // Unlike the other replies, this one has no SOH. Account "123" at address 5 gives "J
        // 00-I123,05".
        reply((accountReply_.empty() ? "J 00-I" + account_ + "," + nn : accountReply_) + "\r");
        return;
    }
    if (line.starts_with("G " + nn + "-L:")) {
        // "G nn-L:" is seven characters, so the password starts at index 7.
        if (line.substr(7) != password_) {
            ++loginsRefused_;
            notice("login with a wrong password refused");
            return;
        }
        loggedIn_ = true;
        ++loginsTaken_;
        reply(std::string(1, kSoh) + line + "\r");
        return;
    }
    if (line == "J " + nn + "-M") {
        // Returning before eventLine() matters: an unanswered request uses up neither a queued
        // event nor a number.
        if (!loggedIn_ || silent_)
            return;
        ++eventsReported_;
        reply(std::string(1, kSoh) + line + eventLine() + "+\r");
        return;
    }
    reply(std::string(1, kSoh) + line + "\r");
}

// Each call takes one event off the queue and one number, so call it only for a line that is
// really sent.
std::string NetworkCaller::eventLine() {
    std::string text = "#001 ALARM";
    if (!events_.empty()) {
        text = events_.front();
        events_.pop_front();
    }
    return numbering_.numberEvent(PacketPanel::EventBody({}, address_, text));
}

// --- a panel of the other families ---------------------------------------------------------

OtherFamilyCaller::OtherFamilyCaller(Family family, std::array<std::uint8_t, 5> securitySource, std::uint32_t seed)
    : family_(family), source_(securitySource), random_(seed) {}

// Adds the bytes modulo 256: for 'X' (0x58) and 0x00 the sum is 0x58.
std::uint8_t OtherFamilyCaller::Sum(std::string_view bytes) {
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<std::uint8_t>(c);
    return static_cast<std::uint8_t>(sum & 0xFF);
}

namespace {

std::string withSum(std::string record) {
    record += static_cast<char>(OtherFamilyCaller::Sum(record));
    return record;
}

} // namespace

// The byte before the sum equals the count of bytes ahead of it: 1 + 5 + 1 + 4 + 5 = 16 (0x10) for
// Commander, 1 + 5 + 1 + 5 = 12 (0x0C) otherwise. Change it along with the fields; ViolationRecord
// follows the same rule.
std::string OtherFamilyCaller::AccountRecord(Family family, std::uint8_t kind,
                                             const std::array<std::uint8_t, 5> &source) {
    std::string record = "A\x01\x02\x03\x04\x05";
    record += static_cast<char>(kind);
    if (family == Family::Commander) {
        record += "\x11\x12\x13\x14";
        for (std::uint8_t byte : source)
            record += static_cast<char>(byte);
        record += '\x10';
    } else {
        record += "\x21\x22\x23\x24\x25";
        record += '\x0C';
    }
    return withSum(record);
}

std::string OtherFamilyCaller::ViolationRecord(bool longForm) {
    return withSum(longForm ? std::string("V\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x0B")
                            : std::string("V\x31\x32\x33\x34\x35\x36\x07"));
}

// The length 2 is given because a plain literal would end at its zero byte.
std::string OtherFamilyCaller::FinalOk() { return withSum(std::string("X\x00", 2)); }

std::string OtherFamilyCaller::ErrorRecord() { return withSum(std::string("E\x01", 2)); }

// A chance of 0 draws nothing from the generator, so faults left off do not shift the sequence a
// seed gives.
bool OtherFamilyCaller::chance(double p) {
    return p > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < p;
}

void OtherFamilyCaller::onCarrier(bool up) {
    carrier_ = up;
    in_.clear();
    out_.clear();
    ticksWaiting_ = 0;
    step_ = Step::Idle;
    if (!up)
        return;
    ++calls_;
    // The account is queued right away below, but onTick holds it back until these ticks have run
    // out.
    startTicks_ = kStartTicks;
    sendAccount();
}

// Only queues the record; onTick sends it. The faults are applied to a copy, so a later resend is
// built afresh and may go out clean.
void OtherFamilyCaller::sendRecord(const std::string &record) {
    if (chance(faults_.strayF)) {
        out_ += 'F';
        ++faultsSent_;
    }
    std::string sent = record;
    if (chance(faults_.badSum)) {
        sent.back() = static_cast<char>(sent.back() + 1);
        ++faultsSent_;
    }
    out_ += sent;
    ticksWaiting_ = 0;
}

void OtherFamilyCaller::sendAccount() {
    step_ = Step::Account;
    const bool first = family_ == Family::Commander;
    // The upper half of the byte tells the family and the lower half is random: 0x60-0x6F or
    // 0x40-0x4F, drawn again at each resend.
    const std::uint8_t kind =
        static_cast<std::uint8_t>((first ? 0x60 : 0x40) + std::uniform_int_distribution<int>(0, 15)(random_));
    sendRecord(AccountRecord(family_, kind, source_));
    // The step is then already Violation, so a security code arriving later is counted but not
    // answered.
    if (earlyViolation_)
        sendViolation();
}

void OtherFamilyCaller::sendViolation() {
    step_ = Step::Violation;
    sendRecord(ViolationRecord(chance(faults_.longViolation)));
}

void OtherFamilyCaller::onTick(const Reply &reply) {
    if (!carrier_)
        return;
    if (startTicks_ > 0) {
        --startTicks_;
        return;
    }
    if (!out_.empty()) {
        // At the default of one byte a tick, an 18-byte account record takes 18 ticks.
        const std::size_t count = bytesPerTick_ <= 0 ? out_.size() : static_cast<std::size_t>(bytesPerTick_);
        const std::string piece = out_.substr(0, count);
        out_.erase(0, piece.size());
        // One write a byte, as a slow line hands them over.
        for (char byte : piece)
            reply(std::string(1, byte));
        return;
    }
    // Waiting is counted only once out_ is empty, so sending time does not eat into it. With
    // kResendTicks at 25, the 26th silent tick queues the record again.
    if (step_ == Step::Idle || ++ticksWaiting_ <= kResendTicks)
        return;
    // Not answered: the record goes again.
    switch (step_) {
    case Step::Account: sendAccount(); break;
    case Step::Violation: sendViolation(); break;
    case Step::FinalOk:
        sendRecord(FinalOk());
        ++finalOksSent_;
        break;
    default: break;
    }
}

void OtherFamilyCaller::onReceive(std::string_view bytes, const Reply &) {
    in_.append(bytes);
    takeHostRecords();
    if (in_.size() > 256)
        in_.erase(0, in_.size() - 256);
}

// Takes whole records off the front of in_ and leaves an incomplete one for the next call. On a
// mismatch only the first byte goes, so a real record starting within the rejected bytes is still
// found.
void OtherFamilyCaller::takeHostRecords() {
    while (!in_.empty()) {
        if (in_[0] == 'S') {
            if (in_.size() < 8)
                return;
            const std::string record = in_.substr(0, 8);
            if (record[6] != '\x06' || Sum(record.substr(0, 7)) != static_cast<std::uint8_t>(record[7])) {
                in_.erase(0, 1);
                continue;
            }
            in_.erase(0, 8);
            ++codesReceived_;
            lastCode_ = record.substr(1, 5);
            // A wrong code is counted for Commander only, and the panel still goes on to its
            // violation.
            if (family_ == Family::Commander && lastCode_ != std::string(source_.begin(), source_.end()))
                ++wrongCodes_;
            if (step_ != Step::Account)
                continue;
            if (chance(faults_.errorRecord)) {
                // The step stays at Account, so the host's next code gets a new try, and silence
                // brings the account again.
                sendRecord(ErrorRecord());
                continue;
            }
            sendViolation();
            continue;
        }
        // The third byte is the sum of the first two: 0x48 + 0x01 = 0x49.
        if (in_[0] == 'H') {
            if (in_.size() < 3)
                return;
            if (in_.compare(0, 3, std::string("H\x01\x49", 3)) != 0) {
                in_.erase(0, 1);
                continue;
            }
            in_.erase(0, 3);
            ++hangUpsReceived_;
            // A repeated hang-up in step FinalOk is answered with another final OK, in case the
            // first was lost.
            if (step_ != Step::Violation && step_ != Step::FinalOk)
                continue;
            if (chance(faults_.errorRecord)) {
                sendRecord(ErrorRecord());
                continue;
            }
            // finished() turns true here, when the record is queued; its bytes still need ticks to
            // leave.
            step_ = Step::FinalOk;
            sendRecord(FinalOk());
            ++finalOksSent_;
            continue;
        }
        in_.erase(0, 1);
    }
}

} // namespace panelsim
