/*
 * Evaluates time schedules from memory. Load gives each schedule name a slot, files the intervals
 * under those slots and precomputes their seconds of the day, then reads the holidays and the
 * stored mode. IsActive finds the slot, reloading for an unknown name, and tests the intervals
 * against the time pair the mode selects. HolidayModeAt only works out a mode; it takes effect
 * when the caller passes it to SetHolidayMode. Rows left out or unusable are reported through
 * logOnce.
 */
#include "ioserver/schedules/time_schedules.h"

#include "ioserver/app/timer.h"
#include "ioserver/schedules/schedule_rows.h"
#include "ioserver/publishing/notices.h"
#include "platform/ini/ini.h"

#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

// The holiday mode is the index into these names, into kStops and kPairNames, and into the arrays
// of Interval and Schedule, so all must keep the same order.
constexpr pxTimeIntervalRecord::FieldName kStarts[] = {"Start Time", "H1 Start Time", "H2 Start Time"};
constexpr pxTimeIntervalRecord::FieldName kStops[] = {"Stop Time", "H1 Stop Time", "H2 Stop Time"};
// Monday first, to match the numbers weekdayOf gives.
constexpr pxTimeIntervalRecord::FieldName kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                     "Friday", "Saturday", "Sunday"};
constexpr const char *kPairNames[] = {"", "H1 ", "H2 "};

constexpr timedate::Seconds kLastSecondOfMinute = 59;
// One past Sunday's index 6, so it must be tested for before it is used as an index into an
// interval's days.
constexpr std::size_t kAnyWeekday = 7;

// Days since 1 January 1970 on the timedate scale, rounded down.
std::int64_t dayNumberOf(timedate::Seconds time) {
    const timedate::Seconds since = time - timedate::kOffset;
    // Integer division rounds toward zero, so times before 1970 need the shift: one second before
    // gives 0 - 1, day -1, and a full day before still gives day -1.
    return since >= 0 ? since / timedate::kSecondsPerDay : (since + 1) / timedate::kSecondsPerDay - 1;
}

// Monday 0 ... Sunday 6; 1 January 1970 was a Thursday.
int weekdayOf(std::int64_t dayNumber) { return static_cast<int>(((dayNumber + 3) % 7 + 7) % 7); }

// The visitor gets the same record each time, refilled, so it must copy whatever it keeps.
template <class Table, class Row, class Visit> void walkRows(Visit visit) {
    Table table;
    Row row;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        visit(row);
    table.SelectEnd();
}

// A holiday's date and time into when, on the year of when: false unless both were read.
bool setDateAndTime(timedate &when, const std::string &date, const std::string &time) {
    // The separators are checked first, so that a text of another form does not reach Parse. The
    // date is parsed before the time into the same object; on failure that object may be half
    // changed and is not to be used.
    return date.find('/') != std::string::npos && when.Parse(date.c_str()) && time.find(':') != std::string::npos &&
           when.Parse(time.c_str());
}

} // namespace

void TimeScheduleCache::Load() {
    // Counted before the reads, so a load that throws is counted too.
    ++loads_;
    loadSchedules();
    // Needs the slots of loadSchedules: an interval whose schedule has no slot is dropped.
    loadIntervals();
    loadHolidays();
    holidayMode_ = ini::profileInt("IOServer", "Holiday Active", 0);
}

void TimeScheduleCache::loadSchedules() {
    names_.clear();
    slots_.clear();
    std::size_t beyond = 0;
    walkRows<pxTimeSchedule, pxTimeScheduleRecord>([&](const pxTimeScheduleRecord &row) {
        if (names_.size() == kMaxSchedules) {
            ++beyond;
            return;
        }
        // The current size is the slot this row is about to take in names_, so this must precede
        // the push. With a repeated name the first slot stays in force, and the later row still
        // uses up a slot and counts toward the limit.
        slots_.emplace(row.Text("Name"), names_.size());
        names_.emplace_back(row.Text("Name"));
    });
    if (beyond > 0)
        logOnce("time schedules beyond the first " + std::to_string(kMaxSchedules) +
                " are not evaluated; the first left out is the " + std::to_string(kMaxSchedules + 1) +
                "th row of \"timesch\"");
}

void TimeScheduleCache::loadIntervals() {
    // One empty schedule for each slot, with all three pairs counted as whole until an interval
    // proves otherwise.
    schedules_.assign(names_.size(), {});
    walkRows<pxTimeInterval, pxTimeIntervalRecord>([&](const pxTimeIntervalRecord &row) {
        const std::string schedule = row.Text("Time Schedule Name");
        const auto slot = slots_.find(schedule);
        if (slot == slots_.end())
            return; // a free interval, or one of a schedule left out
        Schedule &cached = schedules_[slot->second];
        std::vector<Interval> &intervals = cached.intervals;
        if (intervals.size() == kMaxIntervals) {
            logOnce("time schedule \"" + schedule + "\" has more than " + std::to_string(kMaxIntervals) +
                    " intervals; \"" + row.Text("Name") + "\" and any after it are not evaluated");
            return;
        }
        intervals.push_back(intervalOf(row));
        const Interval &added = intervals.back();
        for (std::size_t pair = 0; pair < 3; ++pair)
            cached.whole[pair] = cached.whole[pair] && added.starts[pair].minute && added.stops[pair].minute;
        noteMidnight(schedule, row, added);
    });
}

