#pragma once
// The period of a history report as its form's pickers give it, and the history's time texts.
#include "common/timedate.h"

#include <string>
#include <string_view>

class QDateTimeEdit;

namespace orvessa::reports {

// The minute the two pickers name, as its start; dateText and timeText take the texts the
// criteria block prints ("%02d/%02d/%02d", or "%d/%d/%d" without padDate). A missing picker
// leaves its text as it was.
timedate PickedMinute(const QDateTimeEdit *date, const QDateTimeEdit *time, std::string &dateText,
                      std::string &timeText, bool padDate = true);

// A history time stamp (seconds as text) as "%H:%M %m/%d/%y ".
std::string HistoryTimeText(const char *seconds);

// HistoryTimeText for the rows of a build, each minute formatted once: the texts of the last
// two minutes are kept (an event's trigger and its acknowledgement alternate).
class HistoryTimes {
public:
    // The text of the stamp; it stays as it is through the next call.
    std::string_view Text(const char *seconds);

private:
    long m_minute[2] = {0, 0};
    bool m_bKept[2] = {false, false};
    char m_text[2][17] = {};
    int m_nOlder = 0;
};

} // namespace orvessa::reports
