/*
 * Packs, lists, unpacks and re-comments zip archives through libzip. Creating and extracting write
 * to a hidden part file beside the target, flush it and rename it over, so an earlier file stays
 * as it was until its replacement is complete. Members that are SQLite tables are packed from a
 * snapshot made by the database engine rather than from the live file. One JobProgress is shared
 * by the members of a job and turns their bytes into one running percentage. Results travel back
 * as a Status, a code with its text, and the first failure ends the job.
 */
#include "platform/archive/archive.h"

#include "platform/dbengine/dbengine.h"
#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace orvessa::archive {

namespace fs = std::filesystem;

namespace {

Status failure(int code, std::string text) { return Status{code, std::move(text)}; }

// Library codes are passed on negated: ZIP_ER_INVAL reaches the caller as -ZIP_ER_INVAL.
Status zipFailure(zip_error_t *error) { return failure(-zip_error_code_zip(error), zip_error_strerror(error)); }

// Dresses a failed system call as a library error, so that callers see one kind of Status
// whichever side failed.
Status osFailure(int zipCode, int osError) {
    zip_error_t error;
    zip_error_init_with_code(&error, zipCode);
    // The init call may pick up whatever errno holds by now; the caller's saved value is the one
    // that counts.
    error.sys_err = osError;
    // The library's text for a system error is "<what>: <strerror>".
    Status s{-zipCode, std::string(zip_error_strerror(&error))};
    if (osError && s.text.find(':') == std::string::npos)
        s.text += std::string(": ") + std::strerror(osError);
    zip_error_fini(&error);
    return s;
}

// Names beside a file under which it is built: ".<name>.part" and what starts so.
std::string partPrefix(const fs::path &file) { return "." + file.filename().string() + ".part"; }
// For "/data/a.zip" this is "/data/.a.zip.part". It must share the target's folder, because a
// rename works only within one file system.
fs::path partPath(const fs::path &file) { return file.parent_path() / partPrefix(file); }

// What a killed program left while building this file.
void removeLeftovers(const fs::path &file) {
    // The prefix also matches the table snapshots, named like ".a.zip.part.0.snapshot", so one
    // sweep clears a whole interrupted build. It would equally take the files of a build still
    // running, so a target may have only one build at a time.
    const std::string prefix = partPrefix(file);
    std::error_code ec;
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix))
            fs::remove(it->path(), ec);
}

