#include "reports/history/report_period.h"

#include "reports/criteria_match.h"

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
    thread_local HistoryTimes times;
    return std::string(times.Text(seconds));
}

std::string_view HistoryTimes::Text(const char *seconds) {
    static_assert(sizeof(long) == sizeof(long long), "std::atol reads as std::strtoll");
    const long value = LeadingNumber(seconds);
    // The text names a minute, and a report's events come minute by minute. Only moments whose
    // fields are derived from the value (not the clock's, as below kFirstDerivedSeconds or past
    // the year 9999) are kept; minutes begin on whole minutes of the offset's time, as the
    // fields count them.
    constexpr long kLastKept = 253402000000L;
    const bool derived = value >= timedate::kFirstDerivedSeconds && value < kLastKept;
    const long minute = (value - timedate::kOffset) / 60;
    for (int i = 0; derived && i < 2; ++i)
        if (m_bKept[i] && minute == m_minute[i]) {
            m_nOlder = 1 - i;
            return m_text[i];
        }
    // The older text makes room (the newer one stays as it is through this call).
    const int slot = m_nOlder;
    timedate t;
    t.SetSeconds(value);
    // "%H:%M %m/%d/%y " in at most 16 characters.
    if (!t.Format(m_text[slot], sizeof m_text[slot], "%H:%M %m/%d/%y "))
        m_text[slot][0] = 0;
    m_bKept[slot] = derived;
    m_minute[slot] = minute;
    m_nOlder = 1 - slot;
    return m_text[slot];
}

} // namespace orvessa::reports
