// The records a "Velcor" caller sends, read at the head of the record buffer: the account of
// either family, the violation, the final OK, an error, and the echo of the security code.
// A record's length follows from its kind (and a violation's from its closing byte), so a
// record that arrives a byte at a time, as it does at 110 baud, waits until it is whole.
#include "ioserver/lines/traffic_text.h"
#include "ioserver/panels/velcor_panel.h"

namespace orvessa {

namespace {

constexpr std::size_t kKindAt = 6;
constexpr std::uint8_t kFirstFamilyEnd = 0x10;
constexpr std::uint8_t kSecondFamilyEnd = 0x0C;
constexpr std::uint8_t kShortViolationEnd = 0x07;
constexpr std::uint8_t kLongViolationEnd = 0x0B;
constexpr std::uint8_t kSecurityEchoEnd = 0x03;

std::uint8_t byteAt(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

bool isRecordLetter(char c) {
    return c == 'A' || c == 'E' || c == 'F' || c == 'S' || c == 'V' || c == 'X';
}

// The record of that length at the head is closed by `end` before its sum, and the sum is right.
bool wellFormed(std::string_view bytes, std::size_t length, std::uint8_t end) {
    return bytes.size() >= length && byteAt(bytes, length - 2) == end &&
           RecordSum(bytes.substr(0, length - 1)) == byteAt(bytes, length - 1);
}

} // namespace

std::array<std::uint8_t, 5> SecurityCode(const std::array<std::uint8_t, 5> &source) { return source; }

std::uint8_t RecordSum(std::string_view bytes) {
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<std::uint8_t>(c);
    return static_cast<std::uint8_t>(sum & 0xFF);
}

void VelcorPanel::ParseRecords() {
    if (!talkingToPanels())
        return;
    while (!records_.empty()) {
        const Take taken = takeRecord();
        if (taken == Take::Wait)
            return;
        if (taken == Take::Garbage)
            dropGarbage();
    }
}

VelcorPanel::Take VelcorPanel::takeRecord() {
    switch (records_[0]) {
    case 'A': return takeAccount();
    case 'V': return takeViolation();
    case 'X': return takeFinalOk();
    case 'E': return takeError();
    case 'S': return takeSecurityEcho();
    default: return Take::Garbage; // "F" too: no record of it is read, and it would hold the buffer
    }
}

void VelcorPanel::removeRecord(std::size_t length) {
    if (tracing())
        Trace("record " + PrintableBytes(std::string_view(records_).substr(0, length)));
    records_.erase(0, length);
}

void VelcorPanel::dropGarbage() {
    std::size_t drop = 1;
    while (drop < records_.size() && !isRecordLetter(records_[drop]))
        ++drop;
    if (tracing())
        Trace("dropped " + PrintableBytes(std::string_view(records_).substr(0, drop)));
    records_.erase(0, drop);
}

VelcorPanel::Take VelcorPanel::takeAccount() {
    if (records_.size() <= kKindAt)
        return Take::Wait;
    const std::uint8_t kind = byteAt(records_, kKindAt);
    const bool first = kind >= 0x60 && kind <= 0x6F;
    const bool second = kind >= 0x40 && kind <= 0x4F;
    if (!first && !second)
        return Take::Garbage;
    const std::size_t length = first ? kFirstFamilyAccount : kSecondFamilyAccount;
    if (records_.size() < length)
        return Take::Wait;
    if (!wellFormed(records_, length, first ? kFirstFamilyEnd : kSecondFamilyEnd))
        return Take::Garbage;
    accountKind_ = kind;
    accountFields_ = {};
    for (std::size_t i = 0; i < (first ? 4u : 5u); ++i)
        accountFields_[i] = byteAt(records_, 7 + i);
    if (first)
        for (std::size_t i = 0; i < securitySource_.size(); ++i)
            securitySource_[i] = byteAt(records_, 11 + i);
    removeRecord(length);
    setState(VELCOR_ACCOUNT);
    SetCallStatus(first ? "Received Commander Account" : "Received Holmvane Plus Account");
    return Take::Taken;
}

VelcorPanel::Take VelcorPanel::takeViolation() {
    if (records_.size() < kShortViolation)
        return Take::Wait;
    std::size_t length = 0;
    if (wellFormed(records_, kShortViolation, kShortViolationEnd))
        length = kShortViolation;
    else if (records_.size() < kLongViolation)
        return Take::Wait; // a long one, or a short one gone wrong: more bytes decide
    else if (wellFormed(records_, kLongViolation, kLongViolationEnd))
        length = kLongViolation;
    else
        return Take::Garbage;
    // Reported before the code has left: it waits at the head until it has.
    if (state_ == VELCOR_ACCOUNT)
        return Take::Wait;
    if (state_ != VELCOR_CODE_SENT) {
        // Nothing asked for it: it is let go, so what follows is read.
        removeRecord(length);
        return Take::Taken;
    }
    violationFields_.assign(records_.begin() + 1, records_.begin() + static_cast<std::ptrdiff_t>(length - 2));
    removeRecord(length);
    setState(VELCOR_VIOLATION);
    SetCallStatus("Received Violation");
    return Take::Taken;
}

VelcorPanel::Take VelcorPanel::takeFinalOk() {
    if (records_.size() < kShortRecord)
        return Take::Wait;
    if (RecordSum(std::string_view(records_).substr(0, 2)) != byteAt(records_, 2))
        return Take::Garbage;
    removeRecord(kShortRecord);
    if (state_ == VELCOR_HANGUP_SENT) {
        TalkToModem();
        setState(VELCOR_FINAL_OK);
        SetCallStatus("Received Final OK");
    }
    return Take::Taken;
}

VelcorPanel::Take VelcorPanel::takeError() {
    if (records_.size() < kShortRecord)
        return Take::Wait;
    if (RecordSum(std::string_view(records_).substr(0, 2)) != byteAt(records_, 2))
        return Take::Garbage;
    removeRecord(kShortRecord);
    // The panel asks for the last record sent again: the security code or the hang-up. Before
    // either was sent there is nothing to repeat.
    if (previousState_ == VELCOR_ACCOUNT || previousState_ == VELCOR_VIOLATION) {
        setState(previousState_);
        SetCallStatus("Received Error");
    }
    return Take::Taken;
}

VelcorPanel::Take VelcorPanel::takeSecurityEcho() {
    if (records_.size() < kSecurityEcho)
        return Take::Wait;
    if (!wellFormed(records_, kSecurityEcho, kSecurityEchoEnd))
        return Take::Garbage;
    removeRecord(kSecurityEcho);
    return Take::Taken;
}

} // namespace orvessa
