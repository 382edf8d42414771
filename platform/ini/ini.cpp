#include "platform/ini/ini.h"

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

bool writeAllFd(int fd, const std::string &text) {
    const char *p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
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

bool replaceFile(const std::filesystem::path &path, const std::string &text, mode_t mode) {
    std::string tmp = path.string() + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        std::fprintf(stderr, "orvessa: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAllFd(fd, text) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    std::fprintf(stderr, "orvessa: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    unlink(tmp.c_str());
    return false;
}

template <typename Edit> bool modify(const std::filesystem::path &path, Edit edit) {
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && !(st.st_mode & S_IWUSR)) {
        std::fprintf(stderr, "orvessa: %s is read-only\n", path.c_str());
        return false;
    }
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    FileLock lock(path);
    IniText text(lock.fd() >= 0 ? readAllFd(lock.fd()) : readAll(path));
    const std::string before = text.text();
    edit(text);
    const std::string after = text.text();
    if (exists && after == before)
        return true;
    return replaceFile(path, after, exists ? (st.st_mode & 07777) : 0644);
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

} // namespace

std::filesystem::path mainIniPath() {
    if (const char *p = std::getenv("ORVESSA_INI"); p && *p)
        return p;
    return paths::siteRoot() / "PRAXON32.INI";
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
    if (section.empty() || key.empty())
        return false;
    // A line break in a value or name would write a second line the next read takes apart.
    auto multiLine = [](const std::string &s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (multiLine(section) || multiLine(key) || (value && multiLine(*value)) || key.find('=') != std::string::npos)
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
