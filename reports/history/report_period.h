#pragma once
// The period of a history report as its form's pickers give it, and the history's time texts.
#include "common/timedate.h"

#include <string>

class QDateTimeEdit;

namespace orvessa::reports {

// The minute the two pickers name, as its start; dateText and timeText take the texts the
// criteria block prints ("%02d/%02d/%02d", or "%d/%d/%d" without padDate). A missing picker
// leaves its text as it was.
timedate PickedMinute(const QDateTimeEdit *date, const QDateTimeEdit *time, std::string &dateText,
                      std::string &timeText, bool padDate = true);

// A history time stamp (seconds as text) as "%H:%M %m/%d/%y ".
std::string HistoryTimeText(const char *seconds);

} // namespace orvessa::reports