// Flushes the folder entry itself: fsync on a file covers its data but not the rename that gave it
// its name. A bare file name has an empty parent path, hence the "." for the current folder.
bool syncFolder(const fs::path &file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// When a file last changed (0: unknown); a table's last commits may be only in its -wal.
std::time_t changedAt(const std::string &path) {
    struct stat file {}, wal {};
    if (::stat(path.c_str(), &file) != 0)
        return 0;
    // With the table changed at 1000 and its -wal at 1500 the answer is 1500; without a -wal it is
    // 1000.
    return ::stat((path + "-wal").c_str(), &wal) == 0 ? std::max(file.st_mtime, wal.st_mtime) : file.st_mtime;
}

// Gives a file just written the site's access (or what the file it replaces had), flushes it
// and renames it over target.
Status putInPlace(const fs::path &written, const fs::path &target) {
    // The old file's mode and group have to be read now, as the rename at the end discards them.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    const int fd = ::open(written.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return osFailure(ZIP_ER_OPEN, errno);
    bool ok = true;
    if (replacing) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        // The owner is left alone (-1) and only the group is carried over. If that is refused, a
        // mode of 0640 is cut to 0600, since the group bits would now apply to a different group.
        if (ok && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
            ok = ::fchmod(fd, old.st_mode & 0700) == 0; // never readable by a group it was not meant for
    } else {
        ok = filemodes::setNewFileAccess(fd, ini::siteAccess());
    }
    // Flushed before the rename, so that a crash cannot leave the target's name on data that never
    // reached the disk. errno is saved at once because close may change it.
    const int syncError = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (!ok)
        return osFailure(ZIP_ER_WRITE, EPERM);
    if (syncError)
        return osFailure(ZIP_ER_WRITE, syncError);
    if (replacing ? !dbengine::renameOverFile(written.string(), target.string())
                  : ::rename(written.c_str(), target.c_str()) != 0)
        return osFailure(ZIP_ER_RENAME, errno);
    // The new file already stands under its name here, so the outcome of this flush does not alter
    // the result.
    syncFolder(target);
    return {};
}

bool isTableFile(const std::string &path) {
    // The array counts its closing zero byte, which belongs to the signature as well: 16 bytes are
    // read and compared, and a shorter file is no table.
    static constexpr char magic[] = "SQLite format 3";
    char head[sizeof magic] = {};
    // Through the engine: a descriptor of our own, once closed, would drop the locks of this
    // program's open connections to the table.
    long long size = 0;
    return dbengine::readFileStart(path, head, sizeof head, size) && size >= static_cast<long long>(sizeof head) &&
           std::memcmp(head, magic, sizeof magic) == 0;
}

// Counts the bytes of a job and tells the progress when its text or percent changes.
class JobProgress {
public:
    // Keeps a reference to the caller's callback, so the object must not outlive the call it was
    // made in. An empty callback is allowed and silences it.
    JobProgress(const Progress &progress, std::uint64_t total) : progress_(progress), total_(total) {}
    void begin(const std::string &text) {
        text_ = text;
        tell(true);
    }
    void add(std::uint64_t bytes) {
        done_ += bytes;
        tell(false);
    }

private:
    void tell(bool always) {
        if (!progress_)
            return;
        // With a total of 300, 100 bytes give 33, 101 still give 33 and cause no call, 102 give
        // 34. Bytes done are capped at the total because a snapshot can be larger than the file
        // measured beforehand; a total of 0 stays at 0 percent.
        const int percent = total_ ? static_cast<int>(std::min<std::uint64_t>(done_, total_) * 100 / total_) : 0;
        if (always || percent != percent_)
            progress_(text_, percent_ = percent);
    }
    const Progress &progress_;
    std::uint64_t total_, done_ = 0;
    std::string text_;
    int percent_ = -1;
};

// One member's data as the zip library reads it: the file, or a snapshot of the table, made
// when the library opens the member and removed when it closes it.
struct MemberSource {
    std::string source, name, snapshot;
    JobProgress *progress = nullptr;
    int fd = -1;
    zip_error_t error{};
    std::string *failureText = nullptr; // why a table could not be copied

    // Runs on the library's close and again when the source is freed, so it has to bear being
    // repeated: the descriptor is reset and removing an absent snapshot does nothing.
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!snapshot.empty())
            fs::remove(snapshot);
    }

    zip_int64_t open() {
        progress->begin("Inserting " + name);
        std::string from = source;
        if (isTableFile(source)) {
            // Clears the way for a fresh copy in case the library opens the same member a second
            // time.
            fs::remove(snapshot);
            if (dbengine::snapshotTable(source, snapshot) != dbengine::kOk) {
                *failureText = "Can't copy table " + source + ": " + dbengine::lastError().message;
                // The library's error holds only codes, so the engine's own message travels
                // through failureText and buildArchive puts it in the final Status.
                zip_error_set(&error, ZIP_ER_OPEN, EIO);
                return -1;
            }
            from = snapshot;
        }
        fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            zip_error_set(&error, ZIP_ER_OPEN, errno);
            return -1;
        }
        return 0;
    }

    zip_int64_t read(void *data, zip_uint64_t length) {
        const ssize_t n = ::read(fd, data, length);
        if (n < 0) {
            zip_error_set(&error, ZIP_ER_READ, errno);
            return -1;
        }
        progress->add(static_cast<std::uint64_t>(n));
        return n;
    }

    // Reports the time of the source, not of the snapshot, whose own time would be that of the
    // copying. No size is offered, so the library takes the length from what it reads.
    zip_int64_t stat(void *data, zip_uint64_t length) {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        if (const std::time_t time = changedAt(source); time != 0) {
            st->mtime = time;
            st->valid |= ZIP_STAT_MTIME;
        }
        return sizeof(zip_stat_t);
    }

    // The single entry point libzip calls for a source. A result of -1 makes the library ask for
    // the details with ZIP_SOURCE_ERROR, so a failing branch must fill in error first.
    // ZIP_SOURCE_FREE is the last call and deletes the object.
    static zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command) {
        auto *self = static_cast<MemberSource *>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN: return self->open();
        case ZIP_SOURCE_READ: return self->read(data, length);
        case ZIP_SOURCE_CLOSE: self->close(); return 0;
        case ZIP_SOURCE_STAT: return self->stat(data, length);
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
            self->close();
            zip_error_fini(&self->error);
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }
};

