#pragma once
// The error of the last failed IPC operation: a system error number (errno values) and a text
// for people. Code 0 means no error.
#include <string>

namespace orvessa::ipc {

struct IpcError {
    int code = 0;
    std::string text;

    explicit operator bool() const { return code != 0; }
    void clear() { *this = IpcError{}; }
};

// An error from the current errno, with what was being done ("connect /run/x").
IpcError errnoError(const std::string &what);
IpcError makeError(int code, const std::string &text);

} // namespace orvessa::ipc
