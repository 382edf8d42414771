#pragma once
// The elevator APM: a 4420k whose "apm4420k" row has "Floors" 1-64. Its reader takes the cards
// of the people in the car and its outputs release the floor buttons (outputs 305-368 are the
// floors 1-64). It keeps the 4420k's polling, event numbers and restarts, and sends its own
// option list, panel options, point schedules, and the zone intervals and floor schedules of
// its floor groups (the "ptgptype" rows of Type "Floor").
#include "ioserver/io_apm4420k.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvessa {

class IOElevator : public IOApm4420k {
public:
    static constexpr int kFirstFloorPoint = 305;
    static constexpr int kLastFloorPoint = 368;
    static constexpr int kFloorMaskBytes = 8;
    // Floor-schedule IDs are bits of a card row's 32-bit "Intervals": 0-31.
    static constexpr int kScheduleIds = 32;
    static constexpr int kDefaultFloorCheckSeconds = 60;

    IOElevator(IONetwork &network, const std::string &name, bool flag);
    ~IOElevator() override;

    // The 4420k's initialize, then site codes, holidays (no clears), point schedules, floor
    // schedules, panel options, password, keypad index, timed anti-passback and the door lock.
    void Initialize() override;
    // The 4420k's, then the same downloads with the holiday clears.
    void Modified() override;
    // The points' own reload only: the point schedules are the elevator's.
    void RefreshPoints(bool reload) override { IOApm::RefreshPoints(reload); }
    void AppendOptions(std::string &options) override;
    void SendCardFormat() override;
    // 63 (addintervals) sends the point schedules, intervals and floor schedules.
    void HandleCommand(const std::string &target, const NMessage &message) override;
    void ReloadTimeSchedules() override;
    // Without asking whether to load them globally.
    void ReloadHolidays() override;

    // "A nn-P", keypad on/off and its zones, "E nn-A;*:<pulse>" and the supervision of inputs 1, 2.
    void SendPanelOptions();
    // One "T" line per input and output point, queued from the last to the first.
    void LoadPointSchedules(bool skipEmpty);
    // The zones the floor schedules use, each once, then one "E nn-B" line per floor schedule.
    void LoadIntervalsAndGroups(bool skipEmpty);
    void LoadAccessIntervals();
    // Floor schedules stored since the last commit: "4" rows deleted, "3" and "5" set to "2".
    void CommitFloorSchedules();

    // 0-25 'A'-'Z', 26-31 'a'-'f'; 0 for an ID outside 0-31.
    static char ScheduleLetter(int id);
    // The ID of a schedule letter; -1 for a letter that is none.
    static int ScheduleId(char letter);

    const std::vector<std::string> &floorGroupHashes() const { return hashes_; }
    std::uint32_t floorCheckInterval() const { return floorCheckMs_; }
    bool reloadCards() const { return reloadCards_; }
    bool reloadAll() const { return reloadAll_; }

private:
    // The hash numbers of the APM's floor groups, in table order.
    std::vector<std::string> readFloorGroupHashes() const;
    std::string floorMask(const std::string &hash) const;
    std::string floorZoneLetters(const pxFloorScheduleRecord &row) const;
    std::string keypadLetters(const std::string &schedule) const;
    void sendElevatorDownloads(bool initializing);

    std::string apmName_;
    std::vector<std::string> hashes_;
    // The "apm4420k" row as last found: what the options take while the row is missing.
    pxAPM4420kRecord foundRow_;
    bool rowEverFound_ = false;
    std::uint32_t floorCheckMs_ = kDefaultFloorCheckSeconds * 1000;
    bool reloadCards_ = true;
    bool reloadAll_ = false;
};

} // namespace orvessa