// An archive without members: the end record alone.
Status writeEmptyArchive(const fs::path &file, const std::optional<std::string> &comment) {
    // Four signature bytes, sixteen zero bytes for the disk numbers, counts, size and offset, then
    // a two-byte comment length: 22 bytes before the comment.
    std::string bytes("PK\x05\x06", 4);
    bytes.append(16, '\0');
    const std::size_t length = comment ? std::min<std::size_t>(comment->size(), 0xFFFF) : 0;
    // The length is stored low byte first: 300 (0x012C) becomes 0x2C, 0x01.
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>(length >> 8);
    if (comment)
        bytes.append(*comment, 0, length);
    const int fd = filemodes::createNew(file, O_WRONLY | O_CLOEXEC, ini::siteAccess());
    if (fd < 0)
        return osFailure(ZIP_ER_OPEN, errno);
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const int error = errno;
    ::close(fd);
    return written ? Status{} : osFailure(ZIP_ER_WRITE, error ? error : ENOSPC);
}

struct ZipCloser {
    // Discarding closes the archive without writing its changes, so an early return leaves the
    // file on disk alone.
    void operator()(zip_t *za) const { zip_discard(za); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// The library takes only text for a comment: printable ASCII, tabs and line ends, UTF-8
// sequences; anything else it would read back converted from the DOS code page. An empty
// archive, which we write ourselves, is held to the same rule.
bool textComment(std::string_view comment) {
    for (std::size_t i = 0; i < comment.size(); ++i) {
        const auto c = static_cast<unsigned char>(comment[i]);
        if ((c > 31 && c < 128) || c == '\r' || c == '\n' || c == '\t')
            continue;
        // The lead byte tells how many continuation bytes must follow. 0xC3 0xA9 passes with one;
        // a lone 0xE9 asks for two and is refused, as is a sequence cut off by the end of the
        // text.
        const std::size_t more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        if (more == 0 || i + more >= comment.size())
            return false;
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(comment[i + k]) & 0xC0) != 0x80)
                return false;
        i += more;
    }
    return true;
}

Status commentRefusal() { return failure(-ZIP_ER_INVAL, "Archive comment is not plain text"); }

// ZIP_ER_INVAL from setting a comment is given the same wording as our own check, so the caller
// sees one message for one cause.
Status commentFailure(zip_t *za) {
    zip_error_t *error = zip_get_error(za);
    return zip_error_code_zip(error) == ZIP_ER_INVAL ? commentRefusal() : zipFailure(error);
}

Status openArchive(const std::string &path, int flags, ZipHandle &out) {
    int code = 0;
    zip_t *za = zip_open(path.c_str(), flags, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // Only these two codes come with a system error worth showing; errno must be read before
        // another call can change it.
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            error.sys_err = errno;
        Status s = zipFailure(&error);
        zip_error_fini(&error);
        return s;
    }
    out.reset(za);
    return {};
}

