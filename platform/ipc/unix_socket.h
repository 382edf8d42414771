#pragma once
// Small helpers over Unix-domain sockets in the runtime folder, shared by the mailslot, pipe
// and window-message stand-ins.
//
// Local mailslots use record sockets (SOCK_SEQPACKET): one short connection per writer, each
// record one message. Plain datagram sockets would be simpler, but the kernel queues only a
// handful of datagrams per reader (net.unix.max_dgram_qlen, often 10), which a reader that
// drains its slot every few seconds would overflow; waiting connections queue by the thousand.
#include "platform/ipc/ipc_error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orvessa::ipc::detail {

// The runtime-folder path of an endpoint, or an error when there is no runtime folder.
std::optional<std::filesystem::path> endpointOrError(const std::string &kind, const std::string &name, IpcError *error);

// A non-blocking listening record socket at path (a stale file there is replaced: callers
// hold the endpoint's lock). -1 with error on failure.
int listenRecordSocket(const std::filesystem::path &path, IpcError *error);
// A record socket connected to the one listening at path; connecting and sending wait at
// most timeoutMs while the reader is behind. A missing file or a socket nobody listens on
// (its owner died) is ENOENT.
int connectRecordSocket(const std::filesystem::path &path, int timeoutMs, IpcError *error);
// Sends one record (data may be empty) on a connected record socket.
bool sendRecord(int fd, const char *data, std::size_t size, IpcError *error);

} // namespace orvessa::ipc::detail
