#pragma once
// A 4420k's initialize over a paced line: a network on a pseudo-terminal whose far end reads at
// the set baud rate, an APM at address 7 with 99 inputs, 64 outputs and a model row that sends
// every model line, and the simulated 4420k. Ours is timed from the initialize to the panel's
// reading its last line; the baseline then writes the very same frames raw into a second line
// paced the same way, in the same run.
//
// The panel's end runs on a thread of its own, as a panel reads its line whatever the server is
// busy with: a moment the server's loop spends on its tables (the points' reload when the
// initialize is answered) then holds up only what the server has not yet written, as on a real
// line, instead of stopping the line as well.
#include "bench/card_download/raw_writer.h"
#include "ioserver/networks/network.h"
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class InitializeDownload {
public:
    static constexpr int kInputs = 99;
    static constexpr int kOutputs = 64;
    static constexpr int kAddress = 7;

    InitializeDownload(std::string port, std::string network, int baud, bool atMaximum);
    ~InitializeDownload();
    InitializeDownload(const InitializeDownload &) = delete;
    InitializeDownload &operator=(const InitializeDownload &) = delete;

    const std::string &port() const { return port_; }
    const std::string &device() const { return device_; }
    bool atMaximum() const { return atMaximum_; }
    std::string key() const { return std::to_string(baud_) + (atMaximum_ ? "/maximum" : "/default"); }

    // Its network, APM, model row and points (the tables made already).
    void loadRows() const;
    void makeNetwork();
    bool running() const { return network_->isRunning() && !network_->isStarting(); }
    // The APM to initialize again, and its initialize: the clock starts.
    void start();
    // Ours ends once the panel read every line the initialize queued; the baseline starts then.
    void check();
    bool done() const { return oursSeconds > 0 && baselineSeconds > 0; }
    double lineUse(double seconds) const;
    void service() { network_->Service(); }

    std::size_t lines = 0;
    std::size_t framedBytes = 0;
    double oursSeconds = 0, baselineSeconds = 0;

private:
    // The panels, noting each command they take for the bench's thread to read.
    class RecordingPanels : public panelsim::NetworkPanels {
    public:
        void onReceive(std::string_view bytes, const panelsim::Reply &reply) override;
        // The commands taken since the last call.
        std::vector<Command> takeNew();

    private:
        std::mutex mutex_;
        std::vector<Command> taken_;
        std::size_t noted_ = 0;
    };
    // The panel's end: its line, panels and simulator, made, used and destroyed on its thread.
    struct PanelEnd {
        explicit PanelEnd(int baud);
        panelsim::PtyFarEnd line;
        RecordingPanels *panels = nullptr;
        std::unique_ptr<panelsim::PanelSimulator> sim;
    };
    void onPanelThread(const std::function<void()> &work);
    std::set<std::uint32_t> queuedNumbers() const;

    std::string port_, networkName_;
    int baud_;
    bool atMaximum_;
    QThread panelThread_;
    QObject panelContext_;
    std::unique_ptr<PanelEnd> panel_;
    std::string device_;
    std::unique_ptr<orvessa::IONetwork> network_;
    panelsim::PtyFarEnd baselineLine_;
    std::unique_ptr<RawWriter> writer_;
    std::size_t baselineRead_ = 0;
    std::set<std::uint32_t> pending_;
    std::string frames_;
    QElapsedTimer clock_, baselineClock_;
};