Status buildArchive(const fs::path &part, const std::vector<Member> &members, const std::optional<std::string> &comment,
                    const Progress &progress) {
    if (members.empty())
        return writeEmptyArchive(part, comment);
    ZipHandle za;
    // ZIP_EXCL refuses an existing file, which is why createArchive clears the leftovers first.
    if (Status s = openArchive(part, ZIP_CREATE | ZIP_EXCL, za); !s.ok())
        return s;
    // An unreadable size counts as 0 here and only blurs the percentage; the file itself is
    // reported when the library opens it.
    std::uint64_t total = 0;
    for (const Member &m : members) {
        std::error_code ec;
        const auto size = fs::file_size(m.source, ec);
        total += ec ? 0 : size;
    }
    JobProgress job(progress, total);
    std::string tableFailure;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // On a failed build za is discarded after job and tableFailure are gone, since it was
        // declared before them. What runs on ZIP_SOURCE_FREE must therefore touch neither progress
        // nor failureText.
        auto *state = new MemberSource{members[i].source, members[i].name,
                                       part.string() + "." + std::to_string(i) + ".snapshot", &job};
        state->failureText = &tableFailure;
        zip_error_init(&state->error);
        zip_source_t *source = zip_source_function(za.get(), &MemberSource::callback, state);
        // Ownership moves in steps: state is ours until the source exists, the source is ours
        // until zip_file_add succeeds, and from then on the archive frees both.
        if (!source) {
            delete state;
            return zipFailure(zip_get_error(za.get()));
        }
        // Without ZIP_FL_OVERWRITE a second member of the same name is refused, so duplicates in
        // the list fail the build.
        const zip_int64_t index = zip_file_add(za.get(), members[i].name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return zipFailure(zip_get_error(za.get()));
        }
        const auto at = static_cast<zip_uint64_t>(index);
        const std::time_t time = changedAt(members[i].source);
        if (zip_set_file_compression(za.get(), at, ZIP_CM_DEFLATE, kCompressionLevel) != 0 ||
            (time != 0 && zip_file_set_mtime(za.get(), at, time, 0) != 0))
            return zipFailure(zip_get_error(za.get()));
    }
    if (comment && zip_set_archive_comment(za.get(), comment->data(), static_cast<zip_uint16_t>(comment->size())) != 0)
        return commentFailure(za.get());
    // The member files are opened, read and compressed only here, so they must still exist at this
    // point and progress is reported from inside this call.
    if (zip_close(za.get()) != 0) {
        Status s = zipFailure(zip_get_error(za.get()));
        if (!tableFailure.empty())
            s = failure(kTableCopyFailed, tableFailure);
        return s;
    }
    // After a successful close the handle is no longer valid and must not be discarded; after a
    // failed one it still has to be, which the early return above leaves to ZipHandle.
    za.release(); // closed
    return {};
}

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be negative
// and count as control characters.
bool controlCharacterIn(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace

// Reduces a stored name to a bare file name: "dir\sub/x.db" and "C:x.db" both give "x.db". An
// empty result means the name is unusable, as for "dir/", ".." or a name with a control character.
std::string plainMemberName(std::string_view stored) {
    const std::size_t cut = stored.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        name.remove_prefix(2); // "C:name"
    if (name.empty() || name == "." || name == ".." || controlCharacterIn(name))
        return {};
    return std::string(name);
}

Status createArchive(const std::string &path, const std::vector<Member> &members,
                     const std::optional<std::string> &comment, const Progress &progress) {
    // Names must already be bare; "dir/x.db" is refused rather than shortened, and before anything
    // is written.
    for (const Member &m : members)
        if (m.name.empty() || plainMemberName(m.name) != m.name)
            return failure(kBadMemberName, "Invalid member name \"" + m.name + "\"");
    if (comment && comment->size() > 0xFFFF)
        return failure(-ZIP_ER_INVAL, "Archive comment too long");
    if (comment && !textComment(*comment))
        return commentRefusal();
    const fs::path target(path);
    removeLeftovers(target);
    const fs::path part = partPath(target);
    Status s = buildArchive(part, members, comment, progress);
    if (s.ok())
        s = putInPlace(part, target);
    // Sweeps up after a failed build; after a success the part file has already been renamed away.
    removeLeftovers(target);
    return s;
}

// Names are returned exactly as stored, folders included, so a caller wanting a file name passes
// them through plainMemberName. If an entry cannot be read, the ones before it remain in entries
// and comment is not touched. A null comment means it is not wanted.
Status readDirectory(const std::string &path, std::vector<Entry> &entries, std::string *comment) {
    entries.clear();
    ZipHandle za;
    if (Status s = openArchive(path, ZIP_RDONLY, za); !s.ok())
        return s;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // Names as stored, so that what a name holds is judged as it is, not as converted.
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0)
            return zipFailure(zip_get_error(za.get()));
        Entry e;
        e.name = st.name ? st.name : "";
        e.size = st.size;
        e.packedSize = st.comp_size;
        e.modified = st.mtime;
        entries.push_back(std::move(e));
    }
    if (comment) {
        int length = 0;
        const char *text = zip_get_archive_comment(za.get(), &length, 0);
        comment->assign(text ? text : "", text ? static_cast<std::size_t>(length) : 0);
    }
    return {};
}

