#pragma once
// Where the audit trail puts a row: which fields take an action's texts, and which of the
// trail's daily tables takes a row of a given day.
#include <array>
#include <cstdint>

namespace orvessa {

// The audit fields that take the first, second and third text of an action with this code;
// -1 where the code uses no such text.
std::array<int, 3> AuditTextFields(unsigned code);

// The trail keeps the tables of the day before its day, its day and the day after.
enum class AuditTarget {
    Yesterday,
    Today,
    Tomorrow,       // the day after, while the clock still shows the trail's day: no roll
    RollToTomorrow, // the day after, and the clock has reached it: the tables move on one day
    OtherDay        // any other day: a table of its own, opened for the one row
};

// Days are the seconds values of their starts.
AuditTarget AuditTargetFor(std::int64_t rowDay, std::int64_t trailDay, std::int64_t clockDay);

} // namespace orvessa
