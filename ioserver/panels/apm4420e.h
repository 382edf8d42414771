#pragma once
// The APM of model 4420e, the first panel that keeps its own zones, holidays, point schedules
// and site codes: on top of the 4420 it downloads its zone table ("apmzone") with each zone's
// normal and two holiday parts, the two holiday lists, a zone-letter list per point schedule
// slot, the site codes and cards with all their interval letters; it asks doors, inputs and
// outputs for their state, reports doors held open and egress, and takes the network window's
// reload commands. Its card format, occupancy, keypad and options come from its "apm4420e" row.
// Models 4420p and 4420k derive from it; for an object of an older model it behaves as a 4420.
#include "ioserver/panels/apm4420.h"

class pxAPMZoneRecord;
class pxPointRecord;

namespace orvessa {

class ApmZones;
class ScheduleIntervals;

class IOApm4420e : public IOApm4420 {
public:
    // A holiday list holds entries 0-9; the slots of point schedules run 1-24, and the panel's
    // slots 1-13 are cleared when no point uses them.
    static constexpr int kHolidaysPerList = 10;
    static constexpr int kScheduleSlots = 24;
    static constexpr int kClearedSlots = 13;

    // Point states of the 4420e's own event lines.
    static constexpr int kStateEgress = 18;
    static constexpr int kStateDoorAjar = 19;

    IOApm4420e(IONetwork &network, const std::string &name, bool flag);
    ~IOApm4420e() override;

    // After the points' own reload, the point schedules when a point's row asks for them.
    void RefreshPoints(bool reload) override;
    void ProcessEvent(int panelAddress, const std::string &line, timedate::Seconds time) override;
    // The 4420 initialize, then the site codes, holidays (no clears) and point schedules.
    void Initialize() override;
    // The points' reload, then the site codes, holidays (with clears) and point schedules.
    void Modified() override;
    // Up to three lines: the normal times with their days, holiday 1 and holiday 2; either
    // door. A part whose times are both "00:00" is left out when skipping empty ones.
    void SendZone(int doorPoint, char zone, const std::string &interval, bool skipEmpty) override;
    void ClearZone(int doorPoint, char zone) override;
    // "U nn-[P]<card>:<letters>".
    void SendCardIntervalsOf(int doorPoint, const std::string &card, const pxCardRecord &row,
                             const std::string &letters) override;
    // The zone rows changed since they were last sent ("Y", or "D" deleted) are sent and marked.
    void SendScheduleZones(int pointAddress, const std::string &schedule, bool skipEmpty) override;
    void AppendOptions(std::string &options) override;
    void ReloadTimeSchedules() override;
    // Asks the operator whether to load the holidays into every panel of the network; only
    // ever from the operator's own command.
    void ReloadHolidays() override;
    void ReloadCards() override;
    void Reinitialize() override;
    void ColdRestart() override {}
    void WarmRestart() override {}
    void QueryDoor(int doorPoint) override;
    void QueryInput(int pointAddress) override;
    void QueryOutput(int pointAddress) override;
    void SendCardFormat() override;
    // Only with anti-passback on, for a one-door APM.
    void SendOccupancy() override;
    void SendKeypad() override;

    // The two holiday lists; the entries no holiday fills are cleared unless told not to, and
    // global lines go to every panel of the network (address 00).
    virtual void SendHolidays(bool noClearing, bool global);
    // A line of zone letters per point schedule slot, and clears for the slots no point uses.
    virtual void SendPointSchedules();
    virtual void SendSiteCodes();
    // Every zone of the zone table as it stands, then the doors' access intervals.
    virtual void SendAllZones();

protected:
    // The 4420e grammar, for a line already taken; other lines go to the 4420 grammar.
    void ReadEvent4420e(int panelAddress, const std::string &line, timedate::Seconds time);
    // Queues lines from the last built to the first.
    void QueueReversed(const std::vector<std::string> &lines);
    // What a point's schedules give its lines: the intervals of its own schedule less those of
    // the zones it fills, and for a door those of its contact schedule.
    struct PointIntervals {
        std::vector<std::string> own;
        std::vector<std::string> contact;
    };
    PointIntervals IntervalsOf(const pxPointRecord &row, int address, const ApmZones &zones,
                               ScheduleIntervals &schedules) const;
    // The letters of the door's zones ('1', '2') that hold the intervals; the zones a point's
    // own schedule fills left out when asked.
    static std::string ZoneLetters(const ApmZones &zones, const std::vector<std::string> &intervals, char door,
                                   bool noSpecial);
    // A row of the zone table: its zone on its door ("Door" "1" or "2").
    void SendZoneRow(const pxAPMZoneRecord &row, bool skipEmpty);
    // Says in the log how many lines of a download did not fit.
    void LogLeftOut(int count, const char *what) const;

private:
    void readDoorContact(int panelAddress, const std::string &line, timedate::Seconds time);
    void readEgress(int panelAddress, const std::string &line, timedate::Seconds time);
};

} // namespace orvessa
