/*
 * Reads the modes and groups of files and changes, for a scope, what this process may do with
 * them. The two scoped types save the state on construction and put it back on destruction. The
 * question about another account is answered in a forked child, because giving up root cannot be
 * undone and would otherwise end the test program's own rights.
 */
#include "tests/support/file_access.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvessa::test {

mode_t modeOf(const std::filesystem::path &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("no such file: " + path.string());
    // The mask drops the file type bits and keeps the permissions with set-user-ID, set-group-ID
    // and sticky.
    return st.st_mode & 07777;
}

gid_t groupOf(const std::filesystem::path &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("no such file: " + path.string());
    return st.st_gid;
}

std::string octal(mode_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(mode));
    return text;
}

namespace {

// The calling thread's capabilities, with the one that overrides file modes in effect or not.
bool setModeOverride(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 passes 64 capability bits as two 32-bit halves, so the array needs two elements;
    // CAP_DAC_OVERRIDE lies in the first. Reading the sets before writing them leaves the other
    // capabilities as they were.
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    if (on)
        data[0].effective |= 1u << CAP_DAC_OVERRIDE;
    else
        data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

// Stays false when not root or when the change fails, so the destructor raises only what was
// lowered here.
HeldToFileModes::HeldToFileModes() : lowered_(geteuid() == 0 && setModeOverride(false)) {}

HeldToFileModes::~HeldToFileModes() {
    if (lowered_)
        setModeOverride(true);
}

ScopedUmask::ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
ScopedUmask::~ScopedUmask() { ::umask(old_); }

namespace {

std::string groupName(gid_t id) {
    const struct group *g = getgrgid(id);
    return g ? g->gr_name : std::string();
}

} // namespace

TestGroup shareableGroup() {
    const gid_t primary = getegid();
    gid_t groups[256];
    const int count = getgroups(256, groups);
    // A failed getgroups returns -1, and the loop is then skipped.
    for (int i = 0; i < count; ++i)
        if (groups[i] != primary && !groupName(groups[i]).empty())
            return {groupName(groups[i]), groups[i]};
    if (geteuid() == 0)
        for (const char *name : {"users", "daemon"})
            if (const struct group *g = getgrnam(name); g && g->gr_gid != primary)
                return {g->gr_name, g->gr_gid};
    // Last resort: sharing with this group may change nothing visible.
    return {groupName(primary), primary};
}

std::optional<bool> anotherAccountCanRead(const std::filesystem::path &path, const std::vector<gid_t> &groups) {
    const struct passwd *nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody)
        return std::nullopt;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = fork();
    // Groups go first and the user last, since after setuid the child may no longer change its
    // groups. It leaves by _exit, so the parent's exit handlers and buffered output do not run
    // twice.
    if (child == 0) {
        // Exit 0: read; 1: refused; 3: cannot become the account; 4 + errno: any other failure.
        if (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(3);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        _exit(fd >= 0 ? 0 : errno == EACCES ? 1 : 4 + (errno & 0x7F));
    }
    int status = 0;
    // Only 0 and 1 are answers. A missing file (ENOENT, 2) exits with 6 and throws with the text
    // of error 2, rather than passing for a refusal.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        throw std::runtime_error("cannot try reading " + path.string() + " as another account (" +
                                 (WIFEXITED(status) && WEXITSTATUS(status) >= 4
                                      ? std::strerror(WEXITSTATUS(status) - 4)
                                      : "status " + std::to_string(status)) +
                                 ")");
    return WEXITSTATUS(status) == 0;
}

} // namespace orvessa::test
