#include "reports/history/history_range.h"

#include "client/archive/history_merge.h"
#include "common/pxmanager.h"
#include "common/pxtables/daily_names.h"
#include "platform/archive/archive.h"
#include "platform/dbengine/busy.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "platform/sqlclient/sqlclient.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace orvessa;

namespace {

std::string FolderSetting(const char *folder, const char *key) {
    return folder ? std::string(folder) : ini::profileString("Commander", key, "C:\\");
}

std::string HostFolder(const std::string &folder) {
    std::string host = paths::hostPath(folder);
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    return host;
}

bool Readable(const std::string &path) { return ::access(path.c_str(), R_OK) == 0; }

bool TableExtension(const std::string &ext) { return strcasecmp(ext.c_str(), ".db") == 0 || strcasecmp(ext.c_str(), ".px") == 0; }

constexpr const char *kCopyPrefix = "kindrel-history-";

// Removes the copies' folders that a reader of a program no longer running left (a crash): their
// names carry the reader's process id.
void RemoveCopiesOfEndedPrograms(const fs::path &base) {
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kCopyPrefix, 0) != 0)
            continue;
        const long pid = std::atol(name.c_str() + std::strlen(kCopyPrefix));
        struct stat st {};
        if (pid <= 0 || ::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code removed;
            fs::remove_all(entry.path(), removed);
        }
    }
}

