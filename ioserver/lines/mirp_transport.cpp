#include "ioserver/lines/mirp_transport.h"

#include "ioserver/lines/char_filter.h"
#include "ioserver/publishing/services.h"
#include "ioserver/lines/mirp_lines.h"
#include "platform/ini/ini.h"

#include <cstdio>

namespace orvessa {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kEtxLf = "\x03\n";
constexpr std::string_view kLeadBytes = "\x01\x02\x1B";
constexpr std::string_view kCardReport = "CARD REPORT";
constexpr std::string_view kEndCardReport = "END CARD REPORT";

std::string hexNumber(std::uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", number);
    return text;
}

// Finds pattern from `from` on, reusing the last search while it still answers: a search that
// found the pattern at p (or nowhere) from x answers the same for any start between x and p.
std::size_t findFrom(const std::string &buffer, std::string_view pattern, std::size_t from, std::size_t &searchedFrom,
                     std::size_t &foundAt) {
    if (searchedFrom != std::string::npos && searchedFrom <= from && (foundAt == std::string::npos || from <= foundAt))
        return foundAt;
    searchedFrom = from;
    foundAt = buffer.find(pattern, from);
    return foundAt;
}

} // namespace

MIRPTransport::MIRPTransport(const std::string &name, const std::optional<ComPortRow> &row)
    : MIRPTransport(name, row, nullptr) {}

MIRPTransport::MIRPTransport(const std::string &name, const std::optional<ComPortRow> &row,
                             std::unique_ptr<PortLine> line)
    : IOTransport(name, row, std::move(line)),
      ignoreEarlyStamps_(ini::isFlagOn(ini::profileString("IOServer", "Ignore4438", "", 32))) {}

MIRPTransport::~MIRPTransport() = default;

void MIRPTransport::countDebug(const char *key, int step) const {
    if (debugMode())
        ini::writeProfileString("IO Debug", key, std::to_string(ini::profileInt("IO Debug", key, 0) + step));
}

bool MIRPTransport::SendPacket(IOPacket &packet) {
    const bool sent = Write(mirp::FramePacket(packet.number, packet.text));
    if (sent)
        countDebug("Packets Sent", 1);
    return sent;
}

void MIRPTransport::Receive(std::string_view bytes) {
    buffer_.append(bytes);
    if (trafficShown() && trafficWindow())
        ShowTraffic(passwordMask_.Apply(bytes), 0);
    if (receiving_)
        return; // a callback's own read: the pass under way takes these bytes too
    receiving_ = true;
    // One clock reading per read: every line of it counts as arrived now.
    passNow_.emplace();
    // A unit is only looked at once a line end has come: everything up to the last LF.
    std::size_t at = 0;
    for (std::size_t lastLf; (lastLf = buffer_.rfind(mirp::LF)) != std::string::npos && at <= lastLf;) {
        crLfSearchedFrom_ = etxLfSearchedFrom_ = std::string::npos;
        while (at <= lastLf)
            at = takeUnit(at);
    }
    buffer_.erase(0, at);
    dropOverlongUnit();
    passNow_.reset();
    receiving_ = false;
    EndOfRead();
}

std::size_t MIRPTransport::takeUnit(std::size_t at) {
    switch (buffer_[at]) {
    case mirp::SOH:
    case mirp::ESC: return takeReplyMessage(at);
    case mirp::STX: return takeReportOrHeader(at);
    default: return skipGarbage(at);
    }
}

std::size_t MIRPTransport::takeReplyMessage(std::size_t at) {
    const std::size_t end = findFrom(buffer_, kCrLf, at + 1, crLfSearchedFrom_, crLfAt_);
    if (end == std::string::npos)
        return at + 1; // its end is not here although a line end is: move on
    // The message keeps its CR: a reply without a marker is cut there.
    const std::string message = buffer_.substr(at + 1, end - at);
    const std::uint32_t number = currentReplyNumber_;
    currentReplyNumber_ = 0;
    HandleReply(message, number);
    return end + kCrLf.size();
}

