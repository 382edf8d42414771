// Reading a module file. Modules are started by commands that come over the network, so the
// file a row names must lie inside the module folder once every "..", link and absolute part
// is resolved. Programs read module files under one lock; a server that cannot have it within
// a second tries again on its next tick rather than stopping everything else.
#include "ioserver/ecl/ecl_script.h"

#include "ioserver/publishing/notices.h"
#include "platform/ini/ini.h"
#include "platform/ipc/instance_lock.h"
#include "platform/paths/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa {

namespace {

namespace fs = std::filesystem;

enum class LockOutcome { Held, Busy, Unavailable };

LockOutcome takeFileLock(ipc::InstanceLock &lock) {
    const auto until = std::chrono::steady_clock::now() + Script::kFileLockWait;
    for (;;) {
        switch (lock.acquire(Script::kFileLockName)) {
        case ipc::InstanceLock::Result::Acquired: return LockOutcome::Held;
        case ipc::InstanceLock::Result::Failed: return LockOutcome::Unavailable;
        case ipc::InstanceLock::Result::HeldElsewhere: break;
        }
        if (std::chrono::steady_clock::now() + Script::kFileLockRetry > until)
            return LockOutcome::Busy;
        std::this_thread::sleep_for(Script::kFileLockRetry);
    }
}

// The module file's host path, or nullopt (with the reason) when it does not lie inside the
// module folder.
std::optional<fs::path> modulePath(const std::string &folder, const std::string &file, std::string &why) {
    std::error_code error;
    const fs::path root = fs::canonical(paths::hostPath(folder), error);
    if (error) {
        why = "the module folder " + folder + " cannot be reached: " + error.message();
        return std::nullopt;
    }
    const fs::path target = fs::weakly_canonical(paths::hostPath(paths::joinPath(folder, file)), error);
    if (error) {
        why = "its path cannot be resolved: " + error.message();
        return std::nullopt;
    }
    const fs::path inside = target.lexically_relative(root);
    if (inside.empty() || inside == "." || *inside.begin() == "..") {
        why = "it does not lie inside the module folder " + root.string();
        return std::nullopt;
    }
    return target;
}

// The whole of a regular file. A FIFO or device in the folder is refused: opening or reading
// one could hold the server's only thread.
bool readRegularFile(const fs::path &path, std::string &data, std::string &why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok)
        why = "it is not a regular file";
    data.assign(ok ? static_cast<std::size_t>(st.st_size) : 0, '\0');
    std::size_t done = 0;
    while (ok && done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            data.resize(done); // it shrank meanwhile
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

void Script::LoadFile() {
    row_.SetText("Name", moduleName_);
    ipc::InstanceLock lock;
    switch (takeFileLock(lock)) {
    case LockOutcome::Held: break;
    case LockOutcome::Busy:
        ServerNotices::Log("module " + moduleName_ + ": another program holds the module file lock; trying again");
        return;
    case LockOutcome::Unavailable:
        ServerNotices::Log("module " + moduleName_ + ": the module file lock cannot be had (" +
                           lock.lastError().text + "); reading without it");
        break;
    }
    state_ = readModuleFile() ? ScriptState::Initialize : ScriptState::Destroy;
}

bool Script::readModuleFile() {
    const std::string folder = ini::profileString("Commander", "ModuleDir", kModuleDirDefault, kModuleDirLength + 1);
    const std::string file = File();
    std::string why;
    const std::optional<fs::path> path = modulePath(folder, file, why);
    if (!path || !readRegularFile(*path, fileData_, why)) {
        ServerNotices::Log("module " + moduleName_ + ": file \"" + file + "\" not read, the module ends: " + why);
        return false;
    }
    lineCount_ = static_cast<int>(std::count(fileData_.begin(), fileData_.end(), '\r'));
    if (fileData_.find("\r\n") == std::string::npos)
        ServerNotices::Log("module " + moduleName_ + ": file \"" + file +
                           "\" has no line ended by CR LF, so no line of it runs");
    lines_.clear();
    std::size_t offset = 0;
    while (ReadLine(offset))
        lines_.push_back(ecl::ClassifyLine(line_));
    lineNumber_ = 0;
    line_.clear();
    return true;
}

bool Script::ReadLine(std::size_t &offset) {
    std::string_view raw;
    if (!ecl::NextLine(fileData_, offset, raw))
        return false;
    line_ = ecl::CurrentLineOf(raw);
    ++lineNumber_;
    return true;
}

} // namespace orvessa