// A private folder for one day's copies, readable by this user only.
fs::path MakeCopyFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    RemoveCopiesOfEndedPrograms(base);
    std::string pattern = (base / (kCopyPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

} // namespace

// The engine's row moves on a day's table, for the walk; on the SQL server its query.
class pxHistoryRange::DayHistory : public pxEvHistory {
public:
    using pxEvHistory::pxEvHistory;
    bool ReadFirst(pxRecord &row, const pxConditions &conditions) {
        return (conditions.empty() || RunQuery(conditions)) && MoveFirst() && GetRecordFields(row);
    }
    bool ReadNext(pxRecord &row) { return MoveNext() && GetRecordFields(row); }
    bool ReadRest(pxRecord &row, const std::function<bool()> &take) { return ReadOn(row, take); }
};

class pxHistoryRange::DayComment : public pxEvComment {
public:
    using pxEvComment::pxEvComment;
    // The first row whose first n key fields equal those of key, into key.
    bool SeekFirst(pxRecord &key, int n) { return Seek(key, n) && GetRecordFields(key); }
};

pxHistoryRange::pxHistoryRange(const char *historyFolder, const char *archiveFolder, timedate::Seconds day)
    : pxHistory(FolderSetting(historyFolder, "HistoryDir").c_str()),
      m_szArchiveDir(FolderSetting(archiveFolder, "ArchiveDir")),
      m_szHistoryDir(FolderSetting(historyFolder, "HistoryDir")), m_comment(m_szHistoryDir.c_str()) {
    if (day == -1)
        day = timedate().GetSeconds();
    m_nFirstDay = m_nLastDay = timedate(day).StartOfDay();
    pxHistoryRange::SetDay(day);
}

pxHistoryRange::~pxHistoryRange() { CloseDay(); }

void pxHistoryRange::SetRange(timedate::Seconds start, timedate::Seconds end) {
    m_nFirstDay = timedate(start).StartOfDay();
    m_nLastDay = timedate(end).StartOfDay();
    SetDay(start);
}

void pxHistoryRange::SetDay(timedate::Seconds day, const char *) {
    m_nCurrentDay = timedate(day).StartOfDay();
    pxHistory::SetDay(m_nCurrentDay, m_szHistoryDir.c_str());
    m_comment.SetDay(m_nCurrentDay, m_szHistoryDir.c_str());
}

std::string pxHistoryRange::DayName() const { return DailyTableName("hi", pxDayOf(m_nCurrentDay)); }

std::string pxHistoryRange::DayText() const {
    char text[16];
    return timedate(m_nCurrentDay).FormatDate(text);
}

bool pxHistoryRange::IsDayOpen() const { return m_pDayHistory != nullptr; }

bool pxHistoryRange::Fail(const std::string &why) {
    m_strFailure = why;
    std::fprintf(stderr, "kindrel: %s\n", why.c_str());
    CloseDay();
    return false;
}

bool pxHistoryRange::SqlTableExists(const std::string &name) const {
    sql::Connection *main = pxSqlConnections().main.get();
    if (!main)
        return false;
    auto rows = main->query("SELECT to_regclass($1) IS NOT NULL", {sql::quoteIdentifier(name)});
    return rows && !rows->empty() && (*rows)[0][0] == "t";
}

bool pxHistoryRange::OpenDay(int mode) {
    CloseDay();
    const std::string day = DayName(), comments = "co" + day.substr(2);
    std::string historyFolder = HostFolder(m_szHistoryDir), commentFolder = historyFolder;
    if (UsesSql()) {
        m_pDayHistory = std::make_unique<DayHistory>(day, historyFolder.c_str());
        m_pDayComment = std::make_unique<DayComment>(comments, commentFolder.c_str());
        m_bCommentOpen = SqlTableExists(comments);
        return true;
    }
    const bool liveHistory = Readable(historyFolder + "/" + day + ".db");
    const bool liveComment = Readable(commentFolder + "/" + comments + ".db");
    const std::string archive = HostFolder(m_szArchiveDir) + "/" + day + ".zip";
    std::error_code ec;
    if (fs::exists(archive, ec)) {
        if (!TakeArchive(archive, liveHistory, liveComment, historyFolder, commentFolder))
            return false;
    }
    if (!m_bExtractedHistory && !liveHistory)
        return false;
    m_pDayHistory = std::make_unique<DayHistory>(day, historyFolder.c_str());
    m_pDayComment = std::make_unique<DayComment>(comments, commentFolder.c_str());
    // A table that is there but will not open (kept busy by another program, damaged) has rows
    // the report would go without: the walk stops. One that went meanwhile is a missing day.
    if (!m_pDayHistory->Open(mode)) {
        if (!m_bExtractedHistory && !Readable(historyFolder + "/" + day + ".db")) {
            CloseDay();
            return false;
        }
        return Fail(UnreadableText(*m_pDayHistory));
    }
    if (m_bExtractedComment || liveComment) {
        m_bCommentOpen = m_pDayComment->Open(mode);
        if (!m_bCommentOpen && Readable(commentFolder + "/" + comments + ".db"))
            return Fail(UnreadableText(*m_pDayComment));
    }
    return true;
}

// The table's last operation failed because another program kept its file busy past the
// engine's time-out.
bool pxHistoryRange::Busy(const _pxClass &table) {
    return !table.UsesSql() && table.LastResult() != 0 && dbengine::lastError().code == table.LastResult() &&
           dbengine::lastFailureWasBusy();
}

// The last operation on a day's table failed with the table there: busy, damaged, or refused by
// the SQL server (not a missing row, not the end of the rows).
bool pxHistoryRange::Unreadable(const _pxClass &table) {
    if (table.UsesSql())
        return table.LastResult() == dbengine::kFailure;
    return Busy(table) || table.LastResult() == dbengine::kIndexOutOfDate;
}

// The failure text naming the day and the table that could not be read, and why when known.
std::string pxHistoryRange::UnreadableText(const _pxClass &table) const {
    const std::string head = "The history of " + DayText() + " cannot be read (";
    if (table.UsesSql())
        return head + table.TableName() + " on the SQL server)";
    if (Busy(table))
        return head + table.FullPath() + "): another program kept it busy";
    if (table.LastResult() == dbengine::kIndexOutOfDate)
        return head + table.FullPath() + "): the table is damaged";
    const auto &error = dbengine::lastError();
    if (table.LastResult() != 0 && error.code == table.LastResult() && !error.message.empty())
        return head + table.FullPath() + "): " + error.message;
    return head + table.FullPath() + ")";
}

// The archived tables of the day into a private folder, the live rows merged in; false (with
// the failure set) when that cannot be done. Nothing is taken when the archiving kept the live
// tables ("N") and the live history is there.
bool pxHistoryRange::TakeArchive(const std::string &archive, bool liveHistory, bool liveComment,
                                 std::string &historyFolder, std::string &commentFolder) {
    const std::string day = DayName(), comments = "co" + day.substr(2);
    const std::string what = "The history of " + DayText() + " cannot be read from its archive " + archive;
    std::vector<archive::Entry> entries;
    std::string note;
    if (const archive::Status s = archive::readDirectory(archive, entries, &note); !s.ok())
        return Fail(what + ": " + s.text);
    const bool kept = !note.empty() && note[0] == 'N';
    if (liveHistory && kept)
        return true;

    std::vector<archive::Extraction> history, comment;
    for (const archive::Entry &e : entries) {
        const std::string name = archive::plainMemberName(e.name);
        const fs::path plain(name);
        const std::string stem = plain.stem().string(), ext = plain.extension().string();
        if (name.empty() || !TableExtension(ext))
            continue;
        if (strcasecmp(stem.c_str(), day.c_str()) == 0)
            history.push_back({e.name, day + ext});
        else if (strcasecmp(stem.c_str(), comments.c_str()) == 0)
            comment.push_back({e.name, comments + ext});
    }
    if (history.empty())
        return Fail(what + ": it holds no history table");
    const bool takeComments = !comment.empty() && (!liveComment || (liveHistory && !kept && liveComment));

    m_copyFolder = MakeCopyFolder();
    if (m_copyFolder.empty())
        return Fail(what + ": no private folder for its copy");
    std::vector<archive::Extraction> unpack = history;
    if (takeComments)
        unpack.insert(unpack.end(), comment.begin(), comment.end());
    for (archive::Extraction &x : unpack)
        x.target = (m_copyFolder / x.target).string();
    m_bExtractedHistory = true;
    m_bExtractedComment = takeComments;
    if (const archive::Status s = archive::extractMembers(archive, unpack); !s.ok())
        return Fail(what + ": " + s.text);

    const std::string copies = m_copyFolder.string();
    if (liveHistory) {
        client::HistoryFile merged(copies + "/" + day + ".db"), live(historyFolder + "/" + day + ".db");
        if (!merged.Merge(live, nullptr))
            return Fail("The history of " + DayText() + " written since its archiving cannot be merged with the archive");
    }
    if (takeComments && liveComment) {
        client::CommentFile merged(copies + "/" + comments + ".db"), live(commentFolder + "/" + comments + ".db");
        if (!merged.Merge(live, nullptr))
            return Fail("The comments of " + DayText() + " written since its archiving cannot be merged with the archive");
    }
    historyFolder = copies;
    if (takeComments)
        commentFolder = copies;
    return true;
}

void pxHistoryRange::CloseDay() {
    if (m_pDayHistory) {
        if (m_pDayHistory->UsesSql())
            m_pDayHistory->SelectEnd();
        else
            m_pDayHistory->Close();
    }
    if (m_pDayComment && !m_pDayComment->UsesSql())
        m_pDayComment->Close();
    m_pDayHistory.reset();
    m_pDayComment.reset();
    m_bOnRow = m_bCommentOpen = false;
    if (!m_copyFolder.empty()) {
        std::error_code ec;
        fs::remove_all(m_copyFolder, ec);
        if (ec)
            std::fprintf(stderr, "kindrel: cannot remove the history copies in %s: %s\n", m_copyFolder.c_str(),
                         ec.message().c_str());
        m_copyFolder.clear();
    }
    m_bExtractedHistory = m_bExtractedComment = false;
}

// The first row of the open day; false for a day without rows (then closed) or a failure.
bool pxHistoryRange::FirstRowOfDay(pxRecord &row) {
    bool found;
    if (m_pDayHistory->UsesSql())
        found = SqlTableExists(m_pDayHistory->TableName()) && m_pDayHistory->SelectWhere(row, m_conditions);
    else
        found = m_pDayHistory->ReadFirst(row, m_conditions);
    if (!found && ReadFailed(true))
        return Fail(UnreadableText(*m_pDayHistory));
    if (!found)
        CloseDay();
    m_bOnRow = found;
    return found;
}

// The open day's walk stopped on a failure, not after its last row (or, on the SQL server, on a
// day whose table went meanwhile, which is a missing day). A first read may also end with no
// result at all: a query that met no row.
bool pxHistoryRange::ReadFailed(bool firstRead) const {
    const auto result = m_pDayHistory->LastResult();
    if (m_pDayHistory->UsesSql())
        return Unreadable(*m_pDayHistory) && SqlTableExists(m_pDayHistory->TableName());
    return result != dbengine::kAtEnd && !(firstRead && result == 0);
}

bool pxHistoryRange::StartDay(int mode) { return OpenDay(mode) && m_strFailure.empty(); }

bool pxHistoryRange::FindFirst(pxRecord &row, int) {
    CloseDay();
    m_strFailure.clear();
    for (timedate::Seconds day = m_nFirstDay; day <= m_nLastDay; day += timedate::kSecondsPerDay) {
        SetDay(day);
        if (StartDay(1) && FirstRowOfDay(row))
            return true;
        if (!m_strFailure.empty())
            return false;
    }
    return false;
}

bool pxHistoryRange::FindNext(pxRecord &row, int) {
    if (!m_strFailure.empty())
        CloseDay(); // a comment of the day could not be read
    if (!m_pDayHistory)
        return false;
    if (m_bOnRow) {
        const bool sql = m_pDayHistory->UsesSql();
        if (sql ? m_pDayHistory->SelectNext(row, m_conditions) : m_pDayHistory->ReadNext(row))
            return true;
        if (ReadFailed(false))
            return Fail(UnreadableText(*m_pDayHistory));
    }
    // The day is done: on to the next one that has rows.
    while (NextDay()) {
        if (FirstRowOfDay(row))
            return true;
        if (!m_strFailure.empty())
            return false;
    }
    return false;
}

bool pxHistoryRange::ReadRows(pxRecord &row, bool first, const std::function<bool()> &take) {
    if (first ? !FindFirst(row) : !Resume(row))
        return false;
    // row holds a row not handed yet: the first of a day.
    bool pending = first;
    for (;;) {
        if (pending && !take())
            return true;
        if (m_pDayHistory->UsesSql()) {
            while (m_pDayHistory->SelectNext(row, m_conditions))
                if (!take())
                    return true;
        } else if (m_pDayHistory->ReadRest(row, take)) {
            return true;
        }
        if (ReadFailed(false))
            return Fail(UnreadableText(*m_pDayHistory));
        // The day is done: on to the next one that has rows.
        pending = false;
        while (!pending && NextDay()) {
            pending = FirstRowOfDay(row);
            if (!pending && !m_strFailure.empty())
                return false;
        }
        if (!pending)
            return false;
    }
}

// Closes the day and opens the next one that has a history table; false past the last day or
// on a failure (no day open then).
bool pxHistoryRange::NextDay() {
    CloseDay();
    if (!m_strFailure.empty())
        return false; // a comment of the day could not be read
    for (timedate::Seconds day = m_nCurrentDay + timedate::kSecondsPerDay; day <= m_nLastDay;
         day += timedate::kSecondsPerDay) {
        SetDay(day);
        if (StartDay(0))
            return true;
        if (!m_strFailure.empty())
            return false;
    }
    return false;
}

bool pxHistoryRange::Resume(pxRecord &) { return m_pDayHistory && m_bOnRow && m_strFailure.empty(); }

bool pxHistoryRange::FindComment(pxRecord &comment, const pxConditions &pairs) {
    if (pairs.empty() || !m_pDayComment || !m_bCommentOpen)
        return false;
    // The texts go into the key fields they name; the seek takes the leading key fields given.
    int n = 0;
    for (const pxCondition &p : pairs) {
        if (p.field < 0 || p.field >= m_pDayComment->KeyCount() || comment.TypeOf(p.field) != 'A')
            return false;
        n = std::max(n, p.field + 1);
    }
    for (int i = 0; i < comment.numrecs; ++i)
        if (comment.TypeOf(i) == 'A')
            static_cast<char *>(comment.Field(i))[0] = 0;
    for (const pxCondition &p : pairs)
        std::snprintf(static_cast<char *>(comment.Field(p.field)), static_cast<std::size_t>(comment.SizeOf(p.field)),
                      "%s", p.text.c_str());
    const bool found = m_pDayComment->UsesSql()
                           ? (n >= m_pDayComment->KeyCount() ? m_pDayComment->Find(comment)
                                                             : m_pDayComment->FindByKeys(comment, n))
                           : m_pDayComment->SeekFirst(comment, n);
    // A comment that could not be looked up is not a missing one: the walk fails. The day stays
    // open (a ReadRows may be reading it); the walk stops at its next step.
    if (!found && Unreadable(*m_pDayComment)) {
        m_strFailure = UnreadableText(*m_pDayComment);
        std::fprintf(stderr, "kindrel: %s\n", m_strFailure.c_str());
        return false;
    }
    if (!found)
        return false;
    // The seek stops at the first row of that key, or none: the texts must match exactly.
    for (const pxCondition &p : pairs)
        if (p.text != static_cast<const char *>(comment.Field(p.field)))
            return false;
    return true;
}

std::string pxHistoryRange::CommentOf(const pxEvHistoryRecord &row) {
    if (std::strcmp(row.Text("hisComment"), "Y") != 0)
        return std::string();
    pxEvCommentRecord found;
    if (!FindComment(found, {{0, row.Text("hisTimeStampTrig")}, {1, row.Text("hisEHandle")}}))
        return std::string();
    return found.Text("commCommentText");
}
