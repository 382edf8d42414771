#pragma once
// The one folder under which every local IPC endpoint of the suite lives (mailslots, pipes,
// DDE services, window endpoints, single-instance locks). Mode 0700 and owned by us, so only
// the same user can reach anything in it.
#include <filesystem>
#include <optional>
#include <string>

namespace orvessa::runtime {

// $ORVESSA_RUNTIME_DIR, else $XDG_RUNTIME_DIR/orvessa, else orvessa-<uid> in the system
// temporary folder. Created 0700 when missing. Returns nullopt (and logs why) when the folder
// cannot be made or is not a private folder of ours.
std::optional<std::filesystem::path> runtimeDir();

// A file name for an endpoint of the given kind and name ("mailslot", "messages"): the name
// is case-folded (Windows names compare without regard to case) and every character that is
// not [a-z0-9_-] is escaped, so no name can leave the runtime folder.
std::string endpointFileName(const std::string &kind, const std::string &name);

// runtimeDir() / endpointFileName(kind, name); nullopt when there is no runtime folder.
std::optional<std::filesystem::path> endpointPath(const std::string &kind, const std::string &name);

} // namespace orvessa::runtime