void TimeScheduleCache::loadHolidays() {
    list1_.clear();
    list2_.clear();
    for (const pxHolidayRecord &row : HolidayRows()) {
        const Holiday holiday{row.Text("Start Date"), row.Text("Start Time"), row.Text("Stop Date"),
                              row.Text("Stop Time"), row.Text("Name")};
        // A holiday marked for both lists is put in both; HolidayModeAt settles which one wins.
        if (std::string(row.Text("List 1")) == "Y")
            addHoliday(list1_, 1, holiday);
        if (std::string(row.Text("List 2")) == "Y")
            addHoliday(list2_, 2, holiday);
    }
}

void TimeScheduleCache::addHoliday(std::vector<Holiday> &list, int number, const Holiday &holiday) {
    if (list.size() < kMaxHolidays) {
        list.push_back(holiday);
        return;
    }
    // The lists are read again at each HolidayModeAt, so without logOnce this line would be
    // repeated at each check.
    logOnce("holiday list " + std::to_string(number) + " has more than " + std::to_string(kMaxHolidays) +
            " holidays; \"" + holiday.name + "\" is not looked at");
}

TimeScheduleCache::Interval TimeScheduleCache::intervalOf(const pxTimeIntervalRecord &row) {
    // "8:30" gives hour 8 and minute 30, "8:" gives the hour alone, ":30" is used but gives
    // neither, and "830" is not used at all.
    const auto read = [](const char *text) {
        TimeText out;
        if (!std::strchr(text, ':'))
            return out;
        out.used = true;
        int hour = 0, minute = 0;
        const int fields = std::sscanf(text, "%d:%d", &hour, &minute);
        if (fields >= 1)
            out.hour = hour;
        if (fields >= 2)
            out.minute = minute;
        return out;
    };
    Interval interval;
    for (std::size_t pair = 0; pair < 3; ++pair) {
        const TimeText start = read(row.Text(kStarts[pair]));
        const TimeText stop = read(row.Text(kStops[pair]));
        interval.starts[pair] = start;
        interval.stops[pair] = stop;
        // A minute is only ever read after its hour, so testing the minutes covers the hours too.
        // 08:00 to 17:00 becomes 28800 to 61259. Pairs that fail the test keep 0, which is not
        // read because their whole flag is cleared.
        if (start.minute && stop.minute) {
            interval.from[pair] = *start.hour * 3600 + *start.minute * 60;
            interval.to[pair] = *stop.hour * 3600 + *stop.minute * 60 + static_cast<int>(kLastSecondOfMinute);
        }
    }
    for (std::size_t day = 0; day < 7; ++day)
        interval.days[day] = std::string(row.Text(kDays[day])) == "Y";
    return interval;
}

void TimeScheduleCache::noteMidnight(const std::string &schedule, const pxTimeIntervalRecord &row,
                                     const Interval &interval) {
    for (std::size_t pair = 0; pair < 3; ++pair) {
        const TimeText &start = interval.starts[pair];
        const TimeText &stop = interval.stops[pair];
        // A pair with a gap takes its missing part from an earlier interval during evaluation, so
        // it cannot be judged here.
        if (!start.hour || !start.minute || !stop.hour || !stop.minute)
            continue;
        // Compared in minutes: 22:00-06:00 is 360 against 1320 and is logged. Equal times are not,
        // since they hold for that one minute.
        if (*stop.hour * 60 + *stop.minute < *start.hour * 60 + *start.minute)
            logOnce("time schedule \"" + schedule + "\": interval \"" + row.Text("Name") + "\" runs past midnight (" +
                    kPairNames[pair] + row.Text(kStarts[pair]) + "-" + row.Text(kStops[pair]) +
                    ") and is never active at those times");
    }
}

bool TimeScheduleCache::IsActive(const std::string &name, timedate::Seconds time) {
    if (name.empty())
        return false;
    // Other names that begin with "<" go on to the lookup like any schedule.
    if (name[0] == '<') {
        if (name == kAlways)
            return true;
        if (name == kNever)
            return false;
    }
    std::size_t slot = 0;
    return lookUp(name, slot) && scheduleHolds(slot, time);
}

bool TimeScheduleCache::lookUp(const std::string &name, std::size_t &slot) {
    auto found = slots_.find(name);
    if (found == slots_.end()) {
        const auto missed = missing_.find(name);
        // A name missed at tick 50000 is answered without a reload up to tick 59999; at 60000 the
        // tables are read again. This keeps a misspelt name, asked many times a tick, from
        // reloading on each call.
        if (missed != missing_.end() && TickCount() - missed->second < kMissingMemoryMs)
            return false;
        Load();
        // Load clears and refills the slots, so the earlier iterator is no longer valid.
        found = slots_.find(name);
        if (found == slots_.end()) {
            // Expired names are dropped only when the map has grown large. Those still within
            // their time stay, or they would cause reloads again.
            if (missing_.size() >= kMaxSchedules)
                std::erase_if(missing_, [](const auto &entry) { return TickCount() - entry.second >= kMissingMemoryMs; });
            missing_[name] = TickCount();
            return false;
        }
    }
    slot = found->second;
    return true;
}

