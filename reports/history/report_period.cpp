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
    timedate t;
    t.SetSeconds(std::atol(seconds));
    // "%H:%M %m/%d/%y " in at most 16 characters.
    char text[17];
    return t.Format(text, sizeof text, "%H:%M %m/%d/%y ");
}

} // namespace orvessa::reports
