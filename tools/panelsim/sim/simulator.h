#pragma once
// The panel simulator: a far end of a line, the model of the panels behind it, the faults put
// between them, and a record of the traffic a person can read.
#include "tools/panelsim/sim/far_end.h"
#include "tools/panelsim/sim/panel_model.h"

#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace panelsim {

struct Faults {
    bool silent = false;            // the model's replies are dropped
    std::size_t splitSize = 0;      // everything sent leaves in pieces of this size (0: whole)
    int splitDelayMs = 0;           // pause between pieces
    std::size_t garbageBytes = 0;   // random bytes sent ahead of each reply
    std::size_t dropAfterBytes = 0; // the line drops once this many bytes came in (0: never)
};

class PanelSimulator {
public:
    // Kept of the traffic: the last this many bytes each way, and this many trace lines of
    // at most this many bytes in all.
    static constexpr std::size_t kMaxRecorded = 1 << 20;
    static constexpr std::size_t kMaxTraceLines = 2000;
    static constexpr std::size_t kMaxTraceBytes = 1 << 20;
    // Output waiting (split pieces and the line's queue) beyond which the simulator stops
    // reading, so a far end that does not read holds back its own sending and an answer never
    // outruns its reader; reading goes on once the output is down to half of it.
    static constexpr std::size_t kOutputBacklog = 256 * 1024;
    // Output waiting beyond which nothing more is queued: what would be sent is dropped, with
    // a trace line. Reached by output no read asked for (reports, sends) and by answers
    // larger than their question.
    static constexpr std::size_t kMaxOutputQueued = 1 << 20;
    // Output waiting beyond which noise holds back.
    static constexpr std::size_t kNoiseBacklog = 64 * 1024;
    static constexpr int kTickMs = 100;

    PanelSimulator(FarEnd &line, std::unique_ptr<PanelModel> model, std::uint32_t seed = 1);
    ~PanelSimulator();
    PanelSimulator(const PanelSimulator &) = delete;
    PanelSimulator &operator=(const PanelSimulator &) = delete;

    Faults &faults() { return faults_; }
    // The model's clock (kTickMs unless set): a test may run the models' timing faster.
    void setTickInterval(int ms) { tickTimer_.start(ms); }
    FarEnd &line() { return line_; }

    // Sends bytes unasked (split as the faults say); dropped, with a trace line, while
    // kMaxOutputQueued bytes wait.
    void send(std::string_view bytes);
    // Bytes waiting to go out: split pieces not yet handed on and the line's own queue.
    std::size_t queuedOut() const { return waitingBytes_ + line_.pending(); }
    // Bytes dropped because too much was waiting.
    std::size_t droppedOut() const { return droppedOut_; }
    // Random bytes, a chunk every interval, for the given time (counted, not recorded).
    void startNoise(int durationMs, std::size_t chunkBytes, int intervalMs);
    void stopNoise();
    bool noiseRunning() const { return noiseTimer_.isActive(); }
    std::size_t noiseSent() const { return noiseSent_; }

    const std::string &received() const { return received_; }
    std::size_t receivedCount() const { return receivedCount_; }
    const std::string &sent() const { return sent_; }
    const std::deque<std::string> &trace() const { return trace_; }
    std::string traceText() const;
    void clearRecords();

private:
    void onReceive(std::string_view bytes);
    void reply(std::string_view bytes);
    void queueOut(std::string_view bytes);
    void sendNextPiece();
    std::string takePiece();
    void dropOut(std::string_view bytes);
    void endDropRun();
    void holdBackInput();
    void sendNoiseChunk();
    std::string randomBytes(std::size_t count);
    void note(const std::string &line);
    static void keepTail(std::string &record);

    FarEnd &line_;
    std::unique_ptr<PanelModel> model_;
    Faults faults_;
    std::mt19937 random_;
    std::string received_;
    std::size_t receivedCount_ = 0;
    std::string sent_;
    std::deque<std::string> trace_;
    std::size_t traceBytes_ = 0;
    // Output not yet handed to the line, cut into pieces as it leaves.
    struct Outgoing {
        std::string bytes;
        std::size_t pieceSize = 0;
        std::size_t handedOn = 0;
    };
    std::deque<Outgoing> waiting_;
    std::size_t waitingBytes_ = 0;
    std::size_t droppedOut_ = 0;
    struct DropRun {
        std::size_t sends = 0;
        std::size_t bytes = 0; // after the first
    } dropRun_;
    QTimer pieceTimer_;
    QTimer tickTimer_;
    QTimer noiseTimer_;
    std::uint64_t noiseUntil_ = 0;
    std::size_t noiseChunk_ = 0;
    std::size_t noiseSent_ = 0;
};

// Bytes as a person reads them: printable characters as they are, the framing bytes by name
// (<STX>, <CR>, ...) and any other byte as <xx> in hexadecimal.
std::string DescribeBytes(std::string_view bytes);

// Runs the event loop until done() holds or the time is up; answers done().
bool PumpUntil(const std::function<bool()> &done, int timeoutMs);
// Runs the event loop for the given time.
void PumpFor(int ms);

} // namespace panelsim
