#include "reports/history/report_period.h"

#include <QDateTimeEdit>
#include <cstdio>
#include <cstdlib>

namespace orvessa::reports {

timedate PickedMinute(const QDateTimeEdit *date, const QDateTimeEdit *time, std::string &dateText,
                      std::string &timeText, bool padDate) {
    timedate t;
    t.SetSeconds(timedate::kFirstDerivedSeconds);
    char text[32];
    if (time) {
        std::snprintf(text, sizeof text, "%02d:%02d", time->time().hour(), time->time().minute());
        timeText = text;
    }
    if (date) {
        std::snprintf(text, sizeof text, padDate ? "%02d/%02d/%02d" : "%d/%d/%d", date->date().month(),
                      date->date().day(), date->date().year() % 100);
        dateText = text;
    }
    t.Parse((timeText + " " + dateText).c_str());
    return t;
}

std::string HistoryTimeText(const char *seconds) {
    const long value = std::atol(seconds);
    // The text names a minute, and a report's events come minute by minute: each minute is
    // formatted once. Only moments whose fields are derived from the value (not the clock's,
    // as below kFirstDerivedSeconds or past the year 9999) are kept; minutes begin on whole
    // minutes of the offset's time, as the fields count them.
    constexpr long kLastKept = 253402000000L;
    const bool derived = value >= timedate::kFirstDerivedSeconds && value < kLastKept;
    const long minute = (value - timedate::kOffset) / 60;
    // Two minutes are kept: an event's trigger and its acknowledgement alternate.
    thread_local long keptMinute[2] = {-1, -1};
    thread_local std::string kept[2];
    thread_local int older = 0;
    for (int i = 0; derived && i < 2; ++i)
        if (minute == keptMinute[i]) {
            older = 1 - i;
            return kept[i];
        }
    timedate t;
    t.SetSeconds(value);
    // "%H:%M %m/%d/%y " in at most 16 characters.
    char text[17];
    std::string formatted = t.Format(text, sizeof text, "%H:%M %m/%d/%y ");
    if (derived) {
        keptMinute[older] = minute;
        kept[older] = formatted;
        older = 1 - older;
    }
    return formatted;
}

} // namespace orvessa::reports
