#pragma once
// Where a time schedule is used: the places that name a schedule, asked in a fixed order
// (access schedules, points, door position sensors, networks). The where-used report lists
// them, the editor refuses a rename while any exists, and the list refuses a delete by the
// first place found (there without the door position sensors).
#include <string>
#include <vector>

class StringPairList;

namespace orvessa {

enum class ScheduleUsePlace { AccessSchedule, Point, AccessPoint, Network };

struct ScheduleUse {
    ScheduleUsePlace place;
    // Empty for a point of a type the report does not list: it still counts as a use.
    std::string item, role;

    bool Listed() const { return !item.empty(); }
};

struct ScheduleUseSearch {
    bool accessPoints = true; // the door table's Contact Schedule
    bool firstOnly = false;   // the first use ends the search
};

// Every use of the schedule in order. A schedule without a name has none: an empty name
// would match every place that has no schedule.
std::vector<ScheduleUse> FindScheduleUses(const std::string &schedule, ScheduleUseSearch search = {});

// The report's pairs (item text, role text) appended for each listed use; answers how many
// pairs were added.
int FindUsers(const std::string &schedule, StringPairList &pairs);

// A use at any place, door position sensors included.
bool ScheduleIsUsed(const std::string &schedule);

// Why the list refuses to delete the schedule: a message number (826, 834, 833, 835), or 0.
int ScheduleDeleteRefusal(const std::string &schedule);

} // namespace orvessa
