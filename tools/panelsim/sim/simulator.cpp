/*
 * Stands between a panel model and a line, putting faults into what passes. Incoming bytes are
 * recorded, traced and handed to the model; its answers go through reply, where silence and
 * garbage apply, into the waiting_ queue, which sendNextPiece empties. The amount of queued output
 * steers both directions: a backlog stops reading from the line, and a full queue drops further
 * output. Timers space the pieces, tick the model and send noise, and the pump functions at the
 * end run the Qt event loop all this depends on.
 */
#include "tools/panelsim/sim/simulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>

namespace panelsim {

namespace {

// Null means that the byte has no name here, and DescribeBytes then shows it as a character or in
// hex.
const char *byteName(unsigned char byte) {
    switch (byte) {
    case 0x01: return "<SOH>";
    case 0x02: return "<STX>";
    case 0x03: return "<ETX>";
    case 0x04: return "<EOT>";
    case 0x06: return "<ACK>";
    case 0x07: return "<BEL>";
    case 0x09: return "<TAB>";
    case 0x0A: return "<LF>";
    case 0x0D: return "<CR>";
    case 0x11: return "<XON>";
    case 0x13: return "<XOFF>";
    case 0x15: return "<NAK>";
    case 0x1B: return "<ESC>";
    default: return nullptr;
    }
}

// Of bytes dropped, the trace shows no more than this many.
constexpr std::size_t kDroppedShown = 64;

std::string describeStart(std::string_view bytes) {
    if (bytes.size() <= kDroppedShown)
        return DescribeBytes(bytes);
    return DescribeBytes(bytes.substr(0, kDroppedShown)) + "...";
}

// Counts from the first call, so the values are only good for comparing with each other.
std::uint64_t nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<std::uint64_t>(clock.elapsed());
}

} // namespace

PanelSimulator::PanelSimulator(FarEnd &line, std::unique_ptr<PanelModel> model, std::uint32_t seed)
    : line_(line), model_(std::move(model)), random_(seed) {
    line_.setReceiver([this](std::string_view bytes) { onReceive(bytes); });
    line_.setDrainedHandler([this] { holdBackInput(); });
    if (model_)
        model_->setNotice([this](const std::string &text) { note("!! " + DescribeBytes(text)); });
    pieceTimer_.setSingleShot(true);
    QObject::connect(&pieceTimer_, &QTimer::timeout, [this] { sendNextPiece(); });
    QObject::connect(&tickTimer_, &QTimer::timeout, [this] {
        if (model_)
            model_->onTick([this](std::string_view bytes) { reply(bytes); });
        holdBackInput(); // also after a hang-up emptied the line's queue
        // Without this, the summary of a run of drops would wait until something new was sent.
        if (queuedOut() < kMaxOutputQueued)
            endDropRun();
    });
    tickTimer_.start(kTickMs);
    QObject::connect(&noiseTimer_, &QTimer::timeout, [this] { sendNoiseChunk(); });
}

// The line outlives the simulator and its handlers capture this, so they must be taken back here.
// Reading is switched on again in case holdBackInput had stopped it.
PanelSimulator::~PanelSimulator() {
    line_.setReceiver(nullptr);
    line_.setDrainedHandler(nullptr);
    line_.setReading(true);
}

void PanelSimulator::onReceive(std::string_view bytes) {
    receivedCount_ += bytes.size();
    received_.append(bytes);
    keepTail(received_);
    note("<- " + DescribeBytes(bytes));
    // With a limit of 10 and 6 bytes already counted, a chunk of 5 drops the line at 11. That
    // chunk is recorded but never reaches the model. Clearing the setting makes the fault strike
    // once.
    if (faults_.dropAfterBytes != 0 && receivedCount_ >= faults_.dropAfterBytes) {
        note("!! line dropped after " + std::to_string(receivedCount_) + " bytes");
        faults_.dropAfterBytes = 0;
        line_.drop();
        return;
    }
    if (model_)
        model_->onReceive(bytes, [this](std::string_view answer) { reply(answer); });
}

// Silence is tested first and so suppresses the garbage too. Garbage is queued as an entry of its
// own, which means no piece mixes it with the reply.
void PanelSimulator::reply(std::string_view bytes) {
    if (faults_.silent) {
        note("!! silent, not sent: " + DescribeBytes(bytes));
        return;
    }
    if (faults_.garbageBytes != 0) {
        const std::string garbage = randomBytes(faults_.garbageBytes);
        note("!! garbage ahead of the reply");
        queueOut(garbage);
    }
    queueOut(bytes);
}

// Skips silence and garbage, which apply only to the model's answers; splitting and the queue
// limit still hold.
void PanelSimulator::send(std::string_view bytes) { queueOut(bytes); }

void PanelSimulator::queueOut(std::string_view bytes) {
    if (bytes.empty())
        return;
    // The limit is tested before the new bytes are added, so a send is queued or dropped as a
    // whole and the last one accepted may go past the limit.
    if (queuedOut() >= kMaxOutputQueued) {
        dropOut(bytes);
        return;
    }
    endDropRun();
    // The piece size is fixed on queueing; a later change of splitSize does not touch what already
    // waits. As empty sends were turned away above, it is never zero, and takePiece always makes
    // progress.
    waiting_.push_back({std::string(bytes), faults_.splitSize == 0 ? bytes.size() : faults_.splitSize, 0});
    waitingBytes_ += bytes.size();
    // A running timer means that the gap between two pieces is being kept; the new bytes then wait
    // their turn.
    if (!pieceTimer_.isActive())
        sendNextPiece();
    holdBackInput();
}