bool TimeScheduleCache::scheduleHolds(std::size_t slot, timedate::Seconds time) const {
    const int mode = holidayMode_;
    // The mode can come straight from the settings file and is used as an array index below, so
    // any value outside 0 to 2 makes each named schedule inactive.
    if (mode < 0 || mode > 2)
        return false;
    const auto pair = static_cast<std::size_t>(mode);
    const std::int64_t day = dayNumberOf(time);
    // The holiday times count on any weekday.
    const std::size_t weekday = mode == 0 ? static_cast<std::size_t>(weekdayOf(day)) : kAnyWeekday;
    const timedate::Seconds dayStart = day * timedate::kSecondsPerDay + timedate::kOffset;
    const Schedule &schedule = schedules_[slot];
    // Precomputed seconds serve only when every interval has both times of the pair; otherwise the
    // times depend on the intervals before and are worked out in order.
    if (!schedule.whole[pair])
        return holdsWithCarriedTimes(schedule, pair, weekday, dayStart, time);
    // With a stop of 17:00, second 61230 (17:00:30) still holds and 61260 (17:01:00) does not.
    const timedate::Seconds second = time - dayStart;
    for (const Interval &interval : schedule.intervals)
        if ((weekday == kAnyWeekday || interval.days[weekday]) && interval.from[pair] <= second &&
            second <= interval.to[pair])
            return true;
    return false;
}

// Start and stop texts that hold no time keep the hour and minute of the interval looked at
// before (00:00 for the first).
bool TimeScheduleCache::holdsWithCarriedTimes(const Schedule &schedule, std::size_t pair, std::size_t weekday,
                                              timedate::Seconds dayStart, timedate::Seconds time) {
    int startHour = 0, startMinute = 0, stopHour = 0, stopMinute = 0;
    for (const Interval &interval : schedule.intervals) {
        // An interval not marked for this weekday is passed over before its times are read, so it
        // hands nothing on to the next.
        if (weekday != kAnyWeekday && !interval.days[weekday])
            continue;
        const TimeText &start = interval.starts[pair];
        const TimeText &stop = interval.stops[pair];
        // After 08:00-12:00, an interval without a start time and with stop 17:00 holds from
        // 08:00. Hour and minute carry separately: "9:" after 08:30 starts at 09:30.
        if (start.used) {
            startHour = start.hour.value_or(startHour);
            startMinute = start.minute.value_or(startMinute);
        }
        if (stop.used) {
            stopHour = stop.hour.value_or(stopHour);
            stopMinute = stop.minute.value_or(stopMinute);
        }
        const timedate::Seconds from = dayStart + startHour * 3600LL + startMinute * 60LL;
        const timedate::Seconds to = dayStart + stopHour * 3600LL + stopMinute * 60LL + kLastSecondOfMinute;
        if (from <= time && time <= to)
            return true;
    }
    return false;
}

int TimeScheduleCache::HolidayModeAt(timedate::Seconds time) {
    loadHolidays();
    int mode = 0;
    // List 1 is tested last so that it overrides list 2 when both hold. Neither loop stops at a
    // match, so each unreadable holiday gets its log line.
    for (const Holiday &holiday : list2_)
        if (holidayHolds(holiday, time))
            mode = 2;
    for (const Holiday &holiday : list1_)
        if (holidayHolds(holiday, time))
            mode = 1;
    return mode;
}

// The dates have no year: they are taken in the year of the time asked, and a holiday whose
// stop comes before its start runs over the year's end.
bool TimeScheduleCache::holidayHolds(const Holiday &holiday, timedate::Seconds time) {
    // Both begin as the time asked, which gives the parsed dates their year.
    timedate start(time), stop(time);
    if (!setDateAndTime(start, holiday.startDate, holiday.startTime) ||
        !setDateAndTime(stop, holiday.stopDate, holiday.stopTime)) {
        logOnce("holiday \"" + holiday.name + "\" has no date or time that can be read (" + holiday.startDate + " " +
                holiday.startTime + " - " + holiday.stopDate + " " + holiday.stopTime + ") and is never active");
        return false;
    }
    const timedate::Seconds from = start.GetSeconds();
    const timedate::Seconds to = stop.GetSeconds() + kLastSecondOfMinute;
    if (from <= to)
        return from <= time && time <= to;
    // For 24 December to 2 January, 30 December passes the first test and 1 January the second,
    // while a day in July passes neither.
    return time >= from || time <= to;
}

void TimeScheduleCache::logOnce(const std::string &line) {
    // The whole text is the key, and Load does not clear the set: the same line stays silent after
    // a reload, but one with any different detail is logged.
    if (logged_.insert(line).second)
        ServerNotices::Log(line);
}

} // namespace orvessa
