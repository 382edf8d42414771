#pragma once
// The elevator APM: a 4420k whose "apm4420k" row has "Floors" 1-64. Its reader takes the cards
// of the people in the car and its outputs release the floor buttons (outputs 305-368 are the
// floors 1-64). It keeps the 4420k's polling, event numbers and restarts, and sends its own
// option list, panel options, point schedules, and the zone intervals and floor schedules of
// its floor groups (the "ptgptype" rows of Type "Floor").
#include "ioserver/panels/apm4420k.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvessa {

class FloorGroup;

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
    // 63 (addintervals) sends the point schedules, intervals and floor schedules; 66-68
    // (readdcard, addcardgroup, readdcardgroup) make every floor group read its schedules again
    // and load its cards.
    void HandleCommand(const std::string &target, const NMessage &message) override;
    void ReloadTimeSchedules() override;
    // Without asking whether to load them globally.
    void ReloadHolidays() override;
    // The floor groups' loaded cards ("I") are marked to load ("F") again.
    void ReloadCards() override;
    // Outputs are floors.
    std::unique_ptr<IOPoint> MakePoint(PointType type, const std::string &name, int address, bool flag) override;
    // The floor groups' card loading and the floor check instead of the points' schedule checks.
    void TickPoints() override;
    // True while one floor group is marked loading: the others wait with their cards.
    bool AnyFloorGroupLoading() const;
    // Asks every floor for its state.
    void QueryFloorStates();

    // Card reports (" " entry, "X" exit reader) become card events; "<" at the start of a line
    // is a bad message.
    void ProcessEvent(int panelAddress, const std::string &text, timedate::Seconds time) override;
    // Publishes a card event under the elevator's own responses, reloads a refused card (or
    // every valid one, when set so) on the floor groups, and runs the configured module.
    virtual void CardEvent(int code, const std::string &card, const std::string &text, timedate::Seconds time);
    // The card is evaluated again on every floor group.
    virtual void CardPresented(const std::string &card);
    // A card with the floor-schedule letters it may use: "U nn-<card>:<flag>;O;<letters>", with
    // ";L:<start>-<end>" when the card has both dates. Nothing for a card without a row.
    virtual void SendFloorCard(int panelAddress, const std::string &card, const std::string &flag,
                               const std::string &letters);
    // The same from the card's row the caller has just read.
    void SendFloorCardOf(int panelAddress, const std::string &card, const pxCardRecord &row, const std::string &flag,
                         const std::string &letters);
    // The event code of a card report: 0x400 for the exit reader, 0x800-0x809 by status and reason.
    static int CardEventCode(char direction, char status, const std::string &reason);
    // Up to 30 leading "0" gone.
    static std::string StripLeadingZeros(const std::string &card);
    const std::string &lastReloadedCard() const { return lastReloadedCard_; }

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
    const std::vector<std::unique_ptr<FloorGroup>> &floorGroups() const { return floorGroups_; }
    // The rights of the card the floor groups evaluated last, kept for the card's other groups.
    struct EvaluatedCard {
        std::string card;
        bool master = false;
        std::vector<std::string> groups;
    };
    EvaluatedCard &lastEvaluated() { return lastEvaluated_; }
    std::uint32_t floorCheckInterval() const { return floorCheckMs_; }
    bool reloadCards() const { return reloadCards_; }
    bool reloadAll() const { return reloadAll_; }

protected:
    void ReadNumberedEvent(int panelAddress, const std::string &line, timedate::Seconds time) override;
    // Inputs are 1-99: a three-digit number of 101-199 names the input point itself.
    int InputReportPoint(int number) const override {
        return number >= 101 && number <= 199 ? number : InputAddress(number);
    }
    // The elevator's reports: "ON" sets 1 and "OFF" 2, the reverse of the 4420k.
    int OutputReportState(bool on) const override { return on ? 1 : 2; }

private:
    void readCardReport(const std::string &line, timedate::Seconds time);
    void reloadCard(const std::string &card);
    // The hash numbers of the APM's floor groups, in table order.
    std::vector<std::string> readFloorGroupHashes() const;
    std::vector<pxPointGroupTypeRecord> floorGroupRows() const;
    void makeFloorGroups();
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
    // "Enabled" of the "apm" row when the elevator was made.
    bool enabledWhenMade_ = false;
    IOTimer floorCheck_;
    std::string lastReloadedCard_;
    std::vector<std::unique_ptr<FloorGroup>> floorGroups_;
    EvaluatedCard lastEvaluated_;
    // The whole line whose number is being taken, for the report of one that is nothing else.
    std::string numberedLine_;
};

} // namespace orvessa