void PanelSimulator::dropOut(std::string_view bytes) {
    droppedOut_ += bytes.size();
    // The first drop of a run is shown; the rest are counted, so the trace stays readable.
    if (dropRun_.sends++ == 0)
        note("!! output full (" + std::to_string(queuedOut()) + " bytes waiting), dropped " +
             std::to_string(bytes.size()) + " bytes: " + describeStart(bytes));
    else
        dropRun_.bytes += bytes.size();
}

// The first drop was traced in full and is left out of both figures: drops of 10, 20 and 30 bytes
// end with "2 more" and 50 bytes.
void PanelSimulator::endDropRun() {
    if (dropRun_.sends > 1)
        note("!! and " + std::to_string(dropRun_.sends - 1) + " more dropped while the output was full (" +
             std::to_string(dropRun_.bytes) + " bytes)");
    dropRun_ = {};
}

// Reading stops at the full backlog and resumes at half of it. Between the two nothing changes,
// which keeps the line from being switched on and off with every piece.
void PanelSimulator::holdBackInput() {
    const std::size_t queued = queuedOut();
    if (line_.isReading() && queued >= kOutputBacklog) {
        line_.setReading(false);
        note("!! " + std::to_string(queued) + " bytes wait to go out: input held back");
    } else if (!line_.isReading() && queued <= kOutputBacklog / 2) {
        line_.setReading(true);
        note("!! " + std::to_string(queued) + " bytes wait to go out: input taken again");
    }
}

// With a delay set, one piece goes out and the timer brings the next; otherwise the whole queue
// leaves in this loop. A piece the line refuses has already left the queue and is not tried again.
void PanelSimulator::sendNextPiece() {
    while (!waiting_.empty()) {
        const std::string piece = takePiece();
        if (line_.send(piece)) {
            sent_ += piece;
            keepTail(sent_);
            note("-> " + DescribeBytes(piece));
        } else {
            note("!! no one connected, not sent: " + DescribeBytes(piece));
        }
        if (faults_.splitDelayMs > 0 && !waiting_.empty()) {
            pieceTimer_.start(faults_.splitDelayMs);
            return;
        }
    }
}

// Needs a non-empty queue. Ten bytes with a piece size of 4 leave as 4, 4 and 2; the entry is
// removed with its last piece.
std::string PanelSimulator::takePiece() {
    Outgoing &front = waiting_.front();
    const std::size_t size = std::min(front.pieceSize, front.bytes.size() - front.handedOn);
    std::string piece = front.bytes.substr(front.handedOn, size);
    front.handedOn += size;
    waitingBytes_ -= size;
    if (front.handedOn == front.bytes.size())
        waiting_.pop_front();
    return piece;
}

// A call while noise is running replaces its end time, chunk size and interval.
void PanelSimulator::startNoise(int durationMs, std::size_t chunkBytes, int intervalMs) {
    noiseUntil_ = nowMs() + static_cast<std::uint64_t>(durationMs);
    noiseChunk_ = chunkBytes;
    note("!! noise for " + std::to_string(durationMs) + " ms");
    noiseTimer_.start(intervalMs);
}

void PanelSimulator::stopNoise() { noiseTimer_.stop(); }

// Noise goes straight to the line, past waiting_ and the sent_ record, so it can fall between the
// pieces of a split reply. The end is noticed only when the timer fires.
void PanelSimulator::sendNoiseChunk() {
    if (nowMs() >= noiseUntil_) {
        noiseTimer_.stop();
        note("!! noise ends after " + std::to_string(noiseSent_) + " bytes");
        return;
    }
    // A port that reads slower than the noise comes is not buried under a growing backlog.
    if (queuedOut() > kNoiseBacklog)
        return;
    if (line_.send(randomBytes(noiseChunk_)))
        noiseSent_ += noiseChunk_;
}

std::string PanelSimulator::randomBytes(std::size_t count) {
    // Drawn as int because the standard does not allow character types for this distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char &c : bytes)
        c = static_cast<char>(byte(random_));
    return bytes;
}

void PanelSimulator::note(const std::string &line) {
    trace_.push_back(line);
    traceBytes_ += line.size();
    // The newest line is kept even when it alone exceeds the byte limit.
    while (trace_.size() > 1 && (trace_.size() > kMaxTraceLines || traceBytes_ > kMaxTraceBytes)) {
        traceBytes_ -= trace_.front().size();
        trace_.pop_front();
    }
}

void PanelSimulator::keepTail(std::string &record) {
    if (record.size() > kMaxRecorded)
        record.erase(0, record.size() - kMaxRecorded);
}

std::string PanelSimulator::traceText() const {
    std::string text;
    for (const std::string &line : trace_)
        text += line + '\n';
    return text;
}

// Resetting the count also makes dropAfterBytes count from here. Output still queued is not
// affected and goes out as usual.
void PanelSimulator::clearRecords() {
    received_.clear();
    receivedCount_ = 0;
    sent_.clear();
    trace_.clear();
    traceBytes_ = 0;
}

std::string DescribeBytes(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        // Without the cast, a byte such as 0xE9 could be negative and print as FFFFFFE9; as it is,
        // STX, "A" and 0xE9 give "<STX>A<E9>".
        const auto byte = static_cast<unsigned char>(c);
        if (const char *name = byteName(byte)) {
            text += name;
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", byte);
            text += hex;
        }
    }
    return text;
}

namespace {

// Runs the event loop for a short slice, sleeping while nothing happens.
void pumpSlice() {
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
    // Qt can hold deleteLater requests back until an outer event loop regains control, so they are
    // carried out here for callers that only pump.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The condition is tested before any event runs and once more after the deadline, so a change made
// in the last slice still counts. A timeout of 0 only tests it.
bool PumpUntil(const std::function<bool()> &done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        pumpSlice();
    }
    return true;
}

// May run over by about one slice, since the deadline is looked at only between slices.
void PumpFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        pumpSlice();
}

} // namespace panelsim
