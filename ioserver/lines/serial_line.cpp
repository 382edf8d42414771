/*
 * Carries bytes between a port and a serial device through one QSerialPort, turning Qt's signals
 * into notify calls. The settings are kept whether or not the device is open, and are pushed to it
 * on opening and on each configure while open. Sending and receiving work on Qt's buffers, so
 * bytes move on the wire as the event loop runs or when flush is called. A device that goes away
 * is noticed in onError, closed a little later by dropLostDevice and then reported as Lost. The
 * words of the latest failure stay in errorText_, which a later success does not clear.
 */
#include "ioserver/lines/serial_line.h"
#include "platform/journal/journal.h"

#include <QMetaObject>

#include <cstdio>

namespace orvessa {

namespace {

// A value with no case here is taken as no parity, so an odd setting does not stop the line from
// opening.
QSerialPort::Parity qtParity(int parity) {
    switch (parity) {
    case LineSettings::OddParity: return QSerialPort::OddParity;
    case LineSettings::EvenParity: return QSerialPort::EvenParity;
    case LineSettings::MarkParity: return QSerialPort::MarkParity;
    case LineSettings::SpaceParity: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits qtStopBits(int stopBits) {
    switch (stopBits) {
    case LineSettings::OneAndHalfStopBits: return QSerialPort::OneAndHalfStop;
    case LineSettings::TwoStopBits: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

// Qt has a single RTS/CTS mode that covers both directions, so asking for either half turns on
// both; UnsupportedLineSettings tells the caller about the half added.
bool wantsHardwareFlow(const LineSettings &s) {
    return s.outxCtsFlow || s.rtsControl == LineSettings::ControlHandshake;
}

bool wantsSoftwareFlow(const LineSettings &s) { return s.outX || s.inX; }

// QSerialPort takes one flow-control mode at a time, so the order of the tests decides: hardware
// wins when both kinds are asked for.
QSerialPort::FlowControl qtFlowControl(const LineSettings &s) {
    if (wantsHardwareFlow(s))
        return QSerialPort::HardwareControl;
    if (wantsSoftwareFlow(s))
        return QSerialPort::SoftwareControl;
    return QSerialPort::NoFlowControl;
}

} // namespace

// Looks at the settings alone, not at a device, and joins what it finds with commas. With
// outxDsrFlow set and outX set without inX, the text is "DSR output flow, XON/XOFF one way only
// (both ways used)".
std::string UnsupportedLineSettings(const LineSettings &s) {
    std::string text;
    auto add = [&text](const char *what) {
        if (!text.empty())
            text += ", ";
        text += what;
    };
    if (s.outxDsrFlow)
        add("DSR output flow");
    if (s.dsrSensitivity)
        add("DSR sensitivity");
    if (s.dtrControl == LineSettings::ControlHandshake)
        add("DTR handshake");
    if (s.rtsControl == LineSettings::ControlToggle)
        add("RTS toggle");
    if (wantsHardwareFlow(s) && wantsSoftwareFlow(s))
        add("hardware and software flow together (hardware used)");
    if (s.outX != s.inX)
        add("XON/XOFF one way only (both ways used)");
    // True when exactly one of the two is asked for; both together or neither match what Qt can
    // do.
    if (s.outxCtsFlow != (s.rtsControl == LineSettings::ControlHandshake))
        add("CTS or RTS handshake alone (both used)");
    return text;
}

// The device is not touched until open. The signal handlers capture this and hang on port_, a
// member, so they end together with the line.
SerialLine::SerialLine(std::string devicePath, std::size_t readBufferSize) : devicePath_(std::move(devicePath)) {
    port_.setPortName(QString::fromStdString(devicePath_));
    port_.setReadBufferSize(static_cast<qint64>(readBufferSize));
    QObject::connect(&port_, &QSerialPort::readyRead, [this] { notifyData(); });
    QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) { onError(e); });
}

SerialLine::~SerialLine() { port_.close(); }

// Opening an open line succeeds without a second notifyOpened. A failed open is reported here and
// not by onError, which ignores errors while the port is not open.
bool SerialLine::open() {
    if (port_.isOpen())
        return true;
    // Lets onError report a loss again; without this a line lost once would keep quiet about the
    // next loss.
    lossNoticed_ = false;
    if (!port_.open(QIODevice::ReadWrite)) {
        errorText_ = port_.errorString().toStdString();
        // Text and code are both read before clearError resets them. Anything but a missing
        // device, a refused permission for example, is reported as InUse.
        const auto error = port_.error();
        port_.clearError();
        notifyFailed(error == QSerialPort::DeviceNotFoundError ? LineFault::NotFound : LineFault::InUse, errorText_);
        return false;
    }
    // Settings the device refuses are said out loud; the line still opens, as a real port
    // would with whatever the driver accepted.
    if (!applySettings())
        std::fprintf(stderr, "%s%s: settings not applied: %s\n",
                     journal::prefix(journal::Priority::warning), devicePath_.c_str(), errorText_.c_str());
    // Comes after the settings, so whoever is told can send at once at the right speed.
    notifyOpened();
    return true;
}

void SerialLine::close() { port_.close(); }

// True means that Qt has taken the bytes into its buffer, not that the device has sent them;
// pending tells how many still wait.
bool SerialLine::send(std::string_view bytes) {
    if (!port_.isOpen()) {
        errorText_ = "device not open";
        return false;
    }
    const qint64 written = port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (written != static_cast<qint64>(bytes.size())) {
        errorText_ = port_.errorString().toStdString();
        return false;
    }
    return true;
}

std::size_t SerialLine::pending() const { return port_.isOpen() ? static_cast<std::size_t>(port_.bytesToWrite()) : 0; }

// Gives back what is already buffered, up to maxBytes, and does not wait for more; empty when
// closed or when nothing has come. Reading also makes room in the bounded buffer.
std::string SerialLine::receive(std::size_t maxBytes) {
    if (!port_.isOpen())
        return {};
    const QByteArray bytes = port_.read(static_cast<qint64>(maxBytes));
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::size_t SerialLine::available() const {
    return port_.isOpen() ? static_cast<std::size_t>(port_.bytesAvailable()) : 0;
}

void SerialLine::flush() {
    if (port_.isOpen())
        port_.flush();
}

// On a closed line the settings are only stored and the answer is true, because nothing has been
// refused yet; open applies them later.
bool SerialLine::configure(const LineSettings &settings) {
    settings_ = settings;
    return port_.isOpen() ? applySettings() : true;
}

// False does not mean that nothing was applied: each setting is tried on its own, and an
// unsupported request alone is enough for false. errorText_ then holds the reasons.
bool SerialLine::applySettings() {
    const LineSettings &s = settings_;
    bool ok = port_.setBaudRate(s.baudRate);
    // The call stands to the left of && so that it still runs after an earlier setting has failed.
    ok = port_.setDataBits(static_cast<QSerialPort::DataBits>(s.byteSize)) && ok;
    ok = port_.setParity(qtParity(s.parity)) && ok;
    ok = port_.setStopBits(qtStopBits(s.stopBits)) && ok;
    ok = port_.setFlowControl(qtFlowControl(s)) && ok;
    std::string problems = ok ? std::string() : port_.errorString().toStdString();
    port_.clearError();
    // DTR and RTS lines that are simply on or off; a pseudo-terminal has neither.
    if (s.dtrControl == LineSettings::ControlDisable || s.dtrControl == LineSettings::ControlEnable)
        port_.setDataTerminalReady(s.dtrControl == LineSettings::ControlEnable);
    // Under hardware flow control the driver moves RTS itself, and QSerialPort refuses to set it
    // by hand.
    if (!wantsHardwareFlow(s) && (s.rtsControl == LineSettings::ControlDisable || s.rtsControl == LineSettings::ControlEnable))
        port_.setRequestToSend(s.rtsControl == LineSettings::ControlEnable);
    // Drops errors from the DTR and RTS calls, so a device without these lines still counts as
    // configured.
    port_.clearError();
    const std::string unsupported = UnsupportedLineSettings(s);
    if (!unsupported.empty())
        problems += (problems.empty() ? "" : "; ") + std::string("not supported: ") + unsupported;
    if (problems.empty())
        return true;
    errorText_ = problems;
    return false;
}

// Returns whether the port carried out the request. An unknown code leaves the port alone; a
// failed call leaves Qt's words in errorText_, copied before clearError.
bool SerialLine::escape(int code) {
    bool ok = false;
    switch (code) {
    case ESCAPE_SETDTR: ok = port_.setDataTerminalReady(true); break;
    case ESCAPE_CLRDTR: ok = port_.setDataTerminalReady(false); break;
    case ESCAPE_SETRTS: ok = port_.setRequestToSend(true); break;
    case ESCAPE_CLRRTS: ok = port_.setRequestToSend(false); break;
    case ESCAPE_SETBREAK: ok = port_.setBreakEnabled(true); break;
    case ESCAPE_CLRBREAK: ok = port_.setBreakEnabled(false); break;
    default: errorText_ = "escape function " + std::to_string(code) + " not supported"; return false;
    }
    if (!ok)
        errorText_ = port_.errorString().toStdString();
    port_.clearError();
    return ok;
}

void SerialLine::onError(QSerialPort::SerialPortError error) {
    // Read and write errors on an open device mean it has gone (unplugged, or the far end of a
    // pseudo-terminal closed): a hung-up device stays readable and would report forever, so it
    // is closed once, from the event loop rather than inside the port's own notification.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    // Several errors can arrive before the queued close runs; lossNoticed_ lets the first through
    // and stays set until the next open.
    if (!gone || !port_.isOpen() || lossNoticed_)
        return;
    lossNoticed_ = true;
    // A hung-up device reads end-of-file, which leaves no error text of its own.
    errorText_ = error == QSerialPort::ReadError    ? "the device stopped answering (hung up or removed)"
                 : error == QSerialPort::WriteError ? "writing to the device failed"
                                                    : port_.errorString().toStdString();
    // With port_ as the context, Qt discards the queued call if the line is destroyed first, so
    // the captured this is not used after its end.
    QMetaObject::invokeMethod(&port_, [this] { dropLostDevice(); }, Qt::QueuedConnection);
}

// The port is closed before notifyFailed, so the listener finds isOpen false and may call open
// again from inside the notification.
void SerialLine::dropLostDevice() {
    port_.close();
    port_.clearError();
    notifyFailed(LineFault::Lost, errorText_);
}

} // namespace orvessa
