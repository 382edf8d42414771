#pragma once
// The APM of the oldest panel model: its option list from its "apm4410" row, the one zone a
// point's schedule fills, and its event grammar (card reads, inputs, the door contact,
// restarts, loop reports). The later models derive from it and fall back to its grammar.
#include "ioserver/panels/apm.h"

#include <span>

namespace orvessa {

class IOApm4410 : public IOApm {
public:
    // Exceptions of the event lines.
    static constexpr int kBatteryLow = 261;
    static constexpr int kBatteryNormal = 262;
    static constexpr int kPowerFail = 263;
    static constexpr int kPowerNormal = 264;
    static constexpr int kRestarted = 265;
    static constexpr int kBadMessage = 267;
    static constexpr int kNoSuchPoint = 277;
    static constexpr int kFirstMemoryError = 283;

    // Card-read codes: an exit reader adds kExitReader to the code of what happened.
    static constexpr int kExitReader = 1024;
    static constexpr int kValidAccess = 2048;

    static constexpr int kTamperInput = 9;

    // What a card read's reason adds to a refused read's code.
    struct Reason {
        const char *text;
        int code;
    };

    IOApm4410(IONetwork &network, const std::string &name, bool flag);
    ~IOApm4410() override;

    void ProcessEvent(int panelAddress, const std::string &line, timedate::Seconds time) override;
    // Point 303's schedule fills zone "I" with its first interval.
    void SendScheduleZones(int pointAddress, const std::string &schedule, bool skipEmpty) override;
    // ",1" egress, ",2" a door denies access, ",3" anti-passback, ",4" no exit keypad; ","
    // when none holds; nothing without an "apm4410" row.
    void AppendOptions(std::string &options) override;
    // The panel answers no state queries.
    void QueryDoor(int doorPoint) override { (void)doorPoint; }
    void QueryInput(int pointAddress) override { (void)pointAddress; }
    void QueryOutput(int pointAddress) override { (void)pointAddress; }

protected:
    struct CardGrammar {
        std::size_t maxText;
        std::span<const Reason> reasons;
        bool pointFirst;  // a missing door point is reported before the line is read
        bool dropTagged;  // a text holding "<" and ">" is left out
    };

    // The line is from this APM's address or beyond (else it is ignored); the panel is alive.
    bool TakesLineFrom(int panelAddress);
    // The 4410 grammar, for a line already taken.
    void ReadEvent4410(int panelAddress, const std::string &line, timedate::Seconds time);
    void ReadCardRead(int panelAddress, const std::string &line, timedate::Seconds time, const CardGrammar &grammar);
    void ReadDoorContact(int panelAddress, const std::string &line, timedate::Seconds time);
    // Sets the state of the point at the address, or reports that there is none.
    void SetPointState(int address, int state, const std::string &line, timedate::Seconds time);
    void ReportLine(int code, const std::string &line, timedate::Seconds time);
    struct OptionFlags;
    // The flags from the model row's "Egress" and "Exit Keypad", the doors' "Denied Access"
    // and the "apm" row's "Anti Passback" (which the APM's own flag takes again).
    OptionFlags ReadOptionFlags(const std::string &egress, const std::string &exitKeypad);

private:
    void readInput(const std::string &line, timedate::Seconds time);
    void readLoop(const std::string &line, timedate::Seconds time);
};

// The four option flags every model's list starts with.
struct IOApm4410::OptionFlags {
    bool egress = false;
    bool deniedDoor = false;
    bool antiPassback = false;
    bool noExitKeypad = false;

    // ",1", ",2", ",3", ",4" for the flags that hold.
    std::string Text() const;
};

} // namespace orvessa
