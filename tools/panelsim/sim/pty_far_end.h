#pragma once
// A pseudo-terminal pair: the port opens the terminal side as its serial device, the
// simulator holds the controlling side. With a link path the device is also reachable under
// that name, which survives a hang-up and reopen the way a COM-port name survives replugging.
#include "tools/panelsim/sim/far_end.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace panelsim {

class PtyFarEnd : public FarEnd {
public:
    explicit PtyFarEnd(std::filesystem::path linkPath = {});
    ~PtyFarEnd() override;

    // Opens a new pair (the old one, if any, is hung up first); false when the system has none.
    bool open();
    // Closes both sides held here: the port's device hangs up, and it and the link disappear.
    void hangUp();

    bool send(std::string_view bytes) override;
    std::size_t pending() const override { return outgoing_.size(); }
    bool isConnected() const override { return master_ >= 0; }
    void drop() override { hangUp(); }
    std::string describe() const override { return devicePath(); }

    // The path the port opens: the link when one was asked for, else the terminal itself.
    std::string devicePath() const;
    std::string terminalPath() const { return terminalPath_; }
    // The controlling side, for tests that look at the terminal's settings.
    int controlFd() const { return master_; }
    // The baud rate the port set on the terminal (0 when unknown), as a modem's line sees it.
    int lineRate() const;
    // Reads no faster than a line at this baud rate carries characters (10 bits each), so what
    // the port writes backs up as on a real line; 0 reads as fast as bytes come.
    void setReadRate(int baud);
    int readRate() const { return readRate_; }

    // Characters a paced read may take at once after a pause: a receiver's FIFO, which lets
    // the reader catch up after the event loop was busy for a moment.
    static constexpr double kPacedBurst = 64;
    // A paused read waits until this many characters' time has passed.
    static constexpr double kPacedChunk = 8;

private:
    void readingChanged() override;
    void readAvailable();
    // The characters the line has carried since the last read, at most a burst.
    std::size_t pacedRoom();
    void waitForLine();
    void writePending();
    void linkToTerminal();

    std::filesystem::path linkPath_;
    std::string terminalPath_;
    int master_ = -1;
    int heldTerminal_ = -1; // kept open so the controlling side never reads a hang-up early
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    std::string outgoing_;
    int readRate_ = 0;
    double credit_ = 0;
    QElapsedTimer paceClock_;
    QTimer paceTimer_;
};

} // namespace panelsim
