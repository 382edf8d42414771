#pragma once
// The holiday and APM rows as the holiday list changes them. Each change of a holiday's list
// flags is written in place, under the row's lock, so a failed write leaves the row as it was
// (never deleted and not put back) and a row another station deleted is never made again from
// its name alone. The reload step marks the APMs that keep their own holiday lists and queues
// "modified" for each.
#include "common/pxtables/pxtables.h"

#include <string>
#include <vector>

class TDispatchQueue;

namespace orvessa {

// What became of a change: made, the row was not there (nothing written), or the write failed
// (nothing changed; TakeLastDbError tells why).
enum class HolidayWrite { done, missing, failed };

// List 1 or 2's flag: field "List 1" or "List 2".
int HolidayListField(int list);
// Membership is the flag "Y", nothing else.
bool InHolidayList(const pxHolidayRecord &row, int list);

// Takes the holiday out of list k: while the other list holds it, list k's flag becomes "N";
// otherwise the row goes.
HolidayWrite RemoveHolidayFromList(pxHoliday &table, const std::string &name, int list);
// Moves it from list k to the other: k's flag empty, the other's "Y".
HolidayWrite MoveHoliday(pxHoliday &table, const std::string &name, int from);
// Puts it into the other list as well: both flags "Y".
HolidayWrite MirrorHoliday(pxHoliday &table, const std::string &name, int from);

// Some APM row has "Modified" "N": there is a panel to tell.
bool AnyApmToReload(pxAPM &apms);

struct HolidayReload {
    std::vector<std::string> marked; // "network@apm" of each APM marked "Modified" "Y"
    std::vector<std::string> failed; // those whose mark could not be written
    int error = 0;                   // the first failed write's database error
    bool queued = false;             // "modified" was queued for every APM marked
};

// Visits every APM row whose "Modified" is "N" once; each of a model other than 4410 and 4420
// is marked "Y" and, when the queue may send (SendAllowed), gets "modified" (kind 6, code 23).
// The rows are read first and then written, so the walk never meets its own writes, and there
// is no limit to how many.
HolidayReload MarkApmsForHolidays(pxAPM &apms, TDispatchQueue *queue);

} // namespace orvessa
