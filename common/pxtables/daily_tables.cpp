/*
 * Points history, comment and audit tables at the file of one day. The constructors that take only
 * a folder go to today's table; the pxEv classes build on them and then move to the day or file
 * asked for. In pxHistory, Year, Month and Day follow the table.
 */
#include "common/pxtables/daily_tables.h"

#include "platform/ini/ini.h"

using orvessa::DailyDate;

std::string pxHistoryFolder() { return orvessa::ini::profileString("Commander", "HistoryDir", "C:\\"); }

// Only null selects the ini setting; an empty string comes back empty.
std::string pxDailyFolder(const char *folder) { return folder ? std::string(folder) : pxHistoryFolder(); }

DailyDate pxDayOf(timedate::Seconds seconds) {
    const timedate day(seconds);
    // timedate counts months from 0, DailyDate from 1; pxHistory::Month goes back to counting from
    // 0.
    return DailyDate{day.Year(), day.Month() + 1, day.Day()};
}

pxHistory::pxHistory(const char *folder) : pxDailyTable(folder) { pxHistory::SetDay(timedate().GetSeconds(), ""); }

void pxHistory::SetDay(timedate::Seconds seconds, const char *folder) {
    pxDailyTable::SetDay(seconds, folder);
    const DailyDate day = pxDayOf(seconds);
    Year = day.year;
    Month = day.month - 1;
    Day = day.day;
}

// When MoveTo fails, the day fields keep their values. When it succeeds with a name that holds no
// day, they become 0 and the answer is false, although the table has moved.
bool pxHistory::SetFile(const std::string &name, const char *folder) {
    if (!MoveTo(name, folder))
        return false;
    const auto day = orvessa::DateFromDailyName(name);
    Year = day ? day->year : 0;
    Month = day ? day->month - 1 : 0;
    Day = day ? day->day : 0;
    return day.has_value();
}

pxEvHistory::pxEvHistory(timedate::Seconds seconds, const char *folder) : pxHistory(folder) {
    pxHistory::SetDay(seconds, "");
}

pxEvHistory::pxEvHistory(const std::string &fileName, const char *folder) : pxHistory(folder) {
    pxHistory::SetFile(fileName, "");
}

pxComment::pxComment(const char *folder) : pxDailyTable(folder) { pxDailyTable::SetDay(timedate().GetSeconds(), ""); }

pxEvComment::pxEvComment(timedate::Seconds seconds, const char *folder) : pxComment(folder) {
    pxDailyTable::SetDay(seconds, "");
}

pxEvComment::pxEvComment(const std::string &fileName, const char *folder) : pxComment(folder) {
    MoveTo(fileName, "");
}

pxAudit::pxAudit(const char *folder) : pxDailyTable(folder) { pxDailyTable::SetDay(timedate().GetSeconds(), ""); }

pxAudit::pxAudit(timedate::Seconds seconds, const char *folder) : pxDailyTable(folder) {
    pxDailyTable::SetDay(seconds, "");
}