std::size_t MIRPTransport::takeReportOrHeader(std::size_t at) {
    const std::size_t end = findFrom(buffer_, kEtxLf, at + 1, etxLfSearchedFrom_, etxLfAt_);
    if (end == std::string::npos)
        return at + 1;
    const std::string_view body = std::string_view(buffer_).substr(at + 1, end - at - 1);
    if (const std::optional<std::uint32_t> number = mirp::ReplyHeaderNumber(body)) {
        currentReplyNumber_ = *number;
    } else {
        reportLine(body);
    }
    return end + kEtxLf.size();
}

void MIRPTransport::reportLine(std::string_view body) {
    if (cardReportOpen_)
        ContinueCardReport(std::string(body));
    else
        ProcessReportLine(std::string(body));
}

std::size_t MIRPTransport::skipGarbage(std::size_t at) {
    const auto first = static_cast<unsigned char>(buffer_[at]);
    if (first > 0x20 && first < 0x80) {
        PostException({}, NMessage(kBadMessage, buffer_.substr(at), 0, 0, 0), portName());
    }
    const std::size_t lead = buffer_.find_first_of(kLeadBytes, at);
    const std::size_t next = lead == std::string::npos ? buffer_.size() : lead;
    if (tracing())
        Trace("skipped " + std::to_string(next - at) + " bytes of garbage");
    return next;
}

void MIRPTransport::dropOverlongUnit() {
    // Bytes that never bring a line end (noise on an idle line) would otherwise be held forever.
    if (buffer_.size() <= kMaxHeldUnit)
        return;
    const std::size_t lead = buffer_.find_last_of(kLeadBytes);
    const std::size_t keep = lead == std::string::npos ? 0 : buffer_.size() - lead;
    if (tracing())
        Trace("dropped " + std::to_string(buffer_.size() - (keep <= kMaxHeldUnit ? keep : 0)) +
              " held bytes without a line end");
    if (keep != 0 && keep <= kMaxHeldUnit)
        buffer_.erase(0, lead);
    else
        buffer_.clear();
}

void MIRPTransport::HandleReply(std::string_view message, std::uint32_t number) {
    std::unique_ptr<IOPacket> packet = FindPacket(number);
    if (!packet) {
        if (tracing())
            Trace("reply #" + hexNumber(number) + " \"" + TraceText(std::string(message)) + "\" matches no packet");
        return;
    }
    // On a serial line the echo has passed the character filter: it is compared with the
    // command as the filter leaves it, or every command holding a blanked character would
    // read as rejected.
    std::string expected = packet->text;
    if (filtersInput())
        FilterBytes(expected.data(), expected.size());
    // The markers are looked for after the echo of the command, never inside it.
    const std::size_t echoEnd = message.starts_with(expected) ? expected.size() : 0;
    const mirp::ReplyResult result = mirp::CutReplyMarker(message, echoEnd);
    int state = result.code;
    if (result.text != expected && packet->kind != PACKET_TEXT_REPLY)
        state = PACKET_REJECTED;
    if (tracing())
        Trace("reply #" + hexNumber(packet->number) + " \"" + TraceText(std::string(result.text)) + "\" -> " +
              PacketStateName(state));
    Settle(std::move(packet), state, result.text);
}

timedate::Seconds MIRPTransport::ParseTimeStamp(std::string_view line, std::size_t &textStart) const {
    textStart = 0;
    timedate stamp = passNow_ ? *passNow_ : timedate();
    const timedate::Seconds now = stamp.GetSeconds();
    const std::size_t reader = line.find(" RDR");
    if (reader == std::string_view::npos || !mirp::HasTimeStampLayout(line))
        return now;
    textStart = reader;
    // Now, with what the stamp gives put in its place.
    stamp.Parse(std::string(line.substr(0, reader)).c_str());
    const timedate::Seconds stamped = stamp.GetSeconds();
    return ignoreEarlyStamps_ && stamped < kEarliestStamp ? now : stamped;
}

