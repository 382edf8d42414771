/*
 * Merges the rows of one daily history or comment table into another and shows the progress as a
 * percentage. Both kinds go through mergeRows, which opens and locks the two tables, walks the
 * source and hands each row to a function that writes it into the target. Rows are matched by
 * trigger time stamp and handle. The target's writes lie between BeginChanges and EndChanges, and
 * both tables are released on success and on failure to start.
 */
#include "client/history_merge.h"

#include "client/day_of_event.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "platform/ui/dialog.h"

#include <QVariant>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace orvessa::client {

// Starts empty; calling an empty std::function throws, so it must be tested before use.
std::function<void(const char *)> File::StepHook;

namespace {

constexpr int FileTextId = 251, PercentId = 252;

// A missing owner or control is passed over, so a merge can run without its dialog.
void setText(QWidget *owner, int id, const std::string &text) {
    if (!owner)
        return;
    if (QWidget *w = ui::findControl(owner, id))
        w->setProperty("text", QString::fromStdString(text));
}

std::string fileName(const std::string &path) { return std::filesystem::path(path).filename().string(); }
std::string folderOf(const std::string &path) { return std::filesystem::path(path).parent_path().string(); }

// Opens a daily table object on a file of the history folder.
template <typename Table> std::unique_ptr<Table> tableOn(const std::string &path) {
    // The folder string is a temporary, so the pointer is good only until this statement ends. A
    // path "/data/day.db" is passed as "day.db" and "/data".
    return std::make_unique<Table>(fileName(path), folderOf(path).c_str());
}

// The merge loop shared by both kinds: target and source open (made when missing) and locked,
// the target's writes one run of changes; put writes one source row into the target.
template <typename Table, typename Row>
bool mergeRows(File &target, File &source, WindowsMessage *progress, const std::function<bool(Table &, Row &)> &put,
               const std::function<void(const char *)> &step) {
    auto into = tableOn<Table>(target.Path());
    auto from = tableOn<Table>(source.Path());
    into->Create();
    from->Create();
    // The tests stop at the first failure, so UnlockAndClose must also accept a table that was
    // never opened.
    if (!into->OpenAndLock() || !from->OpenAndLock() || !into->BeginChanges()) {
        into->UnlockAndClose();
        from->UnlockAndClose();
        return false;
    }
    Row row;
    bool first = true;
    for (bool more = from->SelectWhere(row); more; more = from->SelectNext(row)) {
        // The file text is set with the first row, so an empty source leaves the dialog untouched.
        if (first && progress)
            progress->ShowFile("Merging " + into->FullPath());
        first = false;
        put(*into, row);
        if (progress)
            progress->RowDone();
        step("merge row");
    }
    from->SelectEnd();
    // The changes are ended while the target is still locked, and the outcome becomes the return
    // value.
    const bool kept = into->EndChanges();
    into->UnlockAndClose();
    from->UnlockAndClose();
    return kept;
}

} // namespace

void WindowsMessage::ShowFile(const std::string &text) {
    setText(owner_, FileTextId, text);
    // A negative shown_ means no percentage has appeared yet. Later files leave the figure alone,
    // so it runs on across them.
    if (shown_ < 0)
        ShowPercent(0);
}

void WindowsMessage::RowDone() {
    ++done_;
    // done_ is capped at total_, so extra rows cannot pass 100, and a total of 0 gives 0 percent.
    // With 40 rows, the third gives 300 / 40 = 7, and the loop below shows 6 and then 7 after the
    // earlier 5.
    const int percent = total_ > 0 ? static_cast<int>(std::min(done_, total_) * 100 / total_) : 0;
    while (shown_ < percent)
        ShowPercent(shown_ + 1);
}

void WindowsMessage::ShowPercent(int percent) {
    shown_ = percent;
    setText(owner_, PercentId, std::to_string(percent) + "%");
}

bool File::Exists() const { return ::access(path_.c_str(), R_OK) == 0; }

bool File::Merge(File &, WindowsMessage *) { return true; }

bool HistoryFile::Merge(File &source, WindowsMessage *progress) {
    return mergeRows<pxEvHistory, pxEvHistoryRecord>(
        *this, source, progress,
        [](pxEvHistory &into, pxEvHistoryRecord &row) {
            // Only the two key fields are set for the search. A match goes to WriteHistoryRow with
            // both rows, and a new event goes to DayOfEvent.
            pxEvHistoryRecord found;
            found.SetText("hisTimeStampTrig", row.Text("hisTimeStampTrig"));
            found.SetText("hisEHandle", row.Text("hisEHandle"));
            if (into.Find(found))
                return WriteHistoryRow(into, found, row);
            return DayOfEvent(into, row, 0);
        },
        [](const char *step) { Step(step); });
}

bool CommentFile::Merge(File &source, WindowsMessage *progress) {
    return mergeRows<pxEvComment, pxEvCommentRecord>(
        *this, source, progress,
        [](pxEvComment &into, pxEvCommentRecord &row) {
            pxEvCommentRecord found;
            found.SetText("commTimeStampTrig", row.Text("commTimeStampTrig"));
            found.SetText("commEHandle", row.Text("commEHandle"));
            // The key is the two fields: the row that has them is the one to replace.
            if (into.Find(found)) {
                // The old row goes first, so the key is free for the new one. If the source holds
                // two rows with the same key, the later one replaces the earlier.
                if (!into.Delete(found))
                    return false;
                if (into.Insert(row))
                    return true;
                // Puts the old row back after the failed insert, which needs found to hold the
                // whole row and not just its key.
                into.Insert(found);
                return false;
            }
            return into.Insert(row);
        },
        [](const char *step) { Step(step); });
}

// Returns 0 for a file that is missing, unreadable or cannot be opened, the same answer as for an
// empty table.
long CountRows(const std::string &path, bool history) {
    if (::access(path.c_str(), R_OK) != 0)
        return 0;
    std::unique_ptr<pxClass> table;
    if (history)
        table = tableOn<pxEvHistory>(path);
    else
        table = tableOn<pxEvComment>(path);
    if (!table->Open(1))
        return 0;
    const long n = table->RecordCount();
    table->Close();
    return n;
}

} // namespace orvessa::client
