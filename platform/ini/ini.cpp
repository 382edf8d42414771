#include "platform/ini/ini.h"

#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini_text.h"
#include "platform/paths/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace orvessa::ini {

using detail::IniText;

namespace {

// Reads what fd holds from its start, no more than kMaxFileSize bytes: false when it holds more.
bool readBounded(int fd, std::string &out) {
    out.clear();
    lseek(fd, 0, SEEK_SET);
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, std::min(sizeof buf, kMaxFileSize + 1 - out.size()));
        if (n <= 0)
            return true; // the end (or nothing to read now, from a pipe)
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > kMaxFileSize) {
            out.clear();
            return false;
        }
    }
}

// What a file was when it was read: a file whose size, place and times are as they were holds
// what it held.
struct FileState {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};

    static FileState of(const struct stat &st) {
        return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileState &o) const {
        auto same = [](const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return present == o.present &&
               (!present || (device == o.device && inode == o.inode && size == o.size && same(modified, o.modified) &&
                             same(changed, o.changed)));
    }
};

// The texts of the files read so far, each kept while the file stays as it was when read.
struct Reading {
    FileState state;
    bool trusted = false;  // the file had not changed for a while when it was read
    bool tooLarge = false; // said once, until the file is read whole again
    std::shared_ptr<const IniText> text;
};
std::mutex readingsMutex;
std::unordered_map<std::string, Reading> readings;

void sayTooLarge(const std::filesystem::path &path, Reading &reading) {
    if (reading.tooLarge)
        return;
    reading.tooLarge = true;
    std::fprintf(stderr, "orvessa: %s is larger than %zu KiB: its settings are not read, and it is not written\n",
                 path.c_str(), kMaxFileSize / 1024);
}

bool changedLately(const FileState &state) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    auto ms = [](const timespec &t) { return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    const long long latest = std::max(ms(state.modified), ms(state.changed));
    return ms(now) - latest < kUntrustedAfterChange.count();
}

// The file's text as it is now: read again only when it may have changed since the last read.
// A missing or unreadable file reads as empty, as does one larger than kMaxFileSize.
std::shared_ptr<const IniText> currentText(const std::filesystem::path &path) {
    std::lock_guard lock(readingsMutex);
    Reading &reading = readings[path.string()];
    struct stat st {};
    const FileState now = stat(path.c_str(), &st) == 0 ? FileState::of(st) : FileState{};
    if (reading.text && reading.trusted && reading.state == now)
        return reading.text;
    std::string content;
    FileState read = now;
    bool whole = true;
    // Not blocking on a pipe without a writer; the state is that of the file read, taken first,
    // so a change while it is read is seen next time.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        read = fstat(fd, &st) == 0 ? FileState::of(st) : FileState{};
        whole = readBounded(fd, content);
        close(fd);
    }
    if (whole)
        reading.tooLarge = false;
    else
        sayTooLarge(path, reading);
    reading.state = read;
    reading.trusted = !read.present || !changedLately(read);
    reading.text = std::make_shared<const IniText>(content);
    return reading.text;
}

// After a write of this program's: the next lookup reads the file.
void forget(const std::filesystem::path &path) {
    std::lock_guard lock(readingsMutex);
    readings.erase(path.string());
}

bool refusedAsTooLarge(const std::filesystem::path &path) {
    std::lock_guard lock(readingsMutex);
    sayTooLarge(path, readings[path.string()]);
    return false;
}

