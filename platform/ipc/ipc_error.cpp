/*
 * Builds IpcError values from errno or from a given code and text.
 */
#include "platform/ipc/ipc_error.h"

#include <cerrno>
#include <cstring>

namespace orvessa::ipc {

IpcError errnoError(const std::string &what) {
    // Read first, since building the text may change errno.
    const int code = errno;
    return IpcError{code, what + ": " + std::strerror(code)};
}

IpcError makeError(int code, const std::string &text) { return IpcError{code, text}; }

} // namespace orvessa::ipc
