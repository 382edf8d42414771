#include "platform/ini/ini.h"

#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini_text.h"
#include "platform/paths/paths.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa::ini {

using detail::IniText;

namespace {

std::string readAll(const std::filesystem::path &path) {
    std::string out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

std::string readAllFd(int fd) {
    std::string out;
    char buf[8192];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    return out;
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
    IniText text(lock.fd() >= 0 ? readAllFd(lock.fd()) : readAll(path));
    const std::string before = text.text();
    edit(text);
    const std::string after = text.text();
    if (exists && after == before)
        return true;
    const filemodes::Access access = exists ? filemodes::privateAccess() : newFileAccess(text);
    if (!exists && path.has_parent_path())
        filemodes::makeFolders(path.parent_path(), access);
    return filemodes::replaceFile(path, after, access);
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
    auto value = IniText(readAll(path_)).value(section, key);
    std::string out = value ? unquote(*value) : def;
    if (bufferSize > 0)
        out = cutUtf8(out, bufferSize - 1);
    return out;
}

int IniFile::getInt(const std::string &section, const std::string &key, int def) const {
    auto value = IniText(readAll(path_)).value(section, key);
    if (!value)
        return def;
    std::string v = unquote(*value);
    return v.empty() ? def : leadingInt(v);
}

bool IniFile::hasKey(const std::string &section, const std::string &key) const {
    return IniText(readAll(path_)).value(section, key).has_value();
}

std::vector<std::string> IniFile::sectionNames() const { return IniText(readAll(path_)).sectionNames(); }

std::vector<std::string> IniFile::keyNames(const std::string &section) const {
    return IniText(readAll(path_)).keyNames(section);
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