// Cuts to at most max bytes without splitting a UTF-8 character.
std::string cutUtf8(const std::string &s, std::size_t max) {
    if (s.size() <= max)
        return s;
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

std::string unquote(const std::string &v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Holds an exclusive lock on the INI file across read-modify-replace, so two programs writing
// settings at once never lose each other's change. The lock is taken on the file itself; when a
// concurrent writer replaced it while we waited, the lock is taken again on the new file.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path &path) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0)
                return; // no file yet: nothing to lock against but creation races, which rename settles
            if (flock(fd_, LOCK_EX) != 0) {
                close(fd_);
                fd_ = -1;
                return;
            }
            struct stat held {}, now {};
            if (fstat(fd_, &held) == 0 && stat(path.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
                held.st_dev == now.st_dev)
                return;
            close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

std::string shareGroupIn(const IniText &text) {
    const auto value = text.value(filemodes::kShareGroupSection, filemodes::kShareGroupKey);
    return value ? unquote(*value) : std::string();
}

// A new settings file is shared with the group it names itself (the main file names the site's
// group), else with the site's group.
filemodes::Access newFileAccess(const IniText &text) {
    const std::string group = shareGroupIn(text);
    return group.empty() ? siteAccess() : filemodes::accessForGroup(group);
}

template <typename Edit> bool modify(const std::filesystem::path &path, Edit edit) {
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && !(st.st_mode & S_IWUSR)) {
        std::fprintf(stderr, "orvessa: %s is read-only\n", path.c_str());
        return false;
    }
    FileLock lock(path);
    std::string content;
    bool whole = true;
    if (lock.fd() >= 0) {
        whole = readBounded(lock.fd(), content);
    } else if (const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd >= 0) {
        whole = readBounded(fd, content); // there, but not to be locked
        close(fd);
    }
    if (!whole)
        return refusedAsTooLarge(path);
    IniText text(content);
    const std::string before = text.text();
    edit(text);
    const std::string after = text.text();
    if (exists && after == before)
        return true;
    const filemodes::Access access = exists ? filemodes::privateAccess() : newFileAccess(text);
    if (!exists && path.has_parent_path())
        filemodes::makeFolders(path.parent_path(), access);
    const bool written = filemodes::replaceFile(path, after, access);
    forget(path);
    return written;
}

// The leading integer as the original's integer read takes it: blanks, a sign, then decimal
// digits or a 0x hex number; the value wraps to 32 bits.
int leadingInt(const std::string &text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        value = value * base + digit;
    }
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

// A line break in a name or value writes a second line that the next read takes apart.
bool hasLineBreak(const std::string &s) { return s.find_first_of("\r\n") != std::string::npos; }

// A key line must read back as that key: not a section header, not a comment, not a key cut
// short at an "=" of its name, not a blank name.
bool writableKeyName(const std::string &key) {
    const std::string seen = detail::trim(key);
    return !seen.empty() && seen.front() != '[' && seen.front() != ';' && key.find('=') == std::string::npos &&
           !hasLineBreak(key);
}

// A header must read back as that section: its name ends at the first "]".
bool writableSectionName(const std::string &section) {
    return !detail::trim(section).empty() && section.find(']') == std::string::npos && !hasLineBreak(section);
}

} // namespace

std::filesystem::path mainIniPath() {
    if (const char *p = std::getenv("ORVESSA_INI"); p && *p)
        return p;
    return paths::siteRoot() / "PRAXON32.INI";
}

filemodes::Access siteAccess() {
    return filemodes::accessForGroup(
        IniFile(mainIniPath()).getString(filemodes::kShareGroupSection, filemodes::kShareGroupKey, ""));
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

std::string IniFile::getString(const std::string &section, const std::string &key, const std::string &def,
                               std::size_t bufferSize) const {
    auto value = currentText(path_)->value(section, key);
    std::string out = value ? unquote(*value) : def;
    if (bufferSize > 0)
        out = cutUtf8(out, bufferSize - 1);
    return out;
}

int IniFile::getInt(const std::string &section, const std::string &key, int def) const {
    auto value = currentText(path_)->value(section, key);
    if (!value)
        return def;
    std::string v = unquote(*value);
    return v.empty() ? def : leadingInt(v);
}

bool IniFile::hasKey(const std::string &section, const std::string &key) const {
    return currentText(path_)->value(section, key).has_value();
}

std::vector<std::string> IniFile::sectionNames() const { return currentText(path_)->sectionNames(); }

std::vector<std::string> IniFile::keyNames(const std::string &section) const {
    return currentText(path_)->keyNames(section);
}

bool IniFile::writeString(const std::string &section, const std::string &key,
                          const std::optional<std::string> &value) {
    if (!writableSectionName(section) || !writableKeyName(key) || (value && hasLineBreak(*value)))
        return false;
    return modify(path_, [&](IniText &text) { text.set(section, key, value); });
}

bool IniFile::deleteSection(const std::string &section) {
    return modify(path_, [&](IniText &text) { text.removeSection(section); });
}

std::string profileString(const std::string &section, const std::string &key, const std::string &def,
                          std::size_t bufferSize) {
    return IniFile(mainIniPath()).getString(section, key, def, bufferSize);
}

int profileInt(const std::string &section, const std::string &key, int def) {
    return IniFile(mainIniPath()).getInt(section, key, def);
}

bool writeProfileString(const std::string &section, const std::string &key, const std::optional<std::string> &value) {
    return IniFile(mainIniPath()).writeString(section, key, value);
}

bool isFlagOn(const std::string &text) { return !text.empty() && (text[0] == 'Y' || text[0] == 'y' || text[0] == '1'); }

bool profileFlag(const std::string &section, const std::string &key, const std::string &def) {
    return isFlagOn(profileString(section, key, def));
}

} // namespace orvessa::ini
