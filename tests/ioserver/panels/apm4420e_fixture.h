#pragma once
// A 4420e at address 7 of network "North" against a simulated 4420e panel, with the rows its
// own downloads read: the interval "Weekday" (08:00-17:00 Monday to Friday, holiday 1
// 09:00-12:00, holiday 2 empty) of schedule "Office", and helpers for zone rows, holidays and
// the schedules of points and doors.
#include "tests/ioserver/panels/apm_fixture.h"

namespace orvessa::test {

struct Rig4420e : ApmRig {
    explicit Rig4420e(ApmSetUp setUp = {}) : ApmRig(withModel(std::move(setUp))) {
        addInterval("Weekday", "Office", "08:00", "17:00", "YYYYYNN", "09:00-12:00", "00:00-00:00");
    }
    static ApmSetUp withModel(ApmSetUp setUp) {
        if (setUp.type != "4420p" && setUp.type != "4420k") // the later models' rigs build on this one
            setUp.type = "4420e";
        setUp.address = 7;
        return setUp;
    }

    void addZone(const std::string &door, const std::string &zone, const std::string &interval,
                 const std::string &modified = "N") {
        pxAPMZoneRecord row;
        row.SetText("Name", kApm);
        row.SetText("Network", "North");
        row.SetText("Door", door);
        row.SetText("Zone", zone);
        row.SetText("Interval", interval);
        row.SetText("Count", "1");
        row.SetText("Modified", modified);
        ASSERT_TRUE(pxAPMZone().Insert(row)) << door << zone;
    }
    std::string zoneModified(const std::string &door, const std::string &zone) const {
        pxAPMZoneRecord row;
        row.SetText("Name", kApm);
        row.SetText("Network", "North");
        row.SetText("Door", door);
        row.SetText("Zone", zone);
        return pxAPMZone().Find(row) ? row.Text("Modified") : "<missing>";
    }
    // lists: "1", "2" or "12".
    void addHoliday(const std::string &name, const std::string &startTime, const std::string &startDate,
                    const std::string &stopTime, const std::string &stopDate, const std::string &lists) {
        pxHolidayRecord row;
        row.SetText("Name", name);
        row.SetText("Start Time", startTime);
        row.SetText("Start Date", startDate);
        row.SetText("Stop Time", stopTime);
        row.SetText("Stop Date", stopDate);
        row.SetText("List 1", lists.find('1') != std::string::npos ? "Y" : "N");
        row.SetText("List 2", lists.find('2') != std::string::npos ? "Y" : "N");
        ASSERT_TRUE(pxHoliday().Insert(row)) << name;
    }
    // A point of the APM whose own time schedule is that one.
    void addScheduledPoint(const std::string &name, const std::string &address, const std::string &type,
                           const std::string &schedule) {
        addApmPoint(name, address, type);
        ASSERT_TRUE(ChangePointField(name, kApm, "North", "Time Schedule", schedule));
    }
    void setContactSchedule(const std::string &door, const std::string &schedule) {
        pxAccessPointRecord row;
        row.SetText("Name", door);
        row.SetText("Network", "North");
        row.SetText("APM", kApm);
        ASSERT_TRUE(pxAccessPoint().Modify(row, [&](pxRecord &current) {
            pxSetText(current, pxAccessPointRecord::Index("Contact Schedule"), schedule);
            return true;
        }));
    }
    // An interval that only lends its name to zones and schedules.
    void addNamedInterval(const std::string &name, const std::string &schedule) {
        addInterval(name, schedule, "06:00", "07:00", "NNNNNYY");
    }
};

// "H 07-13;00:00,00/00-00:00,00/00": the clear of one holiday entry.
inline std::string holidayClear(const std::string &to, int list, int entry) {
    return "H " + to + "-" + std::to_string(list) + std::to_string(entry) + ";00:00,00/00-00:00,00/00";
}

} // namespace orvessa::test
