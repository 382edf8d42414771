#pragma once
// The monitoring client's automatic archive schedule: how often (never, daily, weekly,
// monthly, or every so many seconds), on which day and at which hour, and when the next
// archive is due. Kept in
// [Commander Prefs] of the main INI file; the client holds one schedule program-wide.
#include <cstdint>

namespace orvessa {

enum ArchiveFrequency : int { ArchiveNone = 0, ArchiveDaily = 1, ArchiveWeekly = 2, ArchiveMonthly = 3 };

// A day of month from this number on means the month's last day.
inline constexpr int ArchiveLastDayOfMonth = 28;

class AutoArchivePrefs {
public:
    int GetFrequency() const { return frequency_; }
    void SetFrequency(int frequency) { frequency_ = frequency; }
    // 0 Sunday ... 6 Saturday.
    int GetDayOfWeek() const { return dayOfWeek_; }
    void SetDayOfWeek(int day) { dayOfWeek_ = day; }
    // 1-based; ArchiveLastDayOfMonth or more: the last day.
    int GetDayOfMonth() const { return dayOfMonth_; }
    void SetDayOfMonth(int day) { dayOfMonth_ = day; }
    // 0-23.
    int GetHour() const { return hour_; }
    void SetHour(int hour) { hour_ = hour; }
    std::int64_t GetNext() const { return next_; }
    void SetNext(std::int64_t next) { next_ = next; }

private:
    int frequency_ = ArchiveNone;
    int dayOfWeek_ = 0;
    int dayOfMonth_ = 1;
    int hour_ = 0;
    std::int64_t next_ = 0;
};

// The client's program-wide schedule.
AutoArchivePrefs &ClientAutoArchivePrefs();

void LoadAutoArchivePrefs(AutoArchivePrefs &prefs = ClientAutoArchivePrefs());
// Writes the schedule with a freshly computed next time (done when an automatic archive runs);
// true when every key was written.
bool SaveAutoArchivePrefs(AutoArchivePrefs &prefs = ClientAutoArchivePrefs());

// True when a next archive time is set and the clock of timedate is past it.
bool IsAutoArchiveDue(const AutoArchivePrefs &prefs = ClientAutoArchivePrefs());

// A next archive time as the pattern (strftime) shows it, into the buffer; the empty text for
// a value below one week of seconds, which names no real time (0 among them). The buffer, or
// null when it is null or the text does not fit.
inline constexpr std::int64_t FirstShownArchiveTime = 604800;
char *FormatAutoArchiveTime(std::int64_t value, char *buffer, int size, const char *pattern);

// The first time after now (the clock of timedate) that the schedule names, in timedate
// seconds (timedate::Seconds); 0 when the frequency is none. A day or hour out of range counts as the first one.
// Any other positive frequency is a number of seconds: now plus that many; a negative one plans
// nothing (0).
std::int64_t ComputeNextAutoArchive(const AutoArchivePrefs &prefs = ClientAutoArchivePrefs());

} // namespace orvessa
