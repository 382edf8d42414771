#pragma once
// Where programs' main windows can be found: each registered window has, in the runtime
// folder, a lock file its program holds for the window's life, a socket that takes its
// messages and an info file with its window class and title. A record whose lock is free
// belongs to a program that died; finders clear it away.
#include "platform/ipc/ipc_error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::ipc {

// A window of some program of this user; compare by id.
struct WindowHandle {
    std::string id;
    bool valid() const { return !id.empty(); }
    friend bool operator==(const WindowHandle &, const WindowHandle &) = default;
};

struct WindowInfo {
    WindowHandle handle;
    std::string className;
    std::string title;
    bool minimized = false; // as its program last said
};

// The live registered windows, in the order of their ids.
std::vector<WindowInfo> registeredWindows();

// The first live window whose class and title match (without regard to case); an empty
// class or title matches any. nullopt when none does.
std::optional<WindowHandle> findWindow(const std::string &className, const std::string &title);

// Whether the window is minimised, as its program last said; nullopt when it is gone.
std::optional<bool> isWindowMinimized(const WindowHandle &window);

// The number of a registered window message: the same name (without regard to case) gives
// the same number, from 0xC000 up, in every program of this user. 0 on failure.
std::uint32_t registerWindowMessage(const std::string &name);

inline constexpr std::uint32_t kFirstRegisteredMessage = 0xC000;
inline constexpr std::uint32_t kLastRegisteredMessage = 0xFFFF;

namespace detail {

// Runtime-folder files of one window record.
struct WindowFiles {
    std::string socket, lock, info;
};
std::optional<WindowFiles> windowFiles(const std::string &id, IpcError *error);
// Writes the info file (class, title and whether minimised) atomically.
bool writeWindowInfo(const WindowFiles &files, const std::string &className, const std::string &title,
                     bool minimized, IpcError *error);

} // namespace detail

} // namespace orvessa::ipc
