#pragma once
// pxHistoryRange: the daily history tables of a range of days (hiMMDDYY, with the comments of
// coMMDDYY) read as one sequence of rows, day by day, each day in its table's key order.
//
// A day whose archive (ArchiveDir/hiMMDDYY.zip) exists is read from a copy of the archived
// tables, unless the archive says the live tables were kept ("N") and the live history table
// is there. The copies go into a private folder of this reader (mode 0700, a fresh one for each
// day), never into the history folder, so two readers never share them, a crash leaves nothing
// a later walk could take up, and the archiver's recovery of tables it set aside there never
// meets them. Rows written into the live table since the archiving are merged into the copy
// with the archiver's merge (the live row wins). The copies go when the day is closed: when the
// walk moves on or ends, when the caller stops early (CloseDay), and with the reader; the folders
// ("kindrel-history-<pid>-XXXXXX") that a program which has ended left go when the next is made.
//
// A day whose archive cannot be read, or whose copy cannot be made or merged, stops the walk:
// FindFirst or FindNext answers false and Failure() names the day, so a report is not taken for
// complete; so does a day's table that is there but cannot be opened or read: damaged, or kept
// busy by another program past the engine's time-out (a comment lookup that meets that answers
// false, sets Failure and the walk stops at its next step). A day without tables is passed over.
//
// On the SQL server every day of the range is walked with a query on its table; a day whose
// table does not exist is passed over, a query the server refuses on one that does stops the
// walk as above. The SQL server has no archives.
#include "common/pxclass.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/timedate.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class pxHistoryRange : public pxHistory {
public:
    // A null folder is read from [Commander] "HistoryDir" or "ArchiveDir" (default "C:\"); day
    // -1 is today.
    pxHistoryRange(const char *historyFolder, const char *archiveFolder, timedate::Seconds day = -1);
    ~pxHistoryRange() override;
    pxHistoryRange(const pxHistoryRange &) = delete;
    pxHistoryRange &operator=(const pxHistoryRange &) = delete;

    // The days of the period from start to end (seconds values); the current day is the first.
    void SetRange(timedate::Seconds start, timedate::Seconds end);
    // The current day becomes the day of that seconds value (the folder is the reader's).
    void SetDay(timedate::Seconds day, const char *folder = nullptr) override;

    // Field conditions (field index, text; an empty text: blank) that every row of the walk
    // meets, tested by the engine as it reads each day. None: every row.
    void SetConditions(pxConditions conditions) { m_conditions = std::move(conditions); }

    // The first row of the range; the day it came from stays open.
    bool FindFirst(pxRecord &row, int conditions = 0);
    // The following row, crossing into later days; false after the last row of the last day
    // (no day is left open then) or when a day could not be read (see Failure).
    bool FindNext(pxRecord &row, int conditions = 0);
    // The walk in one call, for long walks: from the first row of the range (first) or after
    // the row the walk stands on, each row into row and handed to take, which answers false
    // to stop; the walk then stands on that row, so Resume, FindNext and ReadRows go on after
    // it. The same rows as FindFirst and FindNext give, read in blocks. True when take stopped
    // the walk; false when the range is done (no day is left open then) or a day could not be
    // read (see Failure).
    bool ReadRows(pxRecord &row, bool first, const std::function<bool()> &take);
    // A walk goes on after a pause (a report built in slices): true while a day is open on a
    // row. The caller's row keeps what it got last.
    bool Resume(pxRecord &row);
    // The comment row of the open day whose key fields equal the texts given (field index and
    // text; leading key fields). False when there is none.
    bool FindComment(pxRecord &comment, const pxConditions &pairs);
    // The comment text of a history row of the open day that says it has one ("hisComment"
    // "Y"), found by its trigger time and event handle; empty when there is none.
    std::string CommentOf(const pxEvHistoryRecord &row);

    // The current day's tables: the live ones, or the copies of its archive. Mode 0 read-write,
    // 1 read-only. False when the day has no history table to read, or on a failure.
    bool OpenDay(int mode);
    // Closes the day's tables and removes the copies.
    void CloseDay();

    bool IsDayOpen() const;
    bool ExtractedHistory() const { return m_bExtractedHistory; }
    bool ExtractedComment() const { return m_bExtractedComment; }
    // Why the last walk stopped short; empty when it did not.
    const std::string &Failure() const { return m_strFailure; }
    // The folder the copies of the open day are in; empty when it has none.
    const std::filesystem::path &CopyFolder() const { return m_copyFolder; }
    timedate::Seconds CurrentDay() const { return m_nCurrentDay; }

private:
    class DayHistory;
    class DayComment;

    bool StartDay(int mode);
    bool FirstRowOfDay(pxRecord &row);
    bool NextDay();
    bool TakeArchive(const std::string &archive, bool liveHistory, bool liveComment, std::string &historyFolder,
                     std::string &commentFolder);
    bool Fail(const std::string &why);
    bool ReadFailed(bool firstRead) const;
    static bool Busy(const _pxClass &table);
    static bool Unreadable(const _pxClass &table);
    std::string UnreadableText(const _pxClass &table) const;
    std::string DayName() const;
    std::string DayText() const;
    bool SqlTableExists(const std::string &name) const;

    timedate::Seconds m_nCurrentDay = 0;
    timedate::Seconds m_nFirstDay = 0;
    timedate::Seconds m_nLastDay = 0;
    bool m_bExtractedHistory = false;
    bool m_bExtractedComment = false;
    std::string m_szArchiveDir;
    std::string m_szHistoryDir;
    pxComment m_comment;
    std::unique_ptr<DayHistory> m_pDayHistory;
    std::unique_ptr<DayComment> m_pDayComment;
    bool m_bOnRow = false;
    bool m_bCommentOpen = false;
    std::filesystem::path m_copyFolder;
    std::string m_strFailure;
    pxConditions m_conditions;
};
