#pragma once
// TArchive: the zip archives of the suite. One archive of the configuration database
// (dbMMDDYY.zip), one of the badge designer's files (bgMMDDYY.zip), one per day of event history
// (hiMMDDYY.zip, updated by a row merge on later runs) and one per cardholder picture (.pct);
// the deletion of archived days, the daily tables made afresh from the alerts, and the listing
// and restore operations of the restore program. With an owner dialog the stage, the file and
// the percent show in its controls 250, 251 and 252.
#include "client/archive/history_merge.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class StringList;

namespace orvessa::client {

// The files a run walks, or that an archive is made of: full host paths, each with the name
// it is stored under and a mark (unmarked entries are left out).
class EntryList {
public:
    struct Entry {
        std::string path;
        std::string name;
        bool marked = true;
    };
    // Adds every file of folder whose name matches the wildcard (no case), in name order.
    void AddWildcard(const std::string &folder, const std::string &pattern);
    // Sets or clears the mark of the entries whose names match the wildcard.
    void Mark(const std::string &pattern, bool on);
    void Clear() { entries_.clear(); }
    std::vector<Entry> &Entries() { return entries_; }
    const std::vector<Entry> &Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// Windows wildcard match of a file name ("*", "?"), without regard to case.
bool WildcardMatch(const std::string &pattern, const std::string &name);

class TArchive {
public:
    explicit TArchive(QWidget *owner = nullptr);
    ~TArchive();

    bool CreateDatabaseArchive(const std::string &databaseFolder, const std::string &archiveFolder);
    // badgeFolder ends with its separator. False without archiving when [Badge] "Enabled" is off.
    bool CreateBadgeArchive(const std::string &badgeFolder, const std::string &archiveFolder);

    // The daily history tables of the folder; first puts back a day's tables that an update
    // cut short left set aside.
    void ListHistoryFiles(const std::string &historyFolder);
    void ListPictures(const std::string &pictureFolder);
    bool First();
    bool Next();
    bool IsListEmpty() const;
    void SetComment(const std::string &text, bool given);

    bool ArchiveHistoryDay(const std::string &historyFolder, const std::string &archiveFolder);
    bool ArchivePicture(const std::string &pictureFolder, const std::string &archiveFolder);
    void DeleteHistoryDay();
    // Today's, yesterday's and tomorrow's tables, and the rows of the alerts that keep history:
    // today is [Commander] "Today", or the clock's day when that is later.
    void CreateNewHistoryFiles();

    void ListDatabaseArchives(const std::string &folder, StringList &list);
    void ListBadgeArchives(const std::string &folder, StringList &list);
    void ListPictureArchives(const std::string &folder, StringList &list);
    void ListHistoryArchives(const std::string &folder, StringList &list);
    // 1 when every member was restored into the destination under its file name; 0 with the
    // status and error text set otherwise.
    int RestoreDatabaseArchive(const std::string &archivePath, const std::string &destination);
    int RestoreHistoryArchive(const std::string &archivePath, const std::string &destination);

    void SetStageText(const std::string &text, int id);
    // Also told each progress report (the member worked on, the percent done), after the owner's
    // controls: a window with other controls shows it there, a long restore lets events through.
    void SetProgressMonitor(std::function<void(const std::string &text, int percent)> monitor) {
        monitor_ = std::move(monitor);
    }

    // Merges a day's tables set aside by an update that was cut short back into the live
    // tables (made when missing) and removes them.
    void RecoverSetAsideTables(const std::string &historyFolder);

    int Status() const { return status_; }
    const std::string &ErrorText() const { return errorText_; }

    // Called at the named steps of a run ("set aside", "unpacked", "merged", "packing",
    // "packed"); tests stop the program there.
    static std::function<void(const char *step)> StepHook;

    static constexpr int StageTextId = 250, FileTextId = 251, PercentId = 252;

private:
    bool UpdateHistoryArchive(const std::string &historyFolder, const std::string &archivePath);
    bool UpdatePictureArchive(const std::string &pictureFolder, const std::string &archivePath);
    bool CreateArchive(const std::string &archivePath, const EntryList &list, const std::optional<std::string> &comment,
                       const char *failureText);
    // tables: the database's table files, whose units of work left in destination go.
    bool Restore(const std::string &archivePath, const std::string &destination, const char *stage, bool tables);
    void ListArchives(const std::string &folder, const std::vector<std::string> &patterns, StringList &list);
    void Fail(int status, const std::string &kitText, const char *format, const std::string &path);
    std::function<void(const std::string &, int)> Monitor();
    std::optional<std::string> GivenComment() const;
    static void Step(const char *step) {
        if (StepHook)
            StepHook(step);
    }

    QWidget *owner_;
    std::function<void(const std::string &, int)> monitor_;
    std::unique_ptr<EntryList> workingList_;
    std::size_t current_ = 0;
    bool hasCurrent_ = false;
    bool commentGiven_ = false;
    std::string comment_;
    bool hasOwner_;
    int status_ = 0;
    std::string errorText_;
};

} // namespace orvessa::client
