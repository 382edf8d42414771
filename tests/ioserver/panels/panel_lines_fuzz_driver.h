#pragma once
// Drives the event and card-report lines of the five APM models (4410, 4420, 4420e, 4420p and
// 4420k, at addresses 1 to 5 of one network brought up against the simulator) with the bytes of
// one input, read as a script: a line the simulator's panels send, as it is or damaged; a line
// of the input's own bytes; either handed to an APM as the I/O server hands the lines it has
// split off the wire (an event line, or a line of a card report); a tick of the server. Whatever
// comes: no read strays (the sanitizers watch), the queues stay bounded, and the network keeps
// running. Used by a seeded random test and by the libFuzzer target.
#include "tests/ioserver/panels/apm_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::fuzz {

class PanelRig : public test::NetworkRig {
public:
    static constexpr const char *kModels[] = {"4410", "4420", "4420e", "4420p", "4420k"};

    PanelRig() : NetworkRig({.ini = test::kQuietApm}) {
        addNetwork({});
        for (int i = 0; i < 5; ++i) {
            addApm({.name = std::string("Apm ") + kModels[i], .address = i + 1, .type = kModels[i]});
            panels->addPanel(i + 1, false, test::panelKindOf(kModels[i]));
        }
        makeNetwork();
        started = startUp();
    }
    bool started = false;
};

class PanelLinesFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit PanelLinesFuzzDriver(Failure fail) : fail_(std::move(fail)) {}

    void Run(const std::uint8_t *data, std::size_t size) {
        if (!rig_) {
            rig_ = std::make_unique<PanelRig>();
            if (!rig_->started)
                fail_("the network did not start against the simulator");
        }
        std::size_t at = 0;
        auto byte = [&] { return at < size ? data[at++] : std::uint8_t{0}; };
        const timedate::Seconds now = timedate().GetSeconds();
        while (at < size) {
            const std::uint8_t op = byte();
            const int address = 1 + op % 5;
            std::string line;
            switch (op / 5 % 4) {
            case 0: line = simulatorLine(byte(), byte()); break;
            case 1: line = damaged(simulatorLine(byte(), byte()), byte); break;
            case 2: {
                const std::size_t n = std::min<std::size_t>(byte() % 80, size - std::min(at, size));
                line.assign(reinterpret_cast<const char *>(data) + at, n);
                at += n;
                break;
            }
            case 3:
                // The server's clock is the rig's, the simulator's answers come over a real line:
                // each tick waits for what it sent to be answered, or a loaded machine would see
                // link checks time out that the panels did answer.
                rig_->tick(500, 0);
                awaitAnswers();
                check();
                continue;
            }
            IOApm *apm = rig_->net->ApmAt(address);
            if (!apm) {
                fail_("no APM at " + std::to_string(address));
                return;
            }
            if (byte() % 4 == 0)
                apm->CardReportLine(address, line, now);
            else
                apm->ProcessEvent(address, line, now);
            ++lines_;
            check();
        }
        // Each input on its own: what it queued, published and traced goes with it.
        rig_->net->ClearQueues();
        rig_->publisher.exceptions.clear();
        rig_->publisher.stateChanges.clear();
        rig_->trace.clear();
        rig_->captions.clear();
    }

    std::size_t lines() const { return lines_; }

private:
    static std::string simulatorLine(std::uint8_t pick, std::uint8_t arg) {
        using panelsim::PanelKind;
        namespace ev = panelsim::events;
        static const PanelKind kKinds[] = {PanelKind::Apm4410, PanelKind::Apm4420, PanelKind::Apm4420e,
                                           PanelKind::Apm4420p, PanelKind::Apm4420k};
        static const char *const kReasons[] = {"OK", "LK", "**", "TZ", "AP", "NV", "  ", "XX"};
        switch (pick % 16) {
        case 0:
        case 1:
            return ev::CardRead(kKinds[arg % 5], arg & 8, arg & 16 ? '*' : ' ', std::to_string(arg * 977),
                                kReasons[arg / 32 % 8], "MAIN ENTRANCE EAST");
        case 2: return ev::Input(arg % 40, arg & 1);
        case 3: return ev::Input4420p(arg, arg & 1 ? "ALARM" : arg & 2 ? "FAIL" : "NORMAL");
        case 4: return ev::Output(arg, arg & 1 ? "ON" : "OFF");
        case 5: return ev::DoorContact(arg & 1);
        case 6: return ev::DoorAjar();
        case 7: return ev::Egress();
        case 8: return ev::Restart();
        case 9: return ev::Loop(arg & 1);
        case 10: return ev::Power(arg & 1);
        case 11: return ev::Battery(arg & 1);
        case 12: return ev::MemoryError(arg % 12);
        case 13: return ev::Tamper(arg & 1);
        case 14: return "  " + std::to_string(arg * 31) + " A"; // a line of a card report
        default: return arg & 1 ? "CARD REPORT" : "END CARD REPORT";
        }
    }

    static std::string damaged(std::string line, const std::function<std::uint8_t()> &byte) {
        const int changes = 1 + byte() % 4;
        for (int i = 0; i < changes; ++i) {
            const std::size_t at = line.empty() ? 0 : byte() % (line.size() + 1);
            switch (byte() % 3) {
            case 0: line.resize(std::min(line.size(), at)); break;
            case 1: line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(byte())); break;
            case 2:
                if (at < line.size())
                    line[at] = static_cast<char>(byte());
                break;
            }
        }
        return line;
    }

    // Runs the event loop, woken each millisecond, until nothing sent awaits its answer.
    void awaitAnswers() {
        QDeadlineTimer deadline(kAnswerMs);
        QTimer wake;
        wake.start(1);
        while (rig_->net->OutstandingPackets() != 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    void check() {
        if (rig_->net->OutstandingPackets() > IOTransport::kMaxOutstanding)
            fail_("outstanding queue past its bound");
        if (!rig_->net->isRunning())
            fail_("the network stopped");
    }

    // Long enough for a simulator starved of CPU, short enough for a line that never answers.
    static constexpr int kAnswerMs = 2000;

    Failure fail_;
    std::unique_ptr<PanelRig> rig_;
    std::size_t lines_ = 0;
};

} // namespace orvessa::fuzz