void MIRPTransport::ProcessReportLine(std::string line) {
    if (!mirp::ReportChecksumOk(line)) {
        if (tracing())
            Trace("report line dropped, wrong checksum: \"" + TraceText(line) + "\"");
        return;
    }
    for (int turned = 0; turned < 2;) {
        const std::size_t bell = line.find(mirp::BEL);
        if (bell == std::string::npos)
            break;
        line[bell] = ' ';
        ++turned;
    }
    if (const std::size_t cr = line.find(mirp::CR); cr != std::string::npos)
        line.erase(cr);

    std::size_t stampEnd = 0;
    const timedate::Seconds time = ParseTimeStamp(line, stampEnd);
    const std::string_view afterStamp = std::string_view(line).substr(stampEnd);
    const mirp::ReaderAddress reader = mirp::ParseReaderAddress(afterStamp);
    const std::string text(afterStamp.substr(reader.textStart));

    if (text.find(kEndCardReport) != std::string::npos) {
        // The end of a report whose opening line was lost: "CARD REPORT" is inside it, but it
        // opens nothing. The panel still waits for its answer.
        if (tracing())
            Trace("card report from " + std::to_string(reader.address) + " ends, none was open");
        CardReportLine(reader.address, text, time);
        Write("\r");
        return;
    }
    if (text.find(kCardReport) != std::string::npos) {
        cardReportOpen_ = true;
        cardReportAddress_ = reader.address;
        cardReportTime_ = time;
        if (tracing())
            Trace("card report from " + std::to_string(reader.address) + ": \"" + TraceText(text) + "\"");
        CardReportLine(reader.address, text, time);
        return;
    }
    if (tracing())
        Trace("event from " + std::to_string(reader.address) + ": \"" + TraceText(text) + "\"");
    EventLine(reader.address, text, time);
    countDebug("Event", 1);
}

void MIRPTransport::ContinueCardReport(const std::string &line) {
    if (line.find(kEndCardReport) == std::string::npos) {
        CardReportLine(cardReportAddress_, line, cardReportTime_);
        return;
    }
    cardReportOpen_ = false;
    std::size_t stampEnd = 0;
    const timedate::Seconds time = ParseTimeStamp(line, stampEnd);
    const std::string_view afterStamp = std::string_view(line).substr(stampEnd);
    const mirp::ReaderAddress reader = mirp::ParseReaderAddress(afterStamp);
    if (tracing())
        Trace("card report from " + std::to_string(reader.address) + " ends");
    CardReportLine(reader.address, std::string(afterStamp.substr(reader.textStart)), time);
    Write("\r");
}

void MIRPTransport::SendCheck() {
    Queue(
        "Chk",
        [this](const PacketAnswer &, int state, void *) {
            // Only a reply counts: a check that timed out or was given up is a failed check.
            OnCheckResult(state == PACKET_TIMED_OUT || state == PACKET_LOST ? PACKET_REJECTED : PACKET_ACCEPTED);
            countDebug("Packets Sent", -1);
        },
        nullptr, -1, PACKET_SILENT);
}

void MIRPTransport::SetBuffering(bool on, const std::string &text) {
    if (!on) {
        Queue("B 00-F", [this](const PacketAnswer &, int state, void *) { OnUnbufferResult(state); }, nullptr,
              kBufferingTimeout);
        return;
    }
    // Blank lines first, so the panels start the command on a fresh line.
    Write("\r\n\r\n");
    bufferAcknowledged_ = false;
    Queue(text.empty() ? std::string("B 00-B") : "B 00-B:" + text,
          [this](const PacketAnswer &, int state, void *) { OnBufferResult(state); }, nullptr, kBufferingTimeout);
}

void MIRPTransport::SetFlow(bool stop) { Write(std::string(1, stop ? mirp::DC3 : mirp::DC1)); }

void MIRPTransport::UnbufferStep() {
    Queue("B 00-F" + settings().eventNumber,
          [this](const PacketAnswer &, int state, void *) { OnUnbufferResult(state); });
}

void MIRPTransport::SendTimeDate(timedate::Seconds base, timedate::Seconds offset) {
    const timedate when((base == 0 ? timedate().GetSeconds() : base) + offset);
    char text[32];
    std::snprintf(text, sizeof text, "T 00-%02d:%02d:%02d", when.Hour(), when.Minute(), when.Second());
    Queue(text);
    const int weekDay = when.WeekDay() == 0 ? 7 : when.WeekDay(); // Monday 1 ... Sunday 7
    std::snprintf(text, sizeof text, "D 00-%02d/%02d;%1d", when.Month() + 1, when.Day(), weekDay);
    Queue(text);
    std::snprintf(text, sizeof text, "Y 00-%02d,D", when.Year() % 100);
    Queue(text);
}

} // namespace orvessa
