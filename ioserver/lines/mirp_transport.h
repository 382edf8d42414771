#pragma once
// The panel message layer every panel network talks through: it frames command packets on the
// wire, cuts the received byte stream into reply headers, reply messages and unsolicited report
// lines (events and card reports, with their checksum, time stamp and reader address), and
// offers the network-wide broadcasts (time and date, event buffering, release, the link check
// "Chk", raw flow control). What a report line means is decided by the network above.
#include "common/timedate.h"
#include "ioserver/lines/transport.h"
#include "ioserver/lines/traffic_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvessa {

class MIRPTransport : public IOTransport {
public:
    // Time stamps before this (1997-01-01 23:59:59) are replaced by now when "Ignore4438" is on.
    static constexpr timedate::Seconds kEarliestStamp = 852181199;
    static constexpr int kBufferingTimeout = 10000;
    // Received bytes held without a line end beyond which the held text counts as garbage.
    static constexpr std::size_t kMaxHeldUnit = 4096;
    // Exception code for printable garbage in front of a unit.
    static constexpr int kBadMessage = 267;

    MIRPTransport(const std::string &name, const std::optional<ComPortRow> &row);
    MIRPTransport(const std::string &name, const std::optional<ComPortRow> &row, std::unique_ptr<PortLine> line);
    ~MIRPTransport() override;

    // One frame, one port write.
    bool SendPacket(IOPacket &packet) override;
    void Receive(std::string_view bytes) override;

    // A panel event line and a line of a card report, with the reader address and the time.
    virtual void EventLine(int address, const std::string &text, timedate::Seconds time) = 0;
    virtual void CardReportLine(int address, const std::string &text, timedate::Seconds time) = 0;
    // Queues the silent link check "Chk"; OnCheckResult hears 2 for a reply, 3 for none.
    virtual void SendCheck();
    virtual void OnCheckResult(int result) { (void)result; }
    // Off: "B 00-F". On: a raw "\r\n\r\n", then "B 00-B" or "B 00-B:<text>".
    virtual void SetBuffering(bool on, const std::string &text = {});
    // A raw DC3 (stop) or DC1 (go).
    virtual void SetFlow(bool stop);
    // "B 00-F" followed by the "Event Number" setting: releases a few events.
    virtual void UnbufferStep();
    virtual void OnBufferResult(int state) { (void)state; }
    virtual void OnUnbufferResult(int state) { (void)state; }
    // Queues time, date and year for base + offset (a base of 0 is now).
    virtual void SendTimeDate(timedate::Seconds base, timedate::Seconds offset);

    // A reply message (after its lead byte, through its CR) for the packet of that number.
    void HandleReply(std::string_view message, std::uint32_t number);
    // A report line outside a card report, and one inside it.
    void ProcessReportLine(std::string line);
    void ContinueCardReport(const std::string &line);
    // The line's time (now when it has no panel stamp) and where the text after the stamp starts.
    timedate::Seconds ParseTimeStamp(std::string_view line, std::size_t &textStart) const;

    bool bufferAcknowledged() const { return bufferAcknowledged_; }
    void setBufferAcknowledged(bool on) { bufferAcknowledged_ = on; }
    bool cardReportOpen() const { return cardReportOpen_; }
    std::uint32_t currentReplyNumber() const { return currentReplyNumber_; }
    std::size_t heldBytes() const { return buffer_.size(); }
    bool ignoresEarlyTimeStamps() const { return ignoreEarlyStamps_; }
    // The lines of a read are being taken: what they change may wait for EndOfRead.
    bool InRead() const { return receiving_; }

protected:
    // After a read's last line: what its lines left waiting is done here.
    virtual void EndOfRead() {}

private:
    // Takes the unit at `at`; answers where the next one starts.
    std::size_t takeUnit(std::size_t at);
    std::size_t takeReplyMessage(std::size_t at);
    std::size_t takeReportOrHeader(std::size_t at);
    std::size_t skipGarbage(std::size_t at);
    void dropOverlongUnit();
    void reportLine(std::string_view body);
    void countDebug(const char *key, int step) const;

    std::string buffer_;
    bool receiving_ = false;
    // The traffic window never shows a password a panel echoes.
    PasswordMask passwordMask_;
    std::optional<timedate> passNow_;
    // Where the latest searches for a unit's end found it, so a pass over the buffer never
    // searches the same bytes twice.
    std::size_t crLfSearchedFrom_ = std::string::npos;
    std::size_t crLfAt_ = std::string::npos;
    std::size_t etxLfSearchedFrom_ = std::string::npos;
    std::size_t etxLfAt_ = std::string::npos;

    std::uint32_t currentReplyNumber_ = 0;
    bool cardReportOpen_ = false;
    int cardReportAddress_ = 0;
    timedate::Seconds cardReportTime_ = 0;
    bool ignoreEarlyStamps_ = false;
    bool bufferAcknowledged_ = false;
};

} // namespace orvessa