namespace {

// Unpacks one member to its part file, checks it and only then puts it in place. The output path
// comes from x.target alone; the member's name serves for the lookup and the messages.
Status extractOne(zip_t *za, const Extraction &x, JobProgress &job) {
    const zip_int64_t index = zip_name_locate(za, x.member.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return zipFailure(zip_get_error(za));
    zip_stat_t st;
    if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return zipFailure(zip_get_error(za));
    job.begin("Extracting " + x.member);
    zip_file_t *in = zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0);
    if (!in)
        return zipFailure(zip_get_error(za));
    const fs::path target(x.target);
    removeLeftovers(target);
    const fs::path part = partPath(target);
    const int out = filemodes::createNew(part, O_WRONLY | O_CLOEXEC, ini::siteAccess());
    if (out < 0) {
        zip_fclose(in);
        return osFailure(ZIP_ER_OPEN, errno);
    }
    Status s;
    std::uint64_t written = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            s = zipFailure(zip_file_get_error(in));
            break;
        }
        if (n == 0)
            break;
        // A short write counts as a failure too, usually a full disk.
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) {
            s = osFailure(ZIP_ER_WRITE, errno ? errno : ENOSPC);
            break;
        }
        job.add(static_cast<std::uint64_t>(n));
        written += static_cast<std::uint64_t>(n);
    }
    zip_fclose(in);
    // The library checks the data's checksum but not its length, so a damaged member whose
    // data ends early (or runs on) would pass for whole.
    if (s.ok() && (st.valid & ZIP_STAT_SIZE) && written != st.size)
        s = failure(-ZIP_ER_INCONS, "Member " + x.member + " is damaged: " + std::to_string(written) + " bytes of " +
                                        std::to_string(st.size));
    if (s.ok() && (st.valid & ZIP_STAT_MTIME)) {
        const timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
        ::futimens(out, times);
    }
    ::close(out);
    if (s.ok()) {
        // A replaced file keeps its mode; a new one gets the site's.
        s = putInPlace(part, target);
        // The time is set once more under the final name. Neither attempt is checked: a file with
        // the wrong time is still a good extraction.
        if (s.ok() && (st.valid & ZIP_STAT_MTIME)) {
            const timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
            ::utimensat(AT_FDCWD, target.c_str(), times, 0);
        }
    }
    if (!s.ok())
        fs::remove(part);
    return s;
}

} // namespace

// Works through the list in order and stops at the first failure; files already put in place stay
// there.
Status extractMembers(const std::string &path, const std::vector<Extraction> &extractions, const Progress &progress) {
    ZipHandle za;
    if (Status s = openArchive(path, ZIP_RDONLY, za); !s.ok())
        return s;
    std::uint64_t total = 0;
    for (const Extraction &x : extractions) {
        zip_stat_t st;
        // A member that is not found adds nothing to the total; extractOne reports it when its
        // turn comes.
        if (zip_stat(za.get(), x.member.c_str(), ZIP_FL_ENC_RAW, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += st.size;
    }
    JobProgress job(progress, total);
    for (const Extraction &x : extractions)
        if (Status s = extractOne(za.get(), x, job); !s.ok())
            return s;
    return {};
}

Status setArchiveComment(const std::string &path, const std::string &comment) {
    if (comment.size() > 0xFFFF)
        return failure(-ZIP_ER_INVAL, "Archive comment too long");
    if (!textComment(comment))
        return commentRefusal();
    // Taken before the archive is rewritten, because the file that replaces it does not inherit
    // the old mode and group.
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0)
        return osFailure(ZIP_ER_OPEN, errno);
    ZipHandle za;
    if (Status s = openArchive(path, 0, za); !s.ok())
        return s;
    if (zip_get_num_entries(za.get(), 0) == 0) {
        // The library removes an archive left without members; write the end record anew.
        const fs::path target(path);
        removeLeftovers(target);
        Status s = writeEmptyArchive(partPath(target), comment);
        if (s.ok())
            s = putInPlace(partPath(target), target);
        removeLeftovers(target);
        return s;
    }
    if (zip_set_archive_comment(za.get(), comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
        return commentFailure(za.get());
    // The library writes the archive anew beside it and renames it over.
    if (zip_close(za.get()) != 0)
        return zipFailure(zip_get_error(za.get()));
    za.release();
    // Puts back the former mode and group on the rewritten file. If either is refused, only the
    // owner's bits stay: 0660 becomes 0600.
    if (::chmod(path.c_str(), old.st_mode & 07777) != 0 || ::chown(path.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0)
        ::chmod(path.c_str(), old.st_mode & 0700);
    return {};
}

} // namespace orvessa::archive
