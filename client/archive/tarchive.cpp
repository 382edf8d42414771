// TArchive: the database, badge and picture archives, listing and restore.
#include "client/archive/tarchive.h"

#include "common/pxunit.h"
#include "common/strlist.h"
#include "common/timedate.h"
#include "platform/archive/archive.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "platform/ui/dialog.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>

namespace orvessa::client {

namespace fs = std::filesystem;

// Packs files picked by wildcard into zip archives, lists the archives of a folder and unpacks
// them again, showing progress in an owner window when there is one. The create calls fill an
// EntryList, clear the marks of what stays out and hand it to CreateArchive, which passes the
// marked entries to the packer. Pictures are walked with a cursor over a working list:
// ListPictures fills it, First must find an entry before ArchivePicture can work, and Next moves
// on. Errors go through Fail, which leaves a negative status and a text for the caller to read.
std::function<void(const char *)> TArchive::StepHook;

namespace {

// A folder from the settings or the caller as a host path, without a trailing separator.
std::string hostFolder(const std::string &folder) {
    std::string host = paths::hostPath(folder);
    // A lone "/" is kept, so the root folder does not become an empty string; "/data//" is cut to
    // "/data". Callers rely on this when they add "/" and a file name.
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    return host;
}

// Gates both the badge archive and the picture archives.
bool badgeEnabled() { return ini::profileFlag("Badge", "Enabled", "N"); }

} // namespace

bool WildcardMatch(const std::string &pattern, const std::string &name) {
    // Square brackets and backslashes have a meaning to fnmatch that they lack in a Windows
    // wildcard, so they are escaped: "a[1].db" is matched as "a\[1\].db". FNM_PERIOD keeps a
    // leading dot from being matched by "*", so "*.db" does not take a file named ".db".
    std::string escaped;
    for (char c : pattern) {
        if (c == '[' || c == ']' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return ::fnmatch(escaped.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
}

void EntryList::AddWildcard(const std::string &folder, const std::string &pattern) {
    std::vector<Entry> found;
    std::error_code ec;
    // Only the folder itself is walked, not its subfolders. A folder that cannot be opened adds
    // nothing and raises no error, so the caller sees it as an empty one.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && WildcardMatch(pattern, name))
            found.push_back({it->path().string(), name, true});
    }
    // Only this call's finds are sorted, by byte value, and then appended: "*.db" followed by
    // "*.px" gives two sorted runs. Nothing removes duplicates, so patterns that overlap would
    // list a file twice.
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    entries_.insert(entries_.end(), found.begin(), found.end());
}

void EntryList::Mark(const std::string &pattern, bool on) {
    // Entries that do not match keep their mark, so of several calls the last one that matches a
    // name decides.
    for (Entry &e : entries_)
        if (WildcardMatch(pattern, e.name))
            e.marked = on;
}

// The owner is borrowed, not owned, and must live as long as progress can be shown in it.
TArchive::TArchive(QWidget *owner) : owner_(owner), hasOwner_(owner != nullptr) {}

TArchive::~TArchive() = default;

void TArchive::SetStageText(const std::string &text, int id) {
    if (hasOwner_)
        ShowProgressText(owner_, id, text);
}

// The kit's progress: the member in the file text, the percent beside it.
std::function<void(const std::string &, int)> TArchive::Monitor() {
    // The callback holds a bare pointer to this object and must not outlive it. monitor_ is looked
    // up at each report, so it may be set after the callback was made.
    return [this](const std::string &text, int percent) {
        SetStageText(text, FileTextId);
        SetStageText(std::to_string(percent) + "%", PercentId);
        if (monitor_)
            monitor_(text, percent);
        Step("packing");
    };
}

void TArchive::Fail(int status, const std::string &kitText, const char *format, const std::string &path) {
    // A failure must not read as success, so a status that is not negative becomes -1: 5 gives -1,
    // while -3 stays -3.
    status_ = status < 0 ? status : -1;
    std::string text = format;
    // Each argument takes the first "%s" still in the text, so a format names the kit's text first
    // and the path second: "Disk full" and "/a/x.zip" give "Disk full.", a line break, and "Unable
    // to create archive: /a/x.zip."
    for (const std::string *arg : {&kitText, &path})
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, *arg);
    errorText_ = text;
    // The stored text keeps its line breaks for display; only the copy for the log is put on one
    // line.
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "archive: %s\n", text.c_str());
}

std::optional<std::string> TArchive::GivenComment() const {
    return commentGiven_ ? std::optional<std::string>(comment_) : std::nullopt;
}

bool TArchive::CreateArchive(const std::string &archivePath, const EntryList &list,
                             const std::optional<std::string> &comment, const char *failureText) {
    std::vector<archive::Member> members;
    // The path says where the file is read, the name what it is stored under, so no folder gets
    // into the archive.
    for (const auto &e : list.Entries())
        if (e.marked)
            members.push_back({e.path, e.name});
    const archive::Status s = archive::createArchive(archivePath, members, comment, Monitor());
    if (!s.ok()) {
        Fail(s.code, s.text, failureText, archivePath);
        return false;
    }
    status_ = 0;
    return true;
}

bool TArchive::CreateDatabaseArchive(const std::string &databaseFolder, const std::string &archiveFolder) {
    SetStageText("Creating Database Archive:", StageTextId);
    const std::string folder = hostFolder(databaseFolder);
    EntryList list;
    list.AddWildcard(folder, "*.db");
    list.AddWildcard(folder, "*.px");
    // Daily tables carry the month after their two letters, and its first digit is 0 or 1.
    // "hi031524.db" is therefore left out, while a table such as "hiconfig.db" stays in.
    for (const char *excluded : {"hi0*.*", "hi1*.*", "co0*.*", "co1*.*"})
        list.Mark(excluded, false);
    const timedate now;
    char name[32];
    // Month() counts from zero here, hence the added 1: 15 March 2024 gives "db031524.zip". A
    // second run on the same day arrives at the same name.
    std::snprintf(name, sizeof name, "db%.2u%.2u%.2u.zip", static_cast<unsigned>(now.Month() + 1),
                  static_cast<unsigned>(now.Day()), static_cast<unsigned>(now.Year() % 100));
    return CreateArchive(hostFolder(archiveFolder) + "/" + name, list, std::nullopt,
                         "%s.\n\rUnable to create archive: %s.");
}

bool TArchive::CreateBadgeArchive(const std::string &badgeFolder, const std::string &archiveFolder) {
    SetStageText("Creating Badging Archive:", StageTextId);
    // The status and error text are left as they were, so a caller cannot tell this case from a
    // failure by the return value alone.
    if (!badgeEnabled())
        return false;
    const std::string folder = hostFolder(badgeFolder);
    EntryList list;
    for (const char *extension : {".db", ".px", ".ctm", ".bmp", ".lay", ".siz", ".idc"})
        list.AddWildcard(folder, std::string("*") + extension);
    const timedate now;
    char name[32];
    std::snprintf(name, sizeof name, "bg%.2u%.2u%.2u.zip", static_cast<unsigned>(now.Month() + 1),
                  static_cast<unsigned>(now.Day()), static_cast<unsigned>(now.Year() % 100));
    return CreateArchive(hostFolder(archiveFolder) + "/" + name, list, std::nullopt,
                         "%s.\n\rUnable to create archive: %s.");
}

void TArchive::ListPictures(const std::string &pictureFolder) {
    // The history listing uses the same working list, so this replaces whatever was being walked.
    // The cursor is invalid until First is called.
    workingList_ = std::make_unique<EntryList>();
    hasCurrent_ = false;
    // The setting is put straight after "*", so it needs its dot: ".pcx" gives "*.pcx".
    const std::string type = ini::profileString("Badge", "Filetype", ".pcx", 128);
    workingList_->AddWildcard(hostFolder(pictureFolder), "*" + type);
}

bool TArchive::First() {
    hasCurrent_ = workingList_ && !workingList_->Entries().empty();
    current_ = 0;
    return hasCurrent_;
}

bool TArchive::Next() {
    if (!hasCurrent_)
        return false;
    // With two entries the cursor goes from 0 to 1 and stays valid, then to 2 and is not; from
    // there Next keeps returning false until First is called again.
    hasCurrent_ = ++current_ < workingList_->Entries().size();
    return hasCurrent_;
}

bool TArchive::IsListEmpty() const { return !workingList_ || workingList_->Entries().empty(); }

void TArchive::SetComment(const std::string &text, bool given) {
    // Cut to 99 bytes. The flag matters when a history archive is updated, where it decides
    // whether this text replaces the stored comment; new archives and picture archives take the
    // text either way.
    comment_ = text.substr(0, 99);
    commentGiven_ = given;
}

bool TArchive::ArchivePicture(const std::string &pictureFolder, const std::string &archiveFolder) {
    if (!badgeEnabled() || !hasCurrent_)
        return false;
    status_ = 0;
    const fs::path picture(workingList_->Entries()[current_].path);
    // The picture's stem names the archive and also selects its contents: "1042.pcx" goes into
    // "1042.pct" with every "1042.*" file of the picture folder.
    const std::string archivePath = hostFolder(archiveFolder) + "/" + picture.stem().string() + ".pct";
    if (fs::exists(archivePath))
        return UpdatePictureArchive(pictureFolder, archivePath);
    SetStageText("Creating History Archive:", StageTextId);
    EntryList list;
    list.AddWildcard(hostFolder(pictureFolder), picture.stem().string() + ".*");
    return CreateArchive(archivePath, list, comment_, "%s.\n\rUnable to create archive: %s.");
}

// Packs the archive again from the current files only when the picture changed since.
bool TArchive::UpdatePictureArchive(const std::string &pictureFolder, const std::string &archivePath) {
    SetStageText("Updating History Archive:", StageTextId);
    std::vector<archive::Entry> entries;
    std::string oldComment;
    if (const archive::Status s = archive::readDirectory(archivePath, entries, &oldComment); !s.ok()) {
        Fail(s.code, s.text, "%s.\n\rUnable to update archive: %s.", archivePath);
        return false;
    }
    const std::string picture = workingList_->Entries()[current_].path;
    struct stat pictureStat {}, archiveStat {};
    if (::stat(picture.c_str(), &pictureStat) != 0 || ::stat(archivePath.c_str(), &archiveStat) != 0)
        return true;
    // Seconds are compared first and nanoseconds only when they are equal. Equal times count as
    // unchanged, and the archive is left alone.
    const auto newer = std::tie(pictureStat.st_mtim.tv_sec, pictureStat.st_mtim.tv_nsec) >
                       std::tie(archiveStat.st_mtim.tv_sec, archiveStat.st_mtim.tv_nsec);
    if (!newer)
        return true;
    EntryList list;
    // The members to pack come from the archive's own directory, not from a new search, so a file
    // added beside the picture later is not picked up. Each stored name becomes a path in the
    // picture folder, which is why one without a usable file name ends the update before anything
    // is written.
    for (const archive::Entry &e : entries) {
        const std::string name = archive::plainMemberName(e.name);
        if (name.empty()) {
            Fail(archive::kBadMemberName, "Invalid member name \"" + e.name + "\"",
                 "%s.\n\rUnable to update archive: %s.", archivePath);
            return false;
        }
        list.Entries().push_back({hostFolder(pictureFolder) + "/" + name, name, true});
    }
    return CreateArchive(archivePath, list, comment_, "%s.\n\rUnable to create archive: %s.");
}

void TArchive::ListArchives(const std::string &folder, const std::vector<std::string> &patterns, StringList &list) {
    for (const std::string &pattern : patterns) {
        EntryList found;
        found.AddWildcard(hostFolder(folder), pattern);
        // The search uses the host folder, but the listed path is built on the folder as the
        // caller gave it. The list is added to, not cleared.
        for (const auto &e : found.Entries())
            list.Add(nstring(paths::joinPath(folder, e.name).c_str()));
    }
}

void TArchive::ListDatabaseArchives(const std::string &folder, StringList &list) {
    ListArchives(folder, {"db0*.zip", "db1*.zip"}, list);
}
void TArchive::ListBadgeArchives(const std::string &folder, StringList &list) { ListArchives(folder, {"bg*.zip"}, list); }
void TArchive::ListPictureArchives(const std::string &folder, StringList &list) { ListArchives(folder, {"*.pct"}, list); }
void TArchive::ListHistoryArchives(const std::string &folder, StringList &list) {
    ListArchives(folder, {"hi0*.zip", "hi1*.zip"}, list);
}

int TArchive::RestoreDatabaseArchive(const std::string &archivePath, const std::string &destination) {
    return Restore(archivePath, destination, "Restoring Archived Database:", true) ? 1 : 0;
}

int TArchive::RestoreHistoryArchive(const std::string &archivePath, const std::string &destination) {
    return Restore(archivePath, destination, "Restoring Archived History:", false) ? 1 : 0;
}

// Every member goes into the destination under its file name, its stored folders dropped; an
// archive with a member that names no usable file restores nothing.
bool TArchive::Restore(const std::string &archivePath, const std::string &destination, const char *stage,
                       bool tables) {
    SetStageText(stage, StageTextId);
    status_ = 0;
    errorText_.clear();
    const std::string path = paths::hostPath(archivePath);
    std::vector<archive::Entry> entries;
    if (const archive::Status s = archive::readDirectory(path, entries); !s.ok()) {
        Fail(s.code, s.text, "%s.\n\rUnable to restore archive: %s.", archivePath);
        return false;
    }
    // All targets are worked out before anything is extracted, so a bad name in the last member
    // still leaves the destination untouched.
    std::vector<archive::Extraction> extractions;
    for (const archive::Entry &e : entries) {
        const std::string name = archive::plainMemberName(e.name);
        if (name.empty()) {
            Fail(archive::kBadMemberName, "Invalid member name \"" + e.name + "\"",
                 "%s.\n\rUnable to restore archive: %s.", archivePath);
            return false;
        }
        extractions.push_back({e.name, hostFolder(destination) + "/" + name});
    }
    // A unit's journal there describes the tables as they are now, not as restored.
    if (tables && !pxUnit::DropJournalsForRestore(destination)) {
        Fail(-1, "A program is saving into the tables of " + destination + ": close it first",
             "%s.\n\rUnable to restore archive: %s.", archivePath);
        return false;
    }
    const archive::Status s = archive::extractMembers(path, extractions, Monitor());
    if (!s.ok()) {
        Fail(s.code, s.text, "%s.\n\rUnable to restore archive: %s.", archivePath);
        return false;
    }
    return true;
}

} // namespace orvessa::client
