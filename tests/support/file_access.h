#pragma once
// Modes, umasks and another account: for tests of who may read what the suite makes.
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvessa::test {

// The permission bits of a file or folder (with set-group-id), and its group.
mode_t modeOf(const std::filesystem::path &path);
gid_t groupOf(const std::filesystem::path &path);
// A mode as it is usually written ("0640", "02770"), so failures read as modes.
std::string octal(mode_t mode);

// Sets the process umask for its lifetime.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t old_;
};

struct TestGroup {
    std::string name;
    gid_t id;
};
// A group this process may give its files to, other than its primary group when it can (a
// supplementary group, or when root a common group that "nobody" is not in), so that sharing
// visibly changes the group.
TestGroup shareableGroup();

// While alive, the calling thread is held to the file modes even when it runs as root (the
// capability that overrides them is lowered, and raised again at the end), so a read-only folder
// refuses its writes as it refuses any user's.
class HeldToFileModes {
public:
    HeldToFileModes();
    ~HeldToFileModes();
    HeldToFileModes(const HeldToFileModes &) = delete;
    HeldToFileModes &operator=(const HeldToFileModes &) = delete;

private:
    bool lowered_ = false;
};

// Whether another account can open path for reading: a child process becomes "nobody", with
// groups as its supplementary groups, and tries. nullopt when the tests do not run as root
// (or there is no "nobody"), as only root can become another account.
std::optional<bool> anotherAccountCanRead(const std::filesystem::path &path, const std::vector<gid_t> &groups = {});

} // namespace orvessa::test
