// TArchive: the daily history archives, their update by a row merge, the deletion of archived
// days and the daily tables made afresh from the alerts.
#include "client/events/day_of_event.h"
#include "client/events/ev_trigger.h"
#include "client/archive/tarchive.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "platform/archive/archive.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace orvessa::client {

namespace fs = std::filesystem;

namespace {

// Archives the daily history tables, merges later changes into an archive that exists, deletes
// archived days and makes new daily tables from the alerts. ListHistoryFiles first puts back
// tables left set aside and then fills the working list; ArchiveHistoryDay and DeleteHistoryDay
// act on the entry the cursor stands on. An update moves the live tables to other names, unpacks
// the archived ones under the live names, merges the live rows into them, packs the result and
// then puts the live tables back. The names on disk are thus the only record of an unfinished
// update, and RecoverSetAsideTables works from them.
constexpr unsigned long HistoryFlag = 0x80000;

std::string hostFolder(const std::string &folder) {
    std::string host = paths::hostPath(folder);
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    return host;
}

bool exists(const std::string &path) { return ::access(path.c_str(), F_OK) == 0; }

// The comment table's name of a day: "co" and the history name from its third character.
std::string commentName(const std::string &historyName) { return "co" + historyName.substr(2); }
// The name a day's table has while it is set aside: "x" and the name from its second character.
std::string asideName(const std::string &name) { return "x" + name.substr(1); }

bool earlier(const struct timespec &a, const struct timespec &b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}
// When the file last changed; a table's commits may still be only in its -wal.
struct timespec modified(const std::string &path) {
    // Both times start at zero, so a file that does not exist counts as older than any archive.
    struct stat st {}, wal {};
    ::stat(path.c_str(), &st);
    if (::stat((path + "-wal").c_str(), &wal) == 0 && earlier(st.st_mtim, wal.st_mtim))
        return wal.st_mtim;
    return st.st_mtim;
}

// Moves a table's files (".px", then ".db") to another name; a journal a killed writer left
// goes with its table, and what its -wal holds goes into the file first.
bool renameTable(const std::string &folder, const std::string &from, const std::string &to) {
    bool ok = true;
    // The ".db" moves after the ".px" because recovery searches for the ".db": a put-back cut
    // short between the two is found and finished on the next run. Files that are not there are
    // skipped, which also lets a caller undo a half-done move by calling this with the names
    // exchanged.
    for (const char *ext : {".px", ".db", ".db-journal"}) {
        const std::string a = folder + "/" + from + ext, b = folder + "/" + to + ext;
        if (exists(a) && !(std::string(ext) == ".db" ? dbengine::renameOverFile(a, b) : ::rename(a.c_str(), b.c_str()) == 0))
            ok = false;
    }
    return ok;
}

void removeTable(const std::string &folder, const std::string &name) {
    // Errors are dropped, so files that do not exist are passed over and removing the same table
    // twice does no harm.
    std::error_code ec;
    for (const char *ext : {".db", ".px", ".db-journal", ".db-wal", ".db-shm"})
        fs::remove(folder + "/" + name + ext, ec);
}

bool sameName(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The state word the stations show for an alert's state, as every writer of history rows keeps it.
std::string stateWord(const pxAlertRecord &alert) {
    // The texts are passed by position, so their order must match the fields of EvStoredTexts.
    const EvTrigger trigger(EvStoredTexts{alert.Text("EName"), alert.Text("Net"), alert.Text("Apm"),
                                          alert.Text("Point"), alert.Text("State"), alert.Text("DLong2"),
                                          alert.Text("TimeStampTrig"), alert.Text("DataStr")});
    return trigger.stateText;
}

// The acknowledgement an alert holds goes into the history made from it: the archive just
// written has it, and this row takes the archived one's place at the day's next archiving.
void takeAcknowledgement(const pxAlertRecord &alert, pxEvHistoryRecord &row) {
    const char *at = alert.Text("TimeStampAck");
    // An empty or zero time means there is no acknowledgement, and the row keeps what it was built
    // with.
    const timedate::Seconds seconds = std::strtoll(at, nullptr, 10);
    if (seconds == 0)
        return;
    row.SetText("hisTimeStampAck", at);
    row.SetText("hisDateTimeAck", pxDateTimeText(seconds));
    row.SetText("hisOpAck", alert.Text("OpAck"));
}

} // namespace

void TArchive::ListHistoryFiles(const std::string &historyFolder) {
    workingList_ = std::make_unique<EntryList>();
    hasCurrent_ = false;
    // Must come before the search: a day whose table is still called "xi031524.db" does not match
    // "hi*.db" and would be missing from the list.
    RecoverSetAsideTables(historyFolder);
    workingList_->AddWildcard(hostFolder(historyFolder), "hi*.db");
}

void TArchive::RecoverSetAsideTables(const std::string &historyFolder) {
    const std::string folder = hostFolder(historyFolder);
    EntryList aside;
    // These are the names asideName gives: "hi031524" becomes "xi031524" and "co031524" becomes
    // "xo031524". The second letter therefore still tells history from comments, and putting "h"
    // or "c" in front again gives the live name.
    aside.AddWildcard(folder, "xi*.db");
    aside.AddWildcard(folder, "xo*.db");
    for (const auto &e : aside.Entries()) {
        const std::string setAside = fs::path(e.name).stem().string();
        const bool history = std::tolower(static_cast<unsigned char>(setAside[1])) == 'i';
        const std::string live = (history ? "h" : "c") + setAside.substr(1);
        // Nothing has taken the live name, so a rename brings every row back and no merge is
        // needed.
        if (!exists(folder + "/" + live + ".db")) {
            renameTable(folder, setAside, live);
            continue;
        }
        // The live name may hold rows the daily writers marked after the set-aside.
        bool merged;
        // History rows need MergeBack, since a plain merge would let the set-aside row replace one
        // acknowledged in the meantime. Comment rows go through the ordinary merge.
        if (history) {
            HistoryFile target(folder + "/" + live + ".db"), source(e.path);
            merged = target.MergeBack(source);
        } else {
            CommentFile target(folder + "/" + live + ".db"), source(e.path);
            merged = target.Merge(source, nullptr);
        }
        // The set-aside table goes only once its rows are in the live one; until then it may be
        // their only copy. While it stays, UpdateHistoryArchive refuses that day.
        if (merged)
            removeTable(folder, setAside);
        else
            std::fprintf(stderr, "archive: %s could not be merged back into %s; it stays set aside\n",
                         e.path.c_str(), live.c_str());
    }
}

bool TArchive::ArchiveHistoryDay(const std::string &historyFolder, const std::string &archiveFolder) {
    if (!hasCurrent_)
        return false;
    status_ = 0;
    const std::string folder = hostFolder(historyFolder);
    // The table's stem names everything else: "hi031524.db" gives the archive "hi031524.zip" and
    // the comment table "co031524".
    const std::string day = fs::path(workingList_->Entries()[current_].name).stem().string();
    const std::string archivePath = hostFolder(archiveFolder) + "/" + day + ".zip";
    if (exists(archivePath))
        return UpdateHistoryArchive(historyFolder, archivePath);
    SetStageText("Creating History Archive:", StageTextId);
    EntryList list;
    list.AddWildcard(folder, day + ".db");
    list.AddWildcard(folder, day + ".px");
    const std::string comments = commentName(day);
    // A day need not have comments; without that table the archive holds the history files alone.
    if (exists(folder + "/" + comments + ".db")) {
        list.AddWildcard(folder, comments + ".db");
        list.AddWildcard(folder, comments + ".px");
    }
    return CreateArchive(archivePath, list, comment_, "%s.\n\rUnable to create archive: %s.");
}

bool TArchive::UpdateHistoryArchive(const std::string &historyFolder, const std::string &archivePath) {
    std::unique_ptr<WindowsMessage> progress;
    if (hasOwner_)
        progress = std::make_unique<WindowsMessage>(owner_);
    SetStageText("Updating History Archive:", StageTextId);
    const char *updateFailure = "%s.\n\rUnable to update archive: %s.";
    std::vector<archive::Entry> entries;
    std::string oldComment;
    if (const archive::Status s = archive::readDirectory(archivePath, entries, &oldComment); !s.ok()) {
        Fail(s.code, s.text, updateFailure, archivePath);
        return false;
    }
    const std::string folder = hostFolder(historyFolder);
    const std::string day = fs::path(archivePath).stem().string();
    const std::string comments = commentName(day);
    const std::string H = folder + "/" + day + ".db", C = folder + "/" + comments + ".db";
    const auto Tz = modified(archivePath);

    // Only the history table decides this; the comment table's time is looked at further down. A
    // table that is missing has time zero and also ends here, while equal times go on to the
    // merge.
    if (earlier(modified(H), Tz)) {
        // Not changed since it was archived: at most the comment.
        if (commentGiven_) {
            if (const archive::Status s = archive::setArchiveComment(archivePath, comment_); !s.ok()) {
                Fail(s.code, s.text, updateFailure, archivePath);
                return false;
            }
        }
        return true;
    }

    // Only the day's own members are taken from the archive, each under its file name.
    std::vector<archive::Extraction> unpack;
    bool archivedComments = false;
    for (const archive::Entry &e : entries) {
        // A member without a usable name has no table extension either, so it is skipped here
        // rather than failing the update. Stems are compared without case, and the target takes
        // the live table's spelling of the stem.
        const std::string name = archive::plainMemberName(e.name);
        const std::string stem = fs::path(name).stem().string(), ext = fs::path(name).extension().string();
        const bool table = sameName(ext, ".db") || sameName(ext, ".px");
        if (!table || (!sameName(stem, day) && !sameName(stem, comments)))
            continue;
        archivedComments = archivedComments || sameName(stem, comments);
        unpack.push_back({e.name, folder + "/" + (sameName(stem, day) ? day : comments) + ext});
    }

    // The live tables are set aside only under names nothing else holds, and the update goes on
    // only when they are: what it unpacks and removes later takes their names.
    const long liveRows = CountRows(H, true);
    const bool liveComments = exists(C);
    // Live comments move aside only when the archive would unpack over them. If it holds none, the
    // live table stays where it is and is packed from there.
    const bool setCommentsAside = archivedComments && liveComments;
    for (const std::string &name : {day, comments})
        if (exists(folder + "/" + asideName(name) + ".db")) {
            Fail(-1, "Tables set aside by an earlier update are still there (" + asideName(name) + ")", updateFailure,
                 archivePath);
            return false;
        }
    // A move can fail after some files have gone, so the reverse call brings those back before the
    // update gives up.
    if (!renameTable(folder, day, asideName(day))) {
        renameTable(folder, asideName(day), day);
        Fail(-1, std::string("Can't set the day's tables aside: ") + std::strerror(errno), updateFailure, archivePath);
        return false;
    }
    bool commentsAside = false, mergeComments = false;
    if (setCommentsAside) {
        if (!renameTable(folder, comments, asideName(comments))) {
            // The history table was already moved, so both tables have to be put back here.
            renameTable(folder, asideName(comments), comments);
            renameTable(folder, asideName(day), day);
            Fail(-1, std::string("Can't set the day's tables aside: ") + std::strerror(errno), updateFailure,
                 archivePath);
            return false;
        }
        commentsAside = true;
        // Comments older than the archive bring nothing new, and the archived table is then packed
        // again as it was unpacked.
        mergeComments = !earlier(modified(folder + "/" + asideName(comments) + ".db"), Tz);
    }
    Step("set aside");

    // From here on a failure only clears this flag and does not return, because the steps at the
    // end must run either way to bring the live tables back.
    bool ok = true;
    if (const archive::Status s = archive::extractMembers(archivePath, unpack); !s.ok()) {
        Fail(s.code, s.text, updateFailure, archivePath);
        ok = false;
    }
    Step("unpacked");
    if (ok) {
        // For example, 1200 history rows and 30 comment rows to merge give a total of 1230, and
        // the percent runs on from the first merge into the second.
        if (progress)
            progress->SetTotal(liveRows + (mergeComments ? CountRows(folder + "/" + asideName(comments) + ".db", false) : 0));
        // H now names the table unpacked from the archive, and the set-aside table is the source.
        // The direction matters: for a key both hold, the live row replaces the archived one, and
        // rows found only in the archive are kept.
        HistoryFile merged(H), live(folder + "/" + asideName(day) + ".db");
        ok = merged.Merge(live, progress.get());
        if (ok && mergeComments) {
            CommentFile mergedComments(C), liveCommentFile(folder + "/" + asideName(comments) + ".db");
            ok = mergedComments.Merge(liveCommentFile, progress.get());
        }
        if (!ok)
            Fail(-1, "Merge failed", updateFailure, archivePath);
    }
    Step("merged");
    if (ok) {
        EntryList pack;
        pack.AddWildcard(folder, day + ".db");
        pack.AddWildcard(folder, day + ".px");
        // Covers comments that were unpacked, merged or not, as well as live ones that never had
        // to move.
        if (archivedComments || liveComments) {
            pack.AddWildcard(folder, comments + ".db");
            pack.AddWildcard(folder, comments + ".px");
        }
        // The archive is written anew, so the old comment has to be passed on when no new one was
        // given.
        ok = CreateArchive(archivePath, pack, commentGiven_ ? comment_ : oldComment, updateFailure);
    }
    Step("packed");
    // The unpacked tables must go before the live ones can take their names back. Going by the
    // extraction targets spares a live comment table that was never set aside, as no target bears
    // its name then. The merged rows stay in the archive only; the live tables return with the
    // rows they had.
    for (const archive::Extraction &x : unpack)
        removeTable(folder, fs::path(x.target).stem().string());
    renameTable(folder, asideName(day), day);
    if (commentsAside)
        renameTable(folder, asideName(comments), comments);
    if (ok)
        status_ = 0;
    return ok;
}

void TArchive::DeleteHistoryDay() {
    if (!hasCurrent_)
        return;
    // The entry stays in the list after its files are gone, so the cursor remains valid and Next
    // can go on to the following day.
    const auto &entry = workingList_->Entries()[current_];
    SetStageText("Deleting History:", StageTextId);
    SetStageText("Deleting " + entry.path, FileTextId);
    const std::string folder = fs::path(entry.path).parent_path().string();
    const std::string day = fs::path(entry.name).stem().string();
    removeTable(folder, day);
    removeTable(folder, commentName(day));
}

void TArchive::CreateNewHistoryFiles() {
    SetStageText("Creating New History Files:", StageTextId);
    SetStageText("", FileTextId);
    SetStageText("0%", PercentId);
    // The stations write the day at their start (the commander also when an event rolls it): one
    // that ran on past midnight has left an earlier day there.
    const timedate::Seconds stored = std::strtoll(ini::profileString("Commander", "Today", "0").c_str(), nullptr, 10);
    // The later of the two wins: a stored day that has fallen behind gives way to the clock, and
    // one ahead of the clock is kept.
    const timedate::Seconds today = std::max(stored, timedate().StartOfDay());
    std::map<timedate::Seconds, std::unique_ptr<pxEvHistory>> days;
    const char *percents[] = {"33%", "67%", "100%"};
    int step = 0;
    for (const timedate::Seconds d : {today, today - timedate::kSecondsPerDay, today + timedate::kSecondsPerDay}) {
        auto table = std::make_unique<pxEvHistory>(d);
        table->CreateWhenMissing();
        SetStageText("Creating " + table->FullPath(), FileTextId);
        SetStageText(percents[step++], PercentId);
        // Keyed by the start of the day, the same value that is worked out below from an alert's
        // trigger time, so that the lookup finds the table.
        days[timedate(d).StartOfDay()] = std::move(table);
    }

    pxEvAlert alerts;
    // The three daily tables have been dealt with by now; without the alerts there are just no
    // rows to fill in.
    if (!alerts.Open(1))
        return;
    const long total = alerts.RecordCount();
    pxAlertRecord alert;
    long done = 0;
    int shown = 0;
    for (bool more = alerts.SelectWhere(alert); more; more = alerts.SelectNext(alert)) {
        if (done == 0) {
            SetStageText("Updating New History Files:", StageTextId);
            SetStageText("", FileTextId);
            SetStageText("0%", PercentId);
        }
        // The flags are stored as hexadecimal text: "80000" has the history bit set and "7FFFF"
        // does not. Alerts without it are still counted for the percent.
        const unsigned long flags = std::strtoul(alert.Text("Flags"), nullptr, 16);
        if (flags & HistoryFlag) {
            pxEvHistoryRecord row(alert);
            row.SetText("hisState", stateWord(alert));
            takeAcknowledgement(alert, row);
            const timedate::Seconds trigger = std::strtoll(alert.Text("TimeStampTrig"), nullptr, 10);
            const timedate::Seconds day = timedate(trigger).StartOfDay();
            // Alerts from the three days share the tables opened above. One triggered on another
            // day, such as last week, gets a table of its own day for this row alone.
            if (auto open = days.find(day); open != days.end()) {
                DayOfEvent(*open->second, row, 0);
            } else {
                pxEvHistory table(trigger);
                table.CreateWhenMissing();
                DayOfEvent(table, row, 0);
            }
            // The comment goes into the table of the day the alert was triggered, like its history
            // row, so that both are archived together.
            if (*alert.Text("CommentText")) {
                pxEvCommentRecord comment(alert);
                pxEvComment table(trigger);
                table.CreateWhenMissing();
                table.Insert(comment);
            }
        }
        ++done;
        // Whole percents, rounded down: 3 of 8 alerts give 37. The loop then shows each number
        // passed since the last alert, and shows nothing when the percent has not moved, as with 1
        // of 300.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        while (shown < percent)
            SetStageText(std::to_string(++shown) + "%", PercentId);
    }
    alerts.SelectEnd();
    alerts.Close();
}

} // namespace orvessa::client
