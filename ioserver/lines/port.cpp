/*
 * Keeps a line open and moves bytes between it and Receive and Write. setUp installs the handlers;
 * the line's reports through them, together with the Service tick, drive opening, time-out and
 * retry. available_ says whether the port takes part at all, while active_ gates writing and
 * polling, so the line can be up while Write still refuses. Sockets deliver from the arrival
 * handler alone, other kinds from the tick as well.
 */
#include "ioserver/lines/port.h"

#include "ioserver/lines/char_filter.h"
#include "ioserver/publishing/services.h"
#include "ioserver/lines/serial_line.h"
#include "ioserver/lines/tcp_line.h"
#include "ioserver/lines/traffic_display.h"
#include "platform/ini/ini.h"
#include "platform/journal/journal.h"

#include <cstdio>
#include <cstdlib>

namespace orvessa {

namespace {

// A flow field: its decimal number cut to the field's width in bits.
int flowField(const std::string &text, int bits) {
    // The mask wraps instead of clamping: with 2 bits it is 3, so "5" reads as 1, and with 1 bit
    // "2" reads as 0. Text without a leading number gives 0.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)) & ((1 << bits) - 1);
}

quint16 tcpPortNumber(const std::string &text) {
    const long number = std::strtol(text.c_str(), nullptr, 10);
    return number > 0 && number <= 65535 ? static_cast<quint16>(number) : 0;
}

} // namespace

LineSettings LineSettingsOf(const ComPortRow &row) {
    LineSettings settings; // 2400 baud, 7 data bits, even parity, one stop bit
    if (!row.useDefaults.empty() && (row.useDefaults[0] == 'N' || row.useDefaults[0] == 'n')) {
        settings.outxCtsFlow = flowField(row.fOutxCtsFlow, 1) != 0;
        settings.outxDsrFlow = flowField(row.fOutxDsrFlow, 1) != 0;
        settings.dtrControl = flowField(row.fDtrContol, 2);
        settings.dsrSensitivity = flowField(row.fDsrSensitivity, 1) != 0;
        settings.outX = flowField(row.fOutX, 1) != 0;
        settings.inX = flowField(row.fInX, 1) != 0;
        settings.rtsControl = flowField(row.fRtsControl, 2);
    }
    return settings;
}

IOPort::IOPort(const std::string &name, const std::optional<ComPortRow> &row, int inputQueueSize, int outputQueueSize)
    : IOPort(name, row, inputQueueSize, outputQueueSize, nullptr) {}

IOPort::IOPort(const std::string &name, const std::optional<ComPortRow> &row, int inputQueueSize, int outputQueueSize,
               std::unique_ptr<PortLine> line)
    : portName_(PortNameOf(name)), deviceName_(name), inputQueueSize_(inputQueueSize), outputQueueSize_(outputQueueSize) {
    // Without a row line_ stays null and setUp_ false: ReadPort, Write and mendLine return early,
    // and the destructor leaves the list settings unwritten.
    if (!row) {
        ReportIOError(IO_COMGENERALFAIL, name);
        return;
    }
    setUp(*row, line ? std::move(line) : makeLine(*row));
}

IOPort::~IOPort() {
    Close();
    if (trafficWindow_) {
        TrafficDisplay *window = trafficWindow_;
        // Cleared first, so ShowTraffic finds no window if it is called while the window is
        // closing.
        trafficWindow_ = nullptr;
        window->PortClosing();
    }
    if (setUp_)
        writeListSettings();
}

void IOPort::setUp(const ComPortRow &row, std::unique_ptr<PortLine> line) {
    setUp_ = true;
    kind_ = PortKindOfType(row.type);
    line_ = std::move(line);
    line_->setHandlers({
        .dataArrived = [this] { onDataArrived(); },
        .opened = [this] { onLineOpened(); },
        .failed = [this](LineFault fault, const std::string &reason) { onLineFailed(fault, reason); },
    });
    if (kind_ != PORT_REMOTE)
        settings_ = LineSettingsOf(row);
    // Set before openLine, because a line that fails inside open() may clear it at once through
    // onLineFailed; set afterwards, it would bring an excluded port back.
    available_ = true;
    openLine();
    active_ = false;
    readListSettings();
}

std::unique_ptr<PortLine> IOPort::makeLine(const ComPortRow &row) const {
    const std::size_t readBuffer = static_cast<std::size_t>(inputQueueSize_);
    if (PortKindOfType(row.type) == PORT_REMOTE)
        return std::make_unique<TcpLine>(row.ipAddress, tcpPortNumber(row.maxBaudRate), readBuffer);
    return std::make_unique<SerialLine>(SerialDevicePath(deviceName_), readBuffer);
}

void IOPort::openLine() {
    if (kind_ != PORT_REMOTE)
        line_->configure(settings_);
    connectTimer_.Start(0);
    // A socket still connecting gets the deadline that mendLine checks; a line that opened or
    // failed at once needs none.
    if (line_->open() && line_->isOpening())
        connectTimer_.Start(kConnectTimeout);
}

void IOPort::onLineOpened() {
    connectTimer_.Start(0);
    retryTimer_.Start(0);
    if (failureReported_)
        std::fprintf(stderr, "%s: line to %s is back\n", portName_.c_str(), line_->describe().c_str());
    // From here on an InUse failure no longer excludes the port; it is retried like the other
    // faults.
    everOpened_ = true;
    failureReported_ = false;
    // A new link: its first send failure deserves a message again.
    sendErrorSeen_ = false;
}

void IOPort::onLineFailed(LineFault fault, const std::string &reason) {
    connectTimer_.Start(0);
    if (fault == LineFault::InUse && !everOpened_)
        available_ = false; // held by another program: this port never takes part
    // One message per outage: when retries after a lost line fail too, they stay silent until
    // onLineOpened clears the flag.
    if (!failureReported_) {
        failureReported_ = true;
        reportLineFailure(fault, reason);
    }
    if (available_)
        retryTimer_.Start(kLineRetryInterval);
}

void IOPort::reportLineFailure(LineFault fault, const std::string &reason) {
    switch (fault) {
    case LineFault::InUse:
        if (IODebugMode())
            ReportIOError(IO_COMGENERALFAIL, portName_);
        ShowIOMessage(line_->describe(), "Port In Use");
        break;
    case LineFault::NotFound:
        ShowIOMessage("Serial Port not available on Computer.", portName_);
        break;
    case LineFault::LookupFailed:
        ShowIOMessage("Error on looking up address. " + reason, "Error");
        break;
    case LineFault::ConnectFailed:
        ShowIOMessage("Error on Connect() " + reason, "IPAddress Not Found");
        break;
    case LineFault::Lost:
        std::fprintf(stderr, "%s%s: line to %s lost (%s); trying again every %u s\n",
                     journal::prefix(journal::Priority::warning), portName_.c_str(),
                     line_->describe().c_str(), reason.c_str(), kLineRetryInterval / 1000);
        ReportIOError(IO_COMGENERALFAIL, portName_);
        break;
    }
}

void IOPort::mendLine() {
    if (!line_ || !available_)
        return;
    if (line_->isOpening()) {
        if (connectTimer_.Expired()) {
            // The late attempt is dropped before the failure is recorded, so the next retry starts
            // from a closed line.
            line_->close();
            onLineFailed(LineFault::ConnectFailed, "no answer within " + std::to_string(kConnectTimeout / 1000) + " s");
        }
        return;
    }
    if (!line_->isOpen() && retryTimer_.Expired(true))
        openLine();
}

void IOPort::onDataArrived() {
    if (kind_ == PORT_REMOTE)
        readSocket();
    else
        ReadPort();
}

void IOPort::ReadPort() {
    if (kind_ == PORT_REMOTE || !line_)
        return; // sockets are read when data arrives
    const std::size_t waiting = line_->available();
    if (waiting == 0)
        return;
    deliver(line_->receive(waiting), kind_ != PORT_ANSWER);
}

void IOPort::readSocket() {
    // Everything waiting is taken, a chunk at a time; a chunk left behind would wait for the
    // next arrival and pile up behind it.
    while (line_->available() > 0) {
        // Taken from the line even when input is not accepted, so unwanted bytes are dropped
        // rather than delivered later. With 40000 waiting, full reads give 16000, 16000 and 8000
        // bytes.
        std::string bytes = line_->receive(kSocketReadSize);
        if (bytes.empty())
            break;
        if (acceptInput_)
            Receive(bytes);
    }
}

// The bytes have already left the line, so returning early discards them. Dial-in and answer ports
// take input whatever acceptInput_ says.
void IOPort::deliver(std::string bytes, bool filtered) {
    if (!acceptInput_ && kind_ != PORT_DIALIN && kind_ != PORT_ANSWER)
        return;
    if (filtered)
        FilterText(bytes.data(), bytes.size());
    Receive(bytes);
}

void IOPort::FilterText(char *bytes, std::size_t count) { FilterBytes(bytes, count); }

// With an output queue of 1024 and 1000 bytes pending, a serial write of 24 bytes fits and one of
// 25 is refused. False means nothing was queued, so the caller may offer the same bytes again.
bool IOPort::Write(std::string_view bytes) {
    if (!active_ || !line_)
        return false;
    if (kind_ == PORT_REMOTE)
        return writeSocket(bytes);
    // All or nothing: a write that would pass the output queue is refused whole.
    if (line_->pending() + bytes.size() > static_cast<std::size_t>(outputQueueSize_))
        return false;
    if (line_->send(bytes))
        return true;
    if (IODebugMode())
        ReportIOError(IO_COMWRITEFAIL, portName_);
    return false;
}

// A full queue counts as a failure but shows no message, since the line itself reported no error.
// Room is checked only while the socket is open.
bool IOPort::writeSocket(std::string_view bytes) {
    const bool noRoom = line_->isOpen() && line_->pending() + bytes.size() > static_cast<std::size_t>(outputQueueSize_);
    if (!noRoom && line_->send(bytes))
        return true;
    // After the first failure, later ones count as sent so that the transport lets their
    // packets time out instead of holding them at the head of its queue.
    if (sendErrorSeen_)
        return true;
    // Stays set until the line opens again or clearSendError is called; until then further
    // failures answer true.
    sendErrorSeen_ = true;
    if (!noRoom)
        ShowIOMessage(line_->errorText(), "Send Failed");
    return false;
}

void IOPort::Service() {
    mendLine();
    // These kinds reactivate themselves, so a Close lasts only until the next tick while the port
    // is available.
    if (!active_ && (kind_ == PORT_DIALIN || kind_ == PORT_ANSWER))
        Open();
    if (active_)
        ReadPort();
}

// Only lets bytes through; the line itself is opened by setUp and mendLine. An unavailable port
// stays inactive.
void IOPort::Open() {
    if (available_)
        active_ = true;
}

void IOPort::Close() {
    // Runs while active_ is still unchanged, so an override can still write to an active port. The
    // line stays open afterwards.
    OnClose(3);
    active_ = false;
}

bool IOPort::EscapeFunction(int code) { return line_ && line_->escape(code); }

bool IOPort::applySettings() {
    if (line_->configure(settings_))
        return true;
    if (IODebugMode())
        ReportIOError(IO_COMSTATEFAIL, portName_);
    return false;
}

bool IOPort::SetBaudRate(int rate) {
    if (kind_ == PORT_REMOTE || !line_)
        return true;
    // Stored before it is applied, so openLine uses the new rate at the next reopening even if the
    // line refuses it now. The other setters work the same way.
    settings_.baudRate = rate;
    return applySettings();
}

bool IOPort::SetByteSize(int bits) {
    if (kind_ == PORT_REMOTE || !line_)
        return true;
    settings_.byteSize = bits;
    return applySettings();
}

bool IOPort::SetParity(int parity) {
    if (kind_ == PORT_REMOTE || !line_)
        return true;
    settings_.parity = parity;
    return applySettings();
}

bool IOPort::SetStopBits(int code) {
    if (kind_ == PORT_REMOTE || !line_)
        return true;
    settings_.stopBits = code;
    return applySettings();
}

void IOPort::ShowTraffic(std::string_view text, int lineFlag) {
    if (trafficWindow_)
        trafficWindow_->AppendTraffic(lineFlag, text);
}

void IOPort::readListSettings() {
    const std::string sortKey = portName_ + "SortByName";
    const std::string sort = ini::profileString("IOServer", sortKey, "", 31);
    ini::writeProfileString("IOServer", sortKey, sort);
    sortByName_ = ini::isFlagOn(sort);
    const std::string type = ini::profileString("IOServer", portName_ + "ListType", "");
    // Only the first letter counts, in either case. A missing or unknown one keeps the current
    // listType_, which is 3 in a new port.
    switch (type.empty() ? 0 : type[0]) {
    case 'D': case 'd': listType_ = 3; break;
    case 'L': case 'l': listType_ = 0; break;
    case 'S': case 's': listType_ = 1; break;
    case 'I': case 'i': listType_ = 2; break;
    default: break;
    }
}

void IOPort::writeListSettings() {
    ini::writeProfileString("IOServer", portName_ + "SortByName", sortByName_ ? "Y" : "N");
    // Indexed by listType_, and must agree with the switch in readListSettings: 2 is written as
    // "I" and read back as 2.
    static const char *const kTypeLetters[] = {"L", "S", "I", "D"};
    if (listType_ >= 0 && listType_ <= 3)
        ini::writeProfileString("IOServer", portName_ + "ListType", kTypeLetters[listType_]);
}

} // namespace orvessa
