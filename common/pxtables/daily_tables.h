#pragma once
// The daily tables of the history folder: the event history, the operators' comments and the
// audit trail, one file per kind and day ("hi030501", "co030501", "au030501").
#include "common/pxtables/daily_names.h"
#include "common/pxtables/pxtable_of.h"
#include "common/schema/events.h"
#include "common/timedate.h"
#include "platform/paths/paths.h"

#include <string>

// [Commander] "HistoryDir", default "C:\".
std::string pxHistoryFolder();

// The history folder for a null folder; the folder given otherwise.
std::string pxDailyFolder(const char *folder);

// The calendar day of a seconds value.
orvessa::DailyDate pxDayOf(timedate::Seconds seconds);

template <const orvessa::schema::TableLayout &Table>
class pxDailyTable : public pxTableOf<Table> {
public:
    // The table of the day of that seconds value. A null folder is the history folder; an
    // empty one keeps the folder of the current file.
    virtual void SetDay(timedate::Seconds seconds, const char *folder) {
        MoveTo(orvessa::DailyTableName(Table.dailyPrefix, pxDayOf(seconds)), folder);
    }

protected:
    explicit pxDailyTable(const char *folder) : pxTableOf<Table>(pxDailyFolder(folder).c_str()) {}

    // Moves the table to the file of that name. A name that would leave the folder is refused.
    bool MoveTo(const std::string &name, const char *folder) {
        if (name.empty() || name.find_first_of("\\/:") != std::string::npos)
            return false;
        const std::string dir = folder && !*folder ? pxFolderOf(this->FullPath()) : pxDailyFolder(folder);
        const bool withExtension = name.ends_with(".db") || name.ends_with(".px");
        const std::string tableName = withExtension ? name.substr(0, name.size() - 3) : name;
        this->SetTableFile(orvessa::paths::joinPath(dir, tableName + ".db"), tableName);
        return true;
    }
};

class pxHistory : public pxDailyTable<orvessa::schema::historyTable> {
public:
    // Today's history.
    explicit pxHistory(const char *folder = nullptr);
    void SetDay(timedate::Seconds seconds, const char *folder) override;
    // The daily file of that name, its day read from the name. False when the name names no
    // day (the file is still the one named, and the day is cleared) or would leave the folder
    // (nothing changes).
    virtual bool SetFile(const std::string &name, const char *folder);

    // The day of the file: full year, month 0-11, day of the month; all 0 when not known.
    int Year = 0, Month = 0, Day = 0;
};
class pxEvHistory : public pxHistory {
public:
    pxEvHistory(timedate::Seconds seconds, const char *folder = nullptr);
    pxEvHistory(const std::string &fileName, const char *folder = nullptr);
};

class pxComment : public pxDailyTable<orvessa::schema::commentTable> {
public:
    explicit pxComment(const char *folder = nullptr);
};
class pxEvComment : public pxComment {
public:
    pxEvComment(timedate::Seconds seconds, const char *folder = nullptr);
    pxEvComment(const std::string &fileName, const char *folder = nullptr);
};

class pxAudit : public pxDailyTable<orvessa::schema::auditTable> {
public:
    explicit pxAudit(const char *folder = nullptr);
    pxAudit(timedate::Seconds seconds, const char *folder);
};
class pxEvAudit : public pxAudit {
public:
    pxEvAudit(timedate::Seconds seconds, const char *folder = nullptr) : pxAudit(seconds, folder) {}
};
class pxAuditRecord : public pxRecordOf<orvessa::schema::auditTable> {};
