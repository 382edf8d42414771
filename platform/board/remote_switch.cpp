/*
 * Keeps switch presses as empty files, one folder for each port base, so separate processes can
 * share them without a lock. addSwitchPress creates the folder when needed and adds a file whose
 * name sorts by time. takeSwitchPress sorts the names and removes the first one it can.
 */
#include "platform/board/remote_switch.h"

#include "platform/runtime/runtime_dir.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvessa::board {

namespace fs = std::filesystem;

std::optional<fs::path> switchFolder(int portBase) {
    char name[16];
    // Only the low 16 bits count, so 0x10300 and 0x300 share a folder.
    std::snprintf(name, sizeof name, "0x%x", portBase & 0xFFFF);
    return runtime::endpointPath("board-switch", name);
}

bool addSwitchPress(int portBase) {
    const auto folder = switchFolder(portBase);
    if (!folder)
        return false;
    if (mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    static std::atomic<unsigned> serial{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char name[96];
    // Padding to 20 digits makes name order equal time order. The process id and serial separate
    // presses made at the same instant.
    std::snprintf(name, sizeof name, "press-%020lld-%d-%u",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                  static_cast<int>(getpid()), serial++);
    const int fd = open((*folder / name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool takeSwitchPress(int portBase) {
    const auto folder = switchFolder(portBase);
    std::error_code ec;
    if (!folder || !fs::is_directory(*folder, ec))
        return false;
    std::vector<fs::path> presses;
    for (const auto &entry : fs::directory_iterator(*folder, ec))
        if (entry.path().filename().string().starts_with("press-"))
            presses.push_back(entry.path());
    std::sort(presses.begin(), presses.end());
    for (const auto &press : presses)
        if (unlink(press.c_str()) == 0)
            return true;
    return false;
}

} // namespace orvessa::board
