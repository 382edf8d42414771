/*
 * Plans the client's automatic archives and keeps the plan in the INI file. Loading takes the
 * stored values as they are; range checks wait until ComputeNextAutoArchive works out a time.
 * Saving recomputes the next time before writing, and IsAutoArchiveDue only compares that stored
 * time with the clock, so a changed schedule takes effect once it is saved.
 */
#include "common/auto_archive_prefs.h"

#include "common/names.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"

#include <cstdlib>
#include <string>

namespace orvessa {

namespace {

const char *section() { return IniVocabulary[IV_CommanderPrefs]; }
constexpr const char *NextKey = "AutoArchive Next";
constexpr timedate::Seconds Day = timedate::kSecondsPerDay;
constexpr timedate::Seconds Hour = 3600;

// An outside value becomes the first one, not the nearest: hour 30 in 0 to 23 gives 0.
int within(int value, int first, int last) { return value < first || value > last ? first : value; }

// The archive time of the month that `month` lies in: the schedule's day (or the last day), at
// the hour.
timedate::Seconds monthlyTime(timedate month, int dayOfMonth, int hour) {
    const timedate::Seconds first = month.StartOfMonthPlus(0);
    const int last = month.DaysInMonth();
    // Day 28 in a month of 31 gives 31, and day 0 gives 1. Day 15 at hour 6 then lies 14 * 86400 +
    // 21600 = 1231200 seconds after the month's start.
    const int day = dayOfMonth >= ArchiveLastDayOfMonth || dayOfMonth > last ? last : within(dayOfMonth, 1, last);
    return first + (day - 1) * Day + hour * Hour;
}

} // namespace

AutoArchivePrefs &ClientAutoArchivePrefs() {
    static AutoArchivePrefs prefs;
    return prefs;
}

void LoadAutoArchivePrefs(AutoArchivePrefs &prefs) {
    prefs.SetFrequency(ini::profileInt(section(), IniVocabulary[IV_AutoArchiveFrequency], ArchiveNone));
    prefs.SetDayOfWeek(ini::profileInt(section(), IniVocabulary[IV_AutoArchiveDayOfWeek], 0));
    prefs.SetDayOfMonth(ini::profileInt(section(), IniVocabulary[IV_AutoArchiveDayOfMonth], 1));
    prefs.SetHour(ini::profileInt(section(), IniVocabulary[IV_AutoArchiveTimeOfDay], 0));
    // Seconds outgrow the 32-bit integer read in 2038.
    const std::string next = ini::profileString(section(), NextKey, "0");
    prefs.SetNext(std::strtoll(next.c_str(), nullptr, 10));
}

bool SaveAutoArchivePrefs(AutoArchivePrefs &prefs) {
    prefs.SetNext(ComputeNextAutoArchive(prefs));
    bool written = true;
    auto write = [&](const char *key, long long value) {
        // The write stands before the && so that one failed key does not keep the later ones from
        // being written.
        written = ini::writeProfileString(section(), key, std::to_string(value)) && written;
    };
    write(IniVocabulary[IV_AutoArchiveFrequency], prefs.GetFrequency());
    write(IniVocabulary[IV_AutoArchiveDayOfWeek], prefs.GetDayOfWeek());
    write(IniVocabulary[IV_AutoArchiveDayOfMonth], prefs.GetDayOfMonth());
    write(IniVocabulary[IV_AutoArchiveTimeOfDay], prefs.GetHour());
    write(NextKey, prefs.GetNext());
    return written;
}

bool IsAutoArchiveDue(const AutoArchivePrefs &prefs) {
    // Without the test for 0, an empty plan would count as long overdue.
    return prefs.GetNext() != 0 && timedate().GetSeconds() > prefs.GetNext();
}

char *FormatAutoArchiveTime(std::int64_t value, char *buffer, int size, const char *pattern) {
    if (!buffer || size <= 0)
        return nullptr;
    if (value < FirstShownArchiveTime) {
        buffer[0] = '\0';
        return buffer;
    }
    return timedate(value).Format(buffer, size, pattern);
}

timedate::Seconds ComputeNextAutoArchive(const AutoArchivePrefs &prefs) {
    const timedate now;
    const int hour = within(prefs.GetHour(), 0, 23);
    timedate today = now;
    const timedate::Seconds midnight = today.StartOfDay();
    timedate::Seconds next = 0;
    switch (prefs.GetFrequency()) {
    case ArchiveDaily:
        next = midnight + hour * Hour;
        // An archive time equal to now also moves on, so the result lies strictly after now.
        if (next <= now.GetSeconds())
            next += Day;
        return next;
    case ArchiveWeekly: {
        // From weekday 4 to weekday 1 this gives (1 - 4 + 7) % 7 = 4 days. The same weekday gives
        // 0, and the test below adds a week if the hour has passed.
        const int ahead = (within(prefs.GetDayOfWeek(), 0, 6) - now.WeekDay() + 7) % 7;
        next = midnight + ahead * Day + hour * Hour;
        if (next <= now.GetSeconds())
            next += 7 * Day;
        return next;
    }
    case ArchiveMonthly: {
        next = monthlyTime(now, prefs.GetDayOfMonth(), hour);
        if (next <= now.GetSeconds()) {
            // The next month is measured afresh, since its last day may differ from this month's.
            timedate following = now;
            following.StartOfMonthPlus(1);
            next = monthlyTime(following, prefs.GetDayOfMonth(), hour);
        }
        return next;
    }
    case ArchiveNone:
        return 0;
    default:
        // A number of seconds from now; one before now would be due at every check, so a
        // negative value plans nothing.
        return prefs.GetFrequency() > 0 ? now.GetSeconds() + prefs.GetFrequency() : 0;
    }
}

} // namespace orvessa
