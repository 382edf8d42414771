#pragma once
// Small helpers over Unix-domain sockets in the runtime folder, shared by the mailslot, pipe
// and window-message stand-ins.
#include "platform/ipc/ipc_error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orvessa::ipc::detail {

// The runtime-folder path of an endpoint, or an error when there is no runtime folder.
std::optional<std::filesystem::path> endpointOrError(const std::string &kind, const std::string &name, IpcError *error);

// A non-blocking datagram socket bound at path (a stale file there is replaced: callers hold
// the endpoint's lock). -1 with error on failure.
int bindDatagramSocket(const std::filesystem::path &path, IpcError *error);
// A non-blocking datagram socket connected to the socket at path. A missing file or a
// socket nobody reads (its owner died) is ENOENT.
int connectDatagramSocket(const std::filesystem::path &path, IpcError *error);
// Sends one datagram on a connected socket; while the reader's queue is full, waits for room
// up to timeoutMs (poll, no spinning).
bool sendDatagram(int fd, const char *data, std::size_t size, int timeoutMs, IpcError *error);

} // namespace orvessa::ipc::detail
