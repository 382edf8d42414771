#pragma once
// The panels of a network as the host sees them on the line: each numbered command frame is
// answered with a reply header naming its number and a reply message that echoes the command
// and ends in a result marker; report lines (events, card reports) go out unasked, with their
// checksum. Faults of the panels themselves (skipped replies, missing headers, wrong sums) are
// switched on here; faults of the line are the simulator's.
#include "tools/panelsim/sim/panel_model.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace panelsim {

class PacketPanel : public PanelModel {
public:
    struct Command {
        std::uint32_t number = 0;
        std::string text;
    };
    // The marker a command is answered with ("+", " ?", " X", ... or "" for none).
    using MarkerRule = std::function<std::string(const Command &)>;
    // True for a command the panels leave unanswered.
    using SkipRule = std::function<bool(const Command &)>;

    // Bytes held while a frame is incomplete, at most.
    static constexpr std::size_t kMaxHeld = 8192;
    // Report lines waiting for a tick (behind a modem, for the carrier), at most; a report
    // beyond them is dropped with a notice.
    static constexpr std::size_t kMaxReports = 1000;

    void onReceive(std::string_view bytes, const Reply &reply) override;
    // Sends the report lines queued since the last tick.
    void onTick(const Reply &reply) override;

    void setMarkerRule(MarkerRule rule) { markerRule_ = std::move(rule); }
    void setSkipRule(SkipRule rule) { skipRule_ = std::move(rule); }
    // Reply messages go out without the header that names their packet.
    void setOmitHeaders(bool omit) { omitHeaders_ = omit; }
    // Report lines go out with a sum that is one off.
    void setBadChecksums(bool bad) { badChecksums_ = bad; }

    // Queues a report line body (between STX and ETX) for the next tick; the checksum field is
    // added when checksum is set. False when too many wait already and it was dropped.
    bool queueReport(const std::string &body, bool checksum = true);
    // "mm/dd DA hh:mm RDR aa " in front of the text: the line of a panel at reader address aa.
    static std::string EventBody(const std::string &stamp, int address, const std::string &text);
    // The body with its checksum field: "<", a five-digit sequence and ">", then the sum of every
    // character through the ">" taken as signed bytes, in decimal. off is added to the sum.
    static std::string WithChecksum(const std::string &body, unsigned sequence, int off = 0);

    const std::vector<Command> &commands() const { return commands_; }
    // Bytes between frames: raw writes such as "\r\n\r\n", DC1, DC3 or a lone CR.
    const std::string &stray() const { return stray_; }
    int repliesSkipped() const { return skipped_; }

private:
    bool takeFrame(const Reply &reply);
    void answer(const Command &command, const Reply &reply);

    std::string held_;
    std::vector<Command> commands_;
    std::string stray_;
    std::deque<std::string> reports_;
    MarkerRule markerRule_;
    SkipRule skipRule_;
    bool omitHeaders_ = false;
    bool badChecksums_ = false;
    unsigned sequence_ = 0;
    int skipped_ = 0;
};

} // namespace panelsim
