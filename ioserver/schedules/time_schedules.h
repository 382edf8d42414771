#pragma once
// The I/O server's cache of time schedules and holidays: which named schedule is active at a
// moment, and which holiday mode holds now. Networks connect by their connect schedule, points
// follow theirs and modules test them, many times a tick, so the rows of "timesch", "timeint"
// and "holiday" are read into memory once and evaluated there.
//
// A holiday mode (0 an ordinary day, 1 a day of holiday list 1, 2 of list 2) picks which pair
// of an interval's times counts: "Start Time"/"Stop Time" on the interval's marked weekdays,
// "H1 ..." or "H2 ..." on any weekday. Times are whole minutes: an interval from 08:00 to
// 17:00 holds from 08:00:00 through 17:00:59, whenever it is asked. An interval whose stop
// lies before its start (22:00-06:00) never holds.
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvessa {

class TimeScheduleCache {
public:
    static constexpr std::size_t kMaxSchedules = 1024;
    static constexpr std::size_t kMaxIntervals = 8;
    static constexpr std::size_t kMaxHolidays = 10;
    // How long a name that a reload did not find is taken as missing without reloading again.
    static constexpr std::uint32_t kMissingMemoryMs = 10000;

    static constexpr const char *kAlways = "<Always>";
    static constexpr const char *kNever = "<Never>";

    // Rebuilds the cache from the tables, and takes the holiday mode from [IOServer] "Holiday
    // Active". Rows beyond the limits are left out, each kind named once in the log.
    void Load();
    // The empty name and "<Never>" never, "<Always>" always; a name the cache lacks reloads it
    // once, and one still missing then counts as inactive for kMissingMemoryMs.
    bool IsActive(const std::string &name, timedate::Seconds time);

    // The mode the schedules are evaluated in.
    int HolidayMode() const { return holidayMode_; }
    void SetHolidayMode(int mode) { holidayMode_ = mode; }
    // Reads the holiday lists again and answers the mode at that time: 1 while a list-1 holiday
    // holds, else 2 while a list-2 holiday holds, else 0.
    int HolidayModeAt(timedate::Seconds time);

    std::size_t ScheduleCount() const { return names_.size(); }
    int Loads() const { return loads_; }

private:
    // One time text as "%d:%d" reads it: a text without ":" sets nothing, and the fields read
    // stay unset when the text holds no number where one is looked for.
    struct TimeText {
        bool used = false;
        std::optional<int> hour, minute;
    };
    struct Interval {
        std::array<TimeText, 3> starts; // ordinary days, list 1, list 2
        std::array<TimeText, 3> stops;
        std::array<bool, 7> days{};     // Monday ... Sunday
        // Seconds of the day from the start's first to the stop's last, where both texts are
        // whole times.
        std::array<int, 3> from{}, to{};
    };
    struct Schedule {
        std::vector<Interval> intervals;
        // Every interval has both times of the pair: none takes a time from the one before.
        std::array<bool, 3> whole{true, true, true};
    };

    struct Holiday {
        std::string startDate, startTime, stopDate, stopTime, name;
    };

    void loadSchedules();
    void loadIntervals();
    void loadHolidays();
    void addHoliday(std::vector<Holiday> &list, int number, const Holiday &holiday);
    bool lookUp(const std::string &name, std::size_t &slot);
    bool scheduleHolds(std::size_t slot, timedate::Seconds time) const;
    static bool holdsWithCarriedTimes(const Schedule &schedule, std::size_t pair, std::size_t weekday,
                                      timedate::Seconds dayStart, timedate::Seconds time);
    bool holidayHolds(const Holiday &holiday, timedate::Seconds time);
    static Interval intervalOf(const pxTimeIntervalRecord &row);
    void noteMidnight(const std::string &schedule, const pxTimeIntervalRecord &row, const Interval &interval);
    // Logs a line once for the life of the cache.
    void logOnce(const std::string &line);

    std::vector<std::string> names_;
    std::unordered_map<std::string, std::size_t> slots_;
    std::vector<Schedule> schedules_; // by slot
    std::vector<Holiday> list1_, list2_;
    std::unordered_map<std::string, std::uint32_t> missing_; // name -> tick of the reload that missed it
    std::set<std::string> logged_;
    int holidayMode_ = 0;
    int loads_ = 0;
};

} // namespace orvessa
